// draw_diff.hpp: which places of a retained picture are to be drawn again, from a frame's
// drawing calls set against those the pixels show now. A call that came, went or changed
// marks the pixels it touches; the calls left alone are matched one for one, and if those
// changed their order, everything is drawn again (what lies over what is not known). A
// call that covers the whole window (a dimmer) redraws everything as it comes or goes,
// the letterbox bars too. Places that overlap become one, and many become their bounding
// box: each place draws again every call that reaches it. Pure logic: the SDL canvas
// draws what it says (platform/sdl/sdl_canvas.hpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace sb {

// A rectangle of pixels; w or h <= 0: none.
struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool empty() const { return w <= 0 || h <= 0; }
    bool operator==(const PixelRect&) const = default;
};
// The part two rectangles share; empty when they do not meet.
PixelRect intersection(const PixelRect& a, const PixelRect& b);
inline bool overlaps(const PixelRect& a, const PixelRect& b) {
    return !a.empty() && !b.empty() && a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}
// The smallest rectangle holding both (an empty one adds nothing).
PixelRect bounding(const PixelRect& a, const PixelRect& b);

// One drawing call as a retained canvas keeps it; equal calls draw equal pixels.
struct DrawCall {
    uint64_t content = 0;  // what is drawn: a picture's or a line's pixels (an id never reused), a solid's id; 0: none
    bool fill = false;     // a rectangle of the colour; else the content's pixels at the colour's alpha
    float x = 0, y = 0, w = 0, h = 0;  // world units on the screen
    bool blend = true;     // laid over what is under it; else copied
    uint8_t r = 0, g = 0, b = 0, a = 0;
    PixelRect clip;        // layer pixels; empty: none
    bool window = false;   // a fill that covers the letterbox bars too
    bool mark = false;     // a host's mark over the frame, not the app's own drawing
    PixelRect px;          // touched() at the keeping canvas's scale, kept with the call
    bool operator==(const DrawCall&) const = default;
};

// The layer pixels a call's rectangle touches at `scale` pixels per unit, a pixel wider
// all round for the renderer's rounding (its clip not applied).
PixelRect touched(const DrawCall& call, double scale);

struct Redraw {
    bool all = false;               // every pixel, the letterbox bars too
    std::vector<PixelRect> places;  // what to draw again, apart from each other; all: the whole layer
};

// The places of a layer of w x h pixels to draw again so that it shows `next`, when it
// shows `shown`; nothing when they are the same calls in the same order.
Redraw redraw_places(std::span<const DrawCall> shown, std::span<const DrawCall> next, double scale, int w, int h);

// Where to split a frame's calls so that the calls before the split can be kept as
// pixels of their own, when the drawings of `moving` (a content) are to move over them:
// the index of its first drawing, or calls.size() when it is not drawn (or is 0).
size_t split_before(std::span<const DrawCall> calls, uint64_t moving);

}  // namespace sb
