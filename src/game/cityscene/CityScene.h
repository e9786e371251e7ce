#pragma once

#include "base/NotBuilt.h"
#include "framework/scene/SceneManager.h"
#include "game/scene/QelvaneScene.h"

namespace veldrane {

class RenderBuilding;
class SyncedBuilding;

/// The map of the player's city.
class CityScene : public QelvaneScene, public SceneSingleton<CityScene> {
public:
    using QelvaneScene::QelvaneScene;

    static constexpr std::string_view GetName() { return "City"; }

    Ref<RenderBuilding> getRenderSlotById(int /*slotId*/) const {
        NOT_BUILT("CityScene::getRenderSlotById");
        return {};
    }
    /// Redraws a slot from its building.
    void updateSlot(int /*slotId*/) { NOT_BUILT("CityScene::updateSlot"); }
    std::vector<Ref<RenderBuilding>> getRenderBuildingsByUID(std::string_view /*uid*/) const {
        NOT_BUILT("CityScene::getRenderBuildingsByUID");
        return {};
    }
    void openBuildingContextUI(int /*slotId*/) { NOT_BUILT("CityScene::openBuildingContextUI"); }
    void closeContextualUI() { NOT_BUILT("CityScene::closeContextualUI"); }
    void moveBuildingIntoScreen(const SyncedBuilding&) { NOT_BUILT("CityScene::moveBuildingIntoScreen"); }
    double getNotchTop() const {
        NOT_BUILT("CityScene::getNotchTop");
        return 0;
    }
    /// Moves the camera over a slot.
    void highlightBuilding(int /*slotId*/, std::function<void()> /*onArrive*/ = {}, double /*speed*/ = 5) {
        NOT_BUILT("CityScene::highlightBuilding");
    }
    /// Makes a slot flicker under the hand pointer until the next touch.
    void setQuestBarFlick(int /*slotId*/) { NOT_BUILT("CityScene::setQuestBarFlick"); }
    /// Acts as the player's tap.
    void touchBuilding(const Ref<RenderBuilding>&) { NOT_BUILT("CityScene::touchBuilding"); }
    bool isBuildingFogged(const SyncedBuilding&) const {
        NOT_BUILT("CityScene::isBuildingFogged");
        return false;
    }
};

} // namespace veldrane
