#pragma once

#include "base/Markup.h"

#include <array>

// This deployment's settings and markup for the information pages.
namespace veldrane {

class BuildingBase;
class Subtree;

struct MaxDisplayLevel {
    int level = 0;
    /// Whether a row that keeps its values secret follows for the next level.
    bool tease = false;

    bool operator==(const MaxDisplayLevel&) const = default;
};

namespace BuildInformationPopupVariant {

inline constexpr bool show_training_school_more_info = false;
inline constexpr bool force_additional_benefit_display = true;

MaxDisplayLevel GetMaxDisplayLevel(const BuildingBase& kind, int level);
constexpr bool ShouldUseSmartInfo(std::string_view /*uid*/) {
    return false;
}
constexpr bool ShouldShowAltarBonus(std::string_view bonus) {
    return bonus != "troop_defense_bonus" && bonus != "altar_is_active";
}

struct TitledBonus {
    std::string_view uid;
    /// A text key.
    std::string_view title;
};
constexpr std::array<TitledBonus, 3> GetAlchemyLabAdditionalBonuses() {
    return {{{"ric_att", "potion_attack_title"},
             {"ric_health", "potion_health_title"},
             {"ric_def", "potion_defense_title"}}};
}

struct TreasuryRow {
    enum Kind { Title, Header, Deposit, Spacer };

    Kind kind;
    /// Finished texts: one for a title, three for a header or a deposit.
    std::vector<std::string> cells = {};
    bool highlight = false;
};
using BonusFormatter = std::function<std::string(std::string_view unit, double value)>;
/// What each level allows of each deposit. It yields after each level, and so has to run in a task.
std::vector<TreasuryRow> GetTreasuryInfo(const BuildingBase& kind, int level, const BonusFormatter& format);

/// Appends to the element "popup_frame".
Subtree CreateNewSection(const Subtree& page, const Markup& section);
Markup createBuildingDescription(std::string_view descriptionKey);

} // namespace BuildInformationPopupVariant

namespace BuildDynamicInformationPopupVariant {

struct DisplayedBonus {
    std::string_view uid;
    bool absolute = false;
};
constexpr std::array<DisplayedBonus, 5> getDisplayedBonusTable() {
    return {{{"march_size", true},
             {"max_troop_count", true},
             {"march_slots"},
             {"alliance_helps"},
             {"legendary_trade_cap_receive"}}};
}

MaxDisplayLevel getMaxDisplayLevel(const BuildingBase& kind, int level);
/// Reaches to the next level that tells the player something new.
MaxDisplayLevel getMaxDisplayTowerLevel(const BuildingBase& kind, int level);
Markup getTowerInfoRowRml(std::string_view backgroundClass, int level, std::string_view description);

} // namespace BuildDynamicInformationPopupVariant

namespace BuildResourceBonusPopupVariant {

Markup bonusRML(std::string_view shadeClass, std::string_view leftText, std::string_view rightId,
                std::string_view rightClass, std::string_view rightText);

constexpr std::array<std::string_view, 9> getResourceOrder() {
    return {"resourcebonus_overall_income",     "resourcebonus_you_own",
            "resourcebonus_city_capacity",      "resourcebonus_upkeep",
            "resourcebonus_vip_resource_bonus", "resourcebonus_hero_resource_bonus",
            "resourcebonus_item_resource_buff", "resourcebonus_research_bonus",
            "resourcebonus_total_bonuses"};
}
constexpr std::array<std::string_view, 10> getCombatOrder() {
    return {"combatbonus_total_troops",      "combatbonus_total_marches",  "combatbonus_troops_per_march",
            "combatbonus_max_resource_load", "combatbonus_upkeep",         "combatbonus_traps",
            "combatbonus_wall_trap_cap",     "combatbonus_reinforcements", "combatbonus_hospitalized",
            "combatbonus_troop_cap"};
}

} // namespace BuildResourceBonusPopupVariant

} // namespace veldrane
