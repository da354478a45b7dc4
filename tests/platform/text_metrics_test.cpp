// Shortening a line to a width without a font renderer: what stays, where it is cut,
// and that the result fits.
#include <gtest/gtest.h>

#include "platform/text_metrics.hpp"

namespace sb {
namespace {

const std::string kEllipsis = "\xE2\x80\xA6";

bool valid_utf8(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        const size_t len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
        if (len == 0 || i + len > s.size()) return false;
        for (size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += len;
    }
    return true;
}

TEST(TextMetrics, WidthsAddUpPerCharacterAndFollowTheFace) {
    EXPECT_DOUBLE_EQ(text_width(Font::f15, "60"), 2 * 0.603 * font_em(Font::f15));
    EXPECT_DOUBLE_EQ(text_width(Font::f0, "ab"), text_width(Font::f0, "a") + text_width(Font::f0, "b"));
    EXPECT_GT(text_width(Font::f0, "Save"), text_width(Font::f1, "Save")) << "bold is wider";
    EXPECT_GT(text_width(Font::f0, "W"), 2 * text_width(Font::f0, "i"));
    EXPECT_EQ(text_width(Font::f0, ""), 0);
    // A combining accent adds nothing; a letter outside the tables counts as one em.
    EXPECT_DOUBLE_EQ(text_width(Font::f0, "e\xCC\x81"), text_width(Font::f0, "e"));
    EXPECT_DOUBLE_EQ(text_width(Font::f0, "\xE4\xB8\x80"), font_em(Font::f0));
    // A broken sequence is a character of its own, never a crash or a skip.
    EXPECT_GT(text_width(Font::f0, "\xC3"), 0);
    EXPECT_GT(text_width(Font::f0, "\xFF\xFE"), text_width(Font::f0, "\xFF"));
}

TEST(TextMetrics, ALineThatFitsStaysWholeAndOneThatDoesNotEndsInAnEllipsisWithinTheWidth) {
    struct Case {
        std::string line;
        double width;
        std::string shown;
    };
    const double em = font_em(Font::f0);
    const std::vector<Case> cases = {
        {"Save10", 216, "Save10"},
        {"", 216, ""},
        {" spaced ", 216, " spaced "},
        {std::string(40, 'W'), 216, std::string(6, 'W') + kEllipsis},
        {"ab      cdefghijklmnop", text_width(Font::f0, "ab   ") + em, "ab" + kEllipsis},  // spaces before it go
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", text_width(Font::f0, "\xC3\xA9\xC3\xA9") + em,
         "\xC3\xA9\xC3\xA9" + kEllipsis},  // never inside a character
        {"e\xCC\x81" "e\xCC\x81" "e\xCC\x81" "eeee", text_width(Font::f0, "ee") + em, "e\xCC\x81" "e\xCC\x81" + kEllipsis},
        {"WWW", 1, kEllipsis},  // no room at all: the ellipsis alone says something is there
    };
    for (const Case& c : cases) {
        const std::string shown = fit_line(Font::f0, c.line, c.width);
        EXPECT_EQ(shown, c.shown) << c.line;
        if (shown != kEllipsis) {
            EXPECT_LE(text_width(Font::f0, shown), c.width) << c.line;
        }
        EXPECT_TRUE(valid_utf8(shown)) << c.line;
    }
}

TEST(TextMetrics, ACutLineGetsItsEllipsisEvenWhenItFits) {
    EXPECT_EQ(fit_line(Font::f0, "Rock", 216, true), "Rock" + kEllipsis);
    EXPECT_EQ(fit_line(Font::f0, "Rock ", 216, true), "Rock" + kEllipsis);
    const std::string long_line(50, 'a');
    const std::string cut = fit_line(Font::f0, long_line, 216, true);
    EXPECT_EQ(cut, fit_line(Font::f0, long_line, 216));
    EXPECT_LE(text_width(Font::f0, cut), 216);
}

// A bad sequence is measured as the one U+FFFD every canvas draws for it, so a name
// with stray bytes is shortened to what the window really shows.
TEST(TextMetrics, ABadSequenceIsMeasuredAsTheReplacementCharacterDrawnForIt) {
    const std::string r = "\xEF\xBF\xBD";
    struct Case {
        std::string bad, drawn;
    };
    const Case cases[] = {
        {"\xE2\x82", r},          // one cut-short sequence, one replacement
        {"\xE2\x82Z", r + "Z"},
        {"\xC1\x81", r + r},      // an overlong 'A' is no 'A'
        {"\xED\xA0\x80", r + r + r},  // nor is a surrogate a character
        {"\xF4\x90\x80\x80", r + r + r + r},
        {"ab\xFF" "cd", "ab" + r + "cd"},
    };
    for (const Case& c : cases)
        for (Font f : {Font::f0, Font::f1, Font::f15}) {
            SCOPED_TRACE(testing::PrintToString(c.bad));
            EXPECT_DOUBLE_EQ(text_width(f, c.bad), text_width(f, c.drawn));
        }
}

// What a card shows of a line costs the same for a line of a megabyte: the fitting stops
// at the card's width, and marks of no width cannot carry a line of any length through.
TEST(TextMetrics, AMegabyteLineIsShortenedToABoundedStart) {
    struct Case {
        const char* what;
        std::string line;
    };
    std::string marks = "a";
    while (marks.size() < 900000) marks += "\xCC\x81";  // a combining acute: no width
    const Case cases[] = {{"letters", std::string(900000, 'W')}, {"marks of no width", marks},
                          {"bad bytes", std::string(900000, '\xFF')}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string shown = fit_line(Font::f0, c.line, 216);
        EXPECT_LE(shown.size(), kFitBytes + kEllipsis.size());
        EXPECT_EQ(shown.substr(shown.size() - kEllipsis.size()), kEllipsis);
        EXPECT_LE(text_width(Font::f0, shown), 216);
    }
}

TEST(TextMetrics, TenThousandCharactersShortenToAFewAtOnce) {
    const std::string huge(10000, 'x');
    const std::string shown = fit_line(Font::f0, huge, 216);
    EXPECT_LT(shown.size(), 40u);
    EXPECT_LE(text_width(Font::f0, shown), 216);
}

}  // namespace
}  // namespace sb
