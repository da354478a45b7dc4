// pixel_blend.hpp: straight-alpha ARGB8888 pixels laid over 32-bit xRGB / ARGB pixels, to
// the bit as SDL's software blitter lays them on x86 (each channel (s * a >> 8) +
// (d * (255 - a) >> 8), the alpha channel's s taken as 255; a fully opaque pixel copied,
// a clear one skipped), four pixels at a time where the machine has SSE2. The window's
// canvas blends the picture that moves between frames (the playhead, its soft halo
// translucent almost everywhere) with it: SDL's own loop takes a pixel at a time.
#pragma once

#include <cstdint>

namespace sb::sdl {

// w x h pixels of src over dst; pitches in pixels.
void blend_over(const uint32_t* src, int src_pitch, uint32_t* dst, int dst_pitch, int w, int h);

}  // namespace sb::sdl
