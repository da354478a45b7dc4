// playhead.hpp: the element that makes the rhythm sound, and the loop-end marker.
// The playhead has no clock: each frame it takes its speed from `spd`, wraps to 0 at
// the loop end, and, unless paused (`spd` 0), plays every step whose cell stands
// exactly at its x. The move
// itself happens in the engine's motion phase, after every frame update.
#pragma once

#include <array>
#include <string>

#include "model/context.hpp"
#include "model/draw_layers.hpp"

namespace sb {

class Playhead final : public AppElement {
public:
    Playhead(Context& c, double x, double y);
    void on_update() override;
    int draw_layer() const override { return draw_layers::kPlayhead; }

private:
    std::array<std::string, 30> cell_kinds_;
    std::array<World::KindCache, 30> cells_;  // the cells, found once the layout stands
};

// object36: stands at the loop end, following it in the frame it changes.
class LoopEndMarker final : public AppElement {
public:
    LoopEndMarker(Context& c, double x, double y) : AppElement(c, "object36", x, y, "loop_end") {}
    void on_update() override { x = g().ending; }
    int draw_layer() const override { return draw_layers::kPlayhead; }
};

}  // namespace sb
