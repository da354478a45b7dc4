#include "platform/quote.hpp"

namespace sb {
namespace {

// The length of the UTF-8 sequence that starts at s[i], or 0 when the bytes there are
// not one (overlong forms, surrogates and code points past U+10FFFF included). The C1
// controls, U+0080 to U+009F, count as not printable either.
size_t printable_sequence(const std::string& s, size_t i) {
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[i + k]); };
    const unsigned char c = b(0);
    if (c >= 0x20 && c < 0x7F) return 1;
    size_t n = 0;
    unsigned long cp = 0;
    if (c >= 0xC2 && c <= 0xDF) n = 2, cp = c & 0x1Fu;
    else if (c >= 0xE0 && c <= 0xEF) n = 3, cp = c & 0x0Fu;
    else if (c >= 0xF0 && c <= 0xF4) n = 4, cp = c & 0x07u;
    else return 0;
    if (i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((b(k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b(k) & 0x3Fu);
    }
    static constexpr unsigned long kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kLeast[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) || cp < 0xA0) return 0;
    return n;
}

// The printable form of s's first `limit` bytes (whole characters); sets `cut` when
// that is not all of s.
std::string escape(const std::string& s, size_t limit, bool& cut) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    size_t i = 0;
    while (i < s.size() && i < limit) {
        const size_t n = printable_sequence(s, i);
        if (n > 0 && i + n > limit) break;  // whole characters only
        if (n == 0) {
            const auto c = static_cast<unsigned char>(s[i]);
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
            i += 1;
            continue;
        }
        if (s[i] == '\\') out += '\\';
        out.append(s, i, n);
        i += n;
    }
    cut = i < s.size();
    return out;
}

}  // namespace

std::string printable(const std::string& s, size_t limit) {
    bool cut = false;
    std::string out = escape(s, limit, cut);
    if (cut) out += "... (" + std::to_string(s.size()) + " bytes)";
    return out;
}

std::string quoted(const std::string& s, size_t limit) {
    bool cut = false;
    const std::string out = escape(s, limit, cut);
    return cut ? "'" + out + "...' (" + std::to_string(s.size()) + " bytes)" : "'" + out + "'";
}

}  // namespace sb
