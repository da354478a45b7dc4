// ads.hpp: the mobile advertising extension. The app calls it and uses nothing it
// returns except the banner's size; it never waits for it and hears nothing back.
#pragma once

#include <string>

#include "platform/world.hpp"

namespace sb {

class Ads {
public:
    virtual ~Ads() = default;
    virtual void init(const std::string& interstitial_id, const std::string& app_id) = 0;
    virtual void load_interstitial() = 0;
    virtual void show_interstitial() = 0;
    virtual void add_banner(const std::string& banner_id, int size_code) = 0;
    virtual double banner_width() = 0;   // display pixels
    virtual double banner_height() = 0;
    virtual void move_banner(double x, double y) = 0;
};

// Where a stand-in with no ad network (the desktop's) puts its banner and its card,
// screen units (1280 x 720). The look paints the images `ad_banner`, `ad_card_bg` and
// `ad_card` to these; the backend places and hit-tests by them.
namespace ad_look {
// A standard banner is 320 x 50 density-independent pixels; the view is taken as a
// landscape phone display 400 of them tall.
constexpr double kBannerDpW = 320, kBannerDpH = 50, kViewDpH = 400;
constexpr double kBannerW = kBannerDpW * kScreenH / kViewDpH;  // 576
constexpr double kBannerH = kBannerDpH * kScreenH / kViewDpH;  // 90
// The full-screen card: a panel on an opaque backdrop, its close button at the panel's
// top right (the square is the touch area; the painted button fills it).
constexpr double kCardX = 160, kCardY = 70, kCardW = 960, kCardH = 580;
constexpr double kCloseSize = 72;
constexpr double kCloseX = kCardX + kCardW - kCloseSize - 16, kCloseY = kCardY + 16;
// The card's two tiles, one a promoted app (the first promotion link's, then the
// second's), each with its GET button; the button's rectangle is its touch area.
constexpr double kTileW = 400, kTileH = 330, kTileY = kCardY + 162;
constexpr double kTileX[2] = {kCardX + 60, kCardX + kCardW - 60 - kTileW};
constexpr double kGetW = 160, kGetH = 44;
constexpr double kGetX[2] = {kTileX[0] + (kTileW - kGetW) / 2, kTileX[1] + (kTileW - kGetW) / 2};
constexpr double kGetY = kTileY + 272;
// The banner's GET button (the first app's), from the banner's top-left corner.
constexpr double kBannerGetW = 92, kBannerGetH = 40;
constexpr double kBannerGetX = kBannerW - kBannerGetW - 16, kBannerGetY = (kBannerH - kBannerGetH) / 2;
}  // namespace ad_look

}  // namespace sb
