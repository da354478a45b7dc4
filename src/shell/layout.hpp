// layout.hpp: the worlds of the app, built at the places named in model/places.hpp.
#pragma once

#include "model/context.hpp"
#include "model/places.hpp"

namespace sb {

// Defines the start-up world "room0" and "main_r".
void define_worlds(Context& c);

}  // namespace sb
