// art_presets.cpp: the preset buttons. Each wears a small map of the rhythm it loads
// along its top, drawn from the preset table: three rows of the ten steps in the
// tracks' colours, lit where the preset switches a step on and placed where it puts
// the cell (so nudged steps show off the beat), with the loop end marked. The name
// is drawn by the button under the map. A second, lit picture shows the preset whose
// rhythm is in force.
#include "presets/row.hpp"

#include "paint/theme.hpp"
#include "presets/places.hpp"
#include "presets/preset_button.hpp"
#include "sequencer/places.hpp"

namespace sb::art {
namespace {

using namespace theme;

// The map's place on the button: a strip above the name, whose top is kNameRise above
// the button's centre.
constexpr double kMapInset = 14;
constexpr double kMapTop = 6, kMapRowH = 4, kMapRowGap = 1.5;

void preset_map(Raster& r, const Preset& p, bool lit) {
    const double w = r.w_units();
    const double map_w = w - 2 * kMapInset;
    const auto map_x = [&](double world_x) { return kMapInset + world_x / kScreenW * map_w; };
    const double bar_w = layout::kCellW / kScreenW * map_w;
    for (int t = 1; t <= kTracks; ++t) {
        const double y = kMapTop + (t - 1) * (kMapRowH + kMapRowGap);
        for (int s = 1; s <= kStepsPerTrack; ++s) {
            const int id = step_id(t, s);
            const double cx = map_x(p.cell_x(id));
            Colour c = kTrack[t - 1];
            if (!p.on(id)) c = lit ? hex(0xFFFFFF, 0.22f) : with_alpha(c, 0.22f);
            // Steps past the loop end never sound: fainter still.
            if (!(p.cell_x(id) < p.ending)) c = with_alpha(c, c.a * 0.4f);
            r.rrect(cx - bar_w / 2, y, bar_w, kMapRowH, kMapRowH / 2, c);
        }
    }
    if (p.ending < kScreenW) {
        const double ex = map_x(p.ending);
        r.line(ex, kMapTop - 2, ex, kMapTop + 3 * kMapRowH + 2 * kMapRowGap + 2, 1.5, kWarning);
    }
}

void preset_button(Raster& r, const Preset& p, bool lit) {
    const double w = r.w_units(), h = r.h_units();
    if (lit) {
        r.rrect_gradient(0, 0, w, h, kRadius, hex(0x8F82FF), hex(0x5A49E0));
        r.rrect_stroke(0, 0, w, h, kRadius, kStroke, hex(0xD6D1FF));
    } else {
        r.rrect_gradient(0, 0, w, h, kRadius, hex(0x252C41), hex(0x1A2030));
        r.rrect_stroke(0, 0, w, h, kRadius, kStroke, with_alpha(kAccent, 0.75f));
    }
    preset_map(r, p, lit);
}

}  // namespace

void add_preset_images(ImageDefs& defs) {
    const ImageInfo info{layout::kPresetW, layout::kPresetH, layout::kPresetW / 2, layout::kPresetH / 2, {}, 1};
    for (const Preset& p : kPresets) {
        const Preset* preset = &p;
        defs.push_back({preset_image(p), info, [preset](Raster& r, Captions&) {
                            preset_button(r, *preset, false);
                        }});
        defs.push_back({preset_lit_image(p), info, [preset](Raster& r, Captions&) {
                            preset_button(r, *preset, true);
                        }});
    }
}

}  // namespace sb::art
