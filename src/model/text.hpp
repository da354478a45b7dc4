// text.hpp: how the app turns a stored text into what is drawn.
#pragma once

#include <string>

namespace sb {

// Every '#' becomes a line break, as the app draws track labels and most slot names.
inline std::string line_breaks(std::string s) {
    for (char& ch : s)
        if (ch == '#') ch = '\n';
    return s;
}

}  // namespace sb
