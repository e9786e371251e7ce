#include "game/tutorial/scripts/BuildingClickScripts.h"

#include "game/buildings/model/BuildingSlot.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/city/City.h"
#include "game/cityscene/CitySceneContext.h"
#include "game/cityscene/map/MapScene.h"
#include "game/tutorial/TutorialManager.h"
#include "game/tutorial/scripts/TutorialScript.h"
#include "game/tutorial/slices/TutorialSlice.h"

namespace veldrane::BuildingClickScripts {
namespace {

TutorialManager& manager() {
    return TutorialManager::getInstance();
}

/// Points the camera at the building of the slot and waits for the player to tap it; the sequence's end then moves
/// the slice on.
ScriptValues waitForTapOn(TutorialScript& script, std::optional<int> slot) {
    if (!CitySceneContext::current() || !slot) {
        manager().showError("Cannot find building slot");
        return {};
    }
    const Value starter = Value::function([slot = *slot](Arguments arguments) {
        const Value done = arguments[0];
        const Ref<MapScene> city = CitySceneContext::current();
        if (!city)
            return false;
        const Ref<TutorialSlice> slice = manager().currentSlice;
        TutorialManager::ShowScene(slice ? slice->scene_name() : std::string("City"));
        TutorialManager::NotifyScenes(true);
        manager().setLock(true);
        city->focusSlot = slot;
        const int step = manager().currentStepIndex;
        city->addBuildingOnClickCallback(slot, [slice, step, done] {
            // A tap that comes after the step has moved on finds nothing to end.
            if (manager().currentSlice != slice || manager().currentStepIndex != step)
                return;
            manager().clearMessageTime();
            TutorialManager::NotifyScenes(false);
            manager().setLock(false);
            done();
        });
        // The arrow is set where the building stood before the camera moved, and before the step's popup, which
        // carries it, was there: once the camera has come to the building, it points there again.
        city->highlightBuilding(slot, [slot] {
            if (const Ref<MapScene> arrived = CitySceneContext::current())
                arrived->pointTutorialArrowAt(slot);
        });
        manager().pushMessageRML();
        manager().setSkippableButton(false);
        return true;
    });
    script("waitFor", "buildingClick", Value{{"slot_id", *slot}}, starter);
    return {};
}

std::optional<int> slotOfBuilding(std::string_view uid) {
    const Ref<TutorialSlice> slice = manager().currentSlice;
    if (slice && slice->dynamicSlot)
        return slice->dynamicSlot;
    const Ref<City> city = City::current();
    const std::string chosen = slice && slice->dynamicUID ? *slice->dynamicUID : std::string(uid);
    const HighestBuilding building = city ? city->getHighestLevelBuildingWithUID(chosen) : HighestBuilding();
    if (!building.building)
        return std::nullopt;
    return building.building->slot();
}

std::string textArgument(const ScriptValues& arguments) {
    return arguments.empty() ? std::string() : arguments.front().text();
}

std::optional<int> slotArgument(const ScriptValues& arguments) {
    return arguments.empty() ? std::nullopt : arguments.front().optionalInteger();
}

} // namespace

void Register() {
    const auto bySlot = [](TutorialScript& script, const ScriptValues& arguments) {
        return waitForTapOn(script, slotArgument(arguments));
    };
    TutorialScriptLoader::Register("waitForBuildingClick", bySlot);
    TutorialScriptLoader::Register("BuildingClick", bySlot);
    TutorialScriptLoader::Register("waitForBuildingClickByUID",
                                   [](TutorialScript& script, const ScriptValues& arguments) {
                                       return waitForTapOn(script, slotOfBuilding(textArgument(arguments)));
                                   });
    TutorialScriptLoader::Register(
        "waitForBuildingClickAutoSlot", [](TutorialScript& script, const ScriptValues& arguments) {
            const Ref<MapScene> city = CitySceneContext::current();
            return waitForTapOn(script,
                                city ? city->getavailableSlotBySlotLocation(textArgument(arguments)) : std::nullopt);
        });
    TutorialScriptLoader::Register(
        "waitForUnlockablePlotClickAuto", [](TutorialScript& script, const ScriptValues& arguments) {
            return waitForTapOn(script, BuildingSlot::GetFirstUnlockableSlot(textArgument(arguments)));
        });
    TutorialScriptLoader::Register("waitForBuildingClickByTutorialTag", [](TutorialScript& script,
                                                                           const ScriptValues& arguments) {
        const Ref<City> city = City::current();
        const Ref<SyncedBuilding> building = city ? city->getBuildingWithTutorialTag(textArgument(arguments)) : nullptr;
        return waitForTapOn(script, building ? std::optional(building->slot()) : std::nullopt);
    });
}

} // namespace veldrane::BuildingClickScripts
