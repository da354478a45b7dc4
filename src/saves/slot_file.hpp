// slot_file.hpp: the file of save slot N (1..10), save<N>.ini, section "SAVE". It holds
// the slot's name under key 100 + N and one rhythm under 69 keys, written in this order:
//
//   100+N        save<N>             text    read default: the number 0
//   1..10        r1..r10             number  0   (21..30: r21..r30, 41..50: r41..r50)
//   51           ending              number  0
//   52..54       sndd1..sndd3        number  0
//   55..57       snddb1..snddb3      text    the number 0
//   58           speedb              number  0
//   59           frame_rate          number  30
//   61..90       x of obj1..obj50    number  0   (60 + 10 x (track - 1) + step)
//
// Every save writes all 70 keys into a new file that replaces the old one whole, so the
// file always holds one complete rhythm. Key 60 and other slots' name keys are never
// written. The keys come from the record's field table, not from a copy of it.
//
// Values only a hand-edited file can hold: a value that is not a plain decimal number
// reads as its key's default; a frame rate outside 10..55 is brought into it; a flag
// other than exactly 1 reads as 0 (off, silent, and a tap turns it on); a sound index
// outside the table is kept and plays nothing (the playhead checks it). A label longer
// than kMaxKeptLabel bytes or a name longer than kMaxKeptName is kept to that much (cut
// on a character, "…" added): far more than a cell or a card shows, and what is drawn
// every frame stays small. The file itself is only read.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "model/context.hpp"
#include "platform/storage.hpp"

namespace sb {

constexpr int kSlotCount = 10;
constexpr std::size_t kMaxKeptLabel = 256, kMaxKeptName = 16384;
// The one section of a slot file.
constexpr const char* kSlotSection = "SAVE";

constexpr bool slot_valid(int n) { return n >= 1 && n <= kSlotCount; }
// "save<N>.ini"
std::string slot_file_name(int n);
// 100 + N
constexpr int slot_name_key(int n) { return 100 + n; }
// The key of a step cell's x: 60 + 10 x (track - 1) + step.
int cell_x_key(int step_id);

// Writes save<N> and the rhythm: the record's fields and the x of the step cells of
// the shown world (a cell that does not exist is written at its home). false when the
// file could not be stored; the storage has said why and the old file is kept.
bool write_slot_file(Storage& storage, const GlobalState& g, const World& world, int n);
// The name key as a text (kept to kMaxKeptName bytes), or the number 0 when the file
// lacks it.
Value read_slot_name(Storage& storage, int n);
// The 69 rhythm keys into the record, the frame rate at once, and the x of every
// step cell; nothing else. The caller has run `resets` first.
void read_slot_file(Storage& storage, GlobalState& g, World& world, int n);

// The 69 rhythm keys alone, in writing order, into or out of any file: what a slot file
// holds but its name. A beat code carries exactly these (saves/beat_code.hpp).
void write_rhythm(IniFile& file, const GlobalState& g, const World& world);
void read_rhythm(IniFile& file, GlobalState& g, World& world);
// "1".."10", "21".."30", "41".."50", "51".."59", "61".."90": the keys in that order.
std::vector<std::string> rhythm_key_names();

// What a slot shows of its rhythm: the step flags (indexed by step id) and the loop
// end, as read_slot_file would read them, into nothing but the result.
struct SlotPattern {
    std::array<bool, 51> on{};
    double ending = 0;
};
SlotPattern read_slot_pattern(Storage& storage, int n);
// The same, of the rhythm being played.
SlotPattern pattern_of(const GlobalState& g);

// The same, for an element.
inline bool write_slot_file(Context& c, int n) { return write_slot_file(c.svc.storage, c.g, c.world, n); }
inline Value read_slot_name(Context& c, int n) { return read_slot_name(c.svc.storage, n); }
inline void read_slot_file(Context& c, int n) { read_slot_file(c.svc.storage, c.g, c.world, n); }

}  // namespace sb
