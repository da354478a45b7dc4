#include "platform/sdl/sdl_ads.hpp"

namespace sb::sdl {
namespace {

using namespace ad_look;

bool on_close(double x, double y) {
    return x >= kCloseX && x < kCloseX + kCloseSize && y >= kCloseY && y < kCloseY + kCloseSize;
}

}  // namespace

double StandInAds::scale() const {
    const double s = scale_ ? scale_() : 1;
    return s > 0 ? s : 1;
}

void StandInAds::init(const std::string&, const std::string&) { ready_ = true; }

void StandInAds::load_interstitial() {
    if (ready_) loaded_ = true;
}

void StandInAds::show_interstitial() {
    if (!ready_ || !loaded_ || card_up_) return;
    loaded_ = false;
    card_up_ = true;
    close_armed_ = false;
}

void StandInAds::add_banner(const std::string&, int) {
    if (ready_) banner_ = true;
}

double StandInAds::banner_width() { return banner_ ? kBannerW * scale() : 0; }
double StandInAds::banner_height() { return banner_ ? kBannerH * scale() : 0; }

void StandInAds::move_banner(double x, double y) {
    if (!banner_) return;
    bx_ = x / scale();
    by_ = y / scale();
}

void StandInAds::close() {
    card_up_ = false;
    close_armed_ = false;
}

bool StandInAds::handle(const SDL_Event& ev) {
    if (!card_up_) return false;
    switch (ev.type) {
        case SDL_KEYDOWN:
            // One press closes one panel: its repeats do not go on to the one below.
            if (!ev.key.repeat && (ev.key.keysym.sym == SDLK_ESCAPE || ev.key.keysym.sym == SDLK_AC_BACK)) close();
            return true;
        case SDL_MOUSEBUTTONDOWN:
            if (ev.button.button == SDL_BUTTON_LEFT) close_armed_ = on_close(ev.button.x, ev.button.y);
            return true;
        case SDL_MOUSEBUTTONUP:
            if (ev.button.button == SDL_BUTTON_LEFT) {
                if (close_armed_ && on_close(ev.button.x, ev.button.y)) close();
                close_armed_ = false;
            }
            return true;
        case SDL_MOUSEMOTION:
        case SDL_MOUSEWHEEL:
        case SDL_KEYUP:
        case SDL_TEXTINPUT:
        case SDL_TEXTEDITING: return true;
        default: return false;
    }
}

void StandInAds::draw(SdlCanvas& canvas) {
    if (!banner_ && !card_up_) return;
    canvas.screen_space();
    if (banner_) canvas.image("ad_banner", bx_, by_, 1);
    if (card_up_) {
        canvas.image("ad_card_bg", 0, 0, 1);
        canvas.image("ad_card", kCardX, kCardY, 1);
    }
}

}  // namespace sb::sdl
