#pragma once

#include "framework/data/SyncedData.h"
#include "game/city/monsters/MonsterToggle.h"

namespace veldrane {

/// A monster that a city owns, keyed by city id and the id of its kind.
class CityMonsterToggle final : public SyncedRecord<CityMonsterToggle> {
public:
    using List = std::vector<Ref<CityMonsterToggle>>;
    static constexpr std::string_view kDefaultType = MonsterToggle::TYPE_NONE;

    /// What decides, besides its type, whether a march may take monsters.
    struct MarchDelegate {
        std::string type;
        /// The target tile's WorldMapTileObject kind.
        std::optional<int> overlay;
        bool hero_enabled = false;
    };

    struct SortedKeys {
        std::vector<std::string> sorted_favorite_toggles;
        std::vector<std::string> sorted_non_favorite_toggles;
        std::vector<std::string> total_sorted_toggles;
    };

    /// The current city's, if it has one.
    static Ref<CityMonsterToggle> OfKind(const MonsterToggle& kind);
    static List GetAllOfType(std::string_view toggle_type = kDefaultType);
    /// Those whose requirements are met.
    static List GetAllActive(std::string_view toggle_type = kDefaultType);
    static std::vector<std::string> GetAllActiveKeysSorted(List monster_toggles = GetAllActive());
    static SortedKeys GetAllActiveKeysSortedLists(std::string_view toggle_type = kDefaultType);

    static bool HasAnyMonsterToggles(std::string_view toggle_type = kDefaultType);
    /// Whether one is at home.
    static bool HasAvailableMonsterToggles(std::string_view toggle_type = kDefaultType);
    /// Whether one more march may take monsters.
    static bool HasAvailableMonsterMarches(std::string_view toggle_type = kDefaultType);
    static bool CanSendMonstersOnMarch(std::string_view march_type, const MarchDelegate& march_delegate);
    /// The ids of the kinds that the city is entitled to and does not have in full.
    static std::vector<int> ValidateCityMonsterToggles();
    static bool CanFavorite();

    int city_id() const { return keyInteger(0); }
    int toggle_id() const { return keyInteger(1); }
    /// Null when the sheet lacks it.
    const MonsterToggle* toggle() const { return MonsterToggle::Get(toggle_id()); }
    int current_level() const { return integer("current_level"_k); }
    double total_xp() const { return number("total_xp"_k); }
    int rank_tier() const { return integer("rank_tier"_k); }
    /// 0 at home.
    int army_id() const { return integer("army_id"_k); }
    bool isFavorite() const { return flag("is_favorite"_k); }
    bool isOfType(std::string_view toggle_type) const { return toggle() && toggle()->type() == toggle_type; }

    const MonsterRank* getMonsterRank() const;
    MonsterLevel getMonsterToggleLevel() const { return levelAt(current_level()); }
    std::string getMonsterToggleDescription() const { return getMonsterToggleLevel().description(); }
    CountMap getLevelBenefits() const { return toggle() ? toggle()->getLevelBenefits(current_level()) : CountMap(); }
    /// Of the next level.
    CountMap getUnlockCosts() const { return levelAt(current_level() + 1).unlock_costs(); }
    bool isMaxLevel() const { return !toggle() || current_level() >= toggle()->getMaxToggleLevel(); }
    /// Whether more experience is of no use for now.
    bool isLevelLocked() const { return isMaxLevel() || total_xp() >= levelAt(current_level() + 1).exp(); }
    /// An unknown rank sets no limit.
    bool isLevelLockedByTier() const;

    /// Also `city_id`, `toggle_id` and `toggle`.
    Value getField(Key key) const override;

private:
    MonsterLevel levelAt(int level) const { return toggle() ? toggle()->getMonsterToggleLevel(level) : MonsterLevel(); }
};

/// One of the empire's slots for a defending monster.
class EmpireMonsterDefense final : public SyncedRecord<EmpireMonsterDefense> {
public:
    struct DefenseCounts {
        int total_count = 0;
        int assigned_count = 0;
    };

    static DefenseCounts GetDefensesCounts();

    /// The id of the kind; 0 while the slot is empty.
    int monster_id() const { return integer("monster_id"_k); }
};

} // namespace veldrane
