// launch.hpp: the launch controller of the start-up screen. Its creation gives the
// rhythm its first values; 50 frames later its timer 0 enters main_r.
#pragma once

#include "model/context.hpp"

namespace sb {

class GotoRoom0 final : public AppElement {
public:
    GotoRoom0(Context& c, double x, double y) : AppElement(c, "goto_room0", x, y) {}
    void on_create() override;
    void on_timer(int i) override;
};

}  // namespace sb
