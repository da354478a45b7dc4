// paths.hpp: questions about the files a run names on its command line.
#pragma once

#include <string>

namespace sb {

// Whether two paths name one file: the same text, or one file reached two ways (a link,
// "./a" and "a", a hard link), whether or not it exists yet.
bool same_file(const std::string& a, const std::string& b);

}  // namespace sb
