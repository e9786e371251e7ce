/*
 * Describes monster kinds, their ranks and their levels as typed readers over rows of static data.
 * Most getters read a named field when called and keep nothing, so a field's name here must match
 * the sheet. A kind leads to its levels by number and to its ranks through the index that
 * MonsterRank::Load() fills, while a rank leads back to its kind by uid. MonsterToggleTarget lets
 * bonuses be applied to one kind.
 */
#pragma once

#include "framework/data/StaticData.h"
#include "game/rules/bonuses/NamedBonusTarget.h"

namespace veldrane {

class BonusSource;
class FavorItem;
// Declared ahead because MonsterRank, defined first, returns a pointer to it.
class MonsterToggle;

/// One rank of one kind of monster.
class MonsterRank final : public StaticRecord<MonsterRank> {
public:
    using Tiers = std::map<int, const MonsterRank*>;

    // Returns a copy keyed by tier, in rising order. It is empty for an unknown monster or before
    // Load().
    static Tiers GetTiersDataByToggleUid(std::string_view monster_toggle_uid);
    // Null if the tiers do not run from 1 without a gap, or if there are none.
    static const MonsterRank* GetHighestMonsterRankByToggleUid(std::string_view monster_toggle_uid);
    // Rebuilds the index that the two lookups above read.
    static void Load();

    std::string monster_toggle_uid() const { return text("monster_toggle_uid"_k); }
    /// Null when the sheet lacks it.
    const MonsterToggle* toggle() const;
    int tier() const { return integer("tier"_k); }
    int max_monster_level() const { return integer("max_monster_level"_k); }
    std::string chest_animation() const { return text("chest_animation"_k); }
    std::string chest_open_animation() const { return text("chest_open_animation"_k); }
    std::string particle_effect() const { return text("particle_effect"_k); }
    std::string chest_background_class() const { return text("chest_background_class"_k); }

    /// Those of the kind.
    std::string getName() const override;
    std::string getImage() const override;
};

// One level's row, which may be empty: a default-made one stands for a level that is missing.
struct MonsterLevel : Fields {
    int level() const { return integer("level"_k); }
    /// The total experience at which it is reached.
    double exp() const { return number("exp"_k); }
    std::string consumable_bonus_item() const { return text("consumable_bonus_item"_k); }
    CountMap unlock_costs() const { return counts("unlock_costs"_k); }
    std::string description() const { return text("description"_k); }
};

/// A kind of monster that a city can keep.
class MonsterToggle final : public StaticRecord<MonsterToggle> {
public:
    static constexpr std::string_view kBuildingUid = "building_u_bestiary";
    static constexpr std::string_view TYPE_BEAST = "Beast";
    static constexpr std::string_view TYPE_NONE = "None";

    /// Above 0, higher priorities are listed first.
    static double getPriorityOrder();
    // Matches the type exactly. The default therefore gives the kinds whose type is "None", not
    // all kinds.
    static std::vector<const MonsterToggle*> GetAllOfType(std::string_view toggle_type = TYPE_NONE);
    static std::vector<const MonsterToggle*> GetAllFavoriteMonsters(std::string_view toggle_type = TYPE_NONE);
    /// Whether the player owns an item that recruits it.
    static bool HasUnlockItems(std::string_view toggle_uid);
    // Keeps the items that belong to the monster. The list is taken by value, so the caller's own
    // is not changed.
    static std::vector<const FavorItem*> GetFilteredFavorItems(std::vector<const FavorItem*> items,
                                                               std::string_view toggle_uid);

    std::string type() const { return text("type"_k); }
    std::string preview_image() const { return text("preview_image"_k); }
    double priority() const { return number("priority"_k); }
    std::string level_bonus_uid() const { return text("level_bonus_uid"_k); }
    CountMap unlock_requirements() const { return counts("unlock_requirements"_k); }

    // The number of levels doubles as the highest level, which relies on levels being numbered
    // from 1 without gaps: ten rows make level 10 the last.
    int getMaxToggleLevel() const { return levelCount(); }
    /// These two give one that does not exist() for a missing level or monster.
    MonsterLevel getMonsterToggleLevel(int level) const { return {levelData(level)}; }
    // The level of the city's own monster of this kind, unlike the one above, which takes any
    // level of the sheet.
    MonsterLevel getCurrentMonsterToggleLevel() const;
    CountMap getMonsterToggleLevelUnlockCosts(int level) const { return getMonsterToggleLevel(level).unlock_costs(); }
    // Null under the same conditions as the rank lookup that it calls.
    const MonsterRank* getMaxRank() const { return MonsterRank::GetHighestMonsterRankByToggleUid(uid()); }

    CountMap getLevelBenefits(int level) const;
    // The rank has no effect on the result: the benefits are those of the level alone. Callers
    // such as getXpData() still pass it.
    CountMap getTotalBenefits(int level, const MonsterRank* /*rank*/ = nullptr) const {
        return getLevelBenefits(level);
    }
    // What the last level gives by itself; the levels before it are not added up.
    CountMap getMaxBenefits() const { return getLevelBenefits(getMaxToggleLevel()); }
};

class MonsterToggleTarget final : public StaticRecord<MonsterToggleTarget, NamedBonusTarget> {
public:
    static constexpr std::string_view Target = "monster_toggle";

    // Names the monster and the bonus under the keys "toggle" and "bonus". The values are views
    // when they come in, and their order differs from that of ApplyBonuses().
    static BonusParams GetParams(std::string_view toggle_uid, std::string_view bonus_uid) {
        return {{"toggle", toggle_uid}, {"bonus", bonus_uid}};
    }
    /// Not rounded.
    static double ApplyBonuses(const BonusSource& city, std::string_view bonus_uid, double amount,
                               std::string_view toggle_uid, const ExtraBonuses& extras = {});
};

} // namespace veldrane
