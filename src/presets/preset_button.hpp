// preset_button.hpp: the five buttons that each load one built-in rhythm
// (presets/preset_table.hpp). A load replaces the whole rhythm in three stages on three
// consecutive frames, P being the frame of the press:
//
//   frame   phase           what happens
//   P       input (press)   resets; timer 0 := 1. choby_o resets first, then sets the
//                           timer, then counts the tap; the others set the timer first.
//                           speedb still shows the old tempo level.
//   P + 1   timer 0         timer 1 := 1; the pattern: steps on (flag 1, sprt1), cells
//                           placed, loop end, track sounds (index with label)
//   P + 2   timer 1         playhead x := 0, frame_rate and speedb of the preset
//
// A button holds nothing else: a later press of any button, or any edit, acts on the
// rhythm as it then is. While the rhythm is exactly its preset's, the button is drawn
// lit; that is drawing only and no value of the app.
#pragma once

#include <string>

#include "model/context.hpp"
#include "sequencer/screen.hpp"
#include "presets/preset_table.hpp"

namespace sb {

class PresetButton final : public AppElement {
public:
    PresetButton(Context& c, const Preset& preset, double x, double y);
    void on_press() override;
    bool pressable() const override { return true; }
    void on_timer(int i) override;
    void on_draw(Canvas& canvas) override;
    HelpEntry help() const override { return {screens::kSequencer, "built-in rhythms"}; }

    // The name is drawn this far above the button's y.
    static constexpr double kNameRise = 12;

private:
    void write_pattern();
    void restart();
    bool in_force();  // the rhythm is this preset's, as its load leaves it
    const Preset& preset_;
};

// The image a preset's button wears, and the one it is drawn with while in force.
std::string preset_image(const Preset& p);
std::string preset_lit_image(const Preset& p);

}  // namespace sb
