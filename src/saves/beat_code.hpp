// beat_code.hpp: a rhythm as a short text that fits in a link: every key a slot file
// holds but the name (the steps, where the cells stand, the loop end, the sounds and
// their labels, the tempo level and the frame rate), packed, versioned and checked.
//
// A code is URL-safe base64 (A-Z a-z 0-9 - _, no padding) of:
//   version byte (1), an options byte, the values in the slot file's key order,
//   a CRC-32 of everything before it (4 bytes, little endian).
// Values are tokens: a whole number as a zigzag varint, any other number as its shortest
// decimal text, a text as its bytes. The usual rhythm packs further: steps that are 0 or
// 1 as 30 bits, a label that is its sound's own as one option bit, a cell at home as one
// bit of a mask. Six steps of the default rhythm make a code of about 30 characters.
//
// Decoding gives the same keys with the values a slot file would hold, and a load reads
// them through the slot file's own reader (read_rhythm), so a code's values are taken by
// exactly the rules of a hand-edited file. What the encoder can never write (a damaged
// or cut code, a later version, a frame rate outside 10..55, a text longer than
// kMaxCodeText, bytes left over) is refused with a reason, and nothing is loaded.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/context.hpp"
#include "platform/storage.hpp"

namespace sb {

constexpr int kBeatCodeVersion = 1;
// Far beyond a label the app shows; a code is meant for a link.
constexpr size_t kMaxCodeText = 1024;
// What follows the page's address in a shared link.
constexpr std::string_view kBeatLinkMark = "#beat=";

// The code of the rhythm on the grid: the record's fields and the cells of the world.
std::string encode_beat(const GlobalState& g, const World& world);

// A decoded code: the rhythm's keys and their values as a slot file holds them.
class BeatCode {
public:
    // The values as an INI file holds them, section "SAVE", to be read by read_rhythm.
    std::unique_ptr<IniFile> as_file() const;
    const std::map<std::string, std::string>& values() const { return values_; }

private:
    friend bool decode_beat(std::string_view, BeatCode&, std::string&);
    std::map<std::string, std::string> values_;  // key -> raw value (a number's decimal text, or a text)
};

// A code, or a link that holds one after "#beat=" (or "beat=", or the bare code, with
// spaces at either end ignored). false with a reason in why (a few words, lower case,
// no quote of the input) when it is no code this version can read.
bool decode_beat(std::string_view code_or_link, BeatCode& out, std::string& why);

// Loads a decoded code over the rhythm as a slot's tap loads a slot file: the caller has
// run `resets`; the record's fields, the frame rate and the cells' x.
void load_beat(const BeatCode& code, GlobalState& g, World& world);

// The link of a code: the page's address with "#beat=CODE".
std::string beat_link(std::string_view page_address, std::string_view code);

namespace beat_detail {
// The code of raw bytes: the check appended, then base64url. For tests that need a code
// the encoder would not write.
std::string seal(std::vector<uint8_t> bytes);
uint32_t crc32(const uint8_t* data, size_t size);
}  // namespace beat_detail

}  // namespace sb
