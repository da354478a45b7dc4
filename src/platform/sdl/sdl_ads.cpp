/*
 * Keeps the state of a banner and a full-screen card, turns pointer and key events into presses on
 * their buttons, and draws both. init comes first, then a load and a show for the card, or an add
 * and a move for the banner. handle notes in armed_ what the left button went down on and acts
 * only if the release lands on the same target. card_up_ decides which buttons can be hit and how
 * much input is swallowed.
 */
#include "platform/sdl/sdl_ads.hpp"

namespace sb::sdl {
namespace {

using namespace ad_look;

bool inside(double px, double py, double x, double y, double w, double h) {
    // The right and bottom edges are outside, so boxes that touch share no point.
    return px >= x && px < x + w && py >= y && py < y + h;
}

}  // namespace

StandInAds::Target StandInAds::target_at(double x, double y) const {
    if (card_up_) {
        if (inside(x, y, kCloseX, kCloseY, kCloseSize, kCloseSize)) return Target::close;
        if (inside(x, y, kGetX[0], kGetY, kGetW, kGetH)) return Target::get1;
        if (inside(x, y, kGetX[1], kGetY, kGetW, kGetH)) return Target::get2;
        return Target::none;
    }
    if (banner_ && inside(x, y, bx_ + kBannerGetX, by_ + kBannerGetY, kBannerGetW, kBannerGetH))
        return Target::banner_get;
    return Target::none;
}

void StandInAds::open(Target t) {
    // Handled before the opener is checked, so the card can be taken down without one.
    if (t == Target::close) return close();
    if (!links_) return;
    const std::string& url = promoted_[t == Target::get2 ? 1 : 0];
    if (!url.empty()) links_->open(url);
}

double StandInAds::scale() const {
    // A missing callable, or a result of zero or less, counts as 1, so move_banner never divides
    // by zero.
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
    // A banner press still held is forgotten here: its release then goes to the card and opens
    // nothing.
    armed_ = Target::none;
}

void StandInAds::add_banner(const std::string&, int) {
    if (ready_) banner_ = true;
}

double StandInAds::banner_width() { return banner_ ? kBannerW * scale() : 0; }
double StandInAds::banner_height() { return banner_ ? kBannerH * scale() : 0; }

void StandInAds::move_banner(double x, double y) {
    if (!banner_) return;
    // At 2 pixels per unit an x of 100 is kept as 50, and stays 50 when the scale changes.
    bx_ = x / scale();
    by_ = y / scale();
}

void StandInAds::close() {
    card_up_ = false;
    armed_ = Target::none;
}

bool StandInAds::handle(const SDL_Event& ev) {
    if (!card_up_) {
        // Down, only a press on the banner's button and that gesture are the banner's.
        if (ev.type == SDL_MOUSEBUTTONDOWN && ev.button.button == SDL_BUTTON_LEFT) {
            armed_ = target_at(ev.button.x, ev.button.y);
            return armed_ != Target::none;
        }
        if (armed_ == Target::none) return false;
        if (ev.type == SDL_MOUSEMOTION) return true;
        if (ev.type == SDL_MOUSEBUTTONUP && ev.button.button == SDL_BUTTON_LEFT) {
            if (target_at(ev.button.x, ev.button.y) == armed_) open(armed_);
            armed_ = Target::none;
            return true;
        }
        return false;
    }
    switch (ev.type) {
        case SDL_KEYDOWN:
            // One press closes one panel: its repeats do not go on to the one below.
            if (!ev.key.repeat && (ev.key.keysym.sym == SDLK_ESCAPE || ev.key.keysym.sym == SDLK_AC_BACK)) close();
            return true;
        case SDL_MOUSEBUTTONDOWN:
            if (ev.button.button == SDL_BUTTON_LEFT) armed_ = target_at(ev.button.x, ev.button.y);
            return true;
        case SDL_MOUSEBUTTONUP:
            if (ev.button.button == SDL_BUTTON_LEFT) {
                const Target t = armed_;
                armed_ = Target::none;
                // A press on one GET button released on the other opens nothing.
                if (t != Target::none && target_at(ev.button.x, ev.button.y) == t) open(t);
            }
            return true;
        case SDL_MOUSEMOTION:
        case SDL_MOUSEWHEEL:
        case SDL_KEYUP:
        case SDL_TEXTINPUT:
        case SDL_TEXTEDITING: return true;
        // Other events, such as SDL_QUIT, are left to the app even while the card is up.
        default: return false;
    }
}

void StandInAds::draw(SdlCanvas& canvas) {
    if (!banner_ && !card_up_) return;
    canvas.screen_space();
    if (banner_) canvas.image("ad_banner", bx_, by_, 1);
    if (card_up_) {
        // A full-screen advertisement: its backdrop covers the letterbox bars as well.
        canvas.cover_window("ad_card_bg");
        canvas.image("ad_card", kCardX, kCardY, 1);
    }
}

}  // namespace sb::sdl
