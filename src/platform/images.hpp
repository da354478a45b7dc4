// images.hpp: the size and origin of every image the app knows. The core needs them
// for touch areas (an element takes input wherever its image lies); the backends
// need them to draw. The table itself belongs to the look (shell/art).
#pragma once

#include <string>

namespace sb {

struct ImageInfo {
    double w = 0, h = 0;    // size in world units
    double ox = 0, oy = 0;  // origin: the point of the image that sits at the element's (x, y)
};

class ImageTable {
public:
    virtual ~ImageTable() = default;
    // nullptr for an unknown name or the empty name (an element without an image).
    virtual const ImageInfo* find(const std::string& name) const = 0;
};

}  // namespace sb
