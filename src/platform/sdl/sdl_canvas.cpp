#include "platform/sdl/sdl_canvas.hpp"

#include <algorithm>
#include <cmath>

#include "platform/text_metrics.hpp"
#include "platform/utf8.hpp"
#include "platform/world.hpp"

namespace sb::sdl {
namespace {

constexpr size_t kTextCacheSize = 256;
constexpr size_t kWidthCacheSize = 4096;

const char* face_file(Font f) {
    switch (f) {
        case Font::f0: return "DejaVuSans-Bold.ttf";
        case Font::f1: return "DejaVuSans.ttf";
        case Font::f15: return "DejaVuSansMono.ttf";
        case Font::small: return "DejaVuSans.ttf";
    }
    return "DejaVuSans.ttf";
}

SDL_Color sdl_colour(Rgba c) {
    const auto u = [](float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    return SDL_Color{u(c.r), u(c.g), u(c.b), u(c.a)};
}

// Byte length of the first `chars` UTF-8 characters of s.
size_t utf8_bytes(const std::string& s, int chars) {
    size_t i = 0;
    for (int n = 0; n < chars && i < s.size(); ++n) {
        ++i;
        while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    }
    return i;
}

}  // namespace

double font_size(Font f) { return font_em(f); }

SdlCanvas::SdlCanvas(SDL_Renderer* renderer, std::string font_dir, const ImageTable& images)
    : renderer_(renderer), font_dir_(std::move(font_dir)), table_(images) {}

TTF_Font* SdlCanvas::font(Font f, double size_units) {
    const int px = std::max(1, static_cast<int>(std::lround(size_units * scale_)));
    const auto key = std::make_pair(static_cast<int>(f), px);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second.get();
    FontHandle h(TTF_OpenFont((font_dir_ + "/" + face_file(f)).c_str(), px));
    if (!h) {
        error_ = std::string("cannot open the font ") + font_dir_ + "/" + face_file(f) + ": " + TTF_GetError();
        return nullptr;
    }
    TTF_SetFontHinting(h.get(), TTF_HINTING_LIGHT);
    return fonts_.emplace(key, std::move(h)).first->second.get();
}

Texture SdlCanvas::picture_texture(const Picture& p) {
    if (p.w <= 0 || p.h <= 0) return nullptr;
    Surface surf(SDL_CreateRGBSurfaceWithFormat(0, p.w, p.h, 32, SDL_PIXELFORMAT_RGBA32));
    if (!surf) return nullptr;
    SDL_LockSurface(surf.get());
    // A picture of captions alone brings no pixels: the new surface is already clear.
    if (!p.rgba.empty())
        for (int row = 0; row < p.h; ++row)
        std::copy_n(p.rgba.data() + static_cast<size_t>(row) * static_cast<size_t>(p.w) * 4,
                    static_cast<size_t>(p.w) * 4, static_cast<Uint8*>(surf->pixels) + row * surf->pitch);
    SDL_UnlockSurface(surf.get());
    for (const Caption& c : p.captions) {
        // Captions are painted at the picture's own density, which may be below the canvas's.
        TTF_Font* f = font(c.font, c.size * p.scale / scale_);
        if (!f) continue;
        Surface t(TTF_RenderUTF8_Blended(f, sanitized_utf8(c.text).c_str(), sdl_colour(c.colour)));
        if (!t) continue;
        SDL_Rect dst{static_cast<int>(std::lround(c.x * p.scale)), static_cast<int>(std::lround(c.y * p.scale)), t->w,
                     t->h};
        if (c.align == Align::centre) dst.x -= t->w / 2;
        SDL_SetSurfaceBlendMode(t.get(), SDL_BLENDMODE_BLEND);
        SDL_BlitSurface(t.get(), nullptr, surf.get(), &dst);
    }
    Texture tex(SDL_CreateTextureFromSurface(renderer_, surf.get()));
    if (tex) SDL_SetTextureBlendMode(tex.get(), SDL_BLENDMODE_BLEND);
    return tex;
}

bool SdlCanvas::set_scale(double scale) {
    scale = std::max(scale, 0.25);
    if (std::fabs(scale - scale_) < 1e-6) return error_.empty();
    scale_ = scale;
    error_.clear();
    fonts_.clear();
    texts_.clear();
    widths_.clear();
    lru_.clear();
    images_.clear();
    warm_next_ = 0;
    layer_.reset();
    layer_valid_ = false;
    for (Font f : {Font::f0, Font::f1, Font::f15, Font::small})
        if (!font(f, font_size(f))) return false;
    return true;
}

const SdlCanvas::ImageTex* SdlCanvas::image_texture(const std::string& name) {
    if (auto it = images_.find(name); it != images_.end()) return &it->second;
    const ImageInfo* info = table_.find(name);
    if (!info) return nullptr;
    ImageTex im{nullptr, info, false, next_id_++};
    if (!info->solid) {
        const Picture p = table_.paint(name, scale_);
        im.opaque = !p.rgba.empty();
        for (size_t i = 3; i < p.rgba.size() && im.opaque; i += 4) im.opaque = p.rgba[i] == 255;
        im.tex = picture_texture(p);
    }
    return &images_.emplace(name, std::move(im)).first->second;
}

bool SdlCanvas::warm_up() {
    const std::vector<std::string>& names = table_.names();
    while (warm_next_ < names.size()) {
        const std::string& name = names[warm_next_++];
        if (images_.count(name)) continue;
        image_texture(name);
        return true;
    }
    return false;
}

void SdlCanvas::begin(double camera_x, double camera_y) {
    cam_x_ = camera_x;
    cam_y_ = camera_y;
    if (retained_) {
        ops_.clear();
        clip_ = SDL_Rect{};
        return;
    }
    const SDL_Color c = sdl_colour(clear_);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, 255);
    SDL_RenderClear(renderer_);
}

void SdlCanvas::image(const std::string& name, double x, double y, double opacity) {
    if (!(opacity > 0)) return;
    const ImageTex* im = image_texture(name);
    if (!im) return;
    const ImageInfo& info = *im->info;
    const SDL_FRect dst{static_cast<float>(x - info.ox - cam_x_), static_cast<float>(y - info.oy - cam_y_),
                        static_cast<float>(info.w), static_cast<float>(info.h)};
    if (dst.x >= kScreenW || dst.y >= kScreenH || dst.x + dst.w <= 0 || dst.y + dst.h <= 0) return;
    const double alpha = std::min(opacity, 1.0);
    if (info.solid) {
        Rgba c = *info.solid;
        c.a = static_cast<float>(c.a * alpha);
        fill(dst, sdl_colour(c));
        return;
    }
    if (!im->tex) return;
    // An opaque picture drawn fully opaque is copied, not blended: the full-screen
    // backdrops are most of every frame's pixels.
    copy(im->tex.get(), im->id, dst, im->opaque && alpha >= 1 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND,
         static_cast<Uint8>(std::lround(alpha * 255)));
}

void SdlCanvas::copy(SDL_Texture* tex, uint64_t id, const SDL_FRect& dst, SDL_BlendMode blend, Uint8 alpha) {
    Op op;
    op.tex = tex;
    op.tex_id = id;
    op.dst = dst;
    op.blend = blend;
    op.colour = SDL_Color{255, 255, 255, alpha};
    op.clip = clip_;
    if (retained_) ops_.push_back(op);
    else run(op, nullptr);
}

void SdlCanvas::fill(const SDL_FRect& dst, SDL_Color c) {
    Op op;
    op.dst = dst;
    op.colour = c;
    op.clip = clip_;
    if (retained_) ops_.push_back(op);
    else run(op, nullptr);
}

// Directly, in world units through the renderer's logical size; on the layer, in its
// pixels, clipped to `within` and to the call's own clip.
void SdlCanvas::run(const Op& op, const SDL_Rect* within) {
    if (op.window && !retained_) {
        cover_output({op});
        return;
    }
    SDL_FRect dst = op.dst;
    if (retained_) {
        const auto s = static_cast<float>(scale_);
        dst = SDL_FRect{dst.x * s, dst.y * s, dst.w * s, dst.h * s};
        SDL_Rect clip = within ? *within : SDL_Rect{0, 0, layer_w_, layer_h_};
        if (op.clip.w > 0 && !SDL_IntersectRect(&clip, &op.clip, &clip)) return;
        SDL_RenderSetClipRect(renderer_, &clip);
    }
    if (op.tex) {
        SDL_SetTextureBlendMode(op.tex, op.blend);
        SDL_SetTextureAlphaMod(op.tex, op.colour.a);
        SDL_RenderCopyF(renderer_, op.tex, nullptr, &dst);
    } else {
        SDL_SetRenderDrawBlendMode(renderer_, op.blend);
        SDL_SetRenderDrawColor(renderer_, op.colour.r, op.colour.g, op.colour.b, op.colour.a);
        SDL_RenderFillRectF(renderer_, &dst);
    }
}

const SdlCanvas::Cached* SdlCanvas::line_texture(Font f, Colour c, const std::string& line) {
    std::string key;
    key.reserve(line.size() + 2);
    key += static_cast<char>('0' + static_cast<int>(f));
    key += c == Colour::black ? 'b' : 'w';
    key += line;
    if (auto it = texts_.find(key); it != texts_.end()) {
        lru_.splice(lru_.begin(), lru_, it->second.lru);
        return &it->second;
    }
    TTF_Font* face = font(f, font_size(f));
    if (!face) return nullptr;
    const SDL_Color col = c == Colour::black ? SDL_Color{0, 0, 0, 255} : SDL_Color{255, 255, 255, 255};
    Surface surf(TTF_RenderUTF8_Blended(face, line.c_str(), col));
    if (!surf) return nullptr;
    Texture tex(SDL_CreateTextureFromSurface(renderer_, surf.get()));
    if (!tex) return nullptr;
    if (texts_.size() >= kTextCacheSize) {
        texts_.erase(lru_.back());
        lru_.pop_back();
    }
    lru_.push_front(key);
    Cached& slot = texts_[key];
    slot = Cached{std::move(tex), surf->w, surf->h, lru_.begin(), next_id_++};
    return &slot;
}

double SdlCanvas::text_width(Font f, const std::string& line) {
    TTF_Font* face = font(f, font_size(f));
    if (!face || line.empty()) return 0;
    // Shaping a line is the dearest part of drawing a text, and a frame draws the same
    // lines as the one before.
    std::string key;
    key.reserve(line.size() + 1);
    key += static_cast<char>('0' + static_cast<int>(f));
    key += line;
    if (auto it = widths_.find(key); it != widths_.end()) return it->second;
    int w = 0, h = 0;
    if (TTF_SizeUTF8(face, line.c_str(), &w, &h) != 0) return 0;
    if (widths_.size() >= kWidthCacheSize) widths_.clear();
    return widths_[key] = w / scale_;
}

void SdlCanvas::draw_line(const TextStyle& style, double x, double y, const std::string& line) {
    if (line.empty() || y >= kScreenH) return;
    TTF_Font* face = font(style.font, font_size(style.font));
    if (!face) return;
    // Pixel positions on the screen; only what falls inside [0, screen width) is made.
    const double screen_px = kScreenW * scale_;
    const double width_px = text_width(style.font, line) * scale_;
    double left = x * scale_;
    if (style.align == Align::centre) left -= width_px / 2;
    if (left >= 0 && left + width_px <= screen_px) {
        // Wholly on the screen, as nearly every line is: nothing to cut.
        if (const Cached* t = line_texture(style.font, style.colour, line))
            copy(t->tex.get(), t->id, SDL_FRect{static_cast<float>(left / scale_), static_cast<float>(y),
                                                static_cast<float>(t->w / scale_), static_cast<float>(t->h / scale_)},
                 SDL_BLENDMODE_BLEND, 255);
        return;
    }
    size_t from = 0;
    if (left < 0) {
        int extent = 0, count = 0;
        TTF_MeasureUTF8(face, line.c_str(), static_cast<int>(-left), &extent, &count);
        from = utf8_bytes(line, count);
        left += extent;
    }
    if (left >= screen_px || from >= line.size()) return;
    std::string part = line.substr(from);
    {
        int extent = 0, count = 0;
        TTF_MeasureUTF8(face, part.c_str(), static_cast<int>(screen_px - left) + 1, &extent, &count);
        // One character more, so a glyph cut by the screen edge still shows its visible half.
        part.resize(utf8_bytes(part, count + 1));
    }
    const Cached* t = line_texture(style.font, style.colour, part);
    if (!t) return;
    const SDL_FRect dst{static_cast<float>(left / scale_), static_cast<float>(y),
                        static_cast<float>(t->w / scale_), static_cast<float>(t->h / scale_)};
    copy(t->tex.get(), t->id, dst, SDL_BLENDMODE_BLEND, 255);
}

void SdlCanvas::text(const TextStyle& style, double x, double y, const std::string& raw) {
    // Bytes that are not UTF-8 (a hand-edited name) show as U+FFFD, as the text metrics
    // measure them; SDL_ttf would read them its own way.
    if (!valid_utf8(raw)) {
        text(style, x, y, sanitized_utf8(raw));
        return;
    }
    const std::string& text = raw;
    TTF_Font* face = font(style.font, font_size(style.font));
    if (!face) return;
    const double skip = TTF_FontLineSkip(face) / scale_;
    x -= cam_x_;
    y -= cam_y_;
    size_t start = 0;
    for (int n = 0;; ++n) {
        const size_t nl = text.find('\n', start);
        const double ly = y + n * skip;
        if (ly >= kScreenH) break;
        if (ly + skip > 0)
            draw_line(style, x, ly, text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
}

void SdlCanvas::cover_window(const std::string& solid_image) {
    const ImageInfo* info = table_.find(solid_image);
    if (!info || !info->solid) return;
    Op op;
    op.dst = SDL_FRect{0, 0, static_cast<float>(kScreenW), static_cast<float>(kScreenH)};
    op.colour = sdl_colour(*info->solid);
    op.window = true;
    if (retained_) ops_.push_back(op);
    else run(op, nullptr);
}

void SdlCanvas::cover_output(const std::vector<Op>& ops) {
    // Outside the letterboxed view for a moment: the logical size confines every fill.
    int lw = 0, lh = 0;
    SDL_RenderGetLogicalSize(renderer_, &lw, &lh);
    SDL_RenderSetLogicalSize(renderer_, 0, 0);
    SDL_RenderSetClipRect(renderer_, nullptr);
    for (const Op& op : ops) {
        if (!op.window) continue;
        SDL_SetRenderDrawBlendMode(renderer_, op.blend);
        SDL_SetRenderDrawColor(renderer_, op.colour.r, op.colour.g, op.colour.b, op.colour.a);
        SDL_RenderFillRect(renderer_, nullptr);
    }
    SDL_RenderSetLogicalSize(renderer_, lw, lh);
}

void SdlCanvas::clip(double x, double y, double w, double h) {
    if (retained_) {
        // The pixels the renderer's logical scaling gives the same clip, drawing directly:
        // its corner rounded down, its size up.
        clip_ = w <= 0 || h <= 0 ? SDL_Rect{}
                                 : SDL_Rect{static_cast<int>(std::floor(x * scale_)), static_cast<int>(std::floor(y * scale_)),
                                            static_cast<int>(std::ceil(w * scale_)), static_cast<int>(std::ceil(h * scale_))};
        return;
    }
    if (w <= 0 || h <= 0) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    const SDL_Rect r{static_cast<int>(x), static_cast<int>(y), static_cast<int>(w), static_cast<int>(h)};
    SDL_RenderSetClipRect(renderer_, &r);
}

bool SdlCanvas::Op::operator==(const Op& o) const {
    return tex == o.tex && tex_id == o.tex_id && dst.x == o.dst.x && dst.y == o.dst.y && dst.w == o.dst.w &&
           dst.h == o.dst.h && blend == o.blend && colour.r == o.colour.r && colour.g == o.colour.g &&
           colour.b == o.colour.b && colour.a == o.colour.a && clip.x == o.clip.x && clip.y == o.clip.y &&
           clip.w == o.clip.w && clip.h == o.clip.h && window == o.window;
}

size_t SdlCanvas::OpHash::operator()(const Op& o) const {
    size_t h = std::hash<uint64_t>()(o.tex_id);
    const auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
    for (float f : {o.dst.x, o.dst.y, o.dst.w, o.dst.h}) mix(std::hash<float>()(f));
    mix(static_cast<size_t>(o.blend));
    mix(static_cast<size_t>(o.colour.r) << 24 | static_cast<size_t>(o.colour.g) << 16 |
        static_cast<size_t>(o.colour.b) << 8 | o.colour.a);
    mix(static_cast<size_t>(o.clip.x) * 31 + static_cast<size_t>(o.clip.y) * 17 + static_cast<size_t>(o.clip.w));
    mix(o.window);
    return h;
}

// The layer pixels a rectangle of world units touches, a pixel wider all round for
// rounding.
SDL_Rect SdlCanvas::pixels(const SDL_FRect& r) const {
    const int x0 = static_cast<int>(std::floor(r.x * scale_)) - 1, y0 = static_cast<int>(std::floor(r.y * scale_)) - 1;
    const int x1 = static_cast<int>(std::ceil((r.x + r.w) * scale_)) + 1;
    const int y1 = static_cast<int>(std::ceil((r.y + r.h) * scale_)) + 1;
    return SDL_Rect{x0, y0, x1 - x0, y1 - y0};
}

void SdlCanvas::set_retained(bool on) {
    retained_ = on && make_layer();
    layer_valid_ = false;
    ops_.clear();
    shown_.clear();
}

bool SdlCanvas::make_layer() {
    layer_w_ = static_cast<int>(std::lround(kScreenW * scale_));
    layer_h_ = static_cast<int>(std::lround(kScreenH * scale_));
    layer_valid_ = false;
    // SDL's software renderer draws a window straight on the window's own pixels, which
    // stay from one present to the next: those are the layer, and need no copy.
    SDL_RendererInfo info{};
    on_window_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0 &&
                 SDL_RenderGetWindow(renderer_) != nullptr;
    if (on_window_) return true;
    // The window's own format, so that the copy to it converts nothing.
    SDL_Window* window = SDL_RenderGetWindow(renderer_);
    Uint32 format = window ? SDL_GetWindowPixelFormat(window) : static_cast<Uint32>(SDL_PIXELFORMAT_UNKNOWN);
    if (format == SDL_PIXELFORMAT_UNKNOWN) format = SDL_PIXELFORMAT_ARGB8888;
    layer_.reset(SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_TARGET, layer_w_, layer_h_));
    if (!layer_) layer_.reset(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, layer_w_, layer_h_));
    return layer_ != nullptr;
}

void SdlCanvas::present() {
    if (!retained_) {
        SDL_RenderPresent(renderer_);
        return;
    }
    const SDL_Rect all{0, 0, layer_w_, layer_h_};
    if (!layer_ && !on_window_ && !make_layer()) {
        // No layer at this density: this frame goes straight to the window.
        retained_ = false;
        const SDL_Color c = sdl_colour(clear_);
        SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, 255);
        SDL_RenderClear(renderer_);
        for (const Op& op : ops_) run(op, nullptr);
        SDL_RenderSetClipRect(renderer_, nullptr);
        SDL_RenderPresent(renderer_);
        return;
    }

    // Where this frame differs from the one the layer shows: calls that came, went or
    // changed. Calls left alone are matched one for one; if those changed their order,
    // all is redrawn.
    // A window of another size has new pixels: nothing of the last frame is left there.
    int out_w = 0, out_h = 0;
    SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
    if (out_w != out_w_ || out_h != out_h_) {
        if (on_window_) layer_valid_ = false;
        out_w_ = out_w;
        out_h_ = out_h;
    }
    std::vector<SDL_Rect> dirty;
    bool full = !layer_valid_;
    const auto mark = [&](const Op& op) {
        // A cover of the window that comes or goes changes every pixel, the bars too.
        if (op.window) full = true;
        SDL_Rect r = pixels(op.dst);
        if (op.clip.w > 0 && !SDL_IntersectRect(&r, &op.clip, &r)) return;
        if (SDL_IntersectRect(&r, &all, &r)) dirty.push_back(r);
    };
    if (!full) {
        std::unordered_map<Op, int, OpHash> left;
        std::vector<const Op*> kept_new, kept_old;
        for (const Op& op : shown_) ++left[op];
        for (const Op& op : ops_) {
            auto it = left.find(op);
            if (it != left.end() && it->second > 0) {
                --it->second;
                kept_new.push_back(&op);
            } else {
                mark(op);
            }
        }
        std::unordered_map<Op, int, OpHash> taken;
        for (const Op* op : kept_new) ++taken[*op];
        for (const Op& op : shown_) {
            auto it = taken.find(op);
            if (it != taken.end() && it->second > 0) {
                --it->second;
                kept_old.push_back(&op);
            } else {
                mark(op);
            }
        }
        for (size_t i = 0; i < kept_new.size() && !full; ++i) full = !(*kept_new[i] == *kept_old[i]);
    }
    if (full) dirty.assign(1, all);
    // Overlapping places become one; many become their bounding box.
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < dirty.size() && !merged; ++i)
            for (size_t j = i + 1; j < dirty.size() && !merged; ++j)
                if (SDL_HasIntersection(&dirty[i], &dirty[j])) {
                    SDL_UnionRect(&dirty[i], &dirty[j], &dirty[i]);
                    dirty.erase(dirty.begin() + static_cast<std::ptrdiff_t>(j));
                    merged = true;
                }
    }
    if (dirty.size() > 32) {
        for (size_t i = 1; i < dirty.size(); ++i) SDL_UnionRect(&dirty[0], &dirty[i], &dirty[0]);
        dirty.resize(1);
    }

    double area = 0;
    const SDL_Color bars = sdl_colour(clear_);
    if (!dirty.empty()) {
        if (on_window_) {
            // In the window's pixels: the logical size off, the letterbox's place as the
            // viewport, its bars cleared when everything is redrawn.
            SDL_RenderSetLogicalSize(renderer_, 0, 0);
            if (full) {
                SDL_SetRenderDrawColor(renderer_, bars.r, bars.g, bars.b, 255);
                SDL_RenderClear(renderer_);
                cover_output(ops_);
            }
            const SDL_Rect view{(out_w - layer_w_) / 2, (out_h - layer_h_) / 2, layer_w_, layer_h_};
            SDL_RenderSetViewport(renderer_, &view);
        } else {
            SDL_SetRenderTarget(renderer_, layer_.get());
        }
        const SDL_Color c = bars;
        for (const SDL_Rect& r : dirty) {
            area += static_cast<double>(r.w) * r.h;
            SDL_RenderSetClipRect(renderer_, &r);
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, 255);
            SDL_RenderFillRect(renderer_, &r);
            for (const Op& op : ops_) {
                const SDL_Rect reach = pixels(op.dst);
                if (SDL_HasIntersection(&reach, &r)) run(op, &r);
            }
        }
        SDL_RenderSetClipRect(renderer_, nullptr);
        if (on_window_) {
            SDL_RenderSetLogicalSize(renderer_, static_cast<int>(kScreenW), static_cast<int>(kScreenH));
        } else {
            SDL_SetRenderTarget(renderer_, nullptr);
        }
    }
    redrawn_ = area / (static_cast<double>(layer_w_) * layer_h_);
    if (on_window_) {
        SDL_RenderPresent(renderer_);
        shown_.swap(ops_);
        layer_valid_ = true;
        return;
    }

    // The letterbox bars, if the window has any: the layer covers all the rest.
    if (out_w != layer_w_ || out_h != layer_h_) {
        SDL_SetRenderDrawColor(renderer_, bars.r, bars.g, bars.b, 255);
        SDL_RenderClear(renderer_);
        cover_output(ops_);
    }
    SDL_SetTextureBlendMode(layer_.get(), SDL_BLENDMODE_NONE);
    const SDL_FRect screen{0, 0, static_cast<float>(kScreenW), static_cast<float>(kScreenH)};
    SDL_RenderCopyF(renderer_, layer_.get(), nullptr, &screen);
    SDL_RenderPresent(renderer_);
    shown_.swap(ops_);
    layer_valid_ = true;
}

}  // namespace sb::sdl
