// between_frames.hpp: what a host draws between the app's frames when the display
// refreshes faster than the tempo's frame rate (10 to 55 frames a second): the playhead
// carried on by the share of the frame that has passed, and a press that waits for the
// next frame shown at once on the controls it will reach. It reads the world and the
// shared record and changes nothing, so the app's own frames, its traces and its
// screenshots are what they are without it. No clock: the host says how much of the
// frame has passed.
#pragma once

#include <string>
#include <vector>

#include "app/app.hpp"
#include "platform/world.hpp"
#include "shell/art.hpp"

namespace sb {

// The look of a press shown before its frame: the controls' touch areas lit.
inline constexpr Rgba kPressMark = art::with_alpha(art::theme::kInk, 0.3f);

struct BetweenFrames {
    std::string moved;         // the image whose drawings move: the playhead's
    double dx = 0;             // by this many world units
    std::vector<Box> pressed;  // touch areas a waiting press reaches, screen units
};

// How far the playhead's drawing moves when `fraction` (0 to 1) of the frame after the
// one that put it at x has passed: toward where that frame takes it, at `speed` units a
// frame, through the loop end and on from the start when it wraps there.
double playhead_shift(double x, double speed, double ending, double fraction);

// The touch areas of the controls under screen point (sx, sy), on the screen shown,
// with the camera taken off: every element a press there reaches that is pressable().
std::vector<Box> pressed_boxes(const World& world, double sx, double sy);

// Both, for the app as its last frame left it.
BetweenFrames between_frames(App& app, double fraction);

}  // namespace sb
