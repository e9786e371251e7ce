#pragma once

#include "framework/data/StaticData.h"
#include "framework/data/SyncedData.h"
#include "game/rules/bonuses/NamedBonusTarget.h"
#include "game/rules/calculator/BonusCalculator.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace veldrane {

class City;
class Fields;

/// A group of toggles on the pantheon's page.
class PantheonCategory final : public StaticRecord<PantheonCategory> {};

/// A side and kind of combat that toggles may apply to, once the bonuses that it names unlock it.
class PantheonCombatCategory final : public StaticRecord<PantheonCombatCategory> {
public:
    std::string side() const { return text("side"_k); }
    std::string combat_type() const { return text("combat_type"_k); }
    bool isMatch(std::string_view side, std::string_view combatType) const;
    /// Every unlock bonus has a value above 0 in the current city; none at all unlocks it.
    bool isUnlocked() const;
};

/// The kinds of combat as the server names them.
namespace PantheonCombatType {

namespace type {
inline constexpr std::string_view kCity = "city";
inline constexpr std::string_view kWonder = "wonder";
inline constexpr std::string_view kEncamped = "encamped";
inline constexpr std::string_view kShrine = "ruin_shrine";
inline constexpr std::string_view kPveCity = "pve_city";
} // namespace type
inline constexpr std::string_view kAttacker = "attacker";

/// The kind of combat of a march of that army type against that tile; nothing for a march that fights none.
std::optional<std::string_view> GetTypeFromTile(const Fields* tile, std::string_view armyType);

} // namespace PantheonCombatType

/// A blessing of the pantheon: its level is a bonus of the city, and each level brings a consumable item's benefits
/// at that item's costs, in the combats of its categories.
class PantheonToggle final : public StaticRecord<PantheonToggle> {
public:
    static constexpr std::string_view kBuildingUid = "building_u_pantheon";
    static constexpr std::string_view kCurrency = "cur_pantheon";
    static constexpr std::string_view kCurrency2 = "cur_pantheon_2";
    static constexpr std::string_view kMaxActiveTogglesBonusUid = "pantheon_toggle";
    static constexpr std::string_view kPerTroop = "per_troop";
    static constexpr std::string_view kPerMarch = "per_march";

    using Costs = std::map<std::string, double, std::less<>>;

    std::string name() const { return text("name"_k); }
    std::string level_bonus_uid() const { return text("level_bonus_uid"_k); }
    std::string cost_type() const { return text("cost_type"_k); }

    int getTogglesLevel() const;
    int getDisplayToggleLevel() const;
    std::string getToggleName(std::optional<int> level = {}) const;
    /// The level's record; absent without one.
    std::optional<Fields> getPantheonToggleLevel(std::optional<int> level = {}) const;
    const PantheonCombatCategory* getMatchedCategory(std::string_view side, std::string_view combatType) const;
    const StaticData* getConsumableItem(std::optional<int> level = {}) const;
    Costs getCostsByLevel(std::optional<int> level = {}) const;
    Costs getBonusesByLevel(std::optional<int> level = {}) const;
    /// What one combat of that many troops costs at the current level.
    Costs getTotalCosts(double troopCount, std::string_view side, bool isRally) const;

    static double GetRallyMultiplier();
    /// Those whose level bonus exists and whose first level has an item; worked out once.
    static const std::set<int>& GetDisplayToggleIds();
};

/// The bonus that a god bonus raises, keyed by uid.
class PantheonToggleTarget final : public StaticRecord<PantheonToggleTarget, NamedBonusTarget> {
public:
    static constexpr std::string_view kTarget = "pantheon_toggle";

    std::string bonus() const { return text("bonus"_k); }

    static BonusParams GetParams(std::string_view toggleUid, std::string_view bonusUid);
    /// Not rounded.
    static double ApplyBonuses(const City& city, std::string_view bonusUid, double amount, std::string_view toggleUid,
                               const ExtraBonuses& extraBonuses = {});
    /// By bonus uid, the sum of the city's god bonuses that raise it.
    static std::map<std::string, double, std::less<>> GetAllActiveGodBonuses();
};

/// The names of the pantheon page's row states and button styles.
namespace PantheonUtils {

inline constexpr std::string_view kRowStateUncached = "state uncached";
inline constexpr std::string_view kRowStateRequirementsUnmet = "requirements unmet";
inline constexpr std::string_view kRowStateCostUnmet = "cost unmet";
inline constexpr std::string_view kRowStateCanActivate = "can activate";
inline constexpr std::string_view kRowStateCanDeactivate = "can deactivate";
inline constexpr std::string_view kButtonStyleRequirementsUnmet = "button_requirements_unmet";
inline constexpr std::string_view kButtonStyleCostUnmet = "gold_btn";
inline constexpr std::string_view kButtonStyleCanActivate = "button_can_activate";
inline constexpr std::string_view kButtonStyleCanDeactivate = "cancel";

} // namespace PantheonUtils

/// A toggle of the pantheon that the city has switched on or off, keyed by city id and toggle id.
class CityPantheonToggle final : public SyncedRecord<CityPantheonToggle> {
public:
    int city_id() const { return keyInteger(0); }
    int toggle_id() const { return keyInteger(1); }
    bool isActive() const { return number("active"_k) == 1; }

    static bool HasActiveToggle();
    /// The toggles that take part in a combat of that side and kind.
    static std::vector<const PantheonToggle*> GetActiveToggles(std::string_view side, std::string_view combatType);
};

} // namespace veldrane
