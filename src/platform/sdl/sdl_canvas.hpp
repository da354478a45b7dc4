// sdl_canvas.hpp: the Canvas on an SDL renderer. Images come from the image table it
// is handed: each is painted when it is first drawn (or ahead of time, by warm_up(),
// while the start-up screen shows) at the renderer's pixel density and kept as a
// texture; a change of density drops them all. Opacity is the texture's alpha
// modulation; a solid image is a filled rectangle. Texts are rendered with
// SDL2_ttf in the DejaVu faces and kept in a small LRU cache of textures; a line is
// rendered only as far as it can be seen, so a very long text never makes a huge
// texture. Coordinates are world units of a 1280 x 720 logical screen.
//
// Drawn directly, every call goes to the renderer at once. Retained (the window), a
// frame's calls are kept, and present() redraws only what differs from the frame before:
// the places where a call appeared, went or changed are cleared and redrawn, every call
// that reaches them in its order, on a layer texture that keeps the rest; the layer is
// then copied to the window in one opaque copy; SDL's software renderer keeps a
// window's pixels from one present to the next, and there they are the layer. A frame of
// play changes a few small places (the playhead, a lit cell, a readout), so most of the
// screen is never redrawn. A cover of the whole window (the prompt's dimmer) is a call
// like any other: it is kept, and its coming or going redraws everything, the letterbox
// bars included, so a dimmer is laid once over what is under it, never over itself.
// Relies on SDL2, SDL2_ttf; fonts found in a directory given at construction.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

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

    // Keeps the calls and draws them at present(); falls back to drawing directly when
    // the renderer has no render targets.
    void set_retained(bool on);
    // Shows the frame: in retained mode, redraws what changed and copies the layer first.
    void present();
    // The share of the layer's pixels redrawn by the last present(), 0 to 1.
    double redrawn() const { return redrawn_; }

    // For overlays drawn outside the app (the name prompt), in screen units; call
    // screen_space() first to leave the app's camera.
    void screen_space() { cam_x_ = cam_y_ = 0; }
    // Covers the whole window, the letterbox bars included, with the colour of a solid
    // image (a dimmer under an overlay); retained, it is kept as the frame's other calls.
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
        uint64_t id = 0;
    };
    struct ImageTex {
        Texture tex;
        const ImageInfo* info = nullptr;
        bool opaque = false;  // every pixel fully opaque
        uint64_t id = 0;
    };
    // One drawing call as retained mode keeps it; equal calls draw equal pixels.
    struct Op {
        SDL_Texture* tex = nullptr;  // nullptr: a filled rectangle of `colour`
        uint64_t tex_id = 0;         // the texture's content, never reused
        SDL_FRect dst{};             // world units on the screen
        SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
        SDL_Color colour{};          // the fill, or (alpha) the texture's modulation
        SDL_Rect clip{};             // in layer pixels; w = 0: none
        bool window = false;         // a fill that covers the letterbox bars too
        bool operator==(const Op& o) const;
    };
    struct OpHash {
        size_t operator()(const Op& o) const;
    };
    void copy(SDL_Texture* tex, uint64_t id, const SDL_FRect& dst, SDL_BlendMode blend, Uint8 alpha);
    void fill(const SDL_FRect& dst, SDL_Color c);
    void run(const Op& op, const SDL_Rect* within);
    // The calls that cover the whole window, over all of the output's pixels.
    void cover_output(const std::vector<Op>& ops);
    SDL_Rect pixels(const SDL_FRect& r) const;
    bool make_layer();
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
    std::unordered_map<std::string, double> widths_;  // font and line: world units
    uint64_t next_id_ = 1;

    bool retained_ = false;
    std::vector<Op> ops_, shown_;  // this frame's calls, and those the layer shows
    Texture layer_;
    int layer_w_ = 0, layer_h_ = 0;
    bool layer_valid_ = false;  // the layer shows shown_
    bool on_window_ = false;    // the layer is the window's own pixels
    int out_w_ = 0, out_h_ = 0;  // the output's size at the last present
    SDL_Rect clip_{};           // the clip() in force, layer pixels
    double redrawn_ = 0;
};

}  // namespace sb::sdl
