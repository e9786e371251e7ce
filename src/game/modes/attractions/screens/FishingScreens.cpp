/*
 * Builds the fishing hut page from the player's level data, the location records and the
 * inventory. Setup wires the two fixed buttons and listens to three record types; a change in one
 * of them runs showFishing, which rewrites the level block and then has showPlaces rebuild the
 * list of places. Clicks only send a request or use an item, so new state reaches the page through
 * the listeners. The free functions above the page class turn costs, benefits and requirements
 * into markup.
 */
#include "game/modes/attractions/screens/FishingScreens.h"

#include "base/Numbers.h"
#include "framework/core/format/NumberFormatter.h"
#include "framework/data/StaticData.h"
#include "framework/engine/Localizator.h"
#include "framework/net/NetRequest.h"
#include "framework/ui/documents/Documents.h"
#include "game/buildings/pages/BuildingPage.h"
#include "game/items/EmpireInventory.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/catalogue/use/ItemUse.h"
#include "game/items/currency/Currency.h"
#include "game/modes/attractions/FishingLevel.h"
#include "game/modes/attractions/FishingLocationDef.h"
#include "game/modes/attractions/FishingLocationState.h"
#include "game/rules/requirements/RequirementUid.h"
#include "game/rules/requirements/Requirements.h"

#include <algorithm>

namespace veldrane {

namespace {

// Currencies are asked first, so a uid known to both tables gets the currency's name. A uid known
// to neither is shown as it stands.
std::string costName(std::string_view uid) {
    if (const IDisplayable* currency = Currency::GetByUID(uid))
        return localize(currency->getName());
    const FavorItem* item = FavorItem::GetByUID(uid);
    return item ? localize(item->getName()) : std::string(uid);
}

Markup costRows(const CountMap& costs) {
    Markup rows;
    for (const auto& [uid, amount] : costs)
        rows += markup("<div class='hbox fishing-cost'><div class='grow'>{}</div><div class='gold'>{}</div></div>",
                       costName(uid), comma_format(amount));
    return rows;
}

// The benefit's uid doubles as its text key. Amounts are already percentages and are not scaled: 5
// reads "+5%".
Markup benefitRows(const Value& benefits) {
    Markup rows;
    for (const auto& [uid, amount] : benefits.fields())
        rows += markup("<div class='hbox fishing-benefit'><div class='grow'>{}</div><div class='good'>+{}%</div></div>",
                       localize(uid), comma_format(amount.number(), true));
    return rows;
}

// A place without a state record counts as open only if it is always available.
bool isOpen(const FishingLocationDef& location) {
    const Ref<FishingLocationState> state = FishingLocationState::Get(location.id());
    return location.isAlwaysAvailable() || (state && state->isLocationAvailable());
}

/// A line for each requirement of the place that the player does not meet yet: a building's or a research's level, or
/// a quest to finish.
Markup unmetLines(const FishingLocationDef& location) {
    Markup lines;
    for (const auto& [uid, row] : Requirements::checkRequirements(location.unlock_requirements()).resolved) {
        // Both a passed requirement and one whose key finds no static data leave this null and get
        // no line.
        const StaticData* needed = row.passed ? nullptr : StaticData::FetchByUID(RequirementUid::LookupKey(uid));
        if (!needed)
            continue;
        const std::string name = localize(needed->getName());
        lines += markup("<div>{}</div>", row.type == RequirementKind::kQuest
                                             ? localize("fishing_location_needs_quest", {{"name", name}})
                                             : localize("build_list_needs", {{"name", name}, {"level", row.need}}));
    }
    // The general line keeps a locked place from showing an empty block when no requirement above
    // could be named.
    return lines.empty() ? markup("<div>{}</div>", localize("fishing_location_needs")) : lines;
}

/// What a place shows beside its name: what it still needs, open for good or for a while, or what opening it costs
/// (nothing, for a free one).
Markup locationStatus(const FishingLocationDef& location) {
    // Tested before isOpen, so a locked place lists its needs even if its state says it is
    // available.
    if (!location.isUnlocked())
        return markup("<div class='bad fishing-needs'>{}</div>", unmetLines(location));
    if (isOpen(location)) {
        const Ref<FishingLocationState> state = FishingLocationState::Get(location.id());
        if (!location.isAlwaysAvailable() && state && state->duration() > 0)
            return markup("<div class='good'>{}</div>",
                          localize("fishing_location_open_for",
                                   {{"time", NumberFormatter::formatTimer(state->getRemainingTime())}}));
        return markup("<div class='good'>{}</div>", localize("fishing_location_open"));
    }
    const FishingLocationDef::EntryCost cost = location.getEntryCost();
    // A free place that opens for a while is opened again for nothing.
    if (!cost.uid)
        return markup("<div id='fishing_open_{}' class='button compact hbox'><div>{}</div></div>", location.id(),
                      localize("fishing_location_open_free"));
    // The id ends in the location's number, which showPlaces uses to attach the click; the two
    // must stay in step.
    return markup("<div id='fishing_open_{}' class='button compact premium hbox'><img class='icon tiny' src='{}'/>"
                  "<div>{}</div></div>",
                  location.id(), location.getEntryCostImage(), comma_format(cost.amount));
}

/// The owned item that gives fishing experience, in the catalogue's order; 0 when the player has none.
int experienceItem() {
    for (const FavorItem* item : FavorItem::GetByType(FishingScreens::kExperienceItems)) {
        if (EmpireInventory::CountItemById(item->id()) > 0)
            return item->id();
    }
    return 0;
}

/// The fishing hut: the building's own head, then the player's fishing level with its progress and the next level's
/// gains, the fishing places, and the ways to spend a bait, open a full level and open a place.
class FishingHutPage final : public GeneralBuildingPage {
    void setUp() override {
        GeneralBuildingPage::setUp();
        onClick("fishing_use_xp_btn", [this] { useExperience(); });
        onClick("fishing_unlock_btn", [this] { unlockLevel(); });
        // Refreshed from the records, which an answer updates only after its callback has run.
        listenTo<FishingLevel>([this] { showFishing(); });
        listenTo<FishingLocationState>([this] { showFishing(); });
        listenTo<EmpireInventory>([this] { showFishing(); });
        // Fills the page at once instead of waiting for a record to change.
        showFishing();
    }

    // The remaining time is written into the markup as plain text, so the places must be rebuilt
    // for it to move on. The level block shows no clock and is left alone.
    void refresh() override {
        GeneralBuildingPage::refresh();
        showPlaces();
    }

    void showFishing() {
        const FishingLevel::FormattedData data = FishingLevel::GetFormattedData();
        setLocalizedText("fishing_level", "fishing_level_number", {{"level", data.curr_level}});
        // Progress is a fraction, held between 0 and 1 so that the bar stays in its frame: 0.25
        // gives a width of 25%, and 1.3 stops at 100%.
        setProperty("fishing_xp_fill", "width", comma_format(std::clamp(data.xp_progress, 0.0, 1.0) * 100, true) + "%");
        setText("fishing_xp_text", data.xp_text);
        setVisible("fishing_level_state", data.is_level_locked || data.is_level_maxed);
        setLocalizedText("fishing_level_state",
                         data.is_level_maxed ? "fishing_level_maxed" : "fishing_level_unlock_next");
        // The costs may be absent, and they are dereferenced below only when this is true.
        const bool payable = data.is_level_locked && !data.is_level_maxed && data.next_unlock_costs;
        setVisible("fishing_unlock_costs", payable);
        setMarkup("fishing_unlock_costs", payable ? costRows(*data.next_unlock_costs) : Markup());
        setVisible("fishing_unlock_btn", payable);
        setLocalizedText("fishing_unlock_btn", "fishing_unlock_level", {{"level", data.next_level}});
        // Kept for unlockLevel, so that the request names the level the button showed.
        _nextLevel = data.next_level;
        setVisible("fishing_next_title", !data.is_level_maxed);
        // At the top level there is no next one, so the current level's benefits are listed, with
        // the title hidden above.
        setMarkup("fishing_next_benefits",
                  benefitRows(data.is_level_maxed ? data.curr_data.benefits : data.next_data.benefits));
        const int item = experienceItem();
        // The count covers only the item that the next click would use, not the sum of all
        // experience items.
        setEnabled("fishing_use_xp_btn", item != 0);
        setLocalizedText("fishing_use_xp_btn", "fishing_use_xp",
                         {{"count", comma_format(item ? EmpireInventory::CountItemById(item) : 0)}});
        showPlaces();
    }

    void showPlaces() {
        // Rows are appended below, so the old ones have to go first or each refresh would list the
        // places again.
        removeChildren("fishing_places");
        for (const FishingLocationDef* location : FishingLocationDef::GetAllSorted()) {
            append("fishing_places",
                   markup("<div class='row fishing-place' id='fishing_place_{}'><div class='grow'>{}</div>{}</div>",
                          location->uid(), localize(location->getName()), locationStatus(*location)));
            // The click keeps the id rather than the pointer and looks the location up again. It
            // is attached for every place, though only closed, unlocked ones draw a button.
            const int id = location->id();
            onClick("fishing_open_" + std::to_string(id), [this, id] { openPlace(id); });
        }
    }

    void useExperience() {
        // Looked up again at the click, because the stock may have changed since the button was
        // drawn.
        if (const int item = experienceItem())
            ItemUse::requestUse(item, false);
    }

    void unlockLevel() {
        // Fresh data is read here, so a click that comes after the level was opened or maxed sends
        // nothing.
        const FishingLevel::FormattedData data = FishingLevel::GetFormattedData();
        if (!data.is_level_locked || data.is_level_maxed)
            return;
        netWaitRequest({.controller = "fishing", .action = "unlock_level", .params = {{"level", _nextLevel}}});
    }

    void openPlace(int id) {
        const FishingLocationDef* location = FishingLocationDef::Get(id);
        // Repeats the conditions under which locationStatus draws the button, in case the place
        // has changed since.
        if (!location || !location->isUnlocked() || isOpen(*location))
            return;
        netWaitRequest({.controller = "fishing", .action = "unlock_location", .params = {{"location_id", id}}});
    }

    // Overwritten by the first showFishing during setup.
    int _nextLevel = 2;
};

} // namespace

void FishingScreens::Register() {
    Documents::Register<FishingHutPage>(kHutPage);
}

} // namespace veldrane
