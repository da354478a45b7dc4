// picture.hpp: a painted image as a backend receives it: straight-alpha RGBA pixels
// at some pixels-per-world-unit scale, plus the texts to put on it, which a backend
// with fonts renders (the painter has none). Colours are straight alpha, 0..1.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/canvas.hpp"

namespace sb {

struct Rgba {
    float r = 0, g = 0, b = 0, a = 1;
};
constexpr Rgba hex(uint32_t rgb, float a = 1) {
    return Rgba{static_cast<float>((rgb >> 16) & 0xFF) / 255.0f, static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
                static_cast<float>(rgb & 0xFF) / 255.0f, a};
}

// A text to put on a picture: picture-local world units, y is the top edge.
struct Caption {
    std::string text;
    Font font = Font::f1;
    double size = 20;  // em height, world units
    double x = 0, y = 0;
    Align align = Align::centre;
    Rgba colour;
};

struct Picture {
    int w = 0, h = 0;           // pixels
    double scale = 1;           // pixels per world unit
    std::vector<uint8_t> rgba;  // straight-alpha RGBA, row by row; empty: all transparent
    std::vector<Caption> captions;
};

}  // namespace sb
