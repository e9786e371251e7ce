#pragma once

#include "framework/data/StaticData.h"
#include "framework/net/NetRequest.h"

#include <optional>

namespace veldrane {

class FavorItem;

/// The levels of a gear set: the experience each needs and the unlock items that open it, from level 1.
class SetGearLevelingBonus final : public StaticRecord<SetGearLevelingBonus> {
public:
    /// One that does not exist() at level 0 and past the last level.
    Fields getLevelData(int level) const;
    int getMaxLevel() const { return static_cast<int>(field("set_gear_level"_k).size()); }
    /// The highest level offered for now.
    int getTeaserMaxLevel() const;
    /// The unlock items still needed to rise that many levels from the given one.
    CountMap getUnlockCostForNextXLevel(int currentLevel, int count) const;
    CountMap getUnlockCost(int currentLevel) const { return getUnlockCostForNextXLevel(currentLevel, 1); }
};

/// A set's level, its experience button and the popups of that button.
namespace SetGearLevelManager {

enum State { STATE_MAXED = 1, STATE_ITEM_GATED = 2, STATE_UNLOCKED = 3 };
inline constexpr std::string_view VIP_LEVEL_UP_FEATURE = "SetGearVIPLevelUpFeature";
inline constexpr std::string_view VIP_LEVEL_UP_ENABLED_BONUS = "vip_instant_gear_level";

struct FormattedData {
    /// Localised.
    std::string gear_set_name;
    std::string gear_img;
    /// Localised.
    std::string level_text;
    int curr_level = 0;
    int next_level = 0;
    double curr_xp = 0;
    double start_xp = 0;
    double next_xp = 0;
    /// One that does not exist() at level 0.
    Fields curr_data;
    Fields next_data;
    const SetGearLevelingBonus* level_bonus = nullptr;
    std::string level_icon;
    double xp_progress = 0;
    State state = STATE_UNLOCKED;
    /// Localised.
    std::string xp_text;
};

/// Nothing for a set that has no levels. Aims that many levels ahead, as far as the last.
std::optional<FormattedData> GetFormattedData(const StaticData& gearSet, int levelCanUpgrade = 1);
struct UnlockItem {
    const FavorItem* item = nullptr;
    double count = 0;
};
UnlockItem GetUnlockFavorItemAndCount(const SetGearLevelingBonus& levelBonus, int currentLevel);
/// Shows why not when the player's gear does not complete the set.
bool CheckSetGearRequirement(const StaticData& gearSet);
void XpButtonClicked(const StaticData& gearSet);
void ShowItemGatePopup(const FormattedData& data, const StaticData& gearSet);
void ShowMaxedPopup();
void LoadXpStore(const StaticData& gearSet);
void UseSetGearXPItem(const StaticData& gearSet, bool buy, NetCallback callback, NetErrorCallback onError, int itemId);

struct AdditionalLevels {
    int level_count = 0;
    /// Set when no level is left below the teaser maximum.
    bool is_defined_max = false;
};
AdditionalLevels GetMaxAdditionalLevelResult(const StaticData* gearSet);
double GetVipAdditionalLevel();

} // namespace SetGearLevelManager

} // namespace veldrane
