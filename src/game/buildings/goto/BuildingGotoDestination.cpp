/*
 * Turns a go-to's parameters into a target building and hands it to the requirement flow. `go`
 * searches when the uid is the generic one or the variant wants a search for the action; otherwise
 * it takes the uid as given. A search filters the city's buildings by tag and uid, picks one by
 * rules that depend on the action, and then tries the variant's fallback actions. An empty uid in
 * the result means that nothing was found, and the later checks rely on that.
 */
#include "game/buildings/goto/BuildingGotoDestination.h"

#include "base/Log.h"
#include "base/Strings.h"
#include "framework/core/containers/Collections.h"
#include "game/buildings/BuildingUtilsVariant.h"
#include "game/buildings/goto/GotoUtil.h"
#include "game/buildings/model/Building.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/buildings/screens/CityBuildingViewModel.h"
#include "game/city/City.h"
#include "game/rules/flows/RequirementFlow.h"

namespace veldrane {

namespace {

using namespace BuildingUtilsVariant;
using namespace GotoUtil;
using BuildingInfo = BuildingGotoDestination::BuildingInfo;

// For these actions the highest building that suits is chosen, not the first one.
constexpr std::string_view FIND_HIGHER_LEVEL_BUILDING[] = {ACTION_UPGRADE, ACTION_SPEED_UP, ACTION_CANCEL, ACTION_INFO,
                                                           ACTION_DESTROY};
// `build` and `clear` have no entry, so `menuOptionOf` gives an empty option for them.
constexpr std::pair<std::string_view, std::string_view> ACTION_TO_MENU_OPTION_ID[] = {
    {ACTION_UPGRADE, MENU_ID_UPGRADE},   {ACTION_SPEED_UP, MENU_ID_SPEED_UP},
    {ACTION_CANCEL, MENU_ID_CANCEL},     {ACTION_INFO, MENU_ID_INFO},
    {ACTION_DESTROY, MENU_ID_DESTROY},   {ACTION_EMPIRE_BUFFS, MENU_ID_EMPIRE_BUFFS},
    {ACTION_REPAIR, MENU_ID_REPAIR},     {ACTION_HERO, MENU_ID_HERO},
    {ACTION_GACHA, MENU_ID_GACHA},       {ACTION_CAMPAIGN, MENU_ID_CAMPAIGN},
    {ACTION_RESEARCH, MENU_ID_RESEARCH}, {ACTION_TRAIN, MENU_ID_TRAIN},
    {ACTION_RADAR_INTEL, MENU_ID_INTEL},
};

const BuildingGotoDestinationVariant& variant() {
    return BuildingGotoDestinationVariant::GetInstance();
}

std::string_view menuOptionOf(std::string_view action) {
    const auto* option =
        collections::findIf(ACTION_TO_MENU_OPTION_ID, [action](const auto& each) { return each.first == action; });
    return option ? option->second : std::string_view();
}

bool isConstruction(std::string_view action) {
    return action == ACTION_BUILD || action == ACTION_UPGRADE;
}

// An empty tag or uid filters nothing: with both empty, every valid building is a candidate.
City::Buildings candidates(std::string_view tag, std::string_view uid) {
    return collections::filter_values(collections::values(City::current()->allBuildings()), [&](const auto& building) {
        return building->isValid() && (tag.empty() || building->tutorial_tag() == tag) &&
               (uid.empty() || building->getUID() == uid);
    });
}

// Speeding up and cancelling need work in progress, while destroying needs that there is none.
// `info` suits any building.
bool suits(const Ref<SyncedBuilding>& building, std::string_view action) {
    if (action == ACTION_SPEED_UP || action == ACTION_CANCEL)
        return BuildingGotoDestination::IsBuildingConstructing(*building);
    if (action == ACTION_UPGRADE)
        return BuildingGotoDestination::CanUpgradeBuilding(building);
    return action != ACTION_DESTROY || !BuildingGotoDestination::IsBuildingConstructing(*building);
}

Ref<SyncedBuilding> highestFor(const City::Buildings& buildings, std::string_view action) {
    Ref<SyncedBuilding> best;
    for (const Ref<SyncedBuilding>& building : buildings) {
        // The comparison is strict, so the first of equals wins. For an upgrade, a level 7
        // building under construction is passed over for an idle one at level 5 that can be
        // upgraded.
        if ((!best || building->getLevel() > best->getLevel()) && suits(building, action))
            best = building;
    }
    return best;
}

/// A tap on an obstacle offers to clear it; one on an invader opens nothing unless the building has a context menu:
/// a guide that pointed at one without would lead the player to a tap that does nothing.
bool tapOffersClearing(const Ref<SyncedBuilding>& building) {
    const Ref<CityBuildingViewModel> model = CityBuildingViewModel::Get(building);
    return model && (model->hasContextGroup || (model->buildingType && model->buildingType->isObstacle()));
}

Ref<SyncedBuilding> clearable(const City::Buildings& buildings) {
    Ref<SyncedBuilding> revealed;
    for (const Ref<SyncedBuilding>& building : buildings) {
        if (!tapOffersClearing(building))
            continue;
        // The first building that can be cleared now ends the search. Failing that, the last
        // obstacle that is out of the fog but lacks its requirements is returned, so the player is
        // still led to something.
        if (IsCityBuildingDestroyable(building))
            return building;
        if (IsCityBuildingDestroyable(building, true))
            revealed = building;
    }
    return revealed;
}

/// A target survives an empty search, so that the go-to can still lead to building it.
BuildingInfo fallBack(std::string action, std::string_view tag, std::string_view targetUid) {
    std::optional<int> lastSlot;
    // Each round asks about the action that the previous round returned, not the original one. The
    // loop ends only on a find or when the variant offers nothing more, so a variant must run out
    // at some attempt. The base variant offers nothing, and the loop body never runs.
    for (int attempt = 1; const auto fallback = variant().GetFallbackAction(action, attempt); ++attempt) {
        action = *fallback;
        const BuildingInfo found = BuildingGotoDestination::FindBuilding(action, tag, targetUid);
        if (!found.uid.empty())
            return found;
        lastSlot = found.slot_id;
    }
    // `goto_action` stays empty, so `go` will not take this result for a construction. With no
    // target uid the result counts as a failure.
    return {.uid = std::string(targetUid), .slot_id = lastSlot};
}

} // namespace

BuildingInfo BuildingGotoDestination::GetValidInfo(std::string_view action, std::string_view tutorialTag,
                                                   std::string_view uid) {
    BuildingInfo info = FindBuilding(action, tutorialTag, uid);
    if (info.uid.empty())
        info = fallBack(std::string(action), tutorialTag, uid);
    // Reached with an empty uid only when no target was named, as `fallBack` hands a named one
    // back.
    if (info.uid.empty())
        RequirementFlow::ShowErrorPopup("goto_no_building_uid");
    return info;
}

BuildingInfo BuildingGotoDestination::FindBuilding(std::string_view action, std::string_view tutorialTag,
                                                   std::string_view targetUid) {
    const City::Buildings buildings = candidates(tutorialTag, targetUid);
    Ref<SyncedBuilding> found;
    if (collections::contains(FIND_HIGHER_LEVEL_BUILDING, action)) {
        found = highestFor(buildings, action);
        // The uid stays empty, which marks the failure, but slot 0 is set. `fallBack` carries that
        // slot into its result, whereas a failed search for other actions leaves no slot.
        if (!found)
            return {.slot_id = 0, .goto_action = std::string(action)};
    } else if (action == ACTION_CLEAR) {
        found = clearable(buildings);
    } else if (!buildings.empty()) {
        // Any other action, and an empty one too, takes the first candidate.
        found = buildings.front();
    }
    return found ? BuildingInfo{found->getUID(), found->slot(), std::string(action)} : BuildingInfo();
}

bool BuildingGotoDestination::ValidateTutorialTag(std::string_view tutorialTag, std::string_view uid) {
    // Without a uid there is nothing to go to; with a uid but no tag there is nothing to compare.
    if (uid.empty() || tutorialTag.empty())
        return !uid.empty();
    const City::Buildings tagged = candidates(tutorialTag, {});
    if (tagged.empty())
        return false;
    // Only the first building with the tag is compared, so a match further down the list does not
    // count.
    if (tagged.front()->getUID() == uid)
        return true;
    log::error("building uid %s, tutorial tag %s mismatch", uid, tutorialTag);
    return false;
}

bool BuildingGotoDestination::CanUpgradeBuilding(const Ref<SyncedBuilding>& building) {
    const Building* kind = building ? building->getBuilding() : nullptr;
    // Level 0 does not qualify, nor does the top level: with a maximum of 10, a building at 9 can
    // pass and one at 10 cannot.
    return kind && building->getLevel() > 0 && !IsBuildingConstructing(*building) && kind->getRequirements(1).empty() &&
           building->getLevel() < kind->getMaxLevel();
}

bool BuildingGotoDestination::IsBuildingConstructing(const SyncedBuilding& building) {
    return building.isInProgress();
}

void BuildingGotoDestination::go(std::string_view uid, const Value& params, OnFinish onFinish) {
    // Comes first because the search for something to clear finds nothing while another scene is
    // active.
    SetCityScene();
    const std::string action = strings::lower(params["action"_k].text());
    const std::string tag = params["tutorial_tag"_k].text();
    // With the base variant this is false for every action, so a named uid is used without a
    // search.
    const bool needsSearch =
        !action.empty() && (variant().GetFallbackAction(action, 1) || variant().IsRestrictiveAction(action));
    // This only logs; the go-to carries on with the unsupported action.
    if (!action.empty() && !isConstruction(action) && action != ACTION_CLEAR && !needsSearch)
        log::error("action: %s is not supported!", action);

    BuildingInfo target{.uid = std::string(uid), .goto_action = action};
    // The generic uid is swapped for an empty one, as it would match no building as a filter.
    if (uid == kGenericUid || needsSearch)
        target = GetValidInfo(action, tag, uid == kGenericUid ? std::string_view() : uid);
    const Ref<SyncedBuilding> building = params["building"_k].as<SyncedBuilding>();
    // Also stops here when the search came back empty, after `GetValidInfo` has shown its popup. A
    // building passed in the parameters skips this check and the next.
    if (!building && !ValidateTutorialTag(tag, target.uid))
        return;
    // A named kind is cleared only where one of its buildings can be; the generic search has told the player already.
    if (!building && action == ACTION_CLEAR && uid != kGenericUid && FindBuilding(action, tag, uid).uid.empty()) {
        RequirementFlow::ShowErrorPopup("goto_no_building_uid");
        return;
    }

    // Tests the action that the search settled on, which may be a fallback and not the one
    // requested. A build requires level 1, an upgrade level 2.
    if (isConstruction(target.goto_action)) {
        RequirementFlow::RequireBuilding(target.uid, target.goto_action == ACTION_BUILD ? 1 : 2, tag, {}, true);
    } else if (needsSearch && target.slot_id) {
        Value adjusted = params;
        variant().ProcessParamsForAction(target.goto_action, adjusted);
        RequirementFlow::GotoBuildingSlotForAction(target.uid, *target.slot_id, menuOptionOf(target.goto_action), {},
                                                   true);
    } else {
        RequirementFlow::GotoBuilding(target.uid, tag, {}, true, building);
    }
    // The early returns above do not reach this, so the callback runs only after a route was
    // taken.
    if (onFinish)
        onFinish();
}

bool BuildingGotoDestination::canAccess(std::string_view uid) const {
    return uid == kGenericUid || Building::GetByUID(uid);
}

// Gives a result for exactly the uids that `canAccess` accepts.
std::optional<GotoDestination::Info> BuildingGotoDestination::destinationInfo(std::string_view uid) const {
    if (uid == kGenericUid)
        return Info{std::string(PAGENAME), std::string(DESC)};
    if (const Building* kind = Building::GetByUID(uid))
        return Info{kind->getName(), ""};
    return std::nullopt;
}

} // namespace veldrane
