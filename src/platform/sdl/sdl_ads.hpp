// sdl_ads.hpp: advertising where there is no ad network (the desktop): a local stand-in
// behind the extension's interface, which a network's own backend can replace. It shows
// the house's advertisements, painted from the image table:
//   - a banner strip of the size it reports, 320 x 50 dp with the view taken as a
//     display 400 dp tall (ad_look), drawn where the app moved it;
//   - after a load, a show puts up a full-screen card. Its close button (a press and a
//     release on it) or Escape (or a phone's back key) takes it down. While it is up it
//     takes the pointer and the keys, and the frame loop goes on behind it.
//   - a GET button (one on each of the card's two tiles, one on the banner), pressed and
//     released on, opens its app's store link through the link opener, as an ad
//     network's click would; the card stays up. A press on the banner's button is the
//     banner's, not the app's (the app keeps the banner's place free of controls).
// A show before any load, or while the card is up, does nothing; each load makes one
// show possible, at once (there is nothing to fetch). Calls before init() are ignored,
// as a network's backend ignores them.
// Positions come in display pixels, those of the view the app draws on; the stand-in
// keeps them in screen units, so the banner stays put in the view when the window is
// resized. Relies on SDL2 and SdlCanvas.
#pragma once

#include <SDL.h>

#include <array>
#include <functional>
#include <string>

#include "platform/ads.hpp"
#include "platform/links.hpp"
#include "platform/sdl/modal.hpp"
#include "platform/sdl/sdl_canvas.hpp"

namespace sb::sdl {

// An advertising backend as a window host holds it: the extension's calls, the window's
// input before the app's (a card takes the pointer), and its views drawn over the app's.
class WindowAds : public Ads, public Modal {
public:
    // Draws what is shown, in screen units, over whatever is drawn.
    virtual void draw(SdlCanvas& canvas) = 0;
};

class StandInAds final : public WindowAds {
public:
    // pixels_per_unit: the view's pixels per screen unit, asked at each call.
    // links, promoted: what opens a GET button's link, and the two apps' links (the
    // first the banner's too); without an opener the buttons open nothing.
    explicit StandInAds(std::function<double()> pixels_per_unit, Links* links = nullptr,
                        std::array<std::string, 2> promoted = {})
        : scale_(std::move(pixels_per_unit)), links_(links), promoted_(std::move(promoted)) {}

    void init(const std::string& interstitial_id, const std::string& app_id) override;
    void load_interstitial() override;
    void show_interstitial() override;
    void add_banner(const std::string& banner_id, int size_code) override;
    double banner_width() override;
    double banner_height() override;
    void move_banner(double x, double y) override;

    bool handle(const SDL_Event& ev) override;
    bool holds_pointer() const override { return card_up_; }
    // Draws the banner, then the card if it is up; screen units, over whatever is drawn.
    void draw(SdlCanvas& canvas) override;

    bool card_up() const { return card_up_; }
    bool loaded() const { return loaded_; }
    bool has_banner() const { return banner_; }
    // The banner's top-left corner, screen units.
    double banner_x() const { return bx_; }
    double banner_y() const { return by_; }

private:
    // What a press or a release at (x, y), screen units, is on.
    enum class Target { none, close, get1, get2, banner_get };
    Target target_at(double x, double y) const;
    double scale() const;
    void close();
    void open(Target t);
    std::function<double()> scale_;
    Links* links_;
    std::array<std::string, 2> promoted_;
    bool ready_ = false;   // initialised
    bool loaded_ = false;  // an interstitial waits to be shown
    bool card_up_ = false;
    Target armed_ = Target::none;  // what the button went down on
    bool banner_ = false;
    double bx_ = 0, by_ = 0;
};

}  // namespace sb::sdl
