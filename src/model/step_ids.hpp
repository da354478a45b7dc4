// step_ids.hpp: the step grid's numbering. Step id = 20 x (track - 1) + step, so
// 1..10, 21..30 and 41..50; ids 11..20 and 31..40 do not exist.
#pragma once

#include <array>
#include <string>

namespace sb {

constexpr int kTracks = 3;
constexpr int kStepsPerTrack = 10;
constexpr int kCellSpacing = 128;

constexpr int step_id(int track, int step) { return 20 * (track - 1) + step; }
constexpr int track_of(int id) { return (id - 1) / 20 + 1; }
constexpr int step_of(int id) { return (id - 1) % 20 + 1; }
// A cell's home: 64 + 128 x (step - 1), the same on every track.
constexpr double default_x(int id) { return 64.0 + kCellSpacing * (step_of(id) - 1); }

// All thirty ids in step-id order: 1..10, 21..30, 41..50.
constexpr std::array<int, 30> kStepIds = [] {
    std::array<int, 30> ids{};
    size_t n = 0;
    for (int t = 1; t <= kTracks; ++t)
        for (int s = 1; s <= kStepsPerTrack; ++s) ids[n++] = step_id(t, s);
    return ids;
}();

// "obj<id>", the kind of the id's step cell.
inline std::string cell_kind(int id) { return "obj" + std::to_string(id); }

}  // namespace sb
