#include "platform/utf8.hpp"

namespace sb {

Utf8Char utf8_at(std::string_view s, std::size_t i) {
    if (i >= s.size()) return {};
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) return {b, 1, true};
    // How many bytes follow the lead, and the range of the first of them (the others
    // are always 80..BF); this excludes overlongs, surrogates and what lies past U+10FFFF.
    int more = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
        more = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
        more = 2;
        if (b == 0xE0) lo = 0xA0;
        if (b == 0xED) hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        more = 3;
        if (b == 0xF0) lo = 0x90;
        if (b == 0xF4) hi = 0x8F;
    } else {
        return {kReplacementChar, 1, false};
    }
    char32_t code = b & (0x3F >> more);
    std::size_t n = 1;
    for (int k = 0; k < more; ++k, ++n) {
        if (i + n >= s.size()) return {kReplacementChar, n, false};
        const auto c = static_cast<unsigned char>(s[i + n]);
        if (c < lo || c > hi) return {kReplacementChar, n, false};
        code = (code << 6) | (c & 0x3F);
        lo = 0x80;
        hi = 0xBF;
    }
    return {code, n, true};
}

bool valid_utf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        if (static_cast<unsigned char>(s[i]) < 0x80) {
            ++i;
            continue;
        }
        const Utf8Char c = utf8_at(s, i);
        if (!c.valid) return false;
        i += c.length;
    }
    return true;
}

std::string_view utf8_prefix(std::string_view s, std::size_t max_bytes) {
    if (s.size() <= max_bytes) return s;
    std::size_t end = max_bytes;
    // A character is at most 4 bytes: at most 3 continuation bytes stand before the cut.
    for (int k = 0; k < 3 && end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80; ++k) --end;
    if ((static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) end = max_bytes;  // stray bytes, no character
    return s.substr(0, end);
}

std::string sanitized_utf8(std::string_view s) {
    if (valid_utf8(s)) return std::string(s);
    std::string out;
    out.reserve(s.size() + 8);
    for (std::size_t i = 0; i < s.size();) {
        const Utf8Char c = utf8_at(s, i);
        if (c.valid) out.append(s.substr(i, c.length));
        else out += "\xEF\xBF\xBD";
        i += c.length;
    }
    return out;
}

}  // namespace sb
