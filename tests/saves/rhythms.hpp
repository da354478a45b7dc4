// rhythms.hpp: rhythm number i, different in every field from its neighbours, for the
// writer that is killed and the test that checks what it left. Its name says i, so a
// file can be checked against the rhythm it claims to hold.
#pragma once

#include <memory>
#include <string>

#include "model/global_state.hpp"
#include "model/step_ids.hpp"
#include "model/tempo.hpp"
#include "platform/element.hpp"
#include "platform/images.hpp"
#include "platform/world.hpp"
#include "saves/slot_file.hpp"
#include "sounds/sound_table.hpp"

namespace sb::test {

// A world of the thirty step cells and nothing else.
class NoImages final : public ImageTable {
public:
    const ImageInfo* find(const std::string&) const override { return nullptr; }
    Picture paint(const std::string&, double) const override { return {}; }
    const std::vector<std::string>& names() const override { return names_; }

private:
    std::vector<std::string> names_;
};

inline void add_cells(World& w) {
    for (int id : kStepIds) w.add(std::make_unique<Element>(cell_kind(id), default_x(id), 0));
}

inline int slot_of_rhythm(long i) { return static_cast<int>(i % kSlotCount) + 1; }

inline std::string rhythm_name(long i) {
    // A few kilobytes with the characters the escaping has to carry, so that a write
    // takes long enough to be killed in the middle.
    std::string name = "rhythm " + std::to_string(i) + " ";
    while (name.size() < 3000) name += " it's #1 [SAVE] a=b; caf\xc3\xa9 100% \\ \n";
    return name;
}

inline void set_rhythm(long i, GlobalState& g, World& w) {
    const auto u = static_cast<unsigned long>(i) * 2654435761u;
    size_t bit = 0;
    for (int id : kStepIds) g.r[static_cast<size_t>(id)] = (u >> (bit++ % 31)) & 1u ? 1 : 0;
    g.ending = 128.0 * static_cast<double>(1 + i % 10) - 16.0 * static_cast<double>(i % 3);
    for (int t = 1; t <= kTracks; ++t) {
        const auto row = static_cast<size_t>((i * 7 + t * 13) % 50);
        g.sndd(t) = static_cast<double>(row);
        g.snddb(t) = std::string(kSoundTable[row].label);
    }
    g.speedb = static_cast<double>(1 + i % 10);
    g.frame_rate = frame_rate_of_level(static_cast<int>(g.speedb));
    g.save[static_cast<size_t>(slot_of_rhythm(i))] = rhythm_name(i);
    for (int id : kStepIds)
        for (Element* cell : w.find_all(cell_kind(id)))
            cell->x = default_x(id) + 16.0 * static_cast<double>((i + id) % 5 - 2);
}

}  // namespace sb::test
