/*
 * Answers lookups by image name from the table in art::image_defs, through a hash map built on the
 * first lookup. An unknown name gives a null pointer from find and a default Picture from paint.
 */
#include "shell/app_image_table.hpp"

#include <unordered_map>

#include "shell/art.hpp"

namespace sb {
namespace {

const std::unordered_map<std::string, const art::ImageDef*>& by_name() {
    static const auto map = [] {
        std::unordered_map<std::string, const art::ImageDef*> m;
        // Of two equal names, emplace keeps the first. The stored pointers stay valid because
        // image_defs returns one static table.
        for (const art::ImageDef& d : art::image_defs()) m.emplace(d.name, &d);
        return m;
    }();
    return map;
}

}  // namespace

AppImageTable::AppImageTable() {
    for (const art::ImageDef& d : art::image_defs()) names_.push_back(d.name);
}

const ImageInfo* AppImageTable::find(const std::string& name) const {
    auto it = by_name().find(name);
    return it == by_name().end() ? nullptr : &it->second->info;
}

Picture AppImageTable::paint(const std::string& name, double scale) const {
    auto it = by_name().find(name);
    return it == by_name().end() ? Picture{} : art::paint(*it->second, scale);
}

}  // namespace sb
