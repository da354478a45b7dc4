// images.hpp: the app's images by name: size and origin in world units. The art that
// fills them is painted by shell/art.
#pragma once

#include <string>
#include <vector>

#include "platform/images.hpp"

namespace sb {

struct NamedImage {
    std::string name;
    ImageInfo info;
};

// Every image of the app, in a fixed order.
const std::vector<NamedImage>& image_list();

class AppImageTable final : public ImageTable {
public:
    const ImageInfo* find(const std::string& name) const override;
};

}  // namespace sb
