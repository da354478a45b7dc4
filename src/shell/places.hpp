// places.hpp: the start-up screen's named places (model/places.hpp says how the places
// are kept): its name and emblem, painted sharp over its smooth backdrop.
#pragma once

#include "model/places.hpp"

namespace sb::layout {

constexpr Rect kSplashTitle{300, 140, 680, 200};
constexpr Rect kSplashGrid{352, 364, 576, 230};

}  // namespace sb::layout
