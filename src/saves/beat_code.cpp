/*
 * Turns the rhythm into a short text for a link and back again. Encoding lets write_rhythm fill a
 * Capture, picks packed forms where the values allow, writes tokens behind a version and an
 * options byte, and seals the bytes with a check. Decoding peels the same layers in reverse, walks
 * the payload with a Reader in the encoder's order, and keeps the result as text that read_rhythm
 * takes through a CodeFile. A code stores no key names, so both directions depend on the same
 * positions, step order, home places and sound table.
 */
#include "saves/beat_code.hpp"

#include <array>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "model/step_ids.hpp"
#include "platform/file_storage.hpp"
#include "saves/slot_file.hpp"
#include "sounds/sound_table.hpp"

namespace sb {
namespace {

// The layout of version 1, by position in rhythm_key_names(): 30 flags, then
// 51 ending, 52..54 sounds, 55..57 labels, 58 speedb, 59 frame rate, then 30 cells' x.
constexpr size_t kFlags = 0;
// The indices run on without a gap: the flags take 0..29, this one 30, the sounds 31..33, the
// labels 34..36, and the cells 39..68, which makes 69. They index both Capture's values and
// rhythm_key_names(), so the two must keep one order.
constexpr size_t kEnding = 30;
constexpr size_t kSounds = 31;
constexpr size_t kLabels = 34;
constexpr size_t kSpeedb = 37;
constexpr size_t kFrameRate = 38;
constexpr size_t kCells = 39;
constexpr size_t kKeyCount = 69;

// Options byte.
constexpr uint8_t kPackedFlags = 1;                       // the 30 flags as bits
// Track 0 gives 2, track 1 gives 4 and track 2 gives 8, which leaves bit 0 to kPackedFlags.
constexpr uint8_t own_label_bit(int track) { return static_cast<uint8_t>(2u << track); }  // tracks 0..2: bits 1..3
// The four bits above together. decode_beat refuses a code with any other bit set, because an
// unknown option could change which tokens follow.
constexpr uint8_t kKnownOptions = 0x0f;

// Token tags, in a varint's two low bits.
// kMoves: a cell's distance from home in whole 16-unit moves, the nudge's own step.
enum Tag : uint64_t { kWhole = 0, kDecimal = 1, kText = 2, kMoves = 3 };
// Whole numbers up to 2^53 are exact doubles.
constexpr double kMaxWhole = 9007199254740992.0;

// One value as the slot file writer gives it.
struct Written {
    // Tells which of the two fields below holds the value; the other keeps its empty default.
    bool text = false;
    double number = 0;
    std::string str;
};

// Takes what write_rhythm writes, in order.
class Capture final : public IniFile {
public:
    Value read_number(const std::string&, const std::string&, double def) override { return def; }
    Value read_text(const std::string&, const std::string&, const Value& def) override { return def; }
    // Section and key are dropped: a value is known afterwards only by its place in the list.
    void write_number(const std::string&, const std::string&, double v) override { values.push_back({false, v, {}}); }
    void write_text(const std::string&, const std::string&, const std::string& v) override {
        values.push_back({true, 0, v});
    }
    bool close() override { return true; }
    std::vector<Written> values;
};

// A decoded code read through the interface every slot file is read through.
class CodeFile final : public IniFile {
public:
    // Takes a copy of the map, so the file stays usable after the BeatCode it came from is gone.
    explicit CodeFile(const std::map<std::string, std::string>& v) : v_(v) {}
    Value read_number(const std::string& section, const std::string& key, double def) override {
        const auto it = v_.find(key);
        double out = 0;
        // A wrong section, an absent key and a text that is no number all give the caller's
        // default.
        if (section != kSlotSection || it == v_.end() || !parse_decimal(it->second, out)) return def;
        return out;
    }
    Value read_text(const std::string& section, const std::string& key, const Value& def) override {
        const auto it = v_.find(key);
        if (section != kSlotSection || it == v_.end()) return def;
        return it->second;
    }
    void write_number(const std::string&, const std::string&, double) override {}
    void write_text(const std::string&, const std::string&, const std::string&) override {}
    bool close() override { return true; }

private:
    std::map<std::string, std::string> v_;
};

// Seven bits a byte, lowest first, with the top bit set on every byte but the last. 300 becomes
// 0xAC 0x02; 0 still takes one byte.
void put_varint(std::vector<uint8_t>& out, uint64_t v) {
    while (v >= 0x80) {
        out.push_back(static_cast<uint8_t>(v | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<uint8_t>(v));
}

// Folds the sign into the lowest bit so that small negative numbers stay short as varints: 0, -1,
// 1, -2 become 0, 1, 2, 3.
uint64_t zigzag(int64_t v) { return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63); }
int64_t unzigzag(uint64_t v) { return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1); }

// False for NaN and the infinities too, so put_number never casts them to an integer.
bool is_whole(double v) { return std::floor(v) == v && std::fabs(v) <= kMaxWhole; }

// The header carries the length above the two tag bits: "12.5" as a decimal is 4 << 2 | 1 = 17,
// then its four characters.
void put_bytes(std::vector<uint8_t>& out, Tag tag, const std::string& s) {
    put_varint(out, (static_cast<uint64_t>(s.size()) << 2) | tag);
    out.insert(out.end(), s.begin(), s.end());
}

// A number, or for a cell its distance from home when both are whole.
void put_number(std::vector<uint8_t>& out, double v, double home = 0) {
    // A home of 0 means there is none, and Reader::number refuses a kMoves token in that case.
    // With home 320, a cell at 352 is 2 moves: zigzag 4, shifted to 16, plus the tag is the single
    // byte 19. At 325 it falls to the next branch, as a distance of 5.
    if (home != 0 && is_whole(v) && is_whole((v - home) / 16))
        put_varint(out, (zigzag(static_cast<int64_t>((v - home) / 16)) << 2) | kMoves);
    else if (is_whole(v) && is_whole(v - home))
        put_varint(out, (zigzag(static_cast<int64_t>(v - home)) << 2) | kWhole);
    else
        put_bytes(out, kDecimal, format_number(v));
}

// Lowest byte first whatever the machine's own order; Reader::u32 and the check in decode_beat
// read it back the same way.
void put_u32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A character's place here is its six-bit value, and sextet must stay the exact inverse.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

std::string base64url(const std::vector<uint8_t>& b) {
    std::string s;
    size_t i = 0;
    for (; i + 3 <= b.size(); i += 3) {
        const uint32_t n = (uint32_t{b[i]} << 16) | (uint32_t{b[i + 1]} << 8) | b[i + 2];
        for (int k = 3; k >= 0; --k) s += kAlphabet[(n >> (6 * k)) & 63];
    }
    const size_t rest = b.size() - i;
    // One byte left over fills two characters and two bytes fill three. The unused low bits are
    // zero, which unbase64url insists on, so a byte sequence has just one spelling.
    if (rest == 1) {
        const uint32_t n = uint32_t{b[i]} << 16;
        s += kAlphabet[(n >> 18) & 63];
        s += kAlphabet[(n >> 12) & 63];
    } else if (rest == 2) {
        const uint32_t n = (uint32_t{b[i]} << 16) | (uint32_t{b[i + 1]} << 8);
        s += kAlphabet[(n >> 18) & 63];
        s += kAlphabet[(n >> 12) & 63];
        s += kAlphabet[(n >> 6) & 63];
    }
    return s;
}

int sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '-') return 62;
    if (c == '_') return 63;
    // Padding and spaces inside a code end up here as well, and make unbase64url refuse it.
    return -1;
}

bool unbase64url(std::string_view s, std::vector<uint8_t>& out) {
    // A single character left after the groups of four carries six bits, too few for a byte, so no
    // encoding has this length.
    if (s.size() % 4 == 1) return false;
    uint32_t acc = 0;
    int bits = 0;
    for (char c : s) {
        const int v = sextet(c);
        if (v < 0) return false;
        // Old bits run off the top of the unsigned accumulator harmlessly: only the lowest bits,
        // fewer than 14, are still unread.
        acc = (acc << 6) | static_cast<uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<uint8_t>(acc >> bits));
        }
    }
    // The bits past the last whole byte are zero in a code we wrote.
    return (acc & ((1u << bits) - 1)) == 0;
}

// Reads tokens out of a code's payload; any read past its end or out of the layout
// marks the code as bad and reads as nothing.
class Reader {
public:
    // Borrows the bytes without copying them, so the buffer must outlive the reader.
    Reader(const uint8_t* p, size_t n) : p_(p), n_(n) {}
    bool ok() const { return ok_; }
    bool done() const { return i_ == n_; }
    const char* fault() const { return fault_; }

    void fail(const char* why) {
        // The first reason is kept, since later failures usually just follow from it. Callers can
        // read on and test ok() once at the end.
        if (ok_) fault_ = why;
        ok_ = false;
    }
    uint8_t byte() {
        if (i_ >= n_) return fail("the code is cut short"), 0;
        return p_[i_++];
    }
    uint32_t u32() {
        uint32_t v = 0;
        for (int k = 0; k < 4; ++k) v |= uint32_t{byte()} << (8 * k);
        return v;
    }
    uint64_t varint() {
        uint64_t v = 0;
        // Ten bytes at most, with shifts 0 to 63; a tenth byte that still asks for more is
        // refused.
        for (int shift = 0; shift < 64; shift += 7) {
            const uint8_t b = byte();
            if (!ok_) return 0;
            v |= uint64_t{b & 0x7fu} << shift;
            if (!(b & 0x80)) return v;
        }
        fail("the code holds a value out of range");
        return 0;
    }
    std::string bytes(size_t n) {
        // Compared with what is left rather than by adding n to i_, which a huge length could wrap
        // around.
        if (n > kMaxCodeText || n > n_ - i_) {
            fail(n > kMaxCodeText ? "the code holds a value out of range" : "the code is cut short");
            return {};
        }
        std::string s(reinterpret_cast<const char*>(p_ + i_), n);
        i_ += n;
        return s;
    }
    // A number token as the decimal text a slot file would hold; home is added to a
    // whole number (a cell's distance from its home).
    std::string number(double home = 0) {
        const uint64_t h = varint();
        if (!ok_) return {};
        if ((h & 3) == kWhole || ((h & 3) == kMoves && home != 0)) {
            // h >> 2 is below 2^62, so q lies within +-2^61 and its double is near enough
            // to be checked before it is scaled.
            const int64_t q = unzigzag(h >> 2);
            // Undoes put_number: 19 with home 320 has tag 3 and 19 >> 2 = 4, which unzigzags to 2,
            // times 16 is 32, so the text is "352".
            const double scale = (h & 3) == kMoves ? 16 : 1;
            const double d = static_cast<double>(q) * scale;
            const double v = d + home;
            // Both are tested: the distance must be an exact double, and adding home must not give
            // a fraction or leave the exact range.
            if (std::fabs(d) > kMaxWhole || !is_whole(v)) {
                fail("the code holds a value out of range");
                return {};
            }
            return format_number(v);
        }
        // The text is passed on as it stands once it parses. A text tag, or moves without a home,
        // falls through to the failure below.
        if ((h & 3) == kDecimal) {
            std::string s = bytes(static_cast<size_t>(h >> 2));
            double v = 0;
            if (ok_ && !parse_decimal(s, v)) fail("the code holds a value out of range");
            return s;
        }
        fail("the code holds a value out of range");
        return {};
    }
    std::string text() {
        const uint64_t h = varint();
        if (!ok_) return {};
        if ((h & 3) != kText) {
            fail("the code holds a value out of range");
            return {};
        }
        return bytes(static_cast<size_t>(h >> 2));
    }

private:
    const uint8_t* p_;
    size_t n_;
    size_t i_ = 0;
    bool ok_ = true;
    const char* fault_ = "";
};

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// The label a track shows when its sound came from the table.
bool own_label(const Written& sound, const Written& label) {
    // A match lets the encoder leave the label out. The decoder then takes it from its own table,
    // so editing a label there also changes what such codes show.
    if (sound.text || !label.text || !sound_index_valid(sound.number)) return false;
    return kSoundTable[static_cast<size_t>(sound.number)].label == label.str;
}

}  // namespace

namespace beat_detail {

// The common table-driven CRC-32, lowest bit first, starting from all ones and inverted at the
// end; no bytes give 0. The table is built on the first call.
uint32_t crc32(const uint8_t* data, size_t size) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) c = table[(c ^ data[i]) & 0xff] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

std::string seal(std::vector<uint8_t> bytes) {
    // The check is computed before put_u32 appends to the vector, so it covers everything but
    // itself.
    put_u32(bytes, crc32(bytes.data(), bytes.size()));
    return base64url(bytes);
}

}  // namespace beat_detail

std::string encode_beat(const GlobalState& g, const World& world) {
    Capture c;
    write_rhythm(c, g, world);
    const std::vector<Written>& v = c.values;
    if (v.size() != kKeyCount) std::abort();  // the slot file's layout and this one's are one

    uint8_t options = 0;
    // All or nothing: one flag other than 0 or 1 turns all 30 into separate tokens, at least 30
    // bytes instead of 4.
    bool flags_are_bits = true;
    for (size_t i = 0; i < 30; ++i)
        flags_are_bits = flags_are_bits && !v[kFlags + i].text && (v[kFlags + i].number == 0 || v[kFlags + i].number == 1);
    if (flags_are_bits) options |= kPackedFlags;
    for (int t = 0; t < kTracks; ++t)
        if (own_label(v[kSounds + static_cast<size_t>(t)], v[kLabels + static_cast<size_t>(t)])) options |= own_label_bit(t);

    std::vector<uint8_t> out{static_cast<uint8_t>(kBeatCodeVersion), options};
    if (flags_are_bits) {
        uint32_t bits = 0;
        for (size_t i = 0; i < 30; ++i)
            if (v[kFlags + i].number == 1) bits |= 1u << i;
        put_u32(out, bits);
    } else {
        for (size_t i = 0; i < 30; ++i) put_number(out, v[kFlags + i].number);
    }
    put_number(out, v[kEnding].number);
    for (size_t t = 0; t < 3; ++t) put_number(out, v[kSounds + t].number);
    for (int t = 0; t < kTracks; ++t)
        if (!(options & own_label_bit(t))) put_bytes(out, kText, v[kLabels + static_cast<size_t>(t)].str);
    put_number(out, v[kSpeedb].number);
    put_number(out, v[kFrameRate].number);
    // Bit i stands for kStepIds[i]. A cell at home costs no token and is rebuilt from default_x,
    // so changing a home or the step order would move cells in existing codes.
    uint32_t moved = 0;
    for (size_t i = 0; i < 30; ++i)
        if (v[kCells + i].number != default_x(kStepIds[i])) moved |= 1u << i;
    put_u32(out, moved);
    for (size_t i = 0; i < 30; ++i)
        if (moved & (1u << i)) put_number(out, v[kCells + i].number, default_x(kStepIds[i]));
    return beat_detail::seal(std::move(out));
}

// Writes to out only after every test has passed, and to why only on failure, so a refused code
// leaves an earlier result intact.
bool decode_beat(std::string_view code_or_link, BeatCode& out, std::string& why) {
    std::string_view s = trimmed(code_or_link);
    if (const size_t at = s.find(kBeatLinkMark); at != std::string_view::npos)
        s = s.substr(at + kBeatLinkMark.size());
    else if (s.substr(0, 5) == "beat=")
        s = s.substr(5);
    std::vector<uint8_t> b;
    if (s.empty()) return why = "there is no code", false;
    if (!unbase64url(s, b)) return why = "this is not a beat code (it may be cut short or mistyped)", false;
    if (b.empty() || b[0] == 0) return why = "this is not a beat code", false;
    // Tested before the check sum, so that a later version is named as such even if the rest of
    // its layout differs.
    if (b[0] > kBeatCodeVersion)
        return why = "the code comes from a later version of stepbeat (code version " + std::to_string(b[0]) + ")", false;
    // Version, options, the cells' mask and the check need ten bytes at least; this also keeps the
    // subtraction below from wrapping.
    if (b.size() < 2 + 4 + 4) return why = "the code is cut short", false;
    const size_t body = b.size() - 4;
    const uint32_t check = uint32_t{b[body]} | uint32_t{b[body + 1]} << 8 | uint32_t{b[body + 2]} << 16 |
                           uint32_t{b[body + 3]} << 24;
    if (beat_detail::crc32(b.data(), body) != check)
        return why = "the code is mistyped or cut short (its check does not match)", false;

    // Skips the version byte and stops short of the check, so done() means that the payload was
    // used up exactly.
    Reader r(b.data() + 1, body - 1);
    const uint8_t options = r.byte();
    if (options & ~kKnownOptions) r.fail("the code holds a value out of range");
    std::vector<std::string> values(kKeyCount);
    if (options & kPackedFlags) {
        const uint32_t bits = r.u32();
        if (bits >> 30) r.fail("the code holds a value out of range");
        for (size_t i = 0; i < 30; ++i) values[kFlags + i] = bits & (1u << i) ? "1" : "0";
    } else {
        for (size_t i = 0; i < 30; ++i) values[kFlags + i] = r.number();
    }
    values[kEnding] = r.number();
    for (size_t t = 0; t < 3; ++t) values[kSounds + t] = r.number();
    for (int t = 0; t < kTracks; ++t) {
        const size_t k = kLabels + static_cast<size_t>(t);
        if (options & own_label_bit(t)) {
            double index = 0;
            // The track's sound was read above and picks the label. A failed read or an index
            // outside the table must stop here, before the table is indexed.
            if (!r.ok() || !parse_decimal(values[kSounds + static_cast<size_t>(t)], index) ||
                !sound_index_valid(index)) {
                r.fail("the code holds a value out of range");
                break;
            }
            values[k] = std::string(kSoundTable[static_cast<size_t>(index)].label);
        } else {
            values[k] = r.text();
        }
    }
    values[kSpeedb] = r.number();
    values[kFrameRate] = r.number();
    double rate = 0;
    // The app never holds a frame rate outside its range, so a code never carries one.
    if (r.ok() && (!parse_decimal(values[kFrameRate], rate) || rate < 10 || rate > 55))
        r.fail("the code holds a value out of range");
    const uint32_t moved = r.u32();
    if (moved >> 30) r.fail("the code holds a value out of range");
    for (size_t i = 0; i < 30; ++i)
        values[kCells + i] = moved & (1u << i) ? r.number(default_x(kStepIds[i])) : format_number(default_x(kStepIds[i]));
    // Asked only while all is well, so an earlier, more precise reason is not replaced.
    if (r.ok() && !r.done()) r.fail("the code holds bytes past its end");
    if (!r.ok()) return why = r.fault(), false;

    const std::vector<std::string> keys = rhythm_key_names();
    // Emptied first, so a BeatCode used twice keeps nothing of the former code.
    out.values_.clear();
    for (size_t i = 0; i < kKeyCount; ++i) out.values_[keys[i]] = std::move(values[i]);
    return true;
}

std::unique_ptr<IniFile> BeatCode::as_file() const { return std::make_unique<CodeFile>(values_); }

// The temporary file lives until read_rhythm returns. All 69 keys are present after a successful
// decode; an empty BeatCode would give read_rhythm its defaults.
void load_beat(const BeatCode& code, GlobalState& g, World& world) { read_rhythm(*code.as_file(), g, world); }

std::string beat_link(std::string_view page_address, std::string_view code) {
    std::string link(page_address);
    link += kBeatLinkMark;
    link += code;
    return link;
}

}  // namespace sb
