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
// Which places differ is worked out without SDL (platform/draw_diff.hpp). Once the host
// has moved an image between frames (the playhead), the calls drawn before its first
// drawing are also kept as pixels of their own: a place it leaves or reaches is one opaque
// copy from those, with only the image and what lies over it blended again, so a refresh
// of the display costs a few layers of a narrow column, not every layer under it.
// Only the redrawn rectangles go to the display (the window's surface takes a list of
// them), and a present in which nothing changed shows nothing: drawing at the display's
// rate between the app's frames then costs what moves, not the window's size.
// Relies on SDL2, SDL2_ttf; fonts found in a directory given at construction.
#pragma once

#include <array>
#include <cstdint>
#include <list>
#include <map>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/canvas.hpp"
#include "platform/draw_diff.hpp"
#include "platform/sdl/handles.hpp"
#include "platform/images.hpp"
#include "platform/world.hpp"

namespace sb::sdl {

// The em size of each font, world units.
double font_size(Font f);

class SdlCanvas final : public Canvas {
public:
    SdlCanvas(SDL_Renderer* renderer, std::string font_dir, const ImageTable& images);
    SdlCanvas(const SdlCanvas&) = delete;
    SdlCanvas& operator=(const SdlCanvas&) = delete;

    // The fewest pixels per world unit it draws at: a smaller window shows a part of it.
    static constexpr double kMinScale = 0.25;
    // Pixels per world unit (kMinScale at least). Drops the painted images and reopens the
    // fonts when it changes. False (with error()) when a font cannot be opened.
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
    // What lies wholly beside the camera's screen never shows in the window.
    bool culls() const override { return true; }

    // Keeps the calls and draws them at present(); falls back to drawing directly when
    // the renderer has no render targets.
    void set_retained(bool on);
    // Shows the frame: in retained mode, redraws what changed and hands the display only
    // that (on the window's own pixels, just those rectangles; on a layer, the layer),
    // and nothing at all when nothing changed.
    void present();
    // A host's mark over the frame (a press shown before the app's own look of it): a
    // fill of `colour` over each box, screen units. Not part of the app's frame: drawings
    // between frames leave it out unless given it again.
    void mark(const std::vector<Box>& boxes, Rgba colour);
    // Between the app's frames (retained only; false otherwise): the last frame's calls
    // once more, every drawing of image `moved` shifted by dx world units, and `marks`
    // on top; shown as present() shows a frame. From then on, what lies under `moved` is
    // kept (see above). The app's next frame is measured against
    // it like any other, so what an app frame shows never depends on what was drawn
    // between.
    bool present_between(const std::string& moved, double dx, const std::vector<Box>& marks, Rgba colour);
    // Off, nothing is kept under the moving image: every place is drawn afresh, to
    // compare with (on by default).
    void set_keep_under(bool on) { keep_under_ = on; }
    // The image whose drawings move between frames, named ahead of the first drawing
    // between them (a display as fast as the frames never has one): what lies under it is
    // kept from the next present on. Empty: none.
    // Its pixels are kept too: where it is drawn unscaled on the window's own pixels, the
    // canvas blends it itself, to the bit as SDL would and several pixels at a time.
    void set_moving(const std::string& image);
    // Places drawn afresh with a faded picture in them (SDL's slowest blending) are kept
    // as pixels, by exactly the calls that drew them, so drawing the same again is one
    // copy; on by default with the software renderer, whose pixels are cheap to read.
    void set_place_memo(bool on) { memo_on_ = on; }
    struct MemoStats {
        long long hits = 0, misses = 0;  // of places that could be kept
        size_t bytes = 0, budget = 0;    // the pixels kept, and the most that may be
    };
    MemoStats memo_stats() const { return MemoStats{memo_hits_, memo_misses_, memo_bytes_, memo_budget()}; }
    // The next present hands the display every pixel (the window was uncovered).
    void expose() { push_all_ = true; }
    // The share of the layer's pixels redrawn by the last present(), 0 to 1.
    double redrawn() const { return redrawn_; }
    // What the last present handed the display: rectangles (0: nothing was shown), and
    // the share of the output's pixels in them.
    int pushed_rects() const { return pushed_rects_; }
    double pushed() const { return pushed_; }
    struct PresentStats {
        long long presents = 0;  // calls of present() and present_between()
        long long idle = 0;      // of them, those that showed nothing
        double pushed = 0;       // the shares of the output's pixels shown, summed
        long long own_blends = 0;  // drawings of the moving image blended by the canvas itself
        long long own_copies = 0;  // kept places copied by the canvas itself, row by row
    };
    const PresentStats& present_stats() const { return stats_; }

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
        // Which squares of kTile pixels hold a pixel that is not fully transparent, row
        // by row: a place that only empty squares reach is left alone when redrawn (a
        // hollow halo around a card, the clear sides of a line).
        int w = 0, h = 0, tiles_x = 0, tiles_y = 0;
        std::vector<uint8_t> tiles;
        std::vector<uint32_t> pixels;  // ARGB8888, w x h: the moving image's only
        bool reaches(const DrawCall& call, double scale, const PixelRect& r) const;
    };
    static constexpr int kTile = 16;
    // What a kept call's content draws: its texture, and the picture for its empty squares.
    struct Source {
        SDL_Texture* tex = nullptr;
        const ImageTex* image = nullptr;
    };
    void copy(SDL_Texture* tex, uint64_t id, const SDL_FRect& dst, SDL_BlendMode blend, Uint8 alpha);
    // id: the solid image's, so that its drawings can be found again; 0: none.
    void fill(const SDL_FRect& dst, SDL_Color c, uint64_t id = 0);
    void keep_or_run(const DrawCall& call);
    void present_ops();
    // This frame straight to the window, when there is no layer to keep it on.
    void present_unkept();
    // The calls before the split are kept as pixels of their own (under_), redrawn where
    // they changed; false when there is no split or no room for them. `shown`: the
    // places this present redraws in the window or the layer, which copy from under_.
    bool keep_under(size_t split, const SDL_Rect& view, const Redraw& shown);
    // Draws the places on the window's pixels or the layer: each from what is under the
    // split (or afresh), then the calls from it on.
    void draw_places(const Redraw& redraw, size_t from, bool under, const SDL_Rect& view);
    // The calls that reach r drawn again there, over the bars' colour; kept as pixels
    // (a copy when drawn again) if a faded picture is among them, or with keep_any.
    void redraw(const PixelRect& r, std::span<const DrawCall> calls, bool keep_any = false);
    // The calls that reach r drawn there over what it shows.
    void draw_over(const PixelRect& r, std::span<const DrawCall> calls);
    // A place as the kept pixels under the split (a copy of them) and over them what the
    // calls over the split draw, the part they reach kept as pixels (a copy when found
    // again, and then what lies under it is not copied first).
    void draw_over_kept(const PixelRect& r, std::span<const DrawCall> below, std::span<const DrawCall> over,
                        const SDL_Rect& view);
    // The kept pixels under the split at p (the layer's place; view: where the layer lies
    // in the window's pixels).
    void copy_under(const PixelRect& p, const SDL_Rect& view);
    // What a call draws in r: its source (null for a fill); false when it draws nothing there.
    bool reaches(const DrawCall& c, const PixelRect& r, const Source*& src) const;
    // A place's pixels as the calls that drew it left them, on the target of the
    // software renderer, at one offset of the view and over one colour: the same calls
    // there draw the same pixels, so a place found again is copied, not drawn.
    struct Memo {
        PixelRect place;
        SDL_Rect view{};
        SDL_Color clear{};
        std::vector<DrawCall> calls;
        Texture pixels;
        size_t bytes = 0;
        std::list<uint64_t>::iterator lru;
    };
    // A kept place's pixels at place (in the viewport), where the clip is that place.
    void copy_memo(const Memo& m, const SDL_Rect& place);
    size_t memo_budget() const;
    // Kept pixels are on, and a place as large as r fits among them.
    bool keepable(const PixelRect& r) const;
    static uint64_t memo_key(const PixelRect& r, const SDL_Rect& view, SDL_Color clear,
                             std::span<const DrawCall* const> calls);
    // The kept place drawn by exactly these calls, or null.
    const Memo* find_memo(uint64_t key, const PixelRect& r, const SDL_Rect& view, SDL_Color clear);
    // The place just drawn, read back from the target and kept, the oldest dropped for room.
    void keep_memo(uint64_t key, const PixelRect& r, const SDL_Rect& view, SDL_Color clear);
    void drop_memos();
    // Hands the window's pixels to the display: the rectangles given, or all of them.
    void push(const std::vector<PixelRect>& rects, bool all, const SDL_Rect& view);
    void run(const DrawCall& call, const Source* source, const PixelRect* within);
    const Source* source(uint64_t content) const;
    // The calls that cover the whole window, over all of the output's pixels.
    void cover_output(std::span<const DrawCall> calls);
    void size_layer();
    bool make_layer();
    const ImageTex* image_texture(const std::string& name);
    TTF_Font* font(Font f, double size_units);
    // A picture's pixels with its captions drawn, in the window's byte order; with
    // `squares`, its empty squares are found too.
    Surface picture_surface(const Picture& p, ImageTex* squares);
    // A drawing of im at dst (pixels) laid on the window's pixels by blend_over(); false
    // where SDL is to draw it.
    bool blend_on_window(const ImageTex& im, const SDL_FRect& dst);
    const Cached* line_texture(Font f, Colour c, const std::string& line);
    void draw_line(const TextStyle& style, double x, double y, const std::string& line);
    void draw_text(const TextStyle& style, double x, double y, const std::string& text);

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
    // The last frame's image and text calls in their order, and how far this frame is.
    std::vector<std::pair<std::string, const ImageTex*>> recent_images_;
    struct RecentText {
        TextStyle style;
        double x = 0, y = 0, cam_x = 0, cam_y = 0;
        PixelRect clip;
        std::string text;
        std::vector<DrawCall> calls;                       // what it added to the frame
        std::vector<std::list<std::string>::iterator> lines;  // the lines it used, in order
    };
    std::vector<RecentText> recent_texts_;
    size_t image_calls_ = 0, text_calls_ = 0;
    std::vector<std::list<std::string>::iterator> lines_used_;

    std::unordered_map<uint64_t, Source> sources_;  // by content id: what kept calls draw
    // The sources found last, by id: a frame's places look the same few up again and
    // again. An entry goes with its source.
    mutable std::array<std::pair<uint64_t, const Source*>, 64> found_{};
    void forget_source(uint64_t id);

    bool retained_ = false;
    std::vector<DrawCall> ops_, shown_;  // this frame's calls, and those the layer shows
    std::vector<DrawCall> frame_ops_;    // the app's last frame's calls, drawn again between frames
    bool between_ = false;               // ops_ are a drawing between frames
    std::string moving_;                 // the image that moves between frames
    bool keep_under_ = true;
    Texture layer_;
    int layer_w_ = 0, layer_h_ = 0;
    bool layer_valid_ = false;  // the layer shows shown_
    bool on_window_ = false;    // the layer is the window's own pixels
    int out_w_ = 0, out_h_ = 0;  // the output's size at the last present
    // The pixels of the calls before the moving image's first drawing, laid out as the
    // window's pixels or the layer are: a place the moving image leaves or reaches is
    // one copy from there, and only what lies over it is drawn again.
    Texture under_;
    int under_w_ = 0, under_h_ = 0;
    bool under_valid_ = false;        // under_ shows under_shown_, but in its behind places
    std::vector<DrawCall> under_shown_;
    // Places of under_ left behind under_shown_: drawn straight where they are shown
    // (direct_, this present's), brought up to date before anything is copied from them.
    std::vector<PixelRect> behind_, direct_;
    bool memo_on_ = true;
    bool memo_able_ = false;  // the software renderer
    std::unordered_map<uint64_t, Memo> memos_;  // by memo_key()
    std::list<uint64_t> memo_lru_;             // most recent first
    size_t memo_bytes_ = 0;
    long long memo_hits_ = 0, memo_misses_ = 0;
    std::vector<const DrawCall*> reaching_;     // the calls that reach the place redrawn
    PixelRect clip_{};          // the clip() in force, layer pixels
    double redrawn_ = 0;
    bool push_all_ = false;
    int pushed_rects_ = 0;
    double pushed_ = 0;
    PresentStats stats_;
};

}  // namespace sb::sdl
