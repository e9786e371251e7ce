#pragma once

#include "base/Ref.h"

#include <vector>

namespace veldrane {

class Province;

/// Lists of provinces for the screens that show them.
namespace ProvinceSource {

/// Those of the home province's isolation group that are not hidden; empty, with an error, without a home province.
std::vector<Ref<Province>> CurrentIsolation();
/// The first regional super wonder of the list.
Ref<Province> RegionalSuperWonder(const std::vector<Ref<Province>>& provinces);
/// The first treasure kingdom of the list whose contest has started and which lets the player in.
Ref<Province> TreasureKingdom(const std::vector<Ref<Province>>& provinces);

} // namespace ProvinceSource
} // namespace veldrane
