#include "game/tutorial/scripts/BuildingClickScripts.h"

#include "game/buildings/model/BuildingSlot.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/city/City.h"
#include "game/cityscene/CitySceneContext.h"
#include "game/cityscene/map/MapScene.h"
#include "game/tutorial/TutorialManager.h"
#include "game/tutorial/scripts/TutorialScript.h"
#include "game/tutorial/slices/TutorialSlice.h"
#include "platform/app/ZRTimer.h"
#include "platform/rml/Context.h"
#include "platform/scenegraph/SceneDirector.h"

#include <algorithm>
#include <memory>

namespace veldrane::BuildingClickScripts {
namespace {

TutorialManager& manager() {
    return TutorialManager::getInstance();
}

/// The documents open now, in every context that shows.
std::vector<Ref<rml::Document>> openDocuments() {
    std::vector<Ref<rml::Document>> documents;
    for (const Ref<rml::Context>& context : scenegraph::SceneDirector::GetInstance().getVisibleContexts()) {
        const std::vector<Ref<rml::Document>> stack = context->GetDocuments();
        documents.insert(documents.end(), stack.begin(), stack.end());
    }
    return documents;
}

using Documents = std::vector<Weak<rml::Document>>;

Documents documentsOpenNow() {
    Documents open;
    for (const Ref<rml::Document>& document : openDocuments())
        open.emplace_back(document);
    return open;
}

/// Waits until no document shows beside those that were open before, once one has, and then calls back; when none
/// has shown within a second, it calls back all the same.
void awaitPageClosed(Documents before, std::function<void()> then) {
    constexpr double kTick = 0.1;
    constexpr int kTicksForAPage = 10;
    struct Wait {
        Documents before;
        bool opened = false;
        int ticks = 0;
        Ref<ZRTimer> timer;
    };
    auto wait = std::make_shared<Wait>();
    wait->before = std::move(before);
    wait->timer = make<ZRTimer>(kTick, true, [wait, then = std::move(then)] {
        const bool shows = std::ranges::any_of(openDocuments(), [&](const Ref<rml::Document>& document) {
            const bool known = std::ranges::any_of(
                wait->before, [&](const Weak<rml::Document>& old) { return old.lock() == document; });
            return !known && document->IsShown() && !document->IsUnloaded();
        });
        wait->opened = wait->opened || shows;
        if (shows || (!wait->opened && ++wait->ticks < kTicksForAPage))
            return;
        // Cancelling releases this very callback, and with it what it holds.
        const std::function<void()> next = then;
        const Ref<ZRTimer> ending = std::exchange(wait->timer, nullptr);
        if (ending)
            ending->cancel();
        next();
    });
}

/// Points the camera at the building of the slot and waits for the player to tap it; the sequence's end then moves
/// the slice on. With `afterItsPage`, the tap's own page is the player's to read: the step's box goes, and the slice
/// moves on once that page has closed (or, should none open, a moment after the tap), so that the next step does not
/// take the player elsewhere from under it.
ScriptValues waitForTapOn(TutorialScript& script, std::optional<int> slot, bool afterItsPage = false) {
    if (!CitySceneContext::current() || !slot) {
        manager().showError("Cannot find building slot");
        return {};
    }
    const Value starter = Value::function([slot = *slot, afterItsPage](Arguments arguments) {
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
        // What shows before the tap, the step's own box among it: the page that the tap opens is none of these.
        const Documents before = documentsOpenNow();
        city->addBuildingOnClickCallback(slot, [slice, step, done, afterItsPage, before] {
            // A tap that comes after the step has moved on finds nothing to end.
            if (manager().currentSlice != slice || manager().currentStepIndex != step)
                return;
            manager().clearMessageTime();
            TutorialManager::NotifyScenes(false);
            manager().setLock(false);
            if (!afterItsPage) {
                done();
                return;
            }
            manager().presentation().closePopup();
            awaitPageClosed(before, [slice, step, done] {
                if (manager().currentSlice == slice && manager().currentStepIndex == step)
                    done();
            });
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
            // The tap opens the plot's page, which says what unlocking it takes.
            return waitForTapOn(script, BuildingSlot::GetFirstUnlockableSlot(textArgument(arguments)), true);
        });
    TutorialScriptLoader::Register("waitForBuildingClickByTutorialTag", [](TutorialScript& script,
                                                                           const ScriptValues& arguments) {
        const Ref<City> city = City::current();
        const Ref<SyncedBuilding> building = city ? city->getBuildingWithTutorialTag(textArgument(arguments)) : nullptr;
        return waitForTapOn(script, building ? std::optional(building->slot()) : std::nullopt);
    });
}

} // namespace veldrane::BuildingClickScripts
