#pragma once

#include "framework/core/containers/Counts.h"
#include "framework/data/StaticData.h"
#include "game/rules/bonuses/NamedBonusTarget.h"

#include <optional>
#include <set>

namespace veldrane {

class BonusSource;

/// One kind of beast: a unit at a beast location, with levels, portraits, level costs and skill trees.
class Beast final : public StaticRecord<Beast> {
public:
    std::string unit_uid() const { return text("unit_uid"_k); }
    std::string portrait_img() const { return text("portrait_img"_k); }
    /// The default beast of its location, shown where the player has no active one.
    bool active() const { return flag("active"_k); }
    double building_level_req() const { return number("building_level_req"_k); }
    std::string skill_category() const { return text("skill_category"_k); }
    /// Nothing when the sheet leaves the column out.
    std::optional<std::set<std::string>> category_uids() const;
    std::string monster_toggle() const { return text("monster_toggle"_k); }

    int getMaxLevel() const { return levelCount(); }
    /// The column of that level, as a number or as text; the default for no such level or an absent or false cell.
    Value getLevelProperty(const Value& level, Key column, Value defaultValue = {}) const;
    Fields getLevelData(int level) const { return levelData(level); }

    static std::string GetPortraitImg(int beastId);
    /// Nothing when level 1 has no image.
    static std::optional<std::string> GetIconImage(int beastId);
    /// The location of the beast's unit; empty without one.
    static std::string GetLocation(int beastId);
    static std::optional<std::string> GetDefaultUIDForLocation(std::string_view location);
    static std::optional<std::string> GetActiveOrDefaultBeastUIDForLocation(std::string_view location);
    /// After bonuses; empty for no level, one past the last, or an unknown beast.
    static CountMap GetLevelUpCosts(int beastId, std::optional<int> targetLevel);
    struct UnlockCosts {
        CountMap costs;
        double buildingLevel = 0;
    };
    static UnlockCosts GetUnlockCosts(std::optional<int> beastId);
};

/// Rows of beast level items; nothing reads their columns by name.
class BeastLevelItem final : public StaticRecord<BeastLevelItem> {};

/// How bonuses change the costs of beast levels.
class BeastLevelTarget final : public StaticRecord<BeastLevelTarget, NamedBonusTarget> {
public:
    static constexpr std::string_view BEAST_ITEM_COST_TARGET = "beast_item_cost";

    /// Each cost of the level entry after bonuses, rounded up.
    static CountMap GetLevelCostBonus(const BonusSource& source, const Fields& beastLevel);
};

} // namespace veldrane
