// layout.hpp: the worlds of the app: the start-up world room0, and main_r, laid out
// from the list of its screens (each one's folder gives its places, builder and
// pictures; model/screens.hpp says what a screen gives).
#pragma once

#include <span>
#include <string>
#include <vector>

#include "model/context.hpp"
#include "model/screens.hpp"
#include "presets/places.hpp"
#include "saves/places.hpp"
#include "saves/screen.hpp"
#include "sequencer/places.hpp"
#include "sequencer/screen.hpp"
#include "shell/places.hpp"
#include "sounds/places.hpp"
#include "sounds/screen.hpp"

namespace sb {

// Defines the start-up world "room0" and "main_r".
void define_worlds(Context& c);

// main_r's screens, in the order of its views.
std::span<const screens::Screen* const> main_screens();

// The pictures of main_r's screens and of what other folders put on them, in the list's
// order, for the image table.
void add_screen_images(std::vector<art::ImageDef>& defs);

// An element kind of main_r that a script can tap or hold, as the help lists it: the
// screens it names (bits of its screens) and its few words.
struct ListedKind {
    std::string kind;
    unsigned screens;
    std::string remark;
};
// Every one, in layout order, from main_r laid out afresh in a world of its own (no
// handler runs; `c` gives the record, services and settings the elements are made with).
std::vector<ListedKind> listed_kinds(Context& c);

}  // namespace sb
