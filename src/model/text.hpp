// text.hpp: how the app turns a stored text into what is drawn.
#pragma once

#include <array>
#include <string>

#include "platform/canvas.hpp"
#include "platform/text_metrics.hpp"

namespace sb {

// Every '#' becomes a line break, as the app draws track labels and most slot names.
inline std::string line_breaks(std::string s) {
    for (char& ch : s)
        if (ch == '#') ch = '\n';
    return s;
}

// A track's label as a tag or a selector shows it: two lines at most ('#' breaks it),
// each shortened to `width`. A label from a slot file or a shared link may be of any
// length and any number of lines.
inline std::string shown_track_label(std::string label, Font f, double width) {
    const std::array<double, 2> widths{width, width};
    return fit_lines(f, line_breaks(std::move(label)), widths);
}

}  // namespace sb
