#include "sounds/picker.hpp"

#include "model/step_ids.hpp"
#include "model/text.hpp"
#include "platform/canvas.hpp"
#include "sounds/families.hpp"
#include "sounds/own_sound_controls.hpp"
#include "sounds/places.hpp"

namespace sb {
namespace {

// A sound button's label stands this far above the button's y.
constexpr double kButtonLabelRise = 13;

std::string selector_kind(int track) { return "choice_" + std::to_string(track) + "_o"; }

}  // namespace

TrackSelector::TrackSelector(Context& c, int track, double x, double y)
    : AppElement(c, selector_kind(track), x, y, "choice_" + std::to_string(track)), track_(track) {}

void TrackSelector::on_press() {
    const double choice = g().choice;
    if (choice == 0) set_timer(0, 1);
    else if (choice == track_) set_timer(1, 1);
    else set_timer(2, 1);
}

void TrackSelector::select() {
    g().choice = track_;
    opacity = 0;
    for (int t = 1; t <= kTracks; ++t)
        if (t != track_)
            if (Element* other = world().find(selector_kind(t))) other->opacity = 1;
}

void TrackSelector::on_timer(int i) {
    if (i == 0 || i == 2) select();
    if (i == 1) {
        g().choice = 0;
        opacity = 1;
    }
}

void TrackSelector::on_draw(Canvas& canvas) {
    Element::on_draw(canvas);
    // The selection itself, lit in the track's colour: a hidden selector alone would
    // read as a missing button.
    if (g().choice == track_) canvas.image(image + "_on", x, y, 1);
    canvas.text(TextStyle{Font::f0, Colour::white, Align::centre}, x, layout::kSelectorLabelY,
                shown_track_label(g().snddb(track_).text(), Font::f0, layout::kSelectorLabelW));
}

SoundButton::SoundButton(Context& c, int row, double x, double y)
    : AppElement(c, std::string(asset_name(row)) + "_o", x, y, "sprt0"), row_(row) {
    // Smaller than a step cell, which wears the same images.
    area = "snd_area";
}

void SoundButton::on_press() {
    svc().audio.play(row_);
    const double choice = g().choice;
    if (choice == 1 || choice == 2 || choice == 3) {
        const int track = static_cast<int>(choice);
        g().sndd(track) = row_;
        g().snddb(track) = std::string(kSoundTable[static_cast<size_t>(row_)].label);
    }
    // The sound a user's own file would replace.
    if (OwnSoundButton* own = own_sound_button(world())) own->select(row_);
    image = "sprt1";
    set_timer(0, 5);
}

void SoundButton::on_timer(int i) {
    if (i == 0) image = "sprt0";
}

void SoundButton::on_draw(Canvas& canvas) {
    // sprt0 / sprt1 in the family's colour, at the button's size.
    const int family = static_cast<int>(family_of(kSoundTable[static_cast<size_t>(row_)].label));
    canvas.image("sndbtn_" + std::to_string(family) + (image == "sprt1" ? "_1" : "_0"), x, y, opacity);
    // A dot in a track's colour on the sound each track plays now.
    for (int t = 1; t <= kTracks; ++t)
        if (g().sndd(t) == row_) canvas.image("snd_dot_" + std::to_string(t), x - 44 + 16.0 * (t - 1), y - 26, 1);
    canvas.text(TextStyle{Font::f1, Colour::black, Align::centre}, x, y - kButtonLabelRise,
                std::string(kSoundTable[static_cast<size_t>(row_)].label));
}

}  // namespace sb
