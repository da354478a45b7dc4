// resets.hpp: puts the rhythm back to its defaults, at once, on global_state and on
// the elements of the shown world that it names by kind (those that exist).
#pragma once

#include "model/context.hpp"

namespace sb {

void resets(Context& c);

}  // namespace sb
