/*
 * Drives the advertising service, partly through the shared tap count `adverts`, and opens the
 * promotion links. Setup and each full-screen show set a one-frame timer that loads an
 * advertisement, so the load follows in a later step than the call before it.
 */
#include "shell/advertising.hpp"

#include <string>

namespace sb {

void AdsSetup::on_create() {
    svc().ads.init(settings().interstitial_id, settings().ads_app_id);
    set_timer(1, 1);
    g().adverts = defaults::kAdverts;
}

void AdsSetup::on_timer(int i) {
    if (i == 1) svc().ads.load_interstitial();
}

void AdsBanner::on_create() {
    Ads& ads = svc().ads;
    Display& display = svc().display;
    ads.add_banner(settings().banner_id, kBannerSizeCode);
    const double y = display.height() - ads.banner_height();
    const double x = display.width() / 2 - ads.banner_width() / 2;
    ads.move_banner(x, y);
}

void AdsInterstitial::on_update() {
    if (!(g().adverts >= kInterstitialThreshold)) return;
    svc().ads.show_interstitial();
    // Clears rather than subtracts: a count of 7 gives one show, and the 2 above the threshold are
    // dropped.
    g().adverts = 0;
    set_timer(0, 1);
}

void AdsInterstitial::on_timer(int i) {
    if (i == 0) svc().ads.load_interstitial();
}

PromoButton::PromoButton(Context& c, int n, double x, double y)
    : AppElement(c, "promo_" + std::to_string(n) + "_o", x, y, "promo_" + std::to_string(n)), n_(n) {}

void PromoButton::on_release() { svc().links.open(n_ == 1 ? settings().promo_link_1 : settings().promo_link_2); }

}  // namespace sb
