// startup.hpp: the start-up screen's picture (its launch controller is in
// sequencer/launch.hpp, its advertising set-up in shell/advertising.hpp).
#pragma once

#include "model/context.hpp"

namespace sb {

// The splash picture shown while the launch runs: its backdrop, then its emblem.
class Splash final : public AppElement {
public:
    explicit Splash(Context& c) : AppElement(c, "splash", 0, 0, "splash") {}
    void on_draw(Canvas& canvas) override;
};

}  // namespace sb
