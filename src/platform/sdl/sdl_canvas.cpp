#include "platform/sdl/sdl_canvas.hpp"

#include <algorithm>
#include <cmath>

#include "platform/world.hpp"

namespace sb::sdl {
namespace {

constexpr size_t kTextCacheSize = 256;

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
        Surface t(TTF_RenderUTF8_Blended(f, c.text.c_str(), sdl_colour(c.colour)));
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
    lru_.clear();
    images_.clear();
    warm_next_ = 0;
    for (Font f : {Font::f0, Font::f1, Font::f15, Font::small})
        if (!font(f, font_size(f))) return false;
    return true;
}

const SdlCanvas::ImageTex* SdlCanvas::image_texture(const std::string& name) {
    if (auto it = images_.find(name); it != images_.end()) return &it->second;
    const ImageInfo* info = table_.find(name);
    if (!info) return nullptr;
    ImageTex im{nullptr, info, false};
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
        const SDL_Color s = sdl_colour(c);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer_, s.r, s.g, s.b, s.a);
        SDL_RenderFillRectF(renderer_, &dst);
        return;
    }
    if (!im->tex) return;
    // An opaque picture drawn fully opaque is copied, not blended: the full-screen
    // backdrops are most of every frame's pixels.
    SDL_SetTextureBlendMode(im->tex.get(), im->opaque && alpha >= 1 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetTextureAlphaMod(im->tex.get(), static_cast<Uint8>(std::lround(alpha * 255)));
    SDL_RenderCopyF(renderer_, im->tex.get(), nullptr, &dst);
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
    slot = Cached{std::move(tex), surf->w, surf->h, lru_.begin()};
    return &slot;
}

double SdlCanvas::text_width(Font f, const std::string& line) {
    TTF_Font* face = font(f, font_size(f));
    int w = 0, h = 0;
    if (!face || line.empty() || TTF_SizeUTF8(face, line.c_str(), &w, &h) != 0) return 0;
    return w / scale_;
}

void SdlCanvas::draw_line(const TextStyle& style, double x, double y, const std::string& line) {
    if (line.empty() || y >= kScreenH) return;
    TTF_Font* face = font(style.font, font_size(style.font));
    if (!face) return;
    // Pixel positions on the screen; only what falls inside [0, screen width) is made.
    const double screen_px = kScreenW * scale_;
    double left = x * scale_;
    if (style.align == Align::centre) left -= text_width(style.font, line) * scale_ / 2;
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
    SDL_RenderCopyF(renderer_, t->tex.get(), nullptr, &dst);
}

void SdlCanvas::text(const TextStyle& style, double x, double y, const std::string& text) {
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

void SdlCanvas::clip(double x, double y, double w, double h) {
    if (w <= 0 || h <= 0) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    const SDL_Rect r{static_cast<int>(x), static_cast<int>(y), static_cast<int>(w), static_cast<int>(h)};
    SDL_RenderSetClipRect(renderer_, &r);
}

}  // namespace sb::sdl
