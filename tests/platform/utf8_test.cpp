// Reading text that may not be UTF-8: which sequences are bad, what replaces them, and
// where a text may be cut. The expected replacements are what Python's decoder gives
// (bytes.decode("utf-8", "replace")), which follows the same maximal-subpart rule.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/utf8.hpp"

namespace sb {
namespace {

const std::string kR = "\xEF\xBF\xBD";  // U+FFFD

size_t count(const std::string& s) {
    size_t n = 0;
    for (size_t at = s.find(kR); at != std::string::npos; at = s.find(kR, at + kR.size())) ++n;
    return n;
}

TEST(Utf8, EachBadSequenceBecomesOneReplacementAndGoodTextStaysByteForByte) {
    struct Case {
        std::string in, out;
    };
    const std::vector<Case> cases = {
        {"plain", "plain"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},
        {"\xF0\x9F\xA5\x81 drum", "\xF0\x9F\xA5\x81 drum"},
        {"\xED\x9F\xBF", "\xED\x9F\xBF"},          // the last code point before the surrogates
        {"\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},  // U+10FFFF
        {"\xE0\xA0\x80", "\xE0\xA0\x80"},          // the first three-byte one
        {kR, kR},
        {std::string("nul\0in", 6), std::string("nul\0in", 6)},
        {"\xFF", kR},
        {"a\x80" "b", "a" + kR + "b"},            // a stray continuation
        {"\xC0\x80", kR + kR},                    // overlong NUL
        {"\xC1\x81", kR + kR},                    // overlong 'A'
        {"\xC2", kR},                             // cut short at the end
        {"\xE2\x82", kR},                         // one subpart, one replacement
        {"\xE2\x82Z", kR + "Z"},                  // the letter after it is kept
        {"\xED\xA0\x80", kR + kR + kR},           // a surrogate
        {"\xF4\x90\x80\x80", kR + kR + kR + kR},  // past U+10FFFF
        {"\xF0\x80\x80\x80", kR + kR + kR + kR},  // overlong four bytes
        {"\xF0\x9F\xA5", kR},
        {"\xF5\x80", kR + kR},
        {"\xE0\x9F\x80", kR + kR + kR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.in));
        EXPECT_EQ(sanitized_utf8(c.in), c.out);
        EXPECT_EQ(valid_utf8(c.in), c.in == c.out);
        EXPECT_TRUE(valid_utf8(sanitized_utf8(c.in)));
        // Walking the text character by character covers every byte once.
        size_t at = 0, bad = 0;
        while (at < c.in.size()) {
            const Utf8Char ch = utf8_at(c.in, at);
            ASSERT_GE(ch.length, 1u);
            if (!ch.valid) {
                EXPECT_EQ(ch.code, kReplacementChar);
                ++bad;
            }
            at += ch.length;
        }
        EXPECT_EQ(at, c.in.size());
        EXPECT_EQ(bad, count(c.out) - count(c.in));
        EXPECT_EQ(utf8_at(c.in, c.in.size()).length, 0u);
    }
}

TEST(Utf8, APrefixNeverEndsInsideACharacter) {
    const std::string s = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\xA5\x81z";  // a é € 🥁 z: 1 + 2 + 3 + 4 + 1 bytes
    const size_t want[] = {0, 1, 1, 3, 3, 3, 6, 6, 6, 6, 10, 11, 11};
    for (size_t max = 0; max < sizeof want / sizeof want[0]; ++max) {
        SCOPED_TRACE(max);
        EXPECT_EQ(utf8_prefix(s, max), s.substr(0, want[max]));
    }
    // Stray continuation bytes are no character: the cut falls where it was asked.
    EXPECT_EQ(utf8_prefix("\x80\x80\x80\x80\x80\x80", 5).size(), 5u);
}

}  // namespace
}  // namespace sb
