#pragma once

#include "base/Markup.h"
#include "framework/data/StaticData.h"

#include <set>

/// What the information pages say of a kind's levels. A kind may be of any sheet that has levels.
namespace veldrane::BuildingUtils {

using BonusUids = std::set<std::string, std::less<>>;

struct LevelBenefits {
    /// The uids that the kind has from the start, and the keys of their names.
    std::vector<std::string> level1_benefits;
    std::vector<std::string> benefit_names;
    BonusUids additional_benefits;
    /// The same, about the current level, for what a tile expansion gives the alliance.
    std::vector<std::string> lower_level_alliance_benefits;
    std::vector<std::string> alliance_benefit_names;
    BonusUids additional_alliance_benefits;
};
/// Nothing for an unknown kind.
std::optional<LevelBenefits> GetLevelBenefits(std::string_view uid, int level);

struct AdditionalBonus {
    std::string uid;
    /// Finished texts.
    std::string name;
    std::string value;
    Markup icon;
};
struct AdditionalLevel {
    std::vector<AdditionalBonus> rows;
    /// What shows in place of the rows of a level that is still secret.
    std::optional<std::string> hidden;
};
struct AdditionalBonusQuery {
    std::optional<BonusUids> specified_benefits;
    int display_start_level = 2;
    int max_display_level = 0;
    /// Lists the specified benefits at every level that has them, changed or not.
    bool force = false;
    bool use_alliance_benefit = false;
    /// By default the kind's own entry for the level.
    std::function<Fields(std::string_view uid, int level)> get_building_data;
};
/// What each level adds to the benefits of the first. A level that adds nothing is left out.
std::map<int, AdditionalLevel> GetAdditionalBonusesList(std::string_view uid, const AdditionalBonusQuery& query);

struct InfoDisplayLevel {
    int min = 1;
    int max = 0;
    int additional_min = 2;

    bool operator==(const InfoDisplayLevel&) const = default;
};
InfoDisplayLevel GetInfoDisplayLevel(std::string_view uid, int level, std::optional<int> origin_max_level = {},
                                     std::optional<int> max_raw_level = {});

/// False for the empty name.
bool IsFeatureActive(std::string_view feature);
StaticClass& GetBuildingClass(std::string_view uid);
int GetBuildingMaxRawLevel(std::string_view uid);

} // namespace veldrane::BuildingUtils
