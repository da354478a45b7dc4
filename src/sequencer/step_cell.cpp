/*
 * Runs one cell of the step grid, from tap to picture. A press only starts timers; these then
 * change the cell's flag in the shared state, its image or its x, and the playhead reads that flag
 * and x to decide what plays. Drawing works out afresh whether the cell can sound and whether it
 * was just hit.
 */
#include "sequencer/step_cell.hpp"

#include <cmath>
#include <string>

#include "model/draw_layers.hpp"
#include "sequencer/places.hpp"
#include "model/step_ids.hpp"
#include "model/text.hpp"
#include "platform/canvas.hpp"

namespace sb {
namespace {

constexpr double kDimmed = 0.3;
constexpr int kGlowFrames = 5;

}  // namespace

StepCell::StepCell(Context& c, int id, double y)
    : AppElement(c, cell_kind(id), default_x(id), y, "sprt0"), id_(id) {
    // The pictures in its track's colour, named once.
    const std::string t = "_t" + std::to_string(track_of(id));
    in_colour_ = {"sprt0" + t, "sprt1" + t, "cell_hit" + t, "edge_marker" + t + "_left", "edge_marker" + t + "_right"};
}

Element::HelpEntry StepCell::help() const { return {screens::kSequencer, "track " + std::to_string(track_of(id_))}; }

double& StepCell::flag() { return g().r[static_cast<size_t>(id_)]; }

void StepCell::on_press() {
    // Five frames outlast the one-frame timers below, so a nudge has already moved x when timer 3
    // reports it.
    set_timer(3, 5);
    if (g().moving == 0) {
        const double f = flag();
        if (f == 0) set_timer(0, 1);
        if (f == 1) set_timer(1, 1);
    } else {
        set_timer(2, 1);
    }
}

void StepCell::on_timer(int i) {
    GlobalState& s = g();
    const bool readout_now = id_ == 2;
    switch (i) {
        case 0:
            flag() = 1;
            image = "sprt1";
            if (readout_now) s.movingb = x;
            break;
        case 1:
            flag() = 0;
            image = "sprt0";
            if (readout_now) s.movingb = x;
            break;
        case 2:
            if (readout_now) s.movingb = x;
            if (s.moving == 1) x -= 16;
            else if (s.moving == 2) x += 16;
            break;
        case 3:
            s.movingb = x;
            break;
        default:
            break;
    }
}

int StepCell::draw_layer() const {
    return draw_layers::kCell + (x != default_x(id_) ? draw_layers::kCellMoved : 0) +
           (flag() == 1 ? draw_layers::kCellLit : 0);
}

bool StepCell::can_sound() const {
    // Tests against the default speed, not the current one, so a pause dims nothing. With a step
    // of 16, x 32 leaves 0 and can sound; x 40 leaves 8 and cannot.
    return x >= 0 && x < g().ending && std::fmod(x, defaults::kSpd) == 0;
}

void StepCell::on_draw(Canvas& canvas) {
    // The cell's image, painted in its track's colour, faint where it can never sound.
    const double shown = can_sound() ? opacity : opacity * kDimmed;
    if (image == "sprt0") canvas.image(in_colour_[0], x, y, shown);
    else if (image == "sprt1") canvas.image(in_colour_[1], x, y, shown);
    else canvas.image(image, x, y, shown);
    if (flag() == 1) {
        // The playhead compared its x before it moved on by its speed in this frame.
        const Element* head = world().find("player_o", head_);
        // With speed 16, a playhead now at 48 was compared at 32, so the cell at 32 blooms. At
        // speed 0 the difference is the playhead's own x, and a lit cell under the resting
        // playhead would bloom in every draw.
        if (head && head->speed != 0 && head->x - head->speed == x) glow_ = kGlowFrames;
        // Fades over five draws: 5/5, then 4/5, down to 1/5.
        if (glow_ > 0) canvas.image(in_colour_[2], x, y, static_cast<double>(glow_--) / kGlowFrames);
        const double half = layout::kCellW / 2;
        if (x + half <= 0) canvas.image(in_colour_[3], layout::kEdgeMarkerW / 2, y, 1);
        if (x - half >= kScreenW) canvas.image(in_colour_[4], kScreenW - layout::kEdgeMarkerW / 2, y, 1);
    } else {
        // Otherwise a cell switched off in mid-bloom and on again would resume the old bloom.
        glow_ = 0;
    }
}

int StepCell::over_layer() const { return step_of(id_) == 1 ? draw_layers::kLabel : -1; }

void StepCell::on_draw_over(Canvas& canvas) {
    // The label's top edge is 10 above the cell's y; its tag is centred on the text.
    canvas.image("label_tag", x, y + 1, 1);
    canvas.text(TextStyle{Font::f1, Colour::black, Align::centre}, x, y - 10,
                shown_track_label(g().snddb(track_of(id_)).text(), Font::f1, layout::kTrackLabelW));
}

}  // namespace sb
