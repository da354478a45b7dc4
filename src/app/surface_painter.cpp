/*
 * Draws the app into an SDL surface in memory through a software renderer and saves the picture as
 * PNG. create hands the painter out only after ready has checked the SDL objects and set up the
 * view; callers then work through the Painter, whose callback leads back to save.
 */
#include "app/surface_painter.hpp"

#include <SDL_image.h>

#include <algorithm>

#include "platform/sdl/handles.hpp"
#include "platform/sdl/sdl_canvas.hpp"
#include "app/app.hpp"
#include "shell/art.hpp"
#include "platform/world.hpp"

namespace sb {
namespace {

using namespace sb::sdl;

class SoftwareSurfacePainter final : public SurfacePainter {
public:
    // Without a surface no renderer is attempted; the null is left for ready to report.
    SoftwareSurfacePainter(const std::string& font_dir, int width, int height)
        : surface_(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888)),
          renderer_(surface_ ? SDL_CreateSoftwareRenderer(surface_.get()) : nullptr),
          canvas_(renderer_.get(), font_dir, app_images()),
          painter_{canvas_, [this](const std::string& path) { return save(path); }} {}

    bool ready(std::ostream& err) {
        if (!ttf_.ok() || !surface_ || !renderer_) {
            err << "stepbeat: cannot draw screenshots: " << SDL_GetError() << "\n";
            return false;
        }
        // The world letterboxed into the picture, as the window shows it.
        SDL_RenderSetLogicalSize(renderer_.get(), static_cast<int>(kScreenW), static_cast<int>(kScreenH));
        canvas_.set_clear_colour(art::theme::kBgBottom);
        // The smaller ratio keeps the whole world visible: 1920 x 1080 gives 1.5 for a 1280 x 720
        // world.
        if (!canvas_.set_scale(std::min(surface_->w / kScreenW, surface_->h / kScreenH))) {
            err << "stepbeat: " << canvas_.error() << "\n";
            return false;
        }
        return true;
    }
    Painter& painter() override { return painter_; }

private:
    bool save(const std::string& path) {
        // SDL may batch drawing commands, so the surface could lack the latest ones without this
        // flush.
        SDL_RenderFlush(renderer_.get());
        return IMG_SavePNG(surface_.get(), path.c_str()) == 0;
    }
    // Order matters: members are destroyed in reverse, so the renderer goes before the surface it
    // draws on.
    TtfInit ttf_;
    Surface surface_;
    Renderer renderer_;
    SdlCanvas canvas_;
    Painter painter_;
};

}  // namespace

std::unique_ptr<SurfacePainter> SurfacePainter::create(const std::string& font_dir, int width, int height,
                                                       std::ostream& err) {
    auto p = std::make_unique<SoftwareSurfacePainter>(font_dir, width, height);
    if (!p->ready(err)) return nullptr;
    return p;
}

}  // namespace sb
