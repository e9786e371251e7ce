/*
 * Shows what raising a building by several levels takes and sends the purchase. onLoad wires the
 * buttons and listeners, replan fetches the needs for each level on offer, and select settles the
 * level and has showNeeds draw its rows. Changes to buildings or to the inventory come back
 * through replan, so the list follows the stock. upgrade sends the needs of the selected level
 * from the same plan that the list was drawn from.
 */
#include "game/buildings/popups/MultiUpgradePopup.h"

#include "base/Numbers.h"
#include "framework/core/format/TimeFormatter.h"
#include "framework/engine/Localizator.h"
#include "framework/engine/audio/AudioEngine.h"
#include "framework/engine/audio/Sounds.h"
#include "game/buildings/actions/BuildingActions.h"
#include "game/buildings/model/Building.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/buildings/popups/NeedRow.h"
#include "game/city/City.h"
#include "game/items/EmpireInventory.h"

#include <cmath>

namespace veldrane {

namespace {

using Speedups = std::map<std::string, MultiLevelHelper::SpeedupChoice>;

// Each tier in needs.time gets an entry, even if the stock yields no items for it, so its row
// still appears with the shortfall.
Speedups chooseSpeedups(const MultiLevelHelper::Needs& needs) {
    Speedups byTier;
    for (const auto& [tier, seconds] : needs.time)
        byTier[tier] = InstantUpgradeManager::GetSpeedupItemsToCoverValue(seconds, "", tier);
    return byTier;
}

/// An amount of time, not a countdown: "2h 17m", where a timer's "02:17:00" would read as a time of day.
NeedRow timeRow(const BigNumber& need, const BigNumber& covered) {
    // Rounds the covered time down and the need up, so that a shortfall stays visible: 89.6 of
    // 90.2 seconds becomes 89 of 91, where plain rounding would give 90 of 90 beside a cross. The
    // mark itself compares the unrounded values.
    return {.image = "icon_speedup.svg",
            .name = localize("multi_upgrade_speedups"),
            .amount =
                localize("building_need_amount", {{"have", TimeFormatter::HumanFormat(std::floor(covered.toScalar()))},
                                                  {"need", TimeFormatter::HumanFormat(std::ceil(need.toScalar()))}}),
            .met = covered >= need};
}

NeedRow prerequisiteRow(const std::string& uid, const InstantUpgradeManager::RequiredBuilding& required) {
    const StaticData* kind = StaticData::FetchByUID(uid);
    return {.image = kind ? kind->getImage() : std::string(),
            .name = kind ? localize(kind->getName()) : uid,
            .amount = localize(required.highest > 0 ? "multi_upgrade_levels" : "multi_upgrade_not_built",
                               {{"from", required.highest}, {"to", required.req}}),
            .met = required.highest > 0};
}

} // namespace

void MultiUpgradePopup::onLoad() {
    _building = City::current()->getBuildingAtSlot(param("slot"_k).integer());
    // Past this point _building is set, and the other methods use it without a test.
    if (!_building)
        return close();
    MultiLevelHelper::AddListener();
    // The listener only reacts to later changes, so whatever was cached before it is dropped once
    // here.
    InstantUpgradeManager::ClearSpeedupCache();

    setLocalizedText("title", _building->getName());
    closeOnClick("close");
    onClick("fewer", [this] { select(_target - 1); });
    onClick("more", [this] { select(_target + 1); });
    onClick("ok", [this] { upgrade(); });
    onClick("redirect", [this] {
        close();
        InstantUpgradeManager::RedirectUpgradeXPage(_plan);
    });
    listenTo<SyncedBuilding>([this] { replan(); });
    listenTo<EmpireInventory>([this] { replan(); });
    replan();
}

void MultiUpgradePopup::replan() {
    _plan = InstantUpgradeManager::GetCumulativeNeedsAndRewards(_building->slot());
    setVisible("redirect", _plan.next_goto.has_value());
    setVisible("plan", !_plan.per_order.empty());
    setVisible("no_plan", _plan.per_order.empty());
    setLocalizedText("no_plan", _plan.next_goto ? "multi_upgrade_blocked" : "multi_upgrade_at_top");
    // A _target of 0 means that nothing was selected yet, and the popup then opens on the highest
    // level available: level 5 with 3 available gives 8. Later calls keep the player's level,
    // which select fits into the new plan.
    select(_target > 0 ? _target : _building->getLevel() + _plan.available);
}

void MultiUpgradePopup::select(int level) {
    // Disabled before the early return, so an empty plan cannot leave the button usable from an
    // earlier one.
    setEnabled("ok", false);
    if (_plan.per_order.empty())
        return;
    // The map is ordered by level, so its ends are the limits. The levels between them must have
    // no gaps, because at() below throws for a missing one.
    const int lowest = _plan.per_order.begin()->first;
    const int highest = _plan.per_order.rbegin()->first;
    _target = clamp(level, lowest, highest);
    setLocalizedText("levels", "multi_upgrade_levels", {{"from", _building->getLevel()}, {"to", _target}});
    setEnabled("fewer", _target > lowest);
    setEnabled("more", _target < highest);
    // With a lowest level of 6 and 3 available, 6, 7 and 8 can be bought; 9 can still be viewed,
    // but not bought.
    setEnabled("ok", _target < lowest + _plan.available && !_building->isInProgress());
    showNeeds(_plan.per_order.at(_target));
}

void MultiUpgradePopup::showNeeds(const InstantUpgradeManager::Cumulative& needs) const {
    removeChildren("needs");
    for (const auto& [uid, required] : needs.required_buildings) {
        if (required.highest < required.req)
            prerequisiteRow(uid, required).appendTo(*this);
    }
    for (const auto& [uid, amount] : needs.resources)
        NeedRow::OfAmount(uid, amount.toScalar(), City::current()->getResourceByUID(uid)).appendTo(*this);
    for (const auto& [uid, count] : needs.items)
        NeedRow::OfAmount(uid, count.toScalar(), EmpireInventory::CountItem(uid)).appendTo(*this);
    // The tiers in the choice come from needs.time, so at() always finds its entry.
    for (const auto& [tier, choice] : chooseSpeedups(needs))
        timeRow(needs.time.at(tier), InstantUpgradeManager::AccumulateSpeedupTime(choice, tier)).appendTo(*this);
}

void MultiUpgradePopup::upgrade() {
    // This reference points into _plan, which a replan replaces. It is used only to build the
    // request, and the callback does not capture it.
    const InstantUpgradeManager::Cumulative& needs = _plan.per_order.at(_target);
    netRequest({
        .controller = "city",
        .action = "upgrade_levels",
        .params = {{"slot_id", _building->slot()},
                   {"level", _target},
                   {"speedups_json", InstantUpgradeManager::GetSpeedupsJson(chooseSpeedups(needs))},
                   {"costs_json", InstantUpgradeManager::GetCostsJson(needs)}},
        .callback =
            [this](const Value&) {
                AudioEngine::GetInstance().playSound(Sounds::buildingInstantBuildBtn);
                close();
                BuildingUtils::ClosePages(City::GetSceneName());
            },
    });
}

} // namespace veldrane
