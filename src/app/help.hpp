// help.hpp: what `stepbeat --help` and `--version` print.
#pragma once

#include <string>

namespace sb {

extern const char* const kVersion;

// The whole help text; data_dir is where this user's data directory is.
std::string help_text(const std::string& data_dir);

}  // namespace sb
