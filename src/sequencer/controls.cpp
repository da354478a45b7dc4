#include "sequencer/controls.hpp"

#include <algorithm>
#include <cmath>

#include "sequencer/places.hpp"
#include "platform/canvas.hpp"
#include "model/tempo.hpp"
#include "sequencer/readouts.hpp"
#include "sequencer/resets.hpp"

namespace sb {
namespace {

// What a pair of controls steps, with the readout one of the pair draws (and whose
// values it sets when it is created).
struct Setting {
    double GlobalState::*field;
    double min, max;      // a press at or past the bound it moves toward changes nothing
    bool stops_on_bound;  // a step that would pass the bound stops on it
    // The readout's number after a step by `sign` (+1 or -1).
    void (*follow)(GlobalState& s, double sign);
    double GlobalState::*readout;
    double readout_x;
    std::string (*units)(double value);  // from the stepped field
    void (*on_create)(GlobalState& s);
};

// Tempo: the frame rate, 10..55 in steps of 5; the readout is its level (a rate off the
// table keeps the level it had).
constexpr Setting kTempoSetting{
    &GlobalState::frame_rate, kMinFrameRate, kMaxFrameRate, true,
    [](GlobalState& s, double) {
        if (const double level = tempo_level(s.frame_rate); level != 0) s.speedb = level;
    },
    &GlobalState::speedb, layout::kTempo.mid(), bpm_text,
    [](GlobalState& s) {
        s.frame_rate = defaults::kFrameRate;
        s.speedb = defaults::kSpeedb;
    }};

// Loop length: the loop end, 256..1280 in steps of 32, tested before the step; the
// readout counts the steps.
constexpr Setting kLengthSetting{
    &GlobalState::ending, defaults::kMinEnding, defaults::kEnding, false,
    [](GlobalState& s, double sign) { s.speede += sign; },
    &GlobalState::speede, layout::kLength.mid(), steps_text,
    [](GlobalState& s) { s.speede = defaults::kSpeede; }};

struct Row {
    PlusMinus::Kind kind;
    const char* name;   // the element kind
    const char* image;  // the shorter and slower controls wear a minus, the others a plus
    const Setting* setting;
    double step;        // signed: what a press adds to the field
    bool readout;       // draws the pair's readout and sets its values when created
    const char* help;   // the help's few words
};

constexpr Row kRows[] = {
    {PlusMinus::Kind::faster, "spd_plus", "flash_plus", &kTempoSetting, +kFrameRateStep, true, "tempo"},
    {PlusMinus::Kind::slower, "spd_minus", "flash_minus", &kTempoSetting, -kFrameRateStep, false, "tempo"},
    {PlusMinus::Kind::shorter, "end_plus", "flash_minus", &kLengthSetting, -defaults::kEndingStep, true, "shorter"},
    {PlusMinus::Kind::longer, "end_minus", "flash_plus", &kLengthSetting, +defaults::kEndingStep, false, "longer"},
};

const Row& row_of(PlusMinus::Kind k) {
    for (const Row& r : kRows)
        if (r.kind == k) return r;
    return kRows[0];
}

}  // namespace

PlusMinus::PlusMinus(Context& c, Kind kind, double x, double y)
    : AppElement(c, row_of(kind).name, x, y, row_of(kind).image), kind_(kind) {}

void PlusMinus::on_create() {
    opacity = 0;
    const Row& r = row_of(kind_);
    if (r.readout) r.setting->on_create(g());
}

bool PlusMinus::at_bound() const {
    const Row& r = row_of(kind_);
    const double v = g().*(r.setting->field);
    return r.step > 0 ? !(v < r.setting->max) : !(v > r.setting->min);
}

bool PlusMinus::step() {
    if (at_bound()) return false;
    const Row& r = row_of(kind_);
    const Setting& set = *r.setting;
    double& v = g().*(set.field);
    v += r.step;
    if (set.stops_on_bound) v = std::clamp(v, set.min, set.max);
    set_timer(0, 5);
    opacity = 1;
    set.follow(g(), r.step > 0 ? 1 : -1);
    return true;
}

Element::HelpEntry PlusMinus::help() const { return {screens::kSequencer, row_of(kind_).help}; }

void PlusMinus::on_press() {
    step();
    g().adverts += 1;  // a counted tap, also at a bound
}

void PlusMinus::on_timer(int i) {
    if (i == 0) opacity = 0;
}

void PlusMinus::on_draw(Canvas& canvas) {
    Element::on_draw(canvas);
    // At its bound a tap changes nothing: the pad looks disabled.
    if (at_bound()) canvas.image("pad_off", x, y, 1);
    const Row& r = row_of(kind_);
    if (!r.readout) return;
    const Setting& set = *r.setting;
    canvas.text(TextStyle{Font::f0, Colour::white, Align::centre}, set.readout_x, layout::kReadoutY, format_number(g().*(set.readout)));
    canvas.text(TextStyle{Font::small, Colour::white, Align::centre}, set.readout_x, layout::kUnitsY,
                set.units(g().*(set.field)));
}

void HoldToReset::on_create() {
    opacity = 0;
    reset = kResetFrames;
}

void HoldToReset::on_hold() {
    reset -= 1;
    if (reset <= 0) {
        resets(ctx());
        world().enter("main_r");
    }
}

void HoldToReset::on_release() {
    reset = kResetFrames;
    g().adverts += 1;
}

void HoldToReset::on_leave() { reset = kResetFrames; }

void HoldToReset::on_draw(Canvas& canvas) {
    // A ring round the countdown fills as the hold goes on.
    const double done = std::clamp((kResetFrames - reset) / kResetFrames, 0.0, 1.0);
    canvas.image("reset_ring_" + std::to_string(std::lround(done * layout::kResetRingSegments)), x,
                 layout::kResetRingY, 1);
    canvas.text(TextStyle{Font::f1, Colour::black, Align::centre}, layout::kHoldToReset.cx(), layout::kResetCountY, format_number(reset));
}

}  // namespace sb
