// own_sound_controls.hpp: the sound screen's two controls for a user's own sound, for
// the sound button tapped last (the selected sound, ringed on the screen).
//
//   own_sound_o      press, no sound selected: "tap a sound first"
//                    press, a sound selected: the host is asked for a file for it
//                    (Services::own_sounds); what the host says stands on the screen
//                    until the outcome comes ("drop a sound file on the window")
//   builtin_sound_o  press, no sound selected: "tap a sound first"
//                    press, a sound selected: the host is asked to put its built-in
//                    sound back
//   every frame      own_sound_o takes the host's outcomes: what happened stands on the
//                    screen for five seconds
//
// Neither counts a tap. Without the service both say that own sounds cannot be used.
// Vars of own_sound_o: `selected` (the asset, -1 none), `armed` (the asset a file is
// asked for, -1 none).
#pragma once

#include <string>

#include "model/context.hpp"
#include "sounds/screen.hpp"
#include "platform/own_sounds.hpp"

namespace sb {

class OwnSoundButton final : public AppElement {
public:
    OwnSoundButton(Context& c, double x, double y);
    void on_create() override { show(); }
    void on_press() override;
    bool pressable() const override { return true; }
    void on_update() override;
    void on_timer(int i) override;
    void on_draw(Canvas& canvas) override;
    int draw_layer() const override;
    HelpEntry help() const override { return {screens::kSounds, "your own file for the sound tapped last"}; }
    Vars vars() const override { return {{"selected", selected_}, {"armed", armed_}}; }

    // A sound button was tapped: it is the selected sound.
    void select(int asset);
    // The built-in sound back for the selected one (builtin_sound_o's press).
    void restore();
    int selected() const { return selected_; }

private:
    void say(std::string text, bool for_a_while);
    void show();
    int selected_ = -1;
    int armed_ = -1;
    std::string said_;
};

class BuiltinSoundButton final : public AppElement {
public:
    BuiltinSoundButton(Context& c, double x, double y);
    void on_update() override;
    void on_press() override;
    bool pressable() const override { return true; }
    void on_draw(Canvas& canvas) override;
    HelpEntry help() const override { return {screens::kSounds, "its built-in sound back"}; }
};

// The world's own_sound_o, or null when it has none.
OwnSoundButton* own_sound_button(World& world);

// What the user is told of an outcome.
std::string outcome_text(const OwnSoundOutcome& o);

}  // namespace sb
