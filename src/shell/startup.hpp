// startup.hpp: the elements of the start-up screen besides the launch controller.
#pragma once

#include "model/context.hpp"
#include "platform/canvas.hpp"

namespace sb {

// load_vid_ads_first_room: prepares the advertising; leaves the tap count at 7 so
// that main_r's first frame asks for a full-screen advertisement.
class AdsSetup final : public AppElement {
public:
    AdsSetup(Context& c, double x, double y) : AppElement(c, "load_vid_ads_first_room", x, y) {}
    void on_create() override { g().adverts = defaults::kAdverts; }
};

// The splash picture shown while the launch runs.
class Splash final : public AppElement {
public:
    Splash(Context& c) : AppElement(c, "splash", 0, 0, "splash") {}
};

// The sequencer screen's background, with a line under the grid saying what a tap on
// a pad does in the current nudge mode.
class SequencerBackdrop final : public AppElement {
public:
    explicit SequencerBackdrop(Context& c) : AppElement(c, "seq_bg", 0, 0, "seq_bg") {}
    void on_draw(Canvas& canvas) override;
};

// A picture that only stands behind the controls of a screen.
class Backdrop final : public AppElement {
public:
    Backdrop(Context& c, std::string kind, double x, double y, std::string image)
        : AppElement(c, std::move(kind), x, y, std::move(image)) {}
};

}  // namespace sb
