#include "game/cityscene/buildings/RenderBuildingTouch.h"

#include "framework/ui/widgets/Popup.h"
#include "game/buildings/model/Building.h"
#include "game/buildings/model/BuildingSlot.h"
#include "game/buildings/popups/BuildingPopups.h"
#include "game/buildings/screens/BuildingDocuments.h"
#include "game/buildings/screens/BuildingRouting.h"
#include "game/buildings/screens/CityBuildingViewModel.h"
#include "game/cityscene/CityScene.h"
#include "game/cityscene/buildings/RenderBuilding.h"
#include "game/quests/HightLightController.h"
#include "game/tutorial/slices/TapSliceHandler.h"

namespace veldrane::RenderBuildingTouch {

namespace {

bool tutorialTakesTap(RenderBuilding& renderBuilding) {
    if (!renderBuilding.queuedTutorial)
        return false;
    // A quest's way that this very tap was to follow: the lesson takes the tap, and the building is pointed at again,
    // so that the next tap on it opens the page the way leads to.
    const bool guided = HightLightController::getInstance().getClickedQuest().has_value();
    const Ref<SyncedBuilding> building = renderBuilding.getSyncedBuilding();
    if (!TapSliceHandler::GetInstance().onTouchBuilding(building ? building->getUID() : "", renderBuilding.slot))
        return false;
    renderBuilding.queuedTutorial = false;
    if (const Ref<CityScene> scene = renderBuilding.getCityScene(); guided && scene)
        scene->setQuestBarFlick(renderBuilding.slot);
    return true;
}

void openScreen(CityScene& scene, const Ref<RenderBuilding>& renderBuilding, bool doubleTouch) {
    const auto model = CityBuildingViewModel::Get(renderBuilding->getSyncedBuilding(), doubleTouch);
    if (!model) {
        // Where an obstacle of its own was cleared there is nothing to build.
        if (!renderBuilding->isClearedGround())
            BuildingUtils::showBuildingList(renderBuilding->slot);
    } else if (model->hasContextGroup) {
        scene.openBuildingContextUI(renderBuilding->slot);
    } else if (model->goToUpgrade) {
        BuildingUtils::showUpgradeBuilding(model->toValue());
    } else if (model->buildingType->isObstacle()) {
        // An obstacle has no page of its own: its tap offers to clear it, the one way that it ever goes.
        Popup::LoadModal(BuildingPopups::kClearObstacle, {{"slot", renderBuilding->slot}});
    } else if (!model->buildingType->isInvader()) {
        BuildingDocuments::TryShow(model->uid, model->toValue(), {}, {{"renderBuilding", renderBuilding}});
    }
}

} // namespace

void onTouchDefault(const Ref<RenderBuilding>& renderBuilding, bool doubleTouch) {
    if (!renderBuilding)
        return;
    const int slot = renderBuilding->slot;
    const Ref<CityScene> scene = renderBuilding->getCityScene();
    scene->updateSlot(slot);

    if (renderBuilding->shouldShowComingSoon()) {
        Popup::LoadModal("building_comingsoon_popup.rml", BuildingUtils::getBuildingData(slot));
        return;
    }
    if (tutorialTakesTap(*renderBuilding))
        return;
    if (renderBuilding->isSlotFeatureLocked())
        BuildingSlot::ShowDocument(slot);
    else
        openScreen(*scene, renderBuilding, doubleTouch);
}

void onDoubleTouchDefault(const Ref<RenderBuilding>& renderBuilding) {
    onTouchDefault(renderBuilding, true);
}

void endBlinking(const Ref<RenderBuildingBase>& building) {
    if (const Ref<CityScene> scene = building ? building->getCityScene() : nullptr)
        scene->endBlinkingOnTile();
}

} // namespace veldrane::RenderBuildingTouch
