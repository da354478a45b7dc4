// help.hpp: what `stepbeat --help`, `stepbeat export --help` and `--version` print, in
// the form help2man makes the manual page from.
#pragma once

#include <string>

namespace sb {

extern const char* const kVersion;

// The whole help text; data_dir is where this user's data directory is (empty: none).
std::string help_text(const std::string& data_dir);
// Export's own part of it.
std::string export_help_text(const std::string& data_dir);
// The version, the copyright and the licence.
std::string version_text();

}  // namespace sb
