/*
 * Puts the app together: the constructor binds the shared record, the world, the services and the
 * undo history into one context and hands it to define_worlds(), after which start() can open
 * "room0".
 */
#include "app/app.hpp"

#include <algorithm>
#include <cmath>

#include "app/build_settings.hpp"
#include "saves/beat_code.hpp"
#include "shell/images.hpp"
#include "shell/layout.hpp"

namespace sb {

const ImageTable& app_images() {
    static const AppImageTable table;
    return table;
}

Settings default_settings() {
    using namespace build_settings;
    return Settings{kAdsAppId, kInterstitialId, kBannerId, kPromoLink1, kPromoLink2, kPageAddress};
}

App::App(Services& services, const Settings& settings, const ImageTable& images)
    : services_(services),
      settings_(settings),
      world_(images),
      engine_(world_, services.prompt),
      history_(&encode_beat),
      ctx_{g_, world_, services_, settings_, &history_} {
    define_worlds(ctx_);
}

void App::start() { engine_.start("room0"); }

double App::frame_rate() const {
    const double r = g_.frame_rate;
    // std::clamp would give NaN back, as every comparison with it is false, so it is caught first.
    // A rate of 0 becomes 1, and 1000 becomes 240.
    if (std::isnan(r)) return 30;
    return std::clamp(r, 1.0, 240.0);
}

}  // namespace sb
