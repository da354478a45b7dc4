// navigation.hpp: the camera's moves between main_r's screens and the fade overlays
// they start. Each screen of the list of worlds (shell/layout.cpp) brings its way in,
// which stands on the first screen, and its way back, which stands on it:
//
//   button            camera x becomes                  creates                  counts a tap
//   a screen's way in that screen's view i (its origin)  fade_in_1, fade_in_<i+1>  yes
//   a screen's way back  0                               fade_in_1                yes
//
// (go_to_snd_room and goto_training_o are the ways in to the sounds, view 1 at 2560, and
// the saves, view 2 at 3840; go_to_main_room and go_to_main_o their ways back.)
// A fade overlay lies at its screen's origin and fades out in 10 frames: drawn at
// 1, 0.9, ... 0.1, then destroyed by its tenth timer run, at every frame rate.
#pragma once

#include "model/context.hpp"
#include "model/draw_layers.hpp"
#include "model/screens.hpp"

namespace sb {

class NavButton final : public AppElement {
public:
    // `way` stands on the screen whose left edge is `origin` and help bit `stands_on`;
    // a press shows view `to` of the world.
    NavButton(Context& c, const screens::Way& way, unsigned stands_on, double origin, size_t to);
    void on_press() override;
    bool pressable() const override { return true; }
    void on_draw(Canvas& canvas) override;
    HelpEntry help() const override { return {stands_on_, way_.help}; }

private:
    const screens::Way& way_;
    unsigned stands_on_;
    double origin_;
    size_t to_;
};

class FadeOverlay final : public AppElement {
public:
    // screen: 1 + the view it covers (1 the sequencer, 2 the sound, 3 the saves).
    FadeOverlay(Context& c, int screen);
    void on_create() override;
    void on_timer(int i) override;
    int draw_layer() const override { return draw_layers::kOverlay; }

private:
    int screen_;
};

}  // namespace sb
