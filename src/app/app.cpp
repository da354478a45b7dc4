#include "app/app.hpp"

#include <algorithm>
#include <cmath>

#include "shell/images.hpp"
#include "shell/layout.hpp"

#ifndef STEPBEAT_ADS_APP_ID
#define STEPBEAT_ADS_APP_ID "ads_app_id"
#define STEPBEAT_INTERSTITIAL_ID "interstitial_id"
#define STEPBEAT_BANNER_ID "banner_id"
#define STEPBEAT_PROMO_LINK_1 "https://example.org/promo1"
#define STEPBEAT_PROMO_LINK_2 "https://example.org/promo2"
#endif

namespace sb {

const ImageTable& app_images() {
    static const AppImageTable table;
    return table;
}

Settings default_settings() {
    return Settings{STEPBEAT_ADS_APP_ID, STEPBEAT_INTERSTITIAL_ID, STEPBEAT_BANNER_ID, STEPBEAT_PROMO_LINK_1,
                    STEPBEAT_PROMO_LINK_2};
}

App::App(Services& services, const Settings& settings, const ImageTable& images)
    : services_(services),
      settings_(settings),
      world_(images),
      engine_(world_, services.prompt),
      ctx_{g_, world_, services_, settings_} {
    define_worlds(ctx_);
}

void App::start() { engine_.start("room0"); }

double App::frame_rate() const {
    const double r = g_.frame_rate;
    if (std::isnan(r)) return 30;
    return std::clamp(r, 1.0, 240.0);
}

}  // namespace sb
