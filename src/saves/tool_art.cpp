// The pictures of the rhythm tools: UNDO, the share and export buttons (at rest, with
// their captions, and while they say what happened, without them), and the backing of a message under
// the grid.
#include <cmath>

#include "paint/theme.hpp"
#include "saves/art.hpp"
#include "saves/places.hpp"

namespace sb::art {
namespace {

using namespace theme;

// UNDO: a lit pill, so that it is seen at once over the hint line; its word is drawn by
// the button itself.
void undo_button(Raster& r) {
    const double w = r.w_units(), h = r.h_units();
    r.glow(0, 0, w, h, h / 2, 6, with_alpha(kWarning, 0.35f), true);
    r.rrect_gradient(0, 0, w, h, h / 2, mix(kWarning, hex(0xFFFFFF), 0.15), mix(kWarning, hex(0x000000), 0.2));
    r.rrect_stroke(0, 0, w, h, h / 2, kStroke, mix(kWarning, hex(0xFFFFFF), 0.5));
    // A curved arrow back at the left: a ring's upper half and its head.
    const double cx = 34, cy = h / 2 + 2, rad = 11;
    for (int k = 0; k < 12; ++k) {
        const double a0 = 3.14159265 * k / 12, a1 = 3.14159265 * (k + 1) / 12;
        r.line(cx + rad * std::cos(a0), cy - rad * std::sin(a0), cx + rad * std::cos(a1), cy - rad * std::sin(a1), 3.5,
               hex(0x1B1208));
    }
    r.polygon({{cx - rad - 7, cy - 1}, {cx - rad + 7, cy - 1}, {cx - rad, cy + 8}}, hex(0x1B1208));
}

// Share and export: one look, a title on it at rest.
void tool_button(Raster& r, Captions& caps, const char* title) {
    const double w = r.w_units(), h = r.h_units();
    r.rrect_gradient(0, 0, w, h, kRadius, hex(0x232A3F), hex(0x1A2030));
    r.rrect_stroke(0, 0, w, h, kRadius, kStroke, with_alpha(kAccent, 0.9f));
    if (!title) return;
    // The title alone: what the button did is said once it is done.
    caps.push_back(Caption{title, Font::f0, 28, w / 2, h / 2 - 17, Align::centre, kInk});
}

}  // namespace

void add_tool_images(ImageDefs& d) {
    using namespace layout;
    d.push_back({"btn_undo", centred_info(kUndoW, kUndoH), [](Raster& r, Captions&) { undo_button(r); }});
    d.push_back({"btn_share", centred_info(kShare.w, kShare.h),
                 [](Raster& r, Captions& c) { tool_button(r, c, "Share this beat"); }});
    d.push_back({"btn_share_said", centred_info(kShare.w, kShare.h),
                 [](Raster& r, Captions& c) { tool_button(r, c, nullptr); }});
    d.push_back({"btn_export", centred_info(kExport.w, kExport.h),
                 [](Raster& r, Captions& c) { tool_button(r, c, "Export this beat"); }});
    d.push_back({"btn_export_said", centred_info(kExport.w, kExport.h),
                 [](Raster& r, Captions& c) { tool_button(r, c, nullptr); }});
    // Under a message on the hint line: the screen's own colour, covering the hint and no
    // more (the buttons either side stand 8 units beyond it).
    d.push_back({"notice_bg", ImageInfo{kHint.w + 12, kHint.h + 4, (kHint.w + 12) / 2, 0, kBg, 1}, nullptr});
    // Under a message of two lines: the hint line and the step numbers over it.
    const double two_h = kHint.bottom() + 2 - kNoticeTop;
    d.push_back({"notice_bg_two", ImageInfo{kNoticeW + 12, two_h, (kNoticeW + 12) / 2, 0, kBg, 1}, nullptr});
}

}  // namespace sb::art
