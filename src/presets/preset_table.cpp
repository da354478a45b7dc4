/*
 * Looks a built-in rhythm up by name, folding ASCII letters only. The result points into the
 * constant table, so the caller never frees it.
 */
#include "presets/preset_table.hpp"

namespace sb {
namespace {

char lower(char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch; }

bool same_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

}  // namespace

const Preset* find_preset(std::string_view name) {
    for (const Preset& p : kPresets)
        if (same_ignoring_case(p.name, name)) return &p;
    return nullptr;
}

}  // namespace sb
