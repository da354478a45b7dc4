#include "sequencer/readouts.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "model/defaults.hpp"
#include "model/step_ids.hpp"
#include "platform/value.hpp"

namespace sb {
namespace {

constexpr double kFramesPerStep = kCellSpacing / defaults::kSpd;  // 8
constexpr int kEighths = 8;                                       // nudges in a step
// Beyond this many steps (only a hand-edited file can hold such a loop end or place) a
// value is shown as a plain number: no integer could hold its parts.
constexpr double kLargest = 1e12;

}  // namespace

std::string steps_text(double ending) {
    const double steps = ending / kCellSpacing;
    if (!std::isfinite(steps)) return "";
    // One form for every loop end: LENGTH moves in quarter steps, which two decimals
    // show exactly; an end off the quarters (a preset's 1102) is rounded to them.
    const double shown = std::fabs(steps) > kLargest ? steps : std::round(steps * 100) / 100;
    return format_number(shown) + (shown == 1 ? " step" : " steps");
}

std::string bpm_text(double frame_rate) {
    // A step (8 frames) is an eighth note: a beat is two steps.
    return format_number(frame_rate * 60 / (2 * kFramesPerStep)) + " BPM";
}

std::string position_text(double x) {
    const double rel = (x - default_x(1)) / defaults::kSpd;  // eighths of a step from step 1's home
    if (!std::isfinite(rel) || rel != std::floor(rel) || std::fabs(rel) > kLargest) return "";
    const auto eighths = static_cast<long long>(rel);
    // Halfway between two steps counts for the earlier one: "step 8 +1/2".
    const auto nearest = static_cast<long long>(std::ceil(rel / kEighths - 0.5));
    const long long step = std::clamp(nearest + 1, 1LL, static_cast<long long>(kStepsPerTrack));
    long long off = eighths - kEighths * (step - 1);
    std::string s = "step " + std::to_string(step);
    if (off == 0) return s;
    s += off > 0 ? " +" : " \xE2\x88\x92";  // a minus sign
    off = std::llabs(off);
    const long long d = std::gcd(off, static_cast<long long>(kEighths));
    const long long num = off / d, den = kEighths / d;
    return s + std::to_string(num) + (den == 1 ? "" : "/" + std::to_string(den));
}

}  // namespace sb
