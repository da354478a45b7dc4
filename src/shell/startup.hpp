// startup.hpp: the elements of the start-up screen besides the launch controller.
#pragma once

#include "model/context.hpp"

namespace sb {

// load_vid_ads_first_room: prepares the advertising; leaves the tap count at 7 so
// that main_r's first frame asks for a full-screen advertisement.
class AdsSetup final : public AppElement {
public:
    AdsSetup(Context& c, double x, double y) : AppElement(c, "load_vid_ads_first_room", x, y) {}
    void on_create() override { g().adverts = defaults::kAdverts; }
};

// The splash picture shown while the launch runs: its backdrop, then its emblem.
class Splash final : public AppElement {
public:
    explicit Splash(Context& c) : AppElement(c, "splash", 0, 0, "splash") {}
    void on_draw(Canvas& canvas) override;
};

}  // namespace sb
