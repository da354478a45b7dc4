// context.hpp: what every element of the app works with, handed to it at construction
// from where the app is assembled: the shared record, the world it lives in, the
// platform services and the build settings. No globals, no registries.
#pragma once

#include <string>

#include "platform/element.hpp"
#include "platform/services.hpp"
#include "platform/world.hpp"
#include "model/global_state.hpp"
#include "model/rhythm_history.hpp"

namespace sb {

// Fixed when the app is built: the CMake cache variables STEPBEAT_ADS_APP_ID, ...,
// STEPBEAT_PROMO_LINK_2, through a generated header (src/app/build_settings.hpp.in).
struct Settings {
    std::string ads_app_id;
    std::string interstitial_id;
    std::string banner_id;
    std::string promo_link_1;
    std::string promo_link_2;
    // The page's address; a shared beat is this with #beat=CODE.
    std::string page_address;
};

struct Context {
    GlobalState& g;
    World& world;
    Services& svc;
    const Settings& settings;
    // The rhythm kept for UNDO and one waiting to be opened; none for a context of a
    // test's own or an export's (nothing is kept then).
    RhythmHistory* history = nullptr;
};

// An element of this app: a kind name, a layout position and image, and the context.
class AppElement : public Element {
public:
    AppElement(Context& c, std::string kind, double x, double y, std::string image = {})
        : Element(std::move(kind), x, y, std::move(image)), c_(c) {}

protected:
    GlobalState& g() { return c_.g; }
    const GlobalState& g() const { return c_.g; }
    World& world() { return c_.world; }
    const World& world() const { return c_.world; }
    Services& svc() { return c_.svc; }
    const Settings& settings() const { return c_.settings; }
    Context& ctx() { return c_; }

private:
    Context& c_;
};

}  // namespace sb
