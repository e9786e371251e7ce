#pragma once

#include "base/Ref.h"

#include <optional>
#include <vector>

namespace veldrane {

class Province;

/// Lists of provinces for the screens that show them.
namespace ProvinceSource {

/// Every province of that isolation group, the empire's own by default.
std::vector<Ref<Province>> AllForIsolationGroupId(std::optional<int> isolationGroupId = {});
/// Those of the home province's isolation group that are not hidden; empty, with an error, without a home province.
std::vector<Ref<Province>> CurrentIsolation();
/// The first regional super wonder of the list.
Ref<Province> RegionalSuperWonder(const std::vector<Ref<Province>>& provinces);
/// The first treasure kingdom of the list whose contest has started and which lets the player in.
Ref<Province> TreasureKingdom(const std::vector<Ref<Province>>& provinces);

/// Whether that province belongs to the home province's isolation group; false when either is unknown.
bool isSameIsolationGroup(int provinceId);

} // namespace ProvinceSource

/// How this deployment's province entry screen behaves.
namespace ProvinceEnterVariant {

/// Whether the screen over that kingdom offers the emperor's commands.
bool ShouldShowEmperorCommands(const Province& province);

} // namespace ProvinceEnterVariant
} // namespace veldrane
