#pragma once

#include "../buildings/BuildingFixture.h"
#include "framework/engine/ZRGraphics.h"
#include "game/app/flow/AppFlow.h"
#include "game/cityscene/CityScene.h"
#include "game/cityscene/buildings/RenderBuilding.h"
#include "game/cityscene/buildings/views/CompositeBuildingView.h"
#include "platform/input/Input.h"
#include "platform/scenegraph/graph/CompositeSprite.h"

namespace veldrane {

/// The sample city, shown, with a stronghold, a wall, a farm and a quarry.
class CitySceneFixture : public BuildingFixture {
protected:
    CitySceneFixture() {
        // Listed but not started, as the boot has it before the first scene: nothing holds the screen.
        AppFlow::SetHandlers({});
        syncBuilding(2, kWall, 1);
        syncBuilding(21, kFarm, 1);
        syncBuilding(22, kQuarry, 1);
        SceneManager::GetInstance().initializeManagedScenes();
        SceneManager::ShowDefaultScene();
        client.advance(1.1);
    }

    static CityScene& scene() { return *CityScene::GetInstance(); }
    static RenderBuilding& shown(int slot) { return *scene().getRenderSlotById(slot); }
    static scenegraph::CompositeSprite& art(int slot) {
        return *shown(slot).getView().as<CompositeBuildingView>()->getComposite();
    }
    static input::Input& input() { return input::Input::GetInstance(); }
    static PointF onScreen(int slot) {
        const Vector2f offset = shown(slot).getScreenPositionOffset().value_or(Vector2f());
        const Vector3f centre = shown(slot).getPosition() + Vector3f(offset.x, offset.y, 0);
        return ZRGraphics::windowToDevice(scene().getCamera()->worldToWindow(centre));
    }

    void tap(int slot) {
        input().tap(onScreen(slot));
        client.frame();
    }
};

} // namespace veldrane
