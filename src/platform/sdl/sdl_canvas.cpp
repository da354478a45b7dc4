#include "platform/sdl/sdl_canvas.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "platform/sdl/pixel_blend.hpp"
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

Surface SdlCanvas::picture_surface(const Picture& p, ImageTex* squares) {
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
    if (squares) {
        // From the pixels as drawn, captions and all: a caption may lie where the painter
        // left the picture clear.
        ImageTex& im = *squares;
        im.w = p.w;
        im.h = p.h;
        im.tiles_x = (p.w + kTile - 1) / kTile;
        im.tiles_y = (p.h + kTile - 1) / kTile;
        im.tiles.assign(static_cast<size_t>(im.tiles_x) * static_cast<size_t>(im.tiles_y), 0);
        SDL_LockSurface(surf.get());
        for (int y = 0; y < p.h; ++y) {
            // RGBA32 is R, G, B, A in memory on every machine.
            const Uint8* row = static_cast<const Uint8*>(surf->pixels) + static_cast<ptrdiff_t>(y) * surf->pitch;
            uint8_t* line = im.tiles.data() + static_cast<size_t>(y / kTile) * static_cast<size_t>(im.tiles_x);
            for (int x = 0; x < p.w; ++x)
                if (row[static_cast<size_t>(x) * 4 + 3] != 0) line[x / kTile] = 1;
        }
        SDL_UnlockSurface(surf.get());
    }
    // In the byte order of the window's pixels (and the text lines'): SDL then blends and
    // copies them without turning each pixel's red and blue round.
    Surface same(SDL_ConvertSurfaceFormat(surf.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    return same ? std::move(same) : std::move(surf);
}

namespace {

// A surface's ARGB8888 pixels, row after row.
std::vector<uint32_t> argb_pixels(SDL_Surface* s) {
    std::vector<uint32_t> out;
    if (!s || s->format->format != SDL_PIXELFORMAT_ARGB8888) return out;
    out.resize(static_cast<size_t>(s->w) * static_cast<size_t>(s->h));
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y)
        std::copy_n(reinterpret_cast<const uint32_t*>(static_cast<const Uint8*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch),
                    s->w, out.data() + static_cast<size_t>(y) * static_cast<size_t>(s->w));
    SDL_UnlockSurface(s);
    return out;
}

}  // namespace

void SdlCanvas::set_moving(const std::string& image) {
    if (image == moving_) return;
    if (auto old = images_.find(moving_); old != images_.end()) old->second.pixels = {};
    moving_ = image;
    // Its pixels, for blending it ourselves: painted again, as it was for its texture.
    if (auto it = images_.find(moving_); it != images_.end() && it->second.tex && it->second.pixels.empty()) {
        const Surface surf = picture_surface(table_.paint(moving_, scale_), nullptr);
        it->second.pixels = argb_pixels(surf.get());
    }
}

bool SdlCanvas::set_scale(double scale) {
    scale = std::max(scale, kMinScale);
    if (std::fabs(scale - scale_) < 1e-6) return error_.empty();
    scale_ = scale;
    error_.clear();
    fonts_.clear();
    texts_.clear();
    widths_.clear();
    lru_.clear();
    images_.clear();
    sources_.clear();
    found_ = {};
    recent_images_.clear();
    recent_texts_.clear();
    warm_next_ = 0;
    layer_.reset();
    // The window's own pixels are the layer and are never made again: its place in them
    // follows the new scale here.
    size_layer();
    layer_valid_ = false;
    under_.reset();
    under_valid_ = false;
    drop_memos();
    // Its calls name textures that are gone now.
    frame_ops_.clear();
    for (Font f : {Font::f0, Font::f1, Font::f15, Font::small})
        if (!font(f, font_size(f))) return false;
    return true;
}

const SdlCanvas::ImageTex* SdlCanvas::image_texture(const std::string& name) {
    if (auto it = images_.find(name); it != images_.end()) return &it->second;
    const ImageInfo* info = table_.find(name);
    if (!info) return nullptr;
    ImageTex im;
    im.info = info;
    im.id = next_id_++;
    if (!info->solid) {
        const Picture p = table_.paint(name, scale_);
        im.opaque = !p.rgba.empty();
        for (size_t i = 3; i < p.rgba.size() && im.opaque; i += 4) im.opaque = p.rgba[i] == 255;
        const Surface surf = picture_surface(p, &im);
        if (name == moving_) im.pixels = argb_pixels(surf.get());
        if (surf) im.tex.reset(SDL_CreateTextureFromSurface(renderer_, surf.get()));
        if (im.tex) SDL_SetTextureBlendMode(im.tex.get(), SDL_BLENDMODE_BLEND);
    }
    const ImageTex& kept = images_.emplace(name, std::move(im)).first->second;
    if (kept.tex) sources_[kept.id] = Source{kept.tex.get(), &kept};
    return &kept;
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
    image_calls_ = text_calls_ = 0;
    if (retained_) {
        ops_.clear();
        clip_ = PixelRect{};
        return;
    }
    const SDL_Color c = sdl_colour(clear_);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, 255);
    SDL_RenderClear(renderer_);
}

void SdlCanvas::image(const std::string& name, double x, double y, double opacity) {
    if (!(opacity > 0)) return;
    // A frame draws the images of the frame before, in the same order: the name compared
    // with the last frame's at this place in the order costs less than finding it.
    const ImageTex* im = nullptr;
    if (image_calls_ < recent_images_.size() && recent_images_[image_calls_].first == name) {
        im = recent_images_[image_calls_].second;
    } else {
        im = image_texture(name);
        if (image_calls_ < recent_images_.size()) recent_images_[image_calls_] = {name, im};
        else recent_images_.emplace_back(name, im);
    }
    ++image_calls_;
    if (!im) return;
    const ImageInfo& info = *im->info;
    const SDL_FRect dst{static_cast<float>(x - info.ox - cam_x_), static_cast<float>(y - info.oy - cam_y_),
                        static_cast<float>(info.w), static_cast<float>(info.h)};
    if (dst.x >= kScreenW || dst.y >= kScreenH || dst.x + dst.w <= 0 || dst.y + dst.h <= 0) return;
    const double alpha = std::min(opacity, 1.0);
    if (info.solid) {
        Rgba c = *info.solid;
        c.a = static_cast<float>(c.a * alpha);
        fill(dst, sdl_colour(c), im->id);
        return;
    }
    if (!im->tex) return;
    // An opaque picture drawn fully opaque is copied, not blended: the full-screen
    // backdrops are most of every frame's pixels.
    copy(im->tex.get(), im->id, dst, im->opaque && alpha >= 1 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND,
         static_cast<Uint8>(std::lround(alpha * 255)));
}

bool SdlCanvas::ImageTex::reaches(const DrawCall& dst, double scale, const PixelRect& r) const {
    if (tiles.empty() || w <= 0 || h <= 0) return true;
    // The place in the picture's pixels, a pixel wider all round for the renderer's
    // rounding and filtering.
    const double x0 = dst.x * scale, y0 = dst.y * scale;
    const double sx = w / (dst.w * scale), sy = h / (dst.h * scale);
    const int tx0 = std::max(0, static_cast<int>(std::floor((r.x - x0) * sx)) - 1);
    const int ty0 = std::max(0, static_cast<int>(std::floor((r.y - y0) * sy)) - 1);
    const int tx1 = std::min(w - 1, static_cast<int>(std::ceil((r.x + r.w - x0) * sx)) + 1);
    const int ty1 = std::min(h - 1, static_cast<int>(std::ceil((r.y + r.h - y0) * sy)) + 1);
    for (int ty = ty0 / kTile; ty <= ty1 / kTile; ++ty)
        for (int tx = tx0 / kTile; tx <= tx1 / kTile; ++tx)
            if (tiles[static_cast<size_t>(ty) * static_cast<size_t>(tiles_x) + static_cast<size_t>(tx)]) return true;
    return false;
}

void SdlCanvas::copy(SDL_Texture* tex, uint64_t id, const SDL_FRect& dst, SDL_BlendMode blend, Uint8 alpha) {
    if (!tex) return;
    DrawCall call;
    call.content = id;
    call.x = dst.x;
    call.y = dst.y;
    call.w = dst.w;
    call.h = dst.h;
    call.blend = blend != SDL_BLENDMODE_NONE;
    call.r = call.g = call.b = 255;
    call.a = alpha;
    call.clip = clip_;
    keep_or_run(call);
}

namespace {

// A rectangle of one colour, as the diff keeps it.
DrawCall fill_call(float x, float y, float w, float h, SDL_Color c) {
    DrawCall call;
    call.fill = true;
    call.x = x;
    call.y = y;
    call.w = w;
    call.h = h;
    call.r = c.r;
    call.g = c.g;
    call.b = c.b;
    call.a = c.a;
    return call;
}

}  // namespace

void SdlCanvas::fill(const SDL_FRect& dst, SDL_Color c, uint64_t id) {
    DrawCall call = fill_call(dst.x, dst.y, dst.w, dst.h, c);
    call.content = id;
    call.clip = clip_;
    keep_or_run(call);
}

void SdlCanvas::keep_or_run(const DrawCall& call) {
    if (retained_) {
        ops_.push_back(call);
        ops_.back().px = touched(call, scale_);
    } else run(call, call.fill ? nullptr : source(call.content), nullptr);
}

const SdlCanvas::Source* SdlCanvas::source(uint64_t content) const {
    auto& found = found_[content % found_.size()];
    if (found.second && found.first == content) return found.second;
    const auto it = sources_.find(content);
    if (it == sources_.end()) return nullptr;
    found = {content, &it->second};
    return found.second;
}

void SdlCanvas::forget_source(uint64_t id) {
    sources_.erase(id);
    if (auto& found = found_[id % found_.size()]; found.first == id) found = {};
}

// Directly, in world units through the renderer's logical size; on the layer, in its
// pixels, clipped to `within` and to the call's own clip.
void SdlCanvas::run(const DrawCall& call, const Source* src, const PixelRect* within) {
    if (call.window && !retained_) {
        cover_output(std::span<const DrawCall>(&call, 1));
        return;
    }
    SDL_FRect dst{call.x, call.y, call.w, call.h};
    if (retained_) {
        const auto s = static_cast<float>(scale_);
        dst = SDL_FRect{dst.x * s, dst.y * s, dst.w * s, dst.h * s};
        PixelRect clip = within ? *within : PixelRect{0, 0, layer_w_, layer_h_};
        if (!call.clip.empty() && (clip = intersection(clip, call.clip)).empty()) return;
        const SDL_Rect r{clip.x, clip.y, clip.w, clip.h};
        SDL_RenderSetClipRect(renderer_, &r);
    }
    const SDL_BlendMode blend = call.blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE;
    if (!call.fill) {
        if (!src) return;
        if (retained_ && call.blend && call.a == 255 && src->image && blend_on_window(*src->image, dst)) return;
        SDL_SetTextureBlendMode(src->tex, blend);
        SDL_SetTextureAlphaMod(src->tex, call.a);
        SDL_RenderCopyF(renderer_, src->tex, nullptr, &dst);
    } else {
        SDL_SetRenderDrawBlendMode(renderer_, blend);
        SDL_SetRenderDrawColor(renderer_, call.r, call.g, call.b, call.a);
        SDL_RenderFillRectF(renderer_, &dst);
    }
}

bool SdlCanvas::blend_on_window(const ImageTex& im, const SDL_FRect& dst) {
    // Only on the window's own pixels (not a kept layer), and only unscaled, where SDL's
    // software renderer would blit the picture pixel for pixel: its place as it takes it,
    // each number cut towards zero, in the viewport, within the clip it was given.
    if (im.pixels.empty() || !on_window_ || SDL_GetRenderTarget(renderer_)) return false;
    const SDL_Rect at{static_cast<int>(dst.x), static_cast<int>(dst.y), static_cast<int>(dst.w), static_cast<int>(dst.h)};
    if (at.w != im.w || at.h != im.h) return false;
    SDL_Surface* out = SDL_GetWindowSurface(SDL_RenderGetWindow(renderer_));
    if (!out || out->format->BytesPerPixel != 4 || out->format->Rmask != 0xff0000u || out->format->Gmask != 0xff00u ||
        out->format->Bmask != 0xffu)
        return false;
    SDL_Rect view{}, clip{};
    SDL_RenderGetViewport(renderer_, &view);
    SDL_RenderGetClipRect(renderer_, &clip);
    SDL_Rect place{at.x + view.x, at.y + view.y, at.w, at.h};
    const SDL_Rect bounds{0, 0, out->w, out->h};
    SDL_Rect within = SDL_RenderIsClipEnabled(renderer_) ? SDL_Rect{clip.x + view.x, clip.y + view.y, clip.w, clip.h} : view;
    SDL_Rect shown{};
    if (!SDL_IntersectRect(&within, &bounds, &within) || !SDL_IntersectRect(&place, &within, &shown)) return true;
    // What the renderer has queued lands first.
    SDL_RenderFlush(renderer_);
    if (SDL_MUSTLOCK(out)) SDL_LockSurface(out);
    blend_over(im.pixels.data() + static_cast<size_t>(shown.y - place.y) * static_cast<size_t>(im.w) +
                   static_cast<size_t>(shown.x - place.x),
               im.w,
               reinterpret_cast<uint32_t*>(static_cast<Uint8*>(out->pixels) + static_cast<ptrdiff_t>(shown.y) * out->pitch) +
                   shown.x,
               out->pitch / 4, shown.w, shown.h);
    if (SDL_MUSTLOCK(out)) SDL_UnlockSurface(out);
    ++stats_.own_blends;
    return true;
}

const SdlCanvas::Cached* SdlCanvas::line_texture(Font f, Colour c, const std::string& line) {
    std::string key;
    key.reserve(line.size() + 2);
    key += static_cast<char>('0' + static_cast<int>(f));
    key += c == Colour::black ? 'b' : 'w';
    key += line;
    if (auto it = texts_.find(key); it != texts_.end()) {
        lru_.splice(lru_.begin(), lru_, it->second.lru);
        lines_used_.push_back(it->second.lru);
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
        // A kept call of the line draws nothing from now on; its id is never reused.
        if (auto old = texts_.find(lru_.back()); old != texts_.end()) {
            forget_source(old->second.id);
            texts_.erase(old);
        }
        lru_.pop_back();
    }
    lru_.push_front(key);
    Cached& slot = texts_[key];
    slot = Cached{std::move(tex), surf->w, surf->h, lru_.begin(), next_id_++};
    sources_[slot.id] = Source{slot.tex.get(), nullptr};
    lines_used_.push_back(slot.lru);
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
    if (!retained_) {
        draw_text(style, x, y, raw);
        return;
    }
    // As images, a frame draws the texts of the one before: the same text in the same
    // style at the same place makes the same calls of the same lines, while they are kept.
    const size_t n = text_calls_++;
    if (n < recent_texts_.size()) {
        RecentText& t = recent_texts_[n];
        const bool same = t.text == raw && t.x == x && t.y == y && t.cam_x == cam_x_ && t.cam_y == cam_y_ &&
                          t.clip == clip_ && t.style.font == style.font && t.style.colour == style.colour &&
                          t.style.align == style.align &&
                          std::all_of(t.calls.begin(), t.calls.end(), [this](const DrawCall& c) { return sources_.count(c.content) > 0; });
        if (same) {
            ops_.insert(ops_.end(), t.calls.begin(), t.calls.end());
            for (const auto& line : t.lines) lru_.splice(lru_.begin(), lru_, line);
            return;
        }
    }
    const size_t from = ops_.size();
    lines_used_.clear();
    draw_text(style, x, y, raw);
    RecentText t{style, x, y, cam_x_, cam_y_, clip_, raw, {ops_.begin() + static_cast<std::ptrdiff_t>(from), ops_.end()}, lines_used_};
    if (n < recent_texts_.size()) recent_texts_[n] = std::move(t);
    else recent_texts_.push_back(std::move(t));
}

void SdlCanvas::draw_text(const TextStyle& style, double x, double y, const std::string& raw) {
    // Bytes that are not UTF-8 (a hand-edited name) show as U+FFFD, as the text metrics
    // measure them; SDL_ttf would read them its own way.
    if (!valid_utf8(raw)) {
        draw_text(style, x, y, sanitized_utf8(raw));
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
    DrawCall call = fill_call(0, 0, static_cast<float>(kScreenW), static_cast<float>(kScreenH), sdl_colour(*info->solid));
    call.window = true;
    keep_or_run(call);
}

void SdlCanvas::cover_output(std::span<const DrawCall> calls) {
    // Outside the letterboxed view for a moment: the logical size confines every fill.
    int lw = 0, lh = 0;
    SDL_RenderGetLogicalSize(renderer_, &lw, &lh);
    SDL_RenderSetLogicalSize(renderer_, 0, 0);
    SDL_RenderSetClipRect(renderer_, nullptr);
    for (const DrawCall& c : calls) {
        if (!c.window) continue;
        SDL_SetRenderDrawBlendMode(renderer_, c.blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
        SDL_RenderFillRect(renderer_, nullptr);
    }
    SDL_RenderSetLogicalSize(renderer_, lw, lh);
}

void SdlCanvas::clip(double x, double y, double w, double h) {
    if (retained_) {
        // The pixels the renderer's logical scaling gives the same clip, drawing directly:
        // its corner rounded down, its size up.
        clip_ = w <= 0 || h <= 0 ? PixelRect{}
                                 : PixelRect{static_cast<int>(std::floor(x * scale_)), static_cast<int>(std::floor(y * scale_)),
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

void SdlCanvas::set_retained(bool on) {
    retained_ = on && make_layer();
    layer_valid_ = false;
    ops_.clear();
    shown_.clear();
    frame_ops_.clear();
    under_valid_ = false;
    under_shown_.clear();
    drop_memos();
}

void SdlCanvas::size_layer() {
    layer_w_ = static_cast<int>(std::lround(kScreenW * scale_));
    layer_h_ = static_cast<int>(std::lround(kScreenH * scale_));
}

bool SdlCanvas::make_layer() {
    size_layer();
    layer_valid_ = false;
    // SDL's software renderer draws a window straight on the window's own pixels, which
    // stay from one present to the next: those are the layer, and need no copy.
    SDL_RendererInfo info{};
    memo_able_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    on_window_ = memo_able_ && SDL_RenderGetWindow(renderer_) != nullptr;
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
    ++stats_.presents;
    if (!retained_) {
        SDL_RenderPresent(renderer_);
        pushed_rects_ = 1;
        pushed_ = 1;
        stats_.pushed += 1;
        return;
    }
    // An app frame's calls are kept, to be drawn again between frames; a host's marks
    // are not the frame's.
    if (!between_) {
        frame_ops_.clear();
        std::copy_if(ops_.begin(), ops_.end(), std::back_inserter(frame_ops_), [](const DrawCall& c) { return !c.mark; });
    }
    present_ops();
    between_ = false;
}

void SdlCanvas::mark(const std::vector<Box>& boxes, Rgba colour) {
    const SDL_Color c = sdl_colour(colour);
    for (const Box& b : boxes) {
        DrawCall call = fill_call(static_cast<float>(b.left), static_cast<float>(b.top),
                                  static_cast<float>(b.right - b.left), static_cast<float>(b.bottom - b.top), c);
        call.mark = true;
        keep_or_run(call);
    }
}

bool SdlCanvas::present_between(const std::string& moved, double dx, const std::vector<Box>& marks, Rgba colour) {
    if (!retained_ || frame_ops_.empty()) return false;
    ops_ = frame_ops_;
    // What lies under its drawings is kept from now on, for the next refreshes.
    set_moving(moved);
    if (dx != 0)
        if (auto it = images_.find(moved); it != images_.end())
            for (DrawCall& c : ops_)
                if (c.content == it->second.id && !c.fill) {
                    c.x += static_cast<float>(dx);
                    c.px = touched(c, scale_);
                }
    mark(marks, colour);
    between_ = true;
    present();
    return true;
}

void SdlCanvas::push(const std::vector<PixelRect>& rects, bool all, const SDL_Rect& view) {
    int out_w = 0, out_h = 0;
    SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
    push_all_ = false;
    const double out_area = std::max(1.0, static_cast<double>(out_w) * out_h);
    if (!all && rects.empty()) {
        // Nothing changed: the display keeps what it shows.
        pushed_rects_ = 0;
        pushed_ = 0;
        ++stats_.idle;
        return;
    }
    if (!on_window_) {
        SDL_RenderPresent(renderer_);
        pushed_rects_ = 1;
        pushed_ = 1;
        stats_.pushed += 1;
        return;
    }
    // The drawing calls are queued: carried out first, then only those rectangles of
    // the window's pixels go to the display.
    SDL_RenderFlush(renderer_);
    SDL_Window* window = SDL_RenderGetWindow(renderer_);
    double area = out_area;
    if (all) {
        SDL_UpdateWindowSurface(window);
        pushed_rects_ = 1;
    } else {
        std::vector<SDL_Rect> out;
        out.reserve(rects.size());
        area = 0;
        const SDL_Rect bounds{0, 0, out_w, out_h};
        for (const PixelRect& r : rects) {
            SDL_Rect o{r.x + view.x, r.y + view.y, r.w, r.h};
            if (!SDL_IntersectRect(&o, &bounds, &o)) continue;
            area += static_cast<double>(o.w) * o.h;
            out.push_back(o);
        }
        pushed_rects_ = static_cast<int>(out.size());
        if (!out.empty()) SDL_UpdateWindowSurfaceRects(window, out.data(), static_cast<int>(out.size()));
        else ++stats_.idle;
    }
    pushed_ = area / out_area;
    stats_.pushed += pushed_;
}

void SdlCanvas::present_unkept() {
    // No layer at this density: this frame goes straight to the window.
    retained_ = false;
    const SDL_Color c = sdl_colour(clear_);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, 255);
    SDL_RenderClear(renderer_);
    for (const DrawCall& call : ops_) run(call, call.fill ? nullptr : source(call.content), nullptr);
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_RenderPresent(renderer_);
    pushed_rects_ = 1;
    pushed_ = 1;
    stats_.pushed += 1;
}

void SdlCanvas::present_ops() {
    if (!layer_ && !on_window_ && !make_layer()) {
        present_unkept();
        return;
    }
    // A window of another size has new pixels: nothing of the last frame is left there.
    int out_w = 0, out_h = 0;
    SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
    if (out_w != out_w_ || out_h != out_h_) {
        if (on_window_) layer_valid_ = under_valid_ = false;
        drop_memos();
        // New pixels around the layer too: all of them go to the display.
        push_all_ = true;
        out_w_ = out_w;
        out_h_ = out_h;
    }
    const SDL_Rect view{(out_w - layer_w_) / 2, (out_h - layer_h_) / 2, layer_w_, layer_h_};
    const Redraw places = layer_valid_ ? redraw_places(shown_, ops_, scale_, layer_w_, layer_h_)
                                       : Redraw{true, {PixelRect{0, 0, layer_w_, layer_h_}}};
    size_t split = ops_.size();
    if (const auto it = images_.find(moving_); it != images_.end()) split = split_before(ops_, it->second.id);
    const bool under = !places.places.empty() && keep_under(split, view, places);
    draw_places(places, under ? split : 0, under, view);
    double area = 0;
    for (const PixelRect& r : places.places) area += static_cast<double>(r.w) * r.h;
    redrawn_ = area / (static_cast<double>(layer_w_) * layer_h_);
    if (on_window_ || (places.places.empty() && !push_all_)) {
        // A full redraw on the window cleared its bars as well: every pixel goes.
        push(places.places, places.all || push_all_, view);
    } else {
        // The letterbox bars, if the window has any: the layer covers all the rest.
        if (out_w != layer_w_ || out_h != layer_h_) {
            const SDL_Color bars = sdl_colour(clear_);
            SDL_SetRenderDrawColor(renderer_, bars.r, bars.g, bars.b, 255);
            SDL_RenderClear(renderer_);
            cover_output(ops_);
        }
        SDL_SetTextureBlendMode(layer_.get(), SDL_BLENDMODE_NONE);
        const SDL_FRect screen{0, 0, static_cast<float>(kScreenW), static_cast<float>(kScreenH)};
        SDL_RenderCopyF(renderer_, layer_.get(), nullptr, &screen);
        push({}, true, view);
    }
    shown_.swap(ops_);
    layer_valid_ = true;
}

namespace {

bool inside(const PixelRect& inner, const PixelRect& outer) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

// The parts of `outer` that `inner` leaves: the bands above and below it, and beside it;
// empty ones are left out.
void add_around(std::vector<PixelRect>& out, const PixelRect& outer, const PixelRect& hole) {
    const PixelRect inner = intersection(outer, hole);
    if (inner.empty()) {
        out.push_back(outer);
        return;
    }
    const int right = inner.x + inner.w, bottom = inner.y + inner.h;
    const auto add = [&out](int x, int y, int w, int h) {
        if (w > 0 && h > 0) out.push_back(PixelRect{x, y, w, h});
    };
    add(outer.x, outer.y, outer.w, inner.y - outer.y);
    add(outer.x, bottom, outer.w, outer.y + outer.h - bottom);
    add(outer.x, inner.y, inner.x - outer.x, inner.h);
    add(right, inner.y, outer.x + outer.w - right, inner.h);
}

// r without the holes, as rectangles apart from each other.
std::vector<PixelRect> without(const PixelRect& r, std::span<const PixelRect> holes) {
    std::vector<PixelRect> parts{r}, next;
    for (const PixelRect& h : holes) {
        next.clear();
        for (const PixelRect& p : parts) add_around(next, p, h);
        parts.swap(next);
    }
    return parts;
}

}  // namespace

bool SdlCanvas::keep_under(size_t split, const SDL_Rect& view, const Redraw& shown) {
    if (!keep_under_ || split >= ops_.size()) return false;
    // Laid out as what it is copied to: the window's whole output, or the layer.
    const int w = on_window_ ? out_w_ : layer_w_, h = on_window_ ? out_h_ : layer_h_;
    if (!under_ || under_w_ != w || under_h_ != h) {
        Uint32 format = SDL_PIXELFORMAT_UNKNOWN;
        if (on_window_) {
            if (const SDL_Surface* s = SDL_GetWindowSurface(SDL_RenderGetWindow(renderer_))) format = s->format->format;
        } else {
            SDL_QueryTexture(layer_.get(), &format, nullptr, nullptr, nullptr);
        }
        under_.reset(format == SDL_PIXELFORMAT_UNKNOWN
                         ? nullptr
                         : SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_TARGET, w, h));
        under_w_ = w;
        under_h_ = h;
        under_valid_ = false;
        if (!under_) return false;
    }
    const std::span<const DrawCall> below(ops_.data(), split);
    const Redraw places = under_valid_ ? redraw_places(under_shown_, below, scale_, layer_w_, layer_h_)
                                       : Redraw{true, {PixelRect{0, 0, layer_w_, layer_h_}}};
    if (places.all) behind_.clear();
    // A changed place that one place redrawn now holds whole is drawn there straight from
    // its kept pixels (draw_places) and left behind here until a copy from here reaches
    // it: a cell lit as the playhead passes changes in every frame of its glow, under the
    // playhead, and only its last look is ever copied from here, a loop later.
    direct_.clear();
    std::vector<PixelRect> now;
    for (const PixelRect& p : places.places) {
        const bool kept = !between_ && !places.all && keepable(p);
        if (kept && std::any_of(shown.places.begin(), shown.places.end(), [&p](const PixelRect& r) { return inside(p, r); })) {
            direct_.push_back(p);
            if (std::find(behind_.begin(), behind_.end(), p) == behind_.end()) behind_.push_back(p);
        } else {
            now.push_back(p);
        }
    }
    // Every place left behind that a place redrawn now reaches is brought up to date, but
    // for those drawn straight again; too many, and all are.
    const bool all_behind = behind_.size() > 64;
    for (auto it = behind_.begin(); it != behind_.end();) {
        const bool reached = std::any_of(shown.places.begin(), shown.places.end(),
                                         [&it](const PixelRect& r) { return overlaps(*it, r); });
        const bool direct = std::find(direct_.begin(), direct_.end(), *it) != direct_.end();
        if ((reached && !direct) || all_behind) {
            now.push_back(*it);
            it = behind_.erase(it);
        } else {
            ++it;
        }
    }
    if (all_behind) direct_.clear();
    if (!now.empty()) {
        SDL_SetRenderTarget(renderer_, under_.get());
        if (on_window_) SDL_RenderSetViewport(renderer_, &view);
        // Under the playhead's path the same cells change the same way loop after loop:
        // any of their places is worth keeping.
        for (const PixelRect& r : now) redraw(r, below, true);
        SDL_RenderSetClipRect(renderer_, nullptr);
        SDL_SetRenderTarget(renderer_, nullptr);
    }
    under_shown_.assign(below.begin(), below.end());
    under_valid_ = true;
    return true;
}

void SdlCanvas::draw_places(const Redraw& places, size_t from, bool under, const SDL_Rect& view) {
    if (places.places.empty()) return;
    if (on_window_) {
        // In the window's pixels: the logical size off, the letterbox's place as the
        // viewport, its bars cleared when everything is redrawn.
        SDL_RenderSetLogicalSize(renderer_, 0, 0);
        if (places.all) {
            const SDL_Color bars = sdl_colour(clear_);
            SDL_SetRenderDrawColor(renderer_, bars.r, bars.g, bars.b, 255);
            SDL_RenderClear(renderer_);
            cover_output(ops_);
        }
        SDL_RenderSetViewport(renderer_, &view);
    } else {
        SDL_SetRenderTarget(renderer_, layer_.get());
    }
    const std::span<const DrawCall> over(ops_.data() + from, ops_.size() - from);
    for (const PixelRect& r : places.places) {
        if (!under) {
            redraw(r, ops_);
            continue;
        }
        // What lies under the split is one copy; only what lies over it is drawn.
        const SDL_Rect to{r.x, r.y, r.w, r.h};
        SDL_RenderSetClipRect(renderer_, &to);
        SDL_SetTextureBlendMode(under_.get(), SDL_BLENDMODE_NONE);
        if (between_) {
            copy_under(r, view);
            draw_over(r, over);
        } else {
            draw_over_kept(r, std::span<const DrawCall>(ops_.data(), from), over, view);
        }
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
    if (on_window_) {
        SDL_RenderSetLogicalSize(renderer_, static_cast<int>(kScreenW), static_cast<int>(kScreenH));
    } else {
        SDL_SetRenderTarget(renderer_, nullptr);
    }
}

void SdlCanvas::redraw(const PixelRect& r, std::span<const DrawCall> calls, bool keep_any) {
    const SDL_Color c = sdl_colour(clear_);
    const SDL_Rect place{r.x, r.y, r.w, r.h};
    reaching_.clear();
    bool faded = false;
    for (const DrawCall& call : calls) {
        const Source* src = nullptr;
        if (!reaches(call, r, src)) continue;
        reaching_.push_back(&call);
        faded = faded || (!call.fill && call.blend && call.a < 255);
    }
    // A place with a faded picture is worth keeping: SDL blends those pixel by pixel in
    // its generic way, its slowest. Between frames the playhead stands where the clock
    // puts it, never twice in one place: nothing drawn with it then is kept. The calls
    // under it (keep_any: under_'s places, brought up to date between frames too) are a
    // frame's own.
    const bool memo = (!between_ || keep_any) && (faded || keep_any) && keepable(r);
    SDL_RenderSetClipRect(renderer_, &place);
    SDL_Rect view{};
    uint64_t key = 0;
    if (memo) {
        SDL_RenderGetViewport(renderer_, &view);
        key = memo_key(r, view, c, reaching_);
        if (const Memo* m = find_memo(key, r, view, c)) {
            copy_memo(*m, place);
            ++memo_hits_;
            return;
        }
        ++memo_misses_;
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, 255);
    SDL_RenderFillRect(renderer_, &place);
    for (const DrawCall* call : reaching_) run(*call, call->fill ? nullptr : source(call->content), &r);
    if (memo) keep_memo(key, r, view, c);
}

void SdlCanvas::copy_under(const PixelRect& p, const SDL_Rect& view) {
    const SDL_Rect from{p.x + (on_window_ ? view.x : 0), p.y + (on_window_ ? view.y : 0), p.w, p.h};
    const SDL_Rect to{p.x, p.y, p.w, p.h};
    SDL_RenderCopy(renderer_, under_.get(), &from, &to);
}

void SdlCanvas::draw_over_kept(const PixelRect& r, std::span<const DrawCall> below, std::span<const DrawCall> over,
                               const SDL_Rect& under_view) {
    // The places under the split drawn straight here (keep_under), from their kept
    // pixels; the rest of r is copied from under_.
    std::vector<PixelRect> holes;
    for (const PixelRect& p : direct_)
        if (inside(p, r)) holes.push_back(p);
    const SDL_Rect to{r.x, r.y, r.w, r.h};
    for (const PixelRect& p : holes) redraw(p, below, true);
    SDL_RenderSetClipRect(renderer_, &to);
    const auto copy_rest = [&](std::span<const PixelRect> more) {
        std::vector<PixelRect> out = holes;
        out.insert(out.end(), more.begin(), more.end());
        for (const PixelRect& p : without(r, out)) copy_under(p, under_view);
    };
    // Where the calls over the split reach (the playhead, as a rule): its pixels are those
    // of every call that reaches it, as a place drawn afresh, and an app frame puts the
    // playhead where it put it a loop before, over the same cells.
    PixelRect part{};
    for (const DrawCall& c : over) {
        const Source* src = nullptr;
        if (!reaches(c, r, src)) continue;
        PixelRect t = intersection(c.px, r);
        if (!c.clip.empty()) t = intersection(t, c.clip);
        part = bounding(part, t);
    }
    if (part.empty()) {
        copy_rest({});
        return;
    }
    if (!keepable(part)) {
        copy_rest({});
        draw_over(r, over);
        return;
    }
    reaching_.clear();
    for (const DrawCall& c : ops_) {
        const Source* src = nullptr;
        if (reaches(c, part, src)) reaching_.push_back(&c);
    }
    const SDL_Color clear = sdl_colour(clear_);
    SDL_Rect view{};
    SDL_RenderGetViewport(renderer_, &view);
    const uint64_t key = memo_key(part, view, clear, reaching_);
    const SDL_Rect place{part.x, part.y, part.w, part.h};
    if (const Memo* m = find_memo(key, part, view, clear)) {
        // The kept part covers what lies under it there: only the rest is copied.
        copy_rest(std::span<const PixelRect>(&part, 1));
        SDL_RenderSetClipRect(renderer_, &place);
        copy_memo(*m, place);
        ++memo_hits_;
        return;
    }
    ++memo_misses_;
    copy_rest({});
    std::vector<const DrawCall*> calls = reaching_;
    draw_over(part, over);
    reaching_ = std::move(calls);
    keep_memo(key, part, view, clear);
}

bool SdlCanvas::reaches(const DrawCall& c, const PixelRect& r, const Source*& src) const {
    if (!overlaps(c.px, r)) return false;
    if (c.fill) return true;
    src = source(c.content);
    return src && (!src->image || src->image->reaches(c, scale_, r));
}

void SdlCanvas::draw_over(const PixelRect& r, std::span<const DrawCall> calls) {
    for (const DrawCall& c : calls) {
        const Source* src = nullptr;
        if (reaches(c, r, src)) run(c, src, &r);
    }
}

bool SdlCanvas::keepable(const PixelRect& r) const {
    // A place of more than a small share of the room is drawn as it comes (a whole screen
    // would push out all the rest).
    const size_t bytes = static_cast<size_t>(r.w) * static_cast<size_t>(r.h) * 4;
    return memo_on_ && memo_able_ && bytes <= memo_budget() / 32;
}

size_t SdlCanvas::memo_budget() const {
    // Four layers' worth, at any density: a full grid played loop after loop keeps about
    // three and a half (every state of every cell under the playhead's path, a little over
    // two; the playhead at each of a loop's 80 frames, under one).
    return static_cast<size_t>(layer_w_) * static_cast<size_t>(layer_h_) * 4 * 4;
}

uint64_t SdlCanvas::memo_key(const PixelRect& r, const SDL_Rect& view, SDL_Color clear,
                             std::span<const DrawCall* const> calls) {
    uint64_t h = 0xcbf29ce484222325ull;
    const auto mix = [&h](uint64_t v) {
        h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
        h *= 0x100000001b3ull;
    };
    const auto bits = [](float f) {
        uint32_t u = 0;
        std::memcpy(&u, &f, sizeof u);
        return static_cast<uint64_t>(u);
    };
    const auto rect = [&mix](int x, int y, int w, int hh) {
        mix(static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32 | static_cast<uint32_t>(y));
        mix(static_cast<uint64_t>(static_cast<uint32_t>(w)) << 32 | static_cast<uint32_t>(hh));
    };
    rect(r.x, r.y, r.w, r.h);
    rect(view.x, view.y, view.w, view.h);
    mix(static_cast<uint64_t>(clear.r) << 24 | static_cast<uint64_t>(clear.g) << 16 | static_cast<uint64_t>(clear.b) << 8 | clear.a);
    for (const DrawCall* c : calls) {
        mix(c->content);
        mix(bits(c->x) << 32 | bits(c->y));
        mix(bits(c->w) << 32 | bits(c->h));
        mix(static_cast<uint64_t>(c->r) << 24 | static_cast<uint64_t>(c->g) << 16 | static_cast<uint64_t>(c->b) << 8 | c->a);
        rect(c->clip.x, c->clip.y, c->clip.w, c->clip.h);
        mix(static_cast<uint64_t>(c->fill) | static_cast<uint64_t>(c->blend) << 1 | static_cast<uint64_t>(c->window) << 2 |
            static_cast<uint64_t>(c->mark) << 3);
    }
    return h;
}

const SdlCanvas::Memo* SdlCanvas::find_memo(uint64_t key, const PixelRect& r, const SDL_Rect& view, SDL_Color clear) {
    const auto it = memos_.find(key);
    if (it == memos_.end()) return nullptr;
    const Memo& m = it->second;
    // The key is a hash: the place is the same only if everything that drew it is.
    const auto same_colour = [](SDL_Color a, SDL_Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; };
    if (!(m.place == r) || m.view.x != view.x || m.view.y != view.y || m.view.w != view.w || m.view.h != view.h ||
        !same_colour(m.clear, clear) || m.calls.size() != reaching_.size() ||
        !std::equal(m.calls.begin(), m.calls.end(), reaching_.begin(), [](const DrawCall& a, const DrawCall* b) { return a == *b; }))
        return nullptr;
    memo_lru_.splice(memo_lru_.begin(), memo_lru_, it->second.lru);
    return &m;
}

void SdlCanvas::copy_memo(const Memo& m, const SDL_Rect& place) {
    // Kept pixels are the software renderer's own, in the target's format: a copy row by
    // row with the C library's memcpy, where SDL's blitter would move 8 bytes at a time.
    // Only where all of the place lies in the viewport and the target, as SDL would copy it.
    SDL_Rect view{};
    SDL_RenderGetViewport(renderer_, &view);
    const SDL_Rect to{place.x + view.x, place.y + view.y, place.w, place.h};
    SDL_Texture* target = SDL_GetRenderTarget(renderer_);
    SDL_Surface* out = target ? nullptr : SDL_GetWindowSurface(SDL_RenderGetWindow(renderer_));
    int tw = 0, th = 0;
    Uint32 format = SDL_PIXELFORMAT_UNKNOWN, kept = SDL_PIXELFORMAT_UNKNOWN;
    if (target) SDL_QueryTexture(target, &format, nullptr, &tw, &th);
    else if (out) tw = out->w, th = out->h, format = out->format->format;
    SDL_QueryTexture(m.pixels.get(), &kept, nullptr, nullptr, nullptr);
    const auto holds = [](const SDL_Rect& a, const SDL_Rect& b) {
        return b.x >= a.x && b.y >= a.y && b.x + b.w <= a.x + a.w && b.y + b.h <= a.y + a.h;
    };
    float sx = 0, sy = 0;
    SDL_RenderGetScale(renderer_, &sx, &sy);
    void* from = nullptr;
    int pitch = 0;
    if ((target || out) && format == kept && SDL_BYTESPERPIXEL(format) == 4 && sx == 1 && sy == 1 &&
        place.w == m.place.w && place.h == m.place.h && holds(SDL_Rect{0, 0, tw, th}, to) && holds(view, to) &&
        SDL_LockTexture(m.pixels.get(), nullptr, &from, &pitch) == 0) {
        // What the renderer has queued lands first.
        SDL_RenderFlush(renderer_);
        bool done = false;
        if (target) {
            done = SDL_UpdateTexture(target, &to, from, pitch) == 0;
        } else {
            if (SDL_MUSTLOCK(out)) SDL_LockSurface(out);
            const auto* src = static_cast<const Uint8*>(from);
            auto* dst = static_cast<Uint8*>(out->pixels) + static_cast<ptrdiff_t>(to.y) * out->pitch +
                        static_cast<ptrdiff_t>(to.x) * 4;
            const size_t row = static_cast<size_t>(to.w) * 4;
            for (int y = 0; y < to.h; ++y, src += pitch, dst += out->pitch) std::memcpy(dst, src, row);
            if (SDL_MUSTLOCK(out)) SDL_UnlockSurface(out);
            done = true;
        }
        SDL_UnlockTexture(m.pixels.get());
        if (done) {
            ++stats_.own_copies;
            return;
        }
    }
    SDL_SetTextureBlendMode(m.pixels.get(), SDL_BLENDMODE_NONE);
    SDL_RenderCopy(renderer_, m.pixels.get(), nullptr, &place);
}

void SdlCanvas::keep_memo(uint64_t key, const PixelRect& r, const SDL_Rect& view, SDL_Color clear) {
    Uint32 format = SDL_PIXELFORMAT_UNKNOWN;
    if (SDL_Texture* target = SDL_GetRenderTarget(renderer_)) {
        SDL_QueryTexture(target, &format, nullptr, nullptr, nullptr);
    } else if (SDL_Window* window = SDL_RenderGetWindow(renderer_)) {
        if (const SDL_Surface* s = SDL_GetWindowSurface(window)) format = s->format->format;
    }
    if (format == SDL_PIXELFORMAT_UNKNOWN) return;
    Texture tex(SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STREAMING, r.w, r.h));
    if (!tex) return;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(tex.get(), nullptr, &pixels, &pitch) != 0) return;
    // The target's own pixels, in its own format: copied, not converted.
    const SDL_Rect from{r.x + view.x, r.y + view.y, r.w, r.h};
    const bool read = SDL_RenderReadPixels(renderer_, &from, format, pixels, pitch) == 0;
    SDL_UnlockTexture(tex.get());
    if (!read) return;
    if (const auto old = memos_.find(key); old != memos_.end()) {
        memo_bytes_ -= old->second.bytes;
        memo_lru_.erase(old->second.lru);
        memos_.erase(old);
    }
    const size_t bytes = static_cast<size_t>(r.w) * static_cast<size_t>(r.h) * 4;
    while (!memo_lru_.empty() && memo_bytes_ + bytes > memo_budget()) {
        const auto last = memos_.find(memo_lru_.back());
        memo_bytes_ -= last->second.bytes;
        memos_.erase(last);
        memo_lru_.pop_back();
    }
    memo_lru_.push_front(key);
    Memo& m = memos_[key];
    m.place = r;
    m.view = view;
    m.clear = clear;
    m.calls.clear();
    for (const DrawCall* c : reaching_) m.calls.push_back(*c);
    m.pixels = std::move(tex);
    m.bytes = bytes;
    m.lru = memo_lru_.begin();
    memo_bytes_ += bytes;
}

void SdlCanvas::drop_memos() {
    memos_.clear();
    memo_lru_.clear();
    memo_bytes_ = 0;
}

}  // namespace sb::sdl
