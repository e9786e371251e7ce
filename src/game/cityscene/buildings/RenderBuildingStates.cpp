// The rules by which a city building's art shows what the building is doing.

#include "framework/data/GameFeatureProvince.h"
#include "framework/data/SheetConstants.h"
#include "game/buildings/model/Building.h"
#include "game/buildings/model/BuildingSlot.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/city/City.h"
#include "game/city/buffs/CityActivePotion.h"
#include "game/city/production/CityBuildingProduction.h"
#include "game/cityscene/buildings/RenderBuilding.h"
#include "game/crafting/CraftSet.h"
#include "game/crafting/SyncedCrafting.h"
#include "game/events/GameEventSolo.h"
#include "game/events/GameEvents.h"
#include "game/items/currency/CurrencyWatcher.h"
#include "game/military/heroes/beasts/SyncedBeastUnit.h"
#include "game/military/marches/EmpireMissile.h"
#include "game/military/troops/TroopOrders.h"
#include "game/military/troops/Unit.h"
#include "game/rules/requirements/Requirements.h"
#include "game/store/chests/EmpireSpenderChest.h"
#include "game/world/provinces/pantheon/CityPantheonToggle.h"
#include "platform/app/ServerTime.h"

#include <algorithm>

namespace veldrane {

namespace {

using State = RenderBuildingBase::State;

// Rules bound to one uid. GetStateCallBack searches this table before it looks at the kind's sheet
// data, so a uid listed here gets this rule and none of the general ones. The lambdas capture
// nothing, which lets them convert to plain function pointers.
constexpr std::pair<std::string_view, void (*)(RenderBuilding&)> stateCallBack[] = {
    {"building_c_urban_academy", [](RenderBuilding& it) { it.updateUniversityState(); }},
    {"building_u_black_market", [](RenderBuilding& it) { it.updateBlackMarketState(); }},
    {"building_c_alchemylab", [](RenderBuilding& it) { it.updateAlchemyLabState(); }},
    {"building_c_urban_enchantershall", [](RenderBuilding& it) { it.updateFusingFurnaceState(); }},
    {"building_u_pantheon", [](RenderBuilding& it) { it.updatePantheonState(); }},
    {"building_u_bestiary", [](RenderBuilding& it) { it.updateBestiaryState(); }},
    {"building_u_spender_rewards", [](RenderBuilding& it) { it.updateTravelingSalesmanState(); }},
    {"building_u_dragon_den", [](RenderBuilding& it) { it.updateIconBuildingState(BuildingSlot::BEAST_DEN); }},
    {"building_u_mount_stables", [](RenderBuilding& it) { it.updateIconBuildingState(BuildingSlot::MOUNT_STABLES); }},
    {"building_u_missile_silo", [](RenderBuilding& it) { it.updateMissileSiloState(); }},
};

/// By the class of the record that a kind's first level names as its unlock action.
constexpr std::pair<std::string_view, std::string_view> unlockActionStateMap[] = {
    {"ArmyPowerAttackData", State::UNLOCK_ATTACK},
    {"ArmyRecruitData", State::UNLOCK_RESCUE},
    {"RTCombatAttackData", State::UNLOCK_RT_COMBAT},
};

/// The first that holds is shown.
constexpr std::pair<int, std::string_view> kMissileStates[] = {
    {EmpireMissile::STATE_READY, "ReadyToLaunch"},
    {EmpireMissile::STATE_READY_TO_PREPARE, "ReadyToPrepare"},
    {EmpireMissile::STATE_PREPARING, "Preparing"},
    {EmpireMissile::STATE_COOLDOWN, "OnCooldown"},
};

constexpr std::string_view kMarketOpen = "open";
constexpr std::string_view kMarketClosing = "endingsoon";

/// Empty when there is none.
std::string_view unlockActionState(const Building* kind) {
    const std::optional<std::string> action = kind ? kind->getLevel(1).unlock_action() : std::nullopt;
    // Both steps may come up empty: a kind without an unlock action, or an action whose uid finds
    // no record. Either way the loop matches nothing and the result is empty.
    const StaticData* record = action ? StaticData::FetchByUID(*action) : nullptr;
    for (const auto& [className, state] : unlockActionStateMap) {
        if (record && record->classname() == className)
            return state;
    }
    return {};
}

/// Empty while it is closed.
std::string_view marketState() {
    if (!GameFeatureProvince::isActive("BlackMarketFeature"))
        return {};
    const double closeSoon = SheetConstants::GetNumber("MISC", "BLACK_MARKET_CLOSE_SOON_TIME_SECONDS", 3600);
    std::string_view state;
    for (const Ref<GameEventSolo>& event : GameEventSolo::GetVisibleEventsOfType(GameEvents::kIsCityMarketEvent)) {
        if (!event->isRunning())
            continue;
        // One running event near its end decides at once. With a threshold of 3600, an event with
        // 3599 seconds left counts as closing, one with exactly 3600 as open.
        if (event->getEndTime() - serverTime() < closeSoon)
            return kMarketClosing;
        // No return yet, because a later event may still be closing: with two hours left on the
        // first and ten minutes on the second, the market shows as closing.
        state = kMarketOpen;
    }
    return state;
}

// Gives the names of the art states that the slot's production calls for now. The full and partial
// states are named by the item's own data, so they differ between items, and an item without such
// a name adds no request.
std::set<std::string> productionStates(int slot) {
    const CityBuildingProduction::State production = CityBuildingProduction::GetProductionState(slot);
    const Fields item = CityBuildingProduction::GetCurProductionItemLevelData(slot);

    // Where two name the same state, the later decides.
    std::map<std::string, bool> requests{
        {std::string(State::STOPPED), production == CityBuildingProduction::STATE_STOPPED}};
    if (const auto full = item.nonEmptyText("full_cap_image"_k))
        requests[*full] = production == CityBuildingProduction::STATE_FULL;
    // If full and partial both name "cap" and the production is ready, the full entry first writes
    // false and this one then true, so "cap" is shown.
    if (const auto partial = item.nonEmptyText("partial_cap_image"_k))
        requests[*partial] = production == CityBuildingProduction::STATE_READY;

    std::set<std::string> states;
    for (const auto& [state, wanted] : requests) {
        if (wanted)
            states.insert(state);
    }
    return states;
}

} // namespace

// The first rule that fits wins and the rest are not asked: table, unlock action, repair,
// obstacle, production. A kind that both needs repair and produces therefore gets the repair rule
// only. The callback is empty for an unknown uid or a kind that fits no rule.
RenderBuilding::StateCallback RenderBuilding::GetStateCallBack(std::string_view forUid) {
    for (const auto& [kindUid, callback] : stateCallBack) {
        if (kindUid == forUid)
            return callback;
    }
    const Building* kind = Building::GetByUID(forUid);
    if (!kind)
        return {};
    if (HasUnlockActionToSetState(kind))
        return &RenderBuilding::updateUnlockActionState;
    if (kind->needs_repair())
        return &RenderBuilding::updateRepairState;
    if (kind->isObstacle())
        return &RenderBuilding::updateObstacleClearIcons;
    if (kind->getLevel(1).firstProductionItem())
        return &RenderBuilding::updateRssGenState;
    return {};
}

void RenderBuilding::runStateCallBack() {
    // Every state below reads the current city; while none is known (a switch of cities) the states stand as they are.
    if (!City::current())
        return;
    // An empty callback tests false, so a building without a rule keeps its states.
    if (const StateCallback callback = GetStateCallBack(uid))
        callback(*this);
}

// Rules of one kind of building

void RenderBuilding::updateUniversityState() {
    // The two states are opposites, so one call always sets one and clears the other.
    const bool busy = inBuildAction || City::current()->isResearchBusy();
    setState(State::BUSY, busy);
    setState(State::NOT_RESEARCHING, !busy);
}

void RenderBuilding::updateTravelingSalesmanState() {
    const bool hasChest = EmpireSpenderChest::IsAnyAvailable() || EmpireSpenderChest::IsAnyUnlocked();
    setState(State::ON, hasChest);
    setState(State::OFF, !hasChest);
}

// This rule is not in stateCallBack, so runStateCallBack and its test for a current city do not
// stand before it. The caller has to make sure that a city is known; the same holds for the
// training grounds, officers, armory and mercenary rules below.
void RenderBuilding::updateWallState() {
    setState(State::BUSY, City::current()->getTrainInProgressAtLocation(Unit::LocationId::WALL) && !isFogged());
}

void RenderBuilding::updateTrainingGroundsState() {
    setState(State::BUSY, City::current()->getTrainInProgressAtLocation(Unit::LocationId::BARRACK) && !isFogged());
}

void RenderBuilding::updateOfficersTrainingGroundsState() {
    const Ref<ConvertingOrder> order = ConvertingOrder::GetConvertInProgress(City::current()->id());
    // An order counts as under way only when it has both a start and an end.
    setState(State::BUSY, order && order->starts() && order->ends() && !isFogged());
}

void RenderBuilding::updateArmoryState() {
    const Ref<SyncedCrafting> crafting = SyncedCrafting::Get(City::current()->id());
    setState(State::BUSY, crafting && crafting->isCrafting() && !isFogged());
}

void RenderBuilding::updateMercBarrackState() {
    // A unit without a bonus needs only to be a mercenary that is not hidden; one that names a
    // bonus also needs the city's value for it to be above zero.
    const auto canBeHired = [](const Unit* unit) {
        const std::optional<std::string> bonus = unit->trainable_bonus();
        return unit->isMercBarracksUnit() && !unit->shouldHide() &&
               (!bonus || City::current()->getCityBonus(*bonus) > 0);
    };
    // Fog is tested first, which spares the walk over all units when nothing would be shown.
    setState(State::TRAINING_AVAILABLE, !isFogged() && std::ranges::any_of(Unit::GetAll(), canBeHired));
}

void RenderBuilding::updateBlackMarketState() {
    const std::string_view state = marketState();
    // Both names are cleared, whichever was shown last.
    if (state.empty() || isFogged())
        showOnly({}, {kMarketOpen, kMarketClosing});
    else if (state != _marketState)
        addState(state);
    _marketState = state;
}

void RenderBuilding::updateAlchemyLabState() {
    setState("active_glow", CityActivePotion::GetActivePotion() && !isFogged());
}

void RenderBuilding::updateFusingFurnaceState() {
    // The feature counts as new while it is active and the city's bonus is still zero or less. At
    // a bonus of 1, "newfeature" goes and the usual animation returns.
    const bool isNew = GameFeatureProvince::isActive("SetGearLevelFeature") &&
                       City::current()->getCityBonus(CraftSet::kLevelUpEnabledBonus) <= 0;
    setState("newfeature", isNew);
    setState(State::ANIMATION, !isNew);
}

void RenderBuilding::updatePantheonState() {
    setState("active", CityPantheonToggle::HasActiveToggle());
}

void RenderBuilding::updateBestiaryState() {
    addState("active");
}

// Shared by the dragon den and the mount stables, which differ only in the slot type passed on.
// With the feature off, the states stay as they are.
void RenderBuilding::updateIconBuildingState(std::string_view building_slot_type) {
    if (!GameFeatureProvince::isActive("DragonDenUnlockFeature"))
        return;
    const Ref<SyncedBuilding> building = getSyncedBuilding();
    // The field is tested before it is read: a building without an unlock time counts as locked,
    // as does one whose time has not yet passed.
    const bool unlocked = building && building->has("unlock_time"_k) && building->unlock_time() < serverTime();
    const SyncedBeastUnit::BuildingState state = unlocked
                                                     ? SyncedBeastUnit::GetBuildingStateForLocation(building_slot_type)
                                                     : SyncedBeastUnit::kBuildingStateLocked;

    const bool healthy = state == SyncedBeastUnit::kBuildingStateNormal;
    const bool wounded = state == SyncedBeastUnit::kBuildingStateWounded;
    setState("locked", state == SyncedBeastUnit::kBuildingStateLocked);
    setState("unlocked", state == SyncedBeastUnit::kBuildingStateUnlocked);
    setState("Normal", healthy);
    setState("Wounded", wounded);
    // The animation runs only for a normal or wounded beast; locked and unlocked stop it.
    setState(State::ANIMATION, healthy || wounded);
}

void RenderBuilding::updateMissileSiloState() {
    bool found = false;
    // Each row is set, not just the winner, so that a state shown earlier is cleared. With one
    // missile ready and another preparing, "ReadyToLaunch" goes on and the other three go off.
    // Once found is true, the remaining rows are no longer looked up.
    for (const auto& [missileState, artState] : kMissileStates) {
        const bool shown = !found && EmpireMissile::HasAnyMissileByState(missileState);
        setState(artState, shown);
        found = found || shown;
    }
}

void RenderBuilding::updateGachaState() {
    // The premium draw has precedence: with both amounts above zero, only the epic state is shown.
    const bool epic = CurrencyWatcher::GetAmount("stam_gacha_premium_free") > 0;
    setState(State::GACHA_EPIC, epic);
    setState(State::GACHA_ADVANCE, !epic && CurrencyWatcher::GetAmount("stam_gacha_standard_free") > 0);
}

// Rules that follow from the sheet

void RenderBuilding::updateRssGenState() {
    // Without a production record, the states and the remembered set both stay untouched, so they
    // still agree at the next call.
    if (!CityBuildingProduction::Get(City::current()->id(), slot))
        return;
    // Fog gives an empty set, so the second loop then takes down whatever was shown before.
    std::set<std::string> shown = isFogged() ? std::set<std::string>() : productionStates(slot);
    // Only the difference from the last call is applied. Going from {a, b} to {b, c}, this loop
    // adds c, the next removes a, and b is not touched.
    for (const std::string& state : shown) {
        if (!_productionStates.contains(state))
            addState(state, true);
    }
    for (const std::string& state : _productionStates) {
        if (!shown.contains(state))
            removeState(state);
    }
    // Replaced last, because both loops compare with the old set.
    _productionStates = std::move(shown);
}

bool RenderBuilding::HasUnlockActionToSetState(const Building* buildingData) {
    return !unlockActionState(buildingData).empty();
}

// Returns whether a state was shown. On false nothing is removed; taking down an outdated state is
// the work of checkUnlockActionState.
bool RenderBuilding::updateUnlockActionState() {
    const std::string_view state = unlockActionState(Building::GetByUID(uid));
    if (state.empty() || isFogged())
        return false;
    // Remembered because the name cannot be derived from the uid any more once the building has
    // changed to another kind.
    _unlockActionState = state;
    addState(state, true);
    return true;
}

void RenderBuilding::checkUnlockActionState() {
    // The exchange hands the old name to removeState and empties the member, so the next call
    // finds nothing to remove.
    if (!_unlockActionState.empty() && !HasUnlockActionToSetState(Building::GetByUID(uid)))
        removeState(std::exchange(_unlockActionState, {}));
}

void RenderBuilding::updateRepairState() {
    const Ref<SyncedBuilding> building = getSyncedBuilding();
    if (!building || !building->definition())
        return;
    const BuildingLevel& definition = building->definition();
    const Building* kind = building->getBuilding();
    // Destroyed means that the level offers actions, the kind needs repair and no fog lies over
    // it; if one of these fails, both states below are cleared.
    const bool destroyed = !definition.actions().empty() && kind && kind->needs_repair() && !isFogged();

    setState(State::DESTROYED, destroyed);
    // The ruin shows whatever the player can afford to do about it; the repair mark also needs the
    // requirements to pass. With these unmet, DESTROYED stays on and NEEDS_REPAIR goes.
    if (destroyed && Requirements::checkRequirements(definition.repair_icon_requirements()).passed())
        addState(State::NEEDS_REPAIR, true);
    else
        removeState(State::NEEDS_REPAIR);
}

void RenderBuilding::updateObstacleClearIcons() {
    const Building* kind = Building::GetByUID(uid);
    if (!kind || !kind->isObstacle())
        return;
    // Three outcomes: no clearing requirements at this level, or fog, removes the callout; a due
    // icon adds it, unless CLEAR_PRESS is on; otherwise the callout stays as it was.
    if (!kind->hasObstacleClearRequirements(level) || isFogged())
        removeState(State::CLEAR_CALLOUT);
    else if (kind->shouldShowObstacleClearIcon(level) && !hasState(State::CLEAR_PRESS))
        addState(State::CLEAR_CALLOUT, true);
}

} // namespace veldrane
