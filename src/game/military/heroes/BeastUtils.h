#pragma once

#include "base/NotBuilt.h"

#include <string>

namespace veldrane::BeastUtils {

/// The feature gates and bonuses by which a beast building lets several beasts act at once.
struct MultiBeastGates {
    std::string multiDefenseFeature;
    std::string multiOffenseFeature;
    std::string multiDefenseBonus;
    std::string extraMarchBonus;
};

inline std::string GetLocationByBeastId(int /*beastId*/) {
    NOT_BUILT("BeastUtils::GetLocationByBeastId");
    return {};
}

inline std::string GetBuildingUidFromLocation(std::string_view /*location*/) {
    NOT_BUILT("BeastUtils::GetBuildingUidFromLocation");
    return {};
}

inline MultiBeastGates GetFeaturesAndBonusesFromBuildingUid(std::string_view buildingUid) {
    if (buildingUid == "building_u_mount_stables")
        return {"MultiMountDefenseFeature", "MultiMountOffenseFeature", "unlock_multi_mount_defense",
                "max_mount_marches_bonus"};
    if (buildingUid == "building_u_talvek_conclave")
        return {"MultiTalvekDefenseFeature", "MultiTalvekOffenseFeature", "unlock_multi_talvek_defense",
                "max_talvek_marches_bonus"};
    return {"MultiBeastMarchFeature", "MultiBeastMarchV2Feature", "unlock_multi_beast_defense",
            "max_beast_marches_bonus"};
}

/// The text key's form for the beasts of that location.
inline std::string FormatLocKey(std::string_view key, std::string_view /*location*/) {
    NOT_BUILT("BeastUtils::FormatLocKey");
    return std::string(key);
}

/// Asks, and then takes back the beast's points in that category.
inline void ResetSkill(int /*beastId*/, std::string_view /*categoryUid*/) {
    NOT_BUILT("BeastUtils::ResetSkill");
}

} // namespace veldrane::BeastUtils
