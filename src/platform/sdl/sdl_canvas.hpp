// sdl_canvas.hpp: the Canvas on an SDL renderer. Images come from the image table it
// is handed: each is painted when it is first drawn (or ahead of time, by warm_up(),
// while the start-up screen shows) at the renderer's pixel density and kept as a
// texture; a change of density drops them all. Opacity is the texture's alpha
// modulation; a solid image is a filled rectangle. Texts are rendered with
// SDL2_ttf in the DejaVu faces and kept in a small LRU cache of textures; a line is
// rendered only as far as it can be seen, so a very long text never makes a huge
// texture. Coordinates are world units of a 1280 x 720 logical screen.
// Relies on SDL2, SDL2_ttf; fonts found in a directory given at construction.
#pragma once

#include <list>
#include <map>
#include <string>
#include <unordered_map>

#include "platform/canvas.hpp"
#include "platform/sdl/handles.hpp"
#include "platform/images.hpp"

namespace sb::sdl {

// The em size of each font, world units.
double font_size(Font f);

class SdlCanvas final : public Canvas {
public:
    SdlCanvas(SDL_Renderer* renderer, std::string font_dir, const ImageTable& images);
    SdlCanvas(const SdlCanvas&) = delete;
    SdlCanvas& operator=(const SdlCanvas&) = delete;

    // Pixels per world unit. Drops the painted images and reopens the fonts when it
    // changes. False (with error()) when a font cannot be opened.
    bool set_scale(double scale);
    double scale() const { return scale_; }
    // Paints one image that is known but not painted yet; false when none is left.
    bool warm_up();
    const std::string& error() const { return error_; }

    void begin(double camera_x, double camera_y) override;
    // What a frame starts from, the letterbox bars included.
    void set_clear_colour(Rgba c) { clear_ = c; }
    void image(const std::string& name, double x, double y, double opacity) override;
    void text(const TextStyle& style, double x, double y, const std::string& text) override;
    void end() override {}

    // For overlays drawn outside the app (the name prompt), in screen units; call
    // screen_space() first to leave the app's camera.
    void screen_space() { cam_x_ = cam_y_ = 0; }
    // Covers the whole window, the letterbox bars included, with the colour of a solid
    // image (a dimmer under an overlay).
    void cover_window(const std::string& solid_image);
    // Limits later drawing to a screen rectangle (w <= 0: no limit).
    void clip(double x, double y, double w, double h);
    double text_width(Font f, const std::string& line);
    SDL_Renderer* renderer() const { return renderer_; }

private:
    struct Cached {
        Texture tex;
        int w = 0, h = 0;
        std::list<std::string>::iterator lru;
    };
    struct ImageTex {
        Texture tex;
        const ImageInfo* info = nullptr;
        bool opaque = false;  // every pixel fully opaque
    };
    const ImageTex* image_texture(const std::string& name);
    TTF_Font* font(Font f, double size_units);
    Texture picture_texture(const Picture& p);
    const Cached* line_texture(Font f, Colour c, const std::string& line);
    void draw_line(const TextStyle& style, double x, double y, const std::string& line);

    SDL_Renderer* renderer_;
    std::string font_dir_;
    std::string error_;
    double scale_ = 0;
    double cam_x_ = 0, cam_y_ = 0;
    Rgba clear_{0, 0, 0, 1};
    std::map<std::pair<int, int>, FontHandle> fonts_;  // (face, pixel size)
    const ImageTable& table_;
    std::unordered_map<std::string, ImageTex> images_;  // painted at scale_
    size_t warm_next_ = 0;
    std::unordered_map<std::string, Cached> texts_;
    std::list<std::string> lru_;  // most recent first
};

}  // namespace sb::sdl
