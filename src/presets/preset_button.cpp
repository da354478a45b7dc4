/*
 * Loads a preset into the global state and the step cells through two chained timers, and compares
 * both with the preset at each draw to choose the picture. write_pattern() writes only what the
 * preset lists, so it relies on resets() having run before it.
 */
#include "presets/preset_button.hpp"

#include "platform/canvas.hpp"
#include "sequencer/resets.hpp"

namespace sb {

// "Rock" gives preset_rock, and preset_rock_lit when lit. The pictures are registered through
// these same functions, so the names agree.
std::string preset_image(const Preset& p) {
    std::string s = "preset_";
    for (char ch : p.name) s += ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
    return s;
}

std::string preset_lit_image(const Preset& p) { return preset_image(p) + "_lit"; }

// The preset is held by reference and must outlive the button, as the rows of kPresets do.
PresetButton::PresetButton(Context& c, const Preset& preset, double x, double y)
    : AppElement(c, std::string(preset.kind), x, y, preset_image(preset)), preset_(preset) {}

void PresetButton::on_press() {
    // Both orders end alike, since the reset touches no timer of the button.
    if (preset_.counted) {
        resets(ctx());
        set_timer(0, 1);
        g().adverts += 1;
    } else {
        set_timer(0, 1);
        resets(ctx());
    }
}

void PresetButton::on_timer(int i) {
    if (i == 0) {
        set_timer(1, 1);
        write_pattern();
    } else if (i == 1) {
        restart();
    }
}

void PresetButton::write_pattern() {
    GlobalState& s = g();
    for (int id : preset_.steps_on) {
        s.r[static_cast<size_t>(id)] = 1;
        for (Element* cell : world().find_all(cell_kind(id))) cell->image = "sprt1";
    }
    for (const PresetCell& c : preset_.cells)
        for (Element* cell : world().find_all(cell_kind(c.id))) cell->x = c.x;
    s.ending = preset_.ending;
    for (const PresetSound& snd : preset_.sounds) {
        // Index and label are written together because in_force() requires both to match.
        s.sndd(snd.track) = snd.index;
        s.snddb(snd.track) = std::string(snd.label());
    }
}

void PresetButton::restart() {
    if (Element* p = world().find("player_o")) p->x = 0;
    g().frame_rate = preset_.frame_rate;
    g().speedb = preset_.tempo_level;
}

bool PresetButton::in_force() {
    const GlobalState& s = g();
    // The flags first: they rule out all but one preset at almost no cost.
    for (int id : kStepIds)
        if (s.r[static_cast<size_t>(id)] != (preset_.on(id) ? 1 : 0)) return false;
    // Exact comparison works because the load assigns these very values.
    if (s.ending != preset_.ending || s.frame_rate != preset_.frame_rate) return false;
    for (int t = 1; t <= kTracks; ++t) {
        const int index = preset_.sound_index(t);
        // A Value need not hold text, so its type is tested before text_ref().
        const Value& label = g().snddb(t);
        if (g().sndd(t) != index || !label.is_text() || label.text_ref() != kSoundTable[static_cast<size_t>(index)].label)
            return false;
    }
    for (int id : kStepIds) {
        const Element* cell = world().find(cell_kind(id));
        // cell_x() falls back to the default place, so moving a cell the preset does not list also
        // ends the match.
        if (!cell || cell->x != preset_.cell_x(id)) return false;
    }
    return true;
}

void PresetButton::on_draw(Canvas& canvas) {
    canvas.image(in_force() ? preset_lit_image(preset_) : image, x, y, opacity);
    canvas.text(TextStyle{Font::f0, Colour::white, Align::centre}, x, y - kNameRise, std::string(preset_.name));
}

}  // namespace sb
