// images.hpp: the images of the app by name. The core needs each one's size and
// origin for touch areas (an element takes input wherever its image lies); a backend
// that draws also asks for its picture, at the pixel density it draws at. The table
// itself belongs to the look (shell/), which hands it to the backends.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/picture.hpp"

namespace sb {

struct ImageInfo {
    double w = 0, h = 0;    // size in world units
    double ox = 0, oy = 0;  // origin: the point of the image that sits at the element's (x, y)
    // An image that is one flat colour is drawn as a filled rectangle, never painted:
    // full-screen dimmers and fades cost nothing to keep.
    std::optional<Rgba> solid;
    // Pixels painted per pixel drawn: below 1 for shades so smooth that painting them at
    // a fraction of the display's density and scaling them up shows no step.
    double detail = 1;
};

class ImageTable {
public:
    virtual ~ImageTable() = default;
    // nullptr for an unknown name or the empty name (an element without an image).
    virtual const ImageInfo* find(const std::string& name) const = 0;
    // The picture of a known image for a display of `scale` pixels per world unit (so
    // painted at scale x detail); an empty picture for a name without art (a touch area
    // only) or a solid one.
    virtual Picture paint(const std::string& name, double scale) const = 0;
    // Every image's name, in a fixed order.
    virtual const std::vector<std::string>& names() const = 0;
};

}  // namespace sb
