#pragma once

#include "sandbox/game/Rules.h"

#include <vector>

/// The banners on the city's banner stand.
namespace veldrane::sandbox::CityBanners {

/// The sheet rows of the equipped banners whose boosts run now: their `benefit` counts among the city's bonuses.
std::vector<Value> boosting(const Call& call);

} // namespace veldrane::sandbox::CityBanners
