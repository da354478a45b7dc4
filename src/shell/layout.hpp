// layout.hpp: the worlds of the app, built at the places named in model/places.hpp.
#pragma once

#include <string>
#include <vector>

#include "model/context.hpp"
#include "model/places.hpp"

namespace sb {

// Defines the start-up world "room0" and "main_r".
void define_worlds(Context& c);

// An element kind of main_r that a script can tap or hold, as the help lists it: the
// screens it names (bits of model/screens.hpp) and its few words.
struct ListedKind {
    std::string kind;
    unsigned screens;
    std::string remark;
};
// Every one, in layout order, from main_r laid out afresh in a world of its own (no
// handler runs; `c` gives the record, services and settings the elements are made with).
std::vector<ListedKind> listed_kinds(Context& c);

}  // namespace sb
