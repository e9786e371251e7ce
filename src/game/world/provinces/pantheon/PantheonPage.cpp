/*
 * Builds the pantheon page and keeps its rows in step with the city's toggles and resources.
 * Loading registers the listeners and then builds one row per displayable toggle under its
 * category; from then on changes only refill the existing rows, found again by their element ids.
 * RowState decides what a row's button shows and is asked again when the button is pressed, so
 * both follow the same rules. A press only sends a request; the row changes when a refresh follows
 * from synced data.
 */
#include "game/world/provinces/pantheon/PantheonPage.h"

#include "base/Numbers.h"
#include "framework/core/format/NumberFormatter.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "game/app/utils/BonusText.h"
#include "game/buildings/model/Building.h"
#include "game/buildings/model/BuildingLevel.h"
#include "game/city/City.h"
#include "game/city/CityResource.h"
#include "game/rules/bonuses/NamedBonus.h"
#include "game/world/provinces/pantheon/CityPantheonToggle.h"

#include <algorithm>
#include <fmt/core.h>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace veldrane {

namespace {

/// How a row of each state shows its button.
struct Look {
    std::string_view state;
    std::string_view style;
    std::string_view text;
};
// Holds no entry for the uncached state, and refreshRow relies on that to hide the button. A new
// row state needs an entry here to get a visible button.
constexpr Look kLooks[] = {
    {PantheonUtils::kRowStateRequirementsUnmet, PantheonUtils::kButtonStyleRequirementsUnmet,
     "pantheon_requirements_unmet"},
    {PantheonUtils::kRowStateCostUnmet, PantheonUtils::kButtonStyleCostUnmet, "pantheon_cost_unmet"},
    {PantheonUtils::kRowStateCanActivate, PantheonUtils::kButtonStyleCanActivate, "pantheon_activate"},
    {PantheonUtils::kRowStateCanDeactivate, PantheonUtils::kButtonStyleCanDeactivate, "pantheon_deactivate"},
};

bool isActive(const PantheonToggle& toggle) {
    const Ref<City> city = City::current();
    // Records are looked up by city id and toggle id joined with a dot, so city 12 and toggle 3
    // give "12.3". A toggle without a record counts as off.
    const Ref<CityPantheonToggle> record =
        city ? CityPantheonToggle::Get(fmt::format("{}.{}", city->id(), toggle.id())) : nullptr;
    return record && record->isActive();
}

// Counts only displayable toggles, so an active record that has no row on the page does not use up
// one of the places that press checks.
int activeCount() {
    const std::set<int>& displayable = PantheonToggle::GetDisplayToggleIds();
    int count = 0;
    for (const Ref<CityPantheonToggle>& record : CityPantheonToggle::GetAll())
        count += record->isActive() && displayable.contains(record->toggle_id());
    return count;
}

int mostActive() {
    const Ref<City> city = City::current();
    // No city means a limit of 0, which lets no toggle be switched on.
    return city ? toInt(city->getCityBonus(PantheonToggle::kMaxActiveTogglesBonusUid)) : 0;
}

// Both the row's markup and the later lookup in refreshRow use this id, so toggle 3 is "toggle_3"
// in each; if the two differed, rows would stay unfilled.
std::string idOf(const PantheonToggle& toggle) {
    return "toggle_" + std::to_string(toggle.id());
}

/// The toggles of a category in the sheet's order; a toggle that names no category of the sheet goes under the first.
std::vector<const PantheonToggle*> togglesOf(const PantheonCategory& category, bool first) {
    std::vector<const PantheonToggle*> toggles;
    const std::set<int>& displayable = PantheonToggle::GetDisplayToggleIds();
    for (const PantheonToggle* toggle : PantheonToggle::GetAll()) {
        if (!displayable.contains(toggle->id()))
            continue;
        const std::string named = toggle->text("category"_k);
        // The fallback applies only when the named category does not exist at all. A toggle that
        // names another existing category is left for that one, so no toggle is listed twice.
        if (named == category.uid() || (first && !PantheonCategory::GetByUID(named)))
            toggles.push_back(toggle);
    }
    return toggles;
}

/// The combats of the toggle, as its categories name them; a category that still lacks its unlock says so.
std::string combatsOf(const PantheonToggle& toggle) {
    std::vector<std::string> combats;
    const Value uids = toggle.field("combat_category_uids"_k);
    for (const Value& uid : uids.items()) {
        const PantheonCombatCategory* category = PantheonCombatCategory::GetByUID(uid.toString());
        if (!category)
            continue;
        const std::string name = localize(category->text("name"_k));
        combats.push_back(category->isUnlocked() ? name : localize("pantheon_combat_locked", {{"name", name}}));
    }
    std::string text;
    for (const std::string& combat : combats)
        text += (text.empty() ? "" : "; ") + combat;
    return text;
}

std::string costOf(const PantheonToggle& toggle) {
    // Uses the display level, so a toggle at level 0 shows the cost of level 1 instead of nothing.
    const int level = toggle.getDisplayToggleLevel();
    const PantheonToggle::Costs costs = toggle.getCostsByLevel(level);
    const auto found = costs.find(PantheonToggle::kCurrency);
    // Only the amount in kCurrency is shown, and a cost map without that currency reads as 0.
    const double amount = found == costs.end() ? 0 : found->second;
    return localize(toggle.cost_type() == PantheonToggle::kPerMarch ? "pantheon_cost_per_march"
                                                                    : "pantheon_cost_per_troop",
                    {{"amount", NumberFormatter::localize(amount)}});
}

/// A bonus list as the page shows it: "+10% Troop attack, ...".
std::string bonusesText(const std::map<std::string, double, std::less<>>& bonuses) {
    std::string text;
    for (const auto& [uid, value] : bonuses) {
        const NamedBonus* bonus = NamedBonus::GetByUID(uid);
        const std::string shown = localizeBonusByUID(value, uid, true);
        // A uid without a bonus record or without a text for its value is left out before the
        // separator is added, so no stray comma appears.
        if (!bonus || shown.empty())
            continue;
        text += (text.empty() ? "" : ", ") + shown + " " + localize(bonus->name());
    }
    return text;
}

/// The level's benefits, each raised by the gods' bonuses of the city for this toggle.
std::string benefitsOf(const PantheonToggle& toggle) {
    const Ref<City> city = City::current();
    std::map<std::string, double, std::less<>> raised;
    // Starts from the display level's values, so a toggle at level 0 previews level 1. Each value
    // is raised separately, since god bonuses are tied to a toggle and bonus pair; without a city
    // the plain sheet values are shown.
    for (const auto& [uid, value] : toggle.getBonusesByLevel(toggle.getDisplayToggleLevel()))
        raised[uid] = city ? PantheonToggleTarget::ApplyBonuses(*city, uid, value, toggle.uid()) : value;
    return bonusesText(raised);
}

/// Why a toggle that the city's bonuses leave at level 0 cannot be called on: the building level that first raises it.
std::string reasonOf(const PantheonToggle& toggle) {
    const std::string name = localize(toggle.name());
    // Looks for the building level that raises the bonus behind the toggle's level. When no
    // building does, the text names only the toggle; when the building has no localized name, its
    // uid is shown.
    const BuildingLevel raising = Building::GetLowestBuildingReqForBonus(toggle.level_bonus_uid());
    if (!raising)
        return localize("pantheon_requirement_none", {{"name", name}});
    return localize("pantheon_requirement_level",
                    {{"name", name},
                     {"building", Building::GetLocalizedName(raising.uid()).value_or(raising.uid())},
                     {"level", raising.level()}});
}

} // namespace

std::string_view PantheonPage::RowState(const PantheonToggle& toggle) {
    const Ref<City> city = City::current();
    if (!city)
        return PantheonUtils::kRowStateUncached;
    // Tested before the level, so that a toggle that is already on can still be released when its
    // level no longer has a record.
    if (isActive(toggle))
        return PantheonUtils::kRowStateCanDeactivate;
    // Asks for the record of the current level, not of the display level, so the level 1 preview
    // on the row does not make the toggle count as available.
    if (!toggle.getPantheonToggleLevel())
        return PantheonUtils::kRowStateRequirementsUnmet;
    // Calling on a blessing asks for the devotion of one troop's battle, or of one battle of a march.
    CountMap costs;
    for (const auto& [currency, cost] : toggle.getTotalCosts(1, PantheonCombatType::kAttacker, false))
        costs[currency] = cost;
    if (city->hasNeededResources(costs))
        return PantheonUtils::kRowStateCostUnmet;
    return PantheonUtils::kRowStateCanActivate;
}

void PantheonPage::onLoad() {
    publish("getTopTitle", [] { return localize("building_u_pantheon_display_name"); });
    // The level comes from the page's parameters and is written once here; refresh does not touch
    // it.
    const int builtLevel = param("level"_k).integer();
    setLocalizedText("level", builtLevel > 0 ? "building_level" : "building_not_built", {{"level", builtLevel}});
    // Switching a toggle changes the first kind of record and spending or gaining changes the
    // second, and either can alter any row's state, so both refresh the whole page.
    listenTo<CityPantheonToggle>([this] { refresh(); });
    listenTo<CityResource>([this] { refresh(); });
    list();
}

void PantheonPage::list() {
    // Clears the rows and category headings first, as appending to a filled list would repeat them
    // and their ids.
    removeChildren("toggle_list");
    bool first = true;
    for (const PantheonCategory* category : PantheonCategory::GetAll()) {
        const std::vector<const PantheonToggle*> toggles = togglesOf(*category, first);
        // Cleared before the empty check, so the fallback for unknown categories stays with the
        // sheet's first category and does not move to the first one that has toggles.
        first = false;
        if (toggles.empty())
            continue;
        append("toggle_list", markup("<div class='pantheon_category'></div>"))
            .setLocalizedText("", category->text("name"_k));
        for (const PantheonToggle* toggle : toggles) {
            const Subtree row =
                append("toggle_list",
                       markup("<div class='pantheon_row' id='{}'><div id='name' class='title'/><div id='combats' "
                              "class='muted'/><div id='benefits'/><div id='cost' class='muted'/><div id='reason' "
                              "class='muted hide'/><div id='button' class='button'/></div>",
                              idOf(*toggle)));
            // The handler keeps a pointer to the toggle's static record, so that record has to
            // outlive the row.
            row.onClick("button", [this, toggle] { press(*toggle); });
        }
    }
    // The rows are created without text, so this call fills them.
    refresh();
}

void PantheonPage::refresh() {
    const Ref<City> city = City::current();
    setLocalizedText("active_count", "pantheon_active_count", {{"count", activeCount()}, {"max", mostActive()}});
    const std::string favour = bonusesText(PantheonToggleTarget::GetAllActiveGodBonuses());
    setVisible("god_favour", !favour.empty());
    if (!favour.empty())
        setLocalizedText("god_favour", "pantheon_god_favour", {{"bonuses", favour}});
    // Without a city the balance keeps its earlier text, while the active count above falls back
    // to a limit of 0.
    if (city) {
        setLocalizedText("balance", "pantheon_balance",
                         {{"amount", NumberFormatter::localize(city->getResourceByUID(PantheonToggle::kCurrency))}});
    }
    for (const PantheonToggle* toggle : PantheonToggle::GetAll())
        if (PantheonToggle::GetDisplayToggleIds().contains(toggle->id()))
            refreshRow(*toggle);
}

void PantheonPage::refreshRow(const PantheonToggle& toggle) {
    const Subtree row = within(idOf(toggle));
    // A refresh may find no row for the toggle, for example before list has run, and then leaves
    // it alone.
    if (!row.root())
        return;
    // getToggleName gives a bare key below level 1, so that case is localized here; from level 1
    // on the name already includes the level.
    row.setText("name", toggle.getTogglesLevel() < 1 ? localize(toggle.name()) : toggle.getToggleName());
    row.setText("combats", combatsOf(toggle));
    row.setText("benefits", benefitsOf(toggle));
    row.setText("cost", costOf(toggle));
    const std::string_view state = RowState(toggle);
    const bool unmet = state == PantheonUtils::kRowStateRequirementsUnmet;
    row.setVisible("reason", unmet);
    if (unmet)
        row.setText("reason", reasonOf(toggle));
    // Clears every style before one is set, since a row that goes from one state to another would
    // otherwise keep the old class beside the new one.
    for (const Look& each : kLooks)
        row.setClass("button", each.style, false);
    const auto look = std::ranges::find(kLooks, state, &Look::state);
    row.setVisible("button", look != std::end(kLooks));
    if (look == std::end(kLooks))
        return;
    row.setClass("button", look->style);
    row.setLocalizedText("button", std::string(look->text));
    // The two unmet states still show a button with their text, but it is disabled; only
    // activating and releasing can be pressed.
    row.setEnabled("button",
                   state == PantheonUtils::kRowStateCanActivate || state == PantheonUtils::kRowStateCanDeactivate);
}

void PantheonPage::press(const PantheonToggle& toggle) {
    // The state is worked out afresh, because the data may have changed since the row was drawn.
    const std::string_view state = RowState(toggle);
    if (state == PantheonUtils::kRowStateCanDeactivate) {
        netWaitRequest(
            {.controller = "pantheon", .action = "deactivate_toggle", .params = {{"toggle_id", toggle.id()}}});
        return;
    }
    if (state != PantheonUtils::kRowStateCanActivate)
        return;
    // The limit is checked only when switching on. With 2 active and a limit of 2 the popup
    // appears and no request is sent, while releasing, handled above, stays possible at the limit.
    if (activeCount() >= mostActive()) {
        CommonPopups::Error({.title = "error_popup_title", .description = "pantheon_too_many_active"});
        return;
    }
    netWaitRequest({.controller = "pantheon", .action = "activate_toggle", .params = {{"toggle_id", toggle.id()}}});
}

} // namespace veldrane
