#include "sequencer/controls.hpp"

#include <algorithm>
#include <cmath>

#include "model/places.hpp"
#include "platform/canvas.hpp"
#include "model/tempo.hpp"
#include "sequencer/readouts.hpp"
#include "sequencer/resets.hpp"

namespace sb {
namespace {

const char* kind_name(PlusMinus::Kind k) {
    switch (k) {
        case PlusMinus::Kind::faster: return "spd_plus";
        case PlusMinus::Kind::slower: return "spd_minus";
        case PlusMinus::Kind::shorter: return "end_plus";
        case PlusMinus::Kind::longer: return "end_minus";
    }
    return "";
}

// The shorter and slower controls wear a minus, the others a plus.
const char* image_name(PlusMinus::Kind k) {
    return k == PlusMinus::Kind::faster || k == PlusMinus::Kind::longer ? "flash_plus" : "flash_minus";
}

}  // namespace

PlusMinus::PlusMinus(Context& c, Kind kind, double x, double y)
    : AppElement(c, kind_name(kind), x, y, image_name(kind)), kind_(kind) {}

void PlusMinus::on_create() {
    opacity = 0;
    if (kind_ == Kind::faster) {
        g().frame_rate = defaults::kFrameRate;
        g().speedb = defaults::kSpeedb;
    }
    if (kind_ == Kind::shorter) g().speede = defaults::kSpeede;
}

bool PlusMinus::step() {
    GlobalState& s = g();
    switch (kind_) {
        case Kind::faster:
        case Kind::slower: {
            const bool up = kind_ == Kind::faster;
            if (up ? !(s.frame_rate < kMaxFrameRate) : !(s.frame_rate > kMinFrameRate)) return false;
            s.frame_rate = stepped_frame_rate(s.frame_rate, up);
            set_timer(0, 5);
            opacity = 1;
            if (const double level = tempo_level(s.frame_rate); level != 0) s.speedb = level;
            return true;
        }
        case Kind::shorter:
        case Kind::longer: {
            const bool shorter = kind_ == Kind::shorter;
            if (shorter ? !(s.ending > defaults::kMinEnding) : !(s.ending < defaults::kEnding)) return false;
            s.ending += shorter ? -defaults::kEndingStep : defaults::kEndingStep;
            set_timer(0, 5);
            opacity = 1;
            s.speede += shorter ? -1 : 1;
            return true;
        }
    }
    return false;
}

void PlusMinus::on_press() {
    step();
    g().adverts += 1;  // a counted tap, also at a bound
}

void PlusMinus::on_timer(int i) {
    if (i == 0) opacity = 0;
}

bool PlusMinus::at_bound() const {
    const GlobalState& s = g();
    switch (kind_) {
        case Kind::faster: return !(s.frame_rate < kMaxFrameRate);
        case Kind::slower: return !(s.frame_rate > kMinFrameRate);
        case Kind::shorter: return !(s.ending > defaults::kMinEnding);
        case Kind::longer: return !(s.ending < defaults::kEnding);
    }
    return false;
}

void PlusMinus::on_draw(Canvas& canvas) {
    Element::on_draw(canvas);
    // At its bound a tap changes nothing: the pad looks disabled.
    if (at_bound()) canvas.image("pad_off", x, y, 1);
    const TextStyle style{Font::f0, Colour::white, Align::centre};
    const TextStyle units{Font::small, Colour::white, Align::centre};
    if (kind_ == Kind::faster) {
        canvas.text(style, 1110, 55, format_number(g().speedb));
        canvas.text(units, 1110, layout::kUnitsY, bpm_text(g().frame_rate));
    }
    if (kind_ == Kind::shorter) {
        canvas.text(style, 560, 55, format_number(g().speede));
        canvas.text(units, 560, layout::kUnitsY, steps_text(g().ending));
    }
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
    canvas.text(TextStyle{Font::f1, Colour::black, Align::centre}, 355, 50, format_number(reset));
}

}  // namespace sb
