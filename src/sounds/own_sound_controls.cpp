/*
 * Lets the user put a file of their own in place of the selected sound, or bring the built-in one
 * back. OwnSoundButton holds the shared state: the selection, the asset a file was asked for and
 * the message on show. BuiltinSoundButton keeps none of this and looks the other button up through
 * the world whenever it needs it. Requests go out through the own_sounds service on a press; their
 * outcomes come back later, when on_update polls for them and turns them into messages.
 */
#include "sounds/own_sound_controls.hpp"

#include <algorithm>
#include <cmath>

#include "model/draw_layers.hpp"
#include "sounds/places.hpp"
#include "platform/canvas.hpp"
#include "platform/text_metrics.hpp"
#include "sounds/sound_table.hpp"

namespace sb {
namespace {

constexpr const char* kOwnKind = "own_sound_o";
constexpr double kSaidSeconds = 5;

// An index outside the table, such as the -1 of no selection, gives an empty label instead of an
// out-of-range read.
std::string label_of(int asset) {
    return asset >= 0 && asset < kSoundCount ? std::string(kSoundTable[static_cast<size_t>(asset)].label) : "";
}

// A file's name as the message can show it.
std::string short_name(const std::string& file) { return fit_line(Font::small, file, 240); }

// The second line of both buttons while a sound is selected.
void draw_for(Canvas& canvas, double x, double y, int asset) {
    if (asset < 0) return;
    canvas.text(TextStyle{Font::small, Colour::white, Align::centre}, x, y + 4, "for " + label_of(asset));
}

}  // namespace

std::string outcome_text(const OwnSoundOutcome& o) {
    const std::string label = label_of(o.asset);
    switch (o.kind) {
        case OwnSoundOutcome::Kind::own: return label + " now plays your sound\n" + short_name(o.file);
        case OwnSoundOutcome::Kind::builtin: return label + " plays its built-in sound";
        case OwnSoundOutcome::Kind::refused:
            return short_name(o.file.empty() ? "That file" : o.file) + " is not used:\n" + o.why;
        // An empty file name here means the built-in sound was put back; otherwise the name is
        // that of the user's own file.
        case OwnSoundOutcome::Kind::unkept:
            return o.file.empty() ? label + " plays its built-in sound, but\nonly until you leave: " + o.why
                                  : label + " plays " + short_name(o.file) + ",\nbut only until you leave: " + o.why;
    }
    return {};
}

OwnSoundButton* own_sound_button(World& world) {
    // Only this class makes elements of its kind.
    return static_cast<OwnSoundButton*>(world.find(kOwnKind));
}

OwnSoundButton::OwnSoundButton(Context& c, double x, double y) : AppElement(c, kOwnKind, x, y) {}

int OwnSoundButton::draw_layer() const { return draw_layers::kNotice; }

void OwnSoundButton::show() { image = selected_ < 0 ? "btn_own_sound_idle" : "btn_own_sound"; }

void OwnSoundButton::select(int asset) {
    selected_ = asset;
    show();
}

void OwnSoundButton::say(std::string text, bool for_a_while) {
    said_ = std::move(text);
    // Frames of the app's own clock at the current tempo.
    const double rate = std::isfinite(g().frame_rate) ? std::clamp(g().frame_rate, 1.0, 240.0) : 30.0;
    // At 60 frames a second this is 5 * 60 = 300 frames; a rate above 240 counts as 240, so 1200.
    // Non-finite rates are replaced before this because clamp would let NaN through.
    set_timer(0, for_a_while ? std::max(1LL, std::llround(kSaidSeconds * rate)) : 0);
}

void OwnSoundButton::on_press() {
    if (selected_ < 0) return say("Tap a sound first,\nthen use your own for it", true);
    if (!svc().own_sounds) return say("Your own sounds cannot\nbe used here", true);
    // Kept apart from selected_, because another sound may be tapped before the outcome for this
    // one arrives.
    armed_ = selected_;
    say(label_of(armed_) + ": " + svc().own_sounds->request(armed_), false);
}

void OwnSoundButton::restore() {
    if (selected_ < 0) return say("Tap a sound first,\nthen put its built-in one back", true);
    if (!svc().own_sounds) return say("Your own sounds cannot\nbe used here", true);
    // No message is set here: the text comes from on_update once an outcome is polled.
    svc().own_sounds->restore(selected_);
}

void OwnSoundButton::on_update() {
    if (!svc().own_sounds) return;
    OwnSoundOutcome o;
    // Takes all waiting outcomes in one frame; each message overwrites the one before, so the last
    // one stays. An outcome for another asset leaves armed_ as it was.
    while (svc().own_sounds->poll(o)) {
        if (o.asset == armed_) armed_ = -1;
        say(outcome_text(o), true);
    }
}

void OwnSoundButton::on_timer(int i) {
    if (i == 0) said_.clear();
}

void OwnSoundButton::on_draw(Canvas& canvas) {
    using namespace layout;
    Element::on_draw(canvas);
    draw_for(canvas, x, y, selected_);
    if (selected_ >= 0)
        if (const Element* b = world().find(std::string(asset_name(selected_)) + "_o"))
            canvas.image("snd_selected", b->x, b->y, 1);
    if (!said_.empty()) {
        canvas.image("own_sound_notice_bg", kSoundScreenX + kOwnSoundNotice.cx(), kOwnSoundNotice.y, 1);
        canvas.text(TextStyle{Font::small, Colour::white, Align::centre}, kSoundScreenX + kOwnSoundNotice.cx(),
                    kOwnSoundNotice.y + 2, said_);
    }
}

BuiltinSoundButton::BuiltinSoundButton(Context& c, double x, double y)
    : AppElement(c, "builtin_sound_o", x, y, "btn_builtin_sound_idle") {}

void BuiltinSoundButton::on_update() {
    const OwnSoundButton* own = own_sound_button(world());
    // Worked out afresh on each update, so a new selection needs no call to this button.
    image = own && own->selected() >= 0 ? "btn_builtin_sound" : "btn_builtin_sound_idle";
}

void BuiltinSoundButton::on_press() {
    if (OwnSoundButton* own = own_sound_button(world())) own->restore();
}

void BuiltinSoundButton::on_draw(Canvas& canvas) {
    Element::on_draw(canvas);
    const OwnSoundButton* own = own_sound_button(world());
    draw_for(canvas, x, y, own ? own->selected() : -1);
}

}  // namespace sb
