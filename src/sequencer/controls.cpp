#include "sequencer/controls.hpp"

#include "platform/canvas.hpp"
#include "model/tempo.hpp"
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
            s.frame_rate += up ? kFrameRateStep : -kFrameRateStep;
            set_timer(0, 5);
            opacity = 1;
            if (const double level = tempo_level(s.frame_rate); level != 0) s.speedb = level;
            return true;
        }
        case Kind::shorter:
        case Kind::longer: {
            const bool shorter = kind_ == Kind::shorter;
            if (shorter ? !(s.ending > 256) : !(s.ending < 1280)) return false;
            s.ending += shorter ? -32 : 32;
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

void PlusMinus::on_draw(Canvas& canvas) {
    Element::on_draw(canvas);
    const TextStyle style{Font::f0, Colour::white, Align::centre};
    if (kind_ == Kind::faster) canvas.text(style, 1110, 55, format_number(g().speedb));
    if (kind_ == Kind::shorter) canvas.text(style, 560, 55, format_number(g().speede));
}

void HoldToReset::on_create() {
    opacity = 0;
    reset = 50;
}

void HoldToReset::on_hold() {
    reset -= 1;
    if (reset <= 0) {
        resets(ctx());
        world().enter("main_r");
    }
}

void HoldToReset::on_release() {
    reset = 50;
    g().adverts += 1;
}

void HoldToReset::on_leave() { reset = 50; }

void HoldToReset::on_draw(Canvas& canvas) {
    canvas.text(TextStyle{Font::f1, Colour::black, Align::centre}, 355, 50, format_number(reset));
}

}  // namespace sb
