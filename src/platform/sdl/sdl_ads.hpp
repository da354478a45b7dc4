// sdl_ads.hpp: advertising where there is no ad network (the desktop): a local stand-in
// behind the extension's interface, which a network's own backend can replace. It shows
// the house's advertisements, painted from the image table:
//   - a banner strip of the size it reports, 320 x 50 dp with the view taken as a
//     display 400 dp tall (ad_look), drawn where the app moved it;
//   - after a load, a show puts up a full-screen card. Its close button (a press and a
//     release on it) or Escape (or a phone's back key) takes it down. While it is up it
//     takes the pointer and the keys, and the frame loop goes on behind it.
// A show before any load, or while the card is up, does nothing; each load makes one
// show possible, at once (there is nothing to fetch). Calls before init() are ignored,
// as a network's backend ignores them.
// Positions come in display pixels, those of the view the app draws on; the stand-in
// keeps them in screen units, so the banner stays put in the view when the window is
// resized. Relies on SDL2 and SdlCanvas.
#pragma once

#include <SDL.h>

#include <functional>
#include <string>

#include "platform/ads.hpp"
#include "platform/sdl/modal.hpp"
#include "platform/sdl/sdl_canvas.hpp"

namespace sb::sdl {

class StandInAds final : public Ads, public Modal {
public:
    // pixels_per_unit: the view's pixels per screen unit, asked at each call.
    explicit StandInAds(std::function<double()> pixels_per_unit) : scale_(std::move(pixels_per_unit)) {}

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
    void draw(SdlCanvas& canvas);

    bool card_up() const { return card_up_; }
    bool loaded() const { return loaded_; }
    bool has_banner() const { return banner_; }
    // The banner's top-left corner, screen units.
    double banner_x() const { return bx_; }
    double banner_y() const { return by_; }

private:
    double scale() const;
    void close();
    std::function<double()> scale_;
    bool ready_ = false;   // initialised
    bool loaded_ = false;  // an interstitial waits to be shown
    bool card_up_ = false;
    bool close_armed_ = false;  // the button went down on the close button
    bool banner_ = false;
    double bx_ = 0, by_ = 0;
};

}  // namespace sb::sdl
