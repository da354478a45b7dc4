#include "saves/rhythm_tools.hpp"

#include <algorithm>
#include <cmath>

#include "model/draw_layers.hpp"
#include "saves/places.hpp"
#include "model/step_ids.hpp"
#include "model/tempo.hpp"
#include "platform/canvas.hpp"
#include "platform/exports.hpp"
#include "platform/text_metrics.hpp"
#include "saves/beat_code.hpp"
#include "sequencer/resets.hpp"

namespace sb {
namespace {

// Frames of the app's own clock for a number of seconds at the current tempo, at the rate
// the host paces them.
long long frames_for(const GlobalState& g, double seconds) {
    return std::max(1LL, std::llround(seconds * frame_rate_in_range(g.frame_rate)));
}

// A bad link's reason as its line under the grid has room for it: whole, else the words
// before its parenthesis, which say what is wrong on their own (a reason cut part way
// through a clause, "it may be cut short or…", says nothing), else shortened.
std::string reason_line(const std::string& why) {
    if (text_width(Font::small, why) <= layout::kNoticeW) return why;
    if (const size_t paren = why.find(" ("); paren != std::string::npos)
        return fit_line(Font::small, why.substr(0, paren), layout::kNoticeW);
    return fit_line(Font::small, why, layout::kNoticeW);
}

constexpr double kSaidSeconds = 3;
constexpr double kFaultSeconds = 5;
constexpr double kExportSaidSeconds = 5;

}  // namespace

void light_cells(const GlobalState& g, World& world) {
    for (int id : kStepIds)
        for (Element* cell : world.find_all(cell_kind(id)))
            cell->image = g.r[static_cast<size_t>(id)] == 1 ? "sprt1" : "sprt0";
}

UndoButton::UndoButton(Context& c) : AppElement(c, "undo_o", 0, 0) {}

int UndoButton::draw_layer() const { return draw_layers::kNotice; }

void UndoButton::place() {
    using namespace layout;
    const RhythmHistory* h = ctx().history;
    const double cam = world().camera_x;
    image.clear();
    if (!h || !h->can_undo()) return;
    if (cam == 0) {
        x = kUndoOnSequencer.cx(), y = kUndoOnSequencer.cy();
    } else if (cam == kSavesScreenX) {
        x = kSavesScreenX + kUndoOnSaves.cx(), y = kUndoOnSaves.cy();
    } else {
        return;
    }
    image = "btn_undo";
}

void UndoButton::on_update() {
    if (RhythmHistory* h = ctx().history; h && h->can_undo()) {
        h->undo_left -= 1.0 / frame_rate_in_range(g().frame_rate);
        if (!(h->undo_left > 1e-9)) h->forget();
    }
    place();
}

void UndoButton::on_press() {
    RhythmHistory* h = ctx().history;
    if (image.empty() || !h || !h->can_undo()) return;
    BeatCode kept;
    std::string why;
    // The code was made from the rhythm itself, so it always reads back.
    if (decode_beat(h->undo_code, kept, why)) {
        load_beat(kept, g(), world());
        light_cells(g(), world());
    }
    h->forget();
    image.clear();
}

void UndoButton::on_draw(Canvas& canvas) {
    if (image.empty()) return;
    // Over the hint line, which would show either side of it.
    if (world().camera_x == 0) canvas.image("notice_bg", layout::kHint.cx(), layout::kHint.y, 1);
    canvas.image(image, x, y, 1);
    canvas.text(TextStyle{Font::f0, Colour::white, Align::centre}, x, y - font_em(Font::f0) / 2 - 3, "UNDO");
}

ShareButton::ShareButton(Context& c, double x, double y) : AppElement(c, "share_o", x, y, "btn_share") {}

void ShareButton::on_press() {
    said_ = svc().links.share(beat_link(settings().page_address, encode_beat(g(), world())));
    image = "btn_share_said";
    set_timer(0, frames_for(g(), kSaidSeconds));
}

void ShareButton::on_timer(int i) {
    if (i != 0) return;
    said_.clear();
    image = "btn_share";
}

void ShareButton::on_draw(Canvas& canvas) {
    Element::on_draw(canvas);
    if (!said_.empty())
        canvas.text(TextStyle{Font::f0, Colour::white, Align::centre}, x, y - font_em(Font::f0) / 2 - 3,
                    fit_line(Font::f0, said_, layout::kSaidW));
}

ExportButton::ExportButton(Context& c, double x, double y) : AppElement(c, "export_o", x, y, "btn_export") {}

ExportSaidLines export_said_lines(const std::string& said, const std::string& file) {
    ExportSaidLines out;
    const std::string name = file.substr(file.rfind('/') + 1);
    if (!name.empty() && said.size() > name.size() && said.ends_with(name)) {
        out.head = said.substr(0, said.size() - name.size());
        while (!out.head.empty() && out.head.back() == ' ') out.head.pop_back();
        out.rest = name;
    } else if (const size_t colon = said.find(": "); colon != std::string::npos) {
        out.head = said.substr(0, colon + 1);
        out.rest = said.substr(colon + 2);
    } else {
        out.rest = said;
    }
    out.head = fit_line(Font::f0, out.head, layout::kSaidW);
    out.rest = fit_line(Font::small, out.rest, layout::kSaidW);
    return out;
}

void ExportButton::on_press() {
    Exports* exports = svc().exports;
    const ExportResult r = exports ? exports->export_beat(encode_beat(g(), world()))
                                   : ExportResult{"Not exported: not available here", {}};
    said_ = r.said;
    file_ = r.written.empty() ? "" : r.written[0];
    image = "btn_export_said";
    set_timer(0, frames_for(g(), kExportSaidSeconds));
}

void ExportButton::on_timer(int i) {
    if (i != 0) return;
    said_.clear();
    image = "btn_export";
}

void ExportButton::on_draw(Canvas& canvas) {
    Element::on_draw(canvas);
    if (said_.empty()) return;
    const ExportSaidLines lines = export_said_lines(said_, file_);
    const TextStyle big{Font::f0, Colour::white, Align::centre}, small{Font::small, Colour::white, Align::centre};
    if (lines.head.empty()) {
        canvas.text(small, x, y - font_em(Font::small) / 2, lines.rest);
        return;
    }
    canvas.text(big, x, y - font_em(Font::f0) - 2, lines.head);
    canvas.text(small, x, y + 4, lines.rest);
}

OpenedBeat::OpenedBeat(Context& c) : AppElement(c, "opened_beat_o", layout::kHint.cx(), layout::kNoticeY) {}

int OpenedBeat::draw_layer() const { return draw_layers::kNotice; }

void OpenedBeat::on_create() {
    if (ctx().history && !ctx().history->opened.empty()) set_timer(4, 1);
}

void OpenedBeat::on_timer(int i) {
    RhythmHistory* h = ctx().history;
    switch (i) {
        case 4: {
            if (!h) return;
            BeatCode code;
            std::string why;
            const bool ok = decode_beat(h->opened, code, why);
            // Opened once: a later entry of main_r (a hold-to-reset) does not open it again.
            h->opened.clear();
            if (!ok) {
                // Two lines at a readable size: the second, the reason, as wide as the
                // hint line between the buttons under the grid.
                fault_ = "This link's rhythm cannot be opened: \n" + reason_line(why);
                set_timer(0, frames_for(g(), kFaultSeconds));
                return;
            }
            resets(ctx());
            load_beat(code, g(), world());
            set_timer(5, 1);
            break;
        }
        case 5: light_cells(g(), world()); break;
        case 0: fault_.clear(); break;
        default: break;
    }
}

void OpenedBeat::on_draw(Canvas& canvas) {
    if (fault_.empty()) return;
    canvas.image("notice_bg_two", x, layout::kNoticeTop, 1);
    canvas.text(TextStyle{Font::small, Colour::white, Align::centre}, x, y, fault_);
}

}  // namespace sb
