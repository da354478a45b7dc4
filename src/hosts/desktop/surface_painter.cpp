#include "hosts/desktop/surface_painter.hpp"

#include <SDL_image.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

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
    SoftwareSurfacePainter(const std::string& font_dir, int width, int height)
        : surface_(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888)),
          renderer_(surface_ ? SDL_CreateSoftwareRenderer(surface_.get()) : nullptr),
          canvas_(renderer_.get(), font_dir, app_images()),
          painter_{canvas_, [this](const std::string& path, std::string& why) { return save(path, why); }} {}

    bool ready(std::ostream& err) {
        if (!ttf_.ok() || !surface_ || !renderer_) {
            err << "stepbeat: cannot draw screenshots: " << SDL_GetError() << "\n";
            return false;
        }
        // The world letterboxed into the picture, as the window shows it.
        SDL_RenderSetLogicalSize(renderer_.get(), static_cast<int>(kScreenW), static_cast<int>(kScreenH));
        canvas_.set_clear_colour(art::theme::kBg);
        if (!canvas_.set_scale(std::min(surface_->w / kScreenW, surface_->h / kScreenH))) {
            err << "stepbeat: " << canvas_.error() << "\n";
            return false;
        }
        return true;
    }
    Painter& painter() override { return painter_; }

private:
    // Written beside its place and renamed when whole: a full disk or a device such as
    // /dev/full never leaves a picture cut short, and the reason is said.
    bool save(const std::string& path, std::string& why) {
        SDL_RenderFlush(renderer_.get());
        // Only a picture is ever replaced: a device, a FIFO or a directory in its place
        // stays as it is (renaming over /dev/full would remove the device).
        std::error_code ec;
        const auto st = std::filesystem::status(path, ec);
        if (!ec && std::filesystem::exists(st) && !std::filesystem::is_regular_file(st)) {
            why = "it is not a regular file";
            return false;
        }
        const std::string tmp = path + ".part";
        if (IMG_SavePNG(surface_.get(), tmp.c_str()) != 0) {
            why = SDL_GetError();
            std::remove(tmp.c_str());
            return false;
        }
        // libpng reports no failed write: read the file back to know it is complete.
        Surface back(IMG_Load(tmp.c_str()));
        if (!back || back->w != surface_->w || back->h != surface_->h) {
            why = std::string("the picture could not be written completely (") + std::strerror(ENOSPC) + "?)";
            std::remove(tmp.c_str());
            return false;
        }
        if (std::rename(tmp.c_str(), path.c_str()) != 0) {
            why = std::strerror(errno);
            std::remove(tmp.c_str());
            return false;
        }
        return true;
    }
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
