/*
 * Maps script names to actions that make a tutorial step wait until the player taps a building.
 * Each entry parses the text after its name as JSON arguments, resolves them to a slot and hands
 * that slot to one shared wait, which focuses the city map on it and registers the tap callback.
 * Slots are optional throughout, so a failed lookup ends in that wait's error message. Callers
 * reach the table through FindScript.
 */
#include "base/Json.h"
#include "base/Runtime.h"
#include "base/Strings.h"
#include "framework/scene/SceneManager.h"
#include "game/buildings/model/BuildingSlot.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/city/City.h"
#include "game/cityscene/CitySceneContext.h"
#include "game/cityscene/map/MapScene.h"
#include "game/tutorial/TutorialManager.h"
#include "game/tutorial/TutorialStepActions.h"
#include "game/tutorial/slices/TutorialSlice.h"

#include <map>

namespace veldrane::TutorialStepActions {
namespace {

TutorialManager& manager() {
    return TutorialManager::getInstance();
}

/// The arguments of a sequence: a JSON list after its name, or nothing.
Value argumentsOf(std::string_view text) {
    const std::string_view trimmed = strings::trim(text);
    if (trimmed.empty())
        return Value::list();
    // The text " [12] " yields a list whose first item is 12, while a bare 12 or malformed JSON
    // yields an empty list.
    const std::optional<Value> decoded = json::decode(trimmed);
    return decoded && decoded->isTable() ? *decoded : Value::list();
}

/// Points the camera at the building of the slot, and moves on when the player taps it.
void waitForTapOn(std::optional<int> slot) {
    const Ref<MapScene> city = CitySceneContext::current();
    // This return comes before the lock is taken, so an unresolved slot shows the error without
    // leaving the tutorial locked.
    if (!city || !slot) {
        manager().showError("Cannot find building slot");
        return;
    }
    const Ref<TutorialSlice> slice = manager().currentSlice;
    TutorialManager::ShowScene(slice ? slice->scene_name() : std::string("City"));
    TutorialManager::NotifyScenes(true);
    // The tap callback releases this lock through unlockAndAdvanceSlice.
    manager().setLock(true);
    city->focusSlot = *slot;
    // The index is kept beside the slice because one slice can move through several steps: a wait
    // begun at index 3 ignores a tap that arrives at index 4.
    const std::uint64_t step = manager().currentStepIndex;
    city->addBuildingOnClickCallback(*slot, [slice, step] {
        // A tap that comes after the slice has moved on finds nothing to advance.
        if (manager().currentSlice == slice && static_cast<std::uint64_t>(manager().currentStepIndex) == step)
            manager().unlockAndAdvanceSlice();
    });
    city->highlightBuilding(*slot);
    manager().pushMessageRML();
    manager().setSkippableButton(false);
}

// A slot set on the current slice wins outright; otherwise the slice's own UID, if set, replaces
// the argument before the highest-level building is looked up. No city or no match gives no slot.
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

struct Scripts final {
    // The transparent comparator lets FindScript search with a string_view without building a
    // string.
    std::map<std::string, TutorialStep::Action, std::less<>> byName = {
        {"waitForBuildingClick",
         [](const std::string& rest) { waitForTapOn(argumentsOf(rest).at(0).optionalInteger()); }},
        {"BuildingClick", [](const std::string& rest) { waitForTapOn(argumentsOf(rest).at(0).optionalInteger()); }},
        {"waitForBuildingClickByUID",
         [](const std::string& rest) { waitForTapOn(slotOfBuilding(argumentsOf(rest).at(0).text())); }},
        {"waitForBuildingClickAutoSlot",
         [](const std::string& rest) {
             const Ref<MapScene> city = CitySceneContext::current();
             waitForTapOn(city ? city->getavailableSlotBySlotLocation(argumentsOf(rest).at(0).text()) : std::nullopt);
         }},
        {"waitForUnlockablePlotClickAuto",
         [](const std::string& rest) {
             waitForTapOn(BuildingSlot::GetFirstUnlockableSlot(argumentsOf(rest).at(0).text()));
         }},
        {"waitForBuildingClickByTutorialTag",
         [](const std::string& rest) {
             const Ref<City> city = City::current();
             const Ref<SyncedBuilding> building =
                 city ? city->getBuildingWithTutorialTag(argumentsOf(rest).at(0).text()) : nullptr;
             waitForTapOn(building ? std::optional(building->slot()) : std::nullopt);
         }},
    };
};

} // namespace

// Returns null for an unknown name; otherwise the pointer refers to the entry inside the table,
// not to a copy.
const TutorialStep::Action* FindScript(std::string_view name) {
    const auto& scripts = Runtime::get<Scripts>().byName;
    const auto found = scripts.find(name);
    return found == scripts.end() ? nullptr : &found->second;
}

} // namespace veldrane::TutorialStepActions
