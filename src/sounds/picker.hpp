// picker.hpp: the sound screen's controls. Three track selectors choose the track
// being edited (`choice`); fifty sound buttons preview their sound and, while a track
// is selected, give it to that track.
//
//   selector k pressed, choice at press   next frame (its timer)
//   0                                      t0: choice k, k hidden, the others shown
//   k                                      t1: choice 0, k shown
//   j != k                                 t2: choice k, k hidden, the others shown
//
// A hidden selector still takes presses. A sound button plays its sound, assigns it
// (index and label together) when choice is 1..3, flashes sprt1 for 5 frames and is the
// selected sound of own_sound_o (own_sound_controls.hpp).
#pragma once

#include "model/context.hpp"
#include "sounds/screen.hpp"

namespace sb {

class TrackSelector final : public AppElement {
public:
    TrackSelector(Context& c, int track, double x, double y);
    void on_create() override { opacity = 1; }
    void on_press() override;
    bool pressable() const override { return true; }
    void on_timer(int i) override;
    void on_draw(Canvas& canvas) override;
    // Its label's lines are shortened to less than the selector's width.
    double draw_reach() const override { return 0; }
    HelpEntry help() const override { return {screens::kSounds, "tracks"}; }

private:
    void select();
    int track_;
};

class SoundButton final : public AppElement {
public:
    SoundButton(Context& c, int row, double x, double y);
    void on_press() override;
    bool pressable() const override { return true; }
    void on_timer(int i) override;
    void on_draw(Canvas& canvas) override;
    // Its label is its sound's own name from the table, narrower than the button.
    double draw_reach() const override { return 0; }
    HelpEntry help() const override { return {screens::kSounds, ""}; }

private:
    int row_;
};

}  // namespace sb
