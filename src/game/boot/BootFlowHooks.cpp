/*
 * Lets the guided flows find a building's slot in the city and point at it in the scene. Lookups
 * go to the current city and give a slot id or nothing; the flow then brings up the city scene,
 * fetches the render building of that slot and has it marked, touched or listened to. Nothing is
 * cached between calls, so a slot id has to be looked up again once the city may have changed.
 */
#include "game/boot/BootFlowHooks.h"

#include "framework/scene/SceneManager.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/city/City.h"
#include "game/cityscene/CityScene.h"
#include "game/cityscene/buildings/RenderBuilding.h"
#include "game/rules/flows/FlowHooks.h"
#include "game/tutorial/ITargetControl.h"
#include "game/tutorial/TutorialHighlighter.h"

namespace veldrane::BootFlowHooks {

namespace {

/// The camera's glide to a marked building, where the scene's own default is five.
constexpr double kCameraMove = 1;

// Turns a lookup that found no building into an absent slot, so that the lookups below need no
// null check of their own.
std::optional<int> slotOfBuilding(const Ref<SyncedBuilding>& building) {
    return building ? std::optional(building->slot()) : std::nullopt;
}

// Both callbacks handed to highlightTarget share setArrow: the first takes the arrow away, the one
// for the end of the scroll puts it up and then tells the flow. With showArrow false the arrow is
// never touched, yet onScrollComplete still runs.
void highlightAsTarget(ITargetControl& control, RenderBuilding& building, int slotId, bool showArrow,
                       const FlowHooks::Callback& onScrollComplete) {
    const auto setArrow = building.guard([&control, slotId, showArrow](bool shown) {
        if (showArrow)
            control.setupArrowForSlot(slotId, shown);
    });
    // The callbacks hold control by reference, so the scene behind it has to outlive the
    // highlight.
    control.highlightTarget(
        slotId, [setArrow] { setArrow(false); }, kCameraMove, true,
        [setArrow, onScrollComplete] {
            setArrow(true);
            if (onScrollComplete)
                onScrollComplete();
        });
}

class Hooks final : public FlowHooks {
public:
    std::optional<int> slotOf(const SyncedBuilding& building) const override { return building.slot(); }

    // Like the other slot lookups by tag or uid, this needs a current city, which it uses without
    // asking whether there is one.
    std::optional<int> slotWithTutorialTag(std::string_view tag) const override {
        return slotOfBuilding(City::current()->getBuildingWithTutorialTag(tag));
    }

    std::optional<int> highestLevelSlot(std::string_view uid) const override {
        return slotOfBuilding(City::current()->getHighestLevelBuildingWithUID(uid).building);
    }

    std::optional<int> slotThatBecomes(std::string_view uid) const override {
        return slotOfBuilding(City::current()->getBuildingThatBecomesUID(uid));
    }

    // A slot can have a building record with an empty uid; that counts as holding nothing.
    bool holdsBuilding(int slotId) const override {
        const Ref<SyncedBuilding> building = City::current()->getBuildingAtSlot(slotId);
        return building && !building->uid().empty();
    }

    std::optional<int> emptySlotFor(std::string_view uid) const override { return City::current()->findEmptySlot(uid); }

    std::optional<int> unlockableSlotFor(std::string_view uid) const override {
        return City::current()->findUnlockableSlot(uid);
    }

    Ref<CityScene> showCityScene() override {
        return SceneManager::GetInstance().setActiveScene(City::GetSceneName()).as<CityScene>();
    }

    Ref<RenderBuilding> renderBuilding(const CityScene& scene, int slotId) const override {
        return scene.getRenderSlotById(slotId);
    }

    void markBuilding(CityScene& scene, RenderBuilding& building, int slotId, bool showArrow,
                      const Callback& onScrollComplete) override {
        // A scene that is also an ITargetControl does the marking itself, arrow and callback
        // included. For other scenes the flicker below stands in, which uses neither showArrow nor
        // onScrollComplete.
        if (auto* control = dynamic_cast<ITargetControl*>(&scene))
            return highlightAsTarget(*control, building, slotId, showArrow, onScrollComplete);
        // The flicker lasts until the next touch on the scene.
        scene.highlightBuilding(slotId, {}, kCameraMove);
        scene.setQuestBarFlick(slotId);
    }

    // Ends the flick that markBuilding starts for a scene without ITargetControl.
    void unmarkBuildings(CityScene& scene) override { scene.endQuestBarFlick(); }

    Connection onTouched(RenderBuilding& building, Callback listener) override {
        return building.addTouchListener(std::move(listener));
    }

    void touchBuilding(CityScene& scene, const Ref<RenderBuilding>& building) override {
        scene.touchBuilding(building);
    }

    std::optional<ElementSearchResult> searchAllLocations(std::string_view rmlId) const override {
        return TutorialHighlighter::SearchAllLocations(rmlId);
    }
};

} // namespace

void Install() {
    Runtime::install<FlowHooks, Hooks>();
}

} // namespace veldrane::BootFlowHooks
