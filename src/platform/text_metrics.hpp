// text_metrics.hpp: how wide the app's fonts set a line, known without a font renderer.
// Layout decisions that depend on a text's width (shortening a name to its place) are
// made from these numbers, so every backend, every trace and every test takes the same
// decision; the window's fonts must set texts no wider than this says (a test holds the
// SDL canvas to it).
//
// Widths come from the advance widths of the faces the backends draw with: font 0 is
// DejaVu Sans Bold, font 1 and the small face DejaVu Sans, font15 DejaVu Sans Mono, for Latin, Greek,
// Cyrillic and common punctuation. Kerning, which the renderer applies, only narrows a
// line. Any other character counts as one em, combining marks as nothing: wider than
// most (a missing glyph's box is 0.6 em), narrower than a few symbols.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "platform/canvas.hpp"

namespace sb {


// The width of one line of text in world units.
double text_width(Font f, std::string_view line);

// Longer lines than this are shortened whatever their width: what a card shows is far
// less, and the cost of fitting a line stays bounded however long it is.
constexpr std::size_t kFitBytes = 1024;

// The line itself when it is at most max_width wide (and at most kFitBytes long);
// otherwise as much of its start as fits with "…" after it (spaces before the ellipsis
// dropped). With `cut` the ellipsis is added even when the line fits, for a text whose
// rest is left out. A bad UTF-8 sequence counts as the U+FFFD a canvas draws for it.
std::string fit_line(Font f, std::string_view line, double max_width, bool cut = false);

// The first widths.size() lines of a text (lines end at '\n'), line i fitted to
// widths[i] as fit_line fits it; when lines are left out, the last one kept ends with
// "…". What a place of so many lines shows of a text of any length.
std::string fit_lines(Font f, std::string_view text, std::span<const double> widths);

}  // namespace sb
