#include "saves/save_slot.hpp"

#include <algorithm>
#include <utility>

#include "model/draw_layers.hpp"
#include "model/step_ids.hpp"
#include "model/text.hpp"
#include "platform/audio.hpp"
#include "platform/canvas.hpp"
#include "platform/text_metrics.hpp"
#include "sequencer/resets.hpp"

namespace sb {
namespace {

constexpr const char* kQuestion = "What's your rhythm name?";
// The hold is at 30 or below from the 30th held frame on: a release then loads nothing.
constexpr double kLoadAbove = 30;
// In the 59th held frame the hold reaches 1 and the prompt is scheduled.
constexpr double kPromptAt = 1;
// The note's own timer; the system's gesture uses timers 0, 1, 4 and 5.
constexpr int kNoteTimer = 2;

std::string slot_kind(int n) { return "save" + std::to_string(n) + "_o"; }

// The default slot name, "Save1".."Save10".
std::string default_name(int n) { return "Save" + std::to_string(n); }

}  // namespace

std::string shown_slot_name(int n, const Value& name) {
    std::string text = name.text();
    if (slot_breaks_at_hash(n)) text = line_breaks(std::move(text));
    static constexpr double kWidths[slot_card::kNameLines] = {slot_card::kNameWidth, slot_card::kNameWidth2};
    return fit_lines(Font::f0, text, kWidths);
}

SaveSlot::SaveSlot(Context& c, int n, double x, double y) : AppElement(c, slot_kind(n), x, y, "slot_empty"), n_(n) {}

bool SaveSlot::has_file() { return svc().storage.exists(slot_file_name(n_)); }

void SaveSlot::show_file(bool exists, const SlotPattern& pattern) {
    image = exists ? "slot_full" : "slot_empty";
    pattern_ = pattern;
}

void SaveSlot::read_file() {
    if (has_file()) {
        g().save[static_cast<size_t>(n_)] = read_slot_name(ctx(), n_);
        show_file(true, read_slot_pattern(svc().storage, n_));
    } else {
        g().save[static_cast<size_t>(n_)] = default_name(n_);
        show_file(false, {});
    }
}

void SaveSlot::on_create() {
    read_file();
    msg = -1;
    hold = kRest;
}

void SaveSlot::reread() {
    // A name answered in the prompt is written with the next frame's file (timer 1): it
    // stays, as the file it goes into.
    if (hold == kRest && !timer_running(1)) read_file();
}

void reread_save_slots(World& world) {
    for (int n = 1; n <= kSlotCount; ++n)
        for (Element* e : world.find_all(slot_kind(n)))
            if (auto* slot = dynamic_cast<SaveSlot*>(e)) slot->reread();
}

void SaveSlot::on_hold() {
    if (hold != 0) hold -= 1;
    if (hold == kPromptAt) set_timer(0, 1);
}

void SaveSlot::on_release() {
    if (hold > kLoadAbove) set_timer(4, 1);
    hold = kRest;
}

void SaveSlot::on_leave() { hold = kRest; }

void SaveSlot::on_timer(int i) {
    switch (i) {
        case 0:
            msg = svc().prompt.open(kQuestion, "");
            svc().audio.play(kBells);
            break;
        case 1:
            if (write_slot_file(ctx(), n_)) {
                show_file(true, pattern_of(g()));
            } else {
                // The storage has said why on the error stream; the card says so too, and
                // shows again what the file holds, its name included.
                const bool exists = has_file();
                g().save[static_cast<size_t>(n_)] = exists ? read_slot_name(ctx(), n_) : Value(default_name(n_));
                show_file(exists, exists ? read_slot_pattern(svc().storage, n_) : SlotPattern{});
                show_note(Note::not_saved, kFailedFrames, svc().storage.last_failure());
            }
            break;
        case kNoteTimer:
            note_ = Note::none;
            break;
        case 4:
            set_timer(5, 1);
            if (has_file()) {
                resets(ctx());
                read_slot_file(ctx(), n_);
                show_note(Note::loaded, kLoadedFrames);
            } else {
                show_note(Note::nothing_to_load, kLoadedFrames);
            }
            break;
        case 5:
            for (int id : kStepIds)
                if (g().r[static_cast<size_t>(id)] == 1)
                    for (Element* cell : world().find_all(cell_kind(id))) cell->image = "sprt1";
            break;
        default: break;
    }
}

void SaveSlot::show_note(Note note, int frames, std::string reason) {
    note_ = note;
    reason_ = std::move(reason);
    set_timer(kNoteTimer, frames);
}

void SaveSlot::draw_note(Canvas& canvas) const {
    using namespace slot_card;
    if (note_ == Note::none) return;
    const char* plate = note_ == Note::loaded ? "slot_note_load" : note_ == Note::not_saved ? "slot_note_fail" : "slot_note_empty";
    canvas.image(plate, x, y + kNoteY, 1);
    const TextStyle style{Font::small, Colour::white, Align::centre};
    const double mid = y + kNoteY - kNoteLine / 2;
    if (note_ == Note::not_saved) {
        const std::string why = reason_.empty() ? "it could not be written" : reason_;
        canvas.text(style, x, mid - kNoteLine / 2, "NOT SAVED");
        canvas.text(style, x, mid + kNoteLine / 2, fit_line(Font::small, why, kNoteW - 12));
    } else {
        canvas.text(style, x, mid, note_ == Note::loaded ? "loaded" : "nothing to load");
    }
}

void SaveSlot::on_prompt(int id, bool ok, const std::string& text) {
    if (static_cast<double>(id) != msg || !ok || text.empty()) return;
    g().save[static_cast<size_t>(n_)] = text;
    set_timer(1, 1);
}

void SaveSlot::draw_pattern(Canvas& canvas) const {
    using namespace slot_card;
    for (int id : kStepIds) {
        const double dx = x + kDotsX + kDotPitchX * (step_of(id) - 1), dy = y + kDotsY + kDotPitchY * (track_of(id) - 1);
        if (pattern_.on[static_cast<size_t>(id)]) canvas.image("slot_dot_" + std::to_string(track_of(id)), dx, dy, 1);
        // Steps the saved loop does not reach are dimmed.
        if (!(default_x(id) < pattern_.ending)) canvas.image("slot_dot_out", dx, dy, 1);
    }
}

void SaveSlot::on_draw(Canvas& canvas) {
    using namespace slot_card;
    Element::on_draw(canvas);
    if (image == "slot_full") draw_pattern(canvas);
    // A load lights the card up, fading out with its note.
    if (note_ == Note::loaded)
        canvas.image("slot_flash", x, y, static_cast<double>(std::max(timer_left(kNoteTimer), 0LL)) / kLoadedFrames);
    const int held = static_cast<int>(kRest - hold);
    if (held > 0) {
        canvas.image("slot_bar", x + kBarX, y + kBarY, 1);
        for (int t = 0; t < std::min(held, kTicks); ++t)
            canvas.image(t < kLoadAbove - 1 ? "slot_tick_load" : "slot_tick_save", x + kBarX + kTickPitch * t,
                         y + kBarY, 1);
    }
    const SlotTexts at = slot_texts(n_);
    canvas.image("slot_count", at.count_x, at.count_y + kCountDrop, 1);
    // The countdown at the right end of the name's second line, the line shortened to the rest.
    canvas.text(TextStyle{Font::f15, Colour::white, Align::centre}, at.count_x, at.count_y, format_number(hold));
    const TextStyle white{Font::f0, Colour::white, Align::left};
    canvas.text(white, at.name_x, at.name_y, shown_slot_name(n_, g().save[static_cast<size_t>(n_)]));
    draw_note(canvas);
}

double SaveSlot::draw_reach() const { return std::max(0.0, (slot_card::kTipW - slot_card::kW) / 2); }

// The bubble stands over everything else on the screen: under the second row it reaches
// over the share button.
int SaveSlot::over_layer() const { return draw_layers::kNotice; }

void SaveSlot::on_draw_over(Canvas& canvas) {
    using namespace slot_card;
    const int held = static_cast<int>(kRest - hold);
    const bool loads = hold > kLoadAbove;
    if (held >= kTipAfter) {
        // Above the cards of the first row, under those of the second.
        const bool above = n_ <= kSlotCount / 2;
        const double top = above ? y - kH / 2 - kTipGap - kTipH : y + kH / 2 + kTipGap;
        canvas.image(std::string(loads ? "slot_tip_load" : "slot_tip_save") + (above ? "_above" : "_below"), x, top, 1);
        const char* say = loads ? "release now to load" : hold > kPromptAt ? "hold on to save" : "name your rhythm";
        canvas.text(TextStyle{Font::f1, Colour::white, Align::centre}, x, top + kTipTextY + (above ? 0 : kTipPointer),
                    say);
    }
}

}  // namespace sb
