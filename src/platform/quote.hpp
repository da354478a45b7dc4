// quote.hpp: outside input (a script's words, a command line's values, file names) as it
// may stand in a message on a terminal. Control bytes would act on the terminal (an
// escape sequence retitles it), bytes that are not UTF-8 garble the line, and a value of
// megabytes makes a line of megabytes; every message that repeats what it was given goes
// through here.
#pragma once

#include <cstddef>
#include <string>

namespace sb {

// Enough of a value to find it in its file; enough of a path to know it.
constexpr size_t kShownValue = 40;
constexpr size_t kShownPath = 240;

// s with control bytes (C0, DEL and the C1 range), bytes that are not UTF-8 and the
// backslash written as \xNN and \\; past `limit` bytes, cut at a whole character and
// followed by "... (N bytes)", N the whole length.
std::string printable(const std::string& s, size_t limit = kShownPath);
// printable(s) in single quotes: 'abc', or 'abc...' (N bytes).
std::string quoted(const std::string& s, size_t limit = kShownValue);

}  // namespace sb
