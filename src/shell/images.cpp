/*
 * Keeps the sizes and origins of images in one fixed list, and answers lookups by name from a map
 * built out of that list. Both are made on first use and not changed afterwards, so the references
 * and pointers handed out stay good until the program exits.
 */
#include "shell/images.hpp"

#include <unordered_map>

#include "shell/layout.hpp"

namespace sb {
namespace {

// The origin is the middle: the 96 by 34 label_tag gets (48, 17).
ImageInfo centred(double w, double h) { return ImageInfo{w, h, w / 2, h / 2}; }
ImageInfo top_left(double w, double h) { return ImageInfo{w, h, 0, 0}; }

}  // namespace

const std::vector<NamedImage>& image_list() {
    using namespace layout;
    static const std::vector<NamedImage> list = {
        {"splash", top_left(kScreenW, kScreenH)},
        {"seq_bg", top_left(kScreenW, kScreenH)},
        {"sprt0", centred(kCellSize, kCellSize)},
        {"sprt1", centred(kCellSize, kCellSize)},
        // How a step cell shows sprt0 / sprt1 in its track's colour.
        {"sprt0_t1", centred(kCellSize, kCellSize)},
        {"sprt1_t1", centred(kCellSize, kCellSize)},
        {"sprt0_t2", centred(kCellSize, kCellSize)},
        {"sprt1_t2", centred(kCellSize, kCellSize)},
        {"sprt0_t3", centred(kCellSize, kCellSize)},
        {"sprt1_t3", centred(kCellSize, kCellSize)},
        {"label_tag", centred(96, 34)},
        {"hint_toggle", ImageInfo{900, 24, 450, 0}},
        {"hint_nudge_left", ImageInfo{900, 24, 450, 0}},
        {"hint_nudge_right", ImageInfo{900, 24, 450, 0}},
        {"playhead", ImageInfo{10, kGridBottom - kGridTop, 5, 0}},
        {"loop_end", ImageInfo{14, kGridBottom - kGridTop, 7, 0}},
        {"btn_play", centred(180, 64)},
        {"pad_reset", centred(150, 92)},
        {"flash_minus", centred(64, 64)},
        {"flash_plus", centred(64, 64)},
        {"nudge_left", centred(64, 64)},
        {"nudge_right", centred(64, 64)},
    };
    return list;
}

const ImageInfo* AppImageTable::find(const std::string& name) const {
    static const std::unordered_map<std::string, ImageInfo> map = [] {
        std::unordered_map<std::string, ImageInfo> m;
        // emplace keeps the first entry of a name, so a name listed twice would leave the later
        // size and origin unused here.
        for (const auto& n : image_list()) m.emplace(n.name, n.info);
        return m;
    }();
    // An unknown name gives null, so a caller must check the result before reading it.
    auto it = map.find(name);
    return it == map.end() ? nullptr : &it->second;
}

}  // namespace sb
