// navigation.hpp: the camera's moves between main_r's three screens, the fade
// overlays they start and the backgrounds of the sound and saves screens.
//
//   button            camera x becomes          creates             counts a tap
//   go_to_snd_room    the world's view 1 (2560)  fade_in_1, fade_in_2  yes
//   go_to_main_room   0                          fade_in_1            yes
//   goto_training_o   the world's view 2 (3840)  fade_in_1, fade_in_3  yes
//   go_to_main_o      0                          fade_in_1            yes
//
// A fade overlay lies at its screen's origin and fades out in 10 frames: drawn at
// 1, 0.9, ... 0.1, then destroyed by its tenth timer run, at every frame rate.
#pragma once

#include "model/context.hpp"
#include "model/screens.hpp"
#include "model/draw_layers.hpp"

namespace sb {

class NavButton final : public AppElement {
public:
    enum class Kind { to_sounds, sounds_back, to_saves, saves_back };
    NavButton(Context& c, Kind kind, double x, double y);
    void on_press() override;
    bool pressable() const override { return true; }
    void on_draw(Canvas& canvas) override;
    HelpEntry help() const override;

private:
    Kind kind_;
};

class FadeOverlay final : public AppElement {
public:
    // screen: 1 sequencer, 2 sound, 3 saves.
    FadeOverlay(Context& c, int screen);
    void on_create() override;
    void on_timer(int i) override;
    int draw_layer() const override { return draw_layers::kOverlay; }

private:
    int screen_;
};

// bg and bg_load_o: place themselves at the sound and saves screens' origins.
class ScreenBackground final : public AppElement {
public:
    ScreenBackground(Context& c, std::string kind, std::string image, size_t view)
        : AppElement(c, std::move(kind), 0, 0, std::move(image)), view_(view) {}
    void on_create() override {
        x = world().view(view_);
        y = 0;
    }

private:
    size_t view_;
};

}  // namespace sb
