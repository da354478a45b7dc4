// app_image_table.hpp: the app's image table as the core and the backends see it: sizes and
// origins for touch areas and drawing, pictures painted on demand by shell/art.
#pragma once

#include <string>
#include <vector>

#include "platform/images.hpp"

namespace sb {

class AppImageTable final : public ImageTable {
public:
    AppImageTable();
    const ImageInfo* find(const std::string& name) const override;
    Picture paint(const std::string& name, double scale) const override;
    const std::vector<std::string>& names() const override { return names_; }

private:
    std::vector<std::string> names_;
};

}  // namespace sb
