/*
 * Runs the aim through two fields of the world scene, target_missile and target_tile_data, and
 * keeps no copy of either. Enter sets the missile and clears the tile, Confirm goes on only when
 * both are there, and Cancel and Confirm both end through cancelMissileAiming. The bar is loaded
 * by an observer that the constructor registers, so an instance has to exist before the
 * notification is posted.
 */
#include "game/military/marches/missiles/MissileAimingMode.h"

#include "base/Runtime.h"
#include "framework/scene/SceneManager.h"
#include "framework/ui/widgets/Popup.h"
#include "game/buildings/screens/BuildingDocuments.h"
#include "game/military/marches/EmpireMissile.h"
#include "game/military/marches/missiles/Missile.h"
#include "game/world/WorldScene.h"
#include "platform/app/ZRNotificationCenter.h"

namespace veldrane {

namespace {

constexpr std::string_view kSiloUid = "building_u_missile_silo";

} // namespace

MissileAimingMode::MissileAimingMode()
    : _shown(ZRNotificationCenter::GetInstance().addObserver(Missile::SHOW_WORLD_BAR_IN_SELECT_TARGET_MODE, [] {
          // A repeated post while the bar is already up loads no second one.
          if (!Popup::GetPopup(kBarDocument))
              Popup::Load(kBarDocument);
      })) {}

void MissileAimingMode::Enter(const Ref<EmpireMissile>& missile) {
    const Ref<WorldScene> scene = WorldScene::GetInstance();
    if (!scene || !missile)
        return;
    // The result is dropped: the call is there for the instance, whose constructor registers the
    // observer that loads the bar.
    Runtime::get<MissileAimingMode>();
    scene->target_missile = missile;
    // A tile left from an earlier aim would let Confirm through without a new choice.
    scene->target_tile_data = {};
    // The scene shows the bar when it begins; one already shown shows it now.
    if (SceneManager::GetInstance().getActiveScene() == scene)
        ZRNotificationCenter::GetInstance().post(Missile::SHOW_WORLD_BAR_IN_SELECT_TARGET_MODE,
                                                 {{"slot_id", missile->slot_id()}});
    else
        WorldScene::EnterLive();
}

void MissileAimingMode::Cancel() {
    if (const Ref<WorldScene> scene = WorldScene::GetInstance(); scene && scene->target_missile)
        scene->cancelMissileAiming();
}

void MissileAimingMode::Confirm() {
    const Ref<WorldScene> scene = WorldScene::GetInstance();
    if (!scene || !scene->target_missile || !scene->target_tile_data.isTable())
        return;
    // Slot and tile are read before the aim is cancelled, so the silo page does not depend on what
    // the scene still holds afterwards.
    const int slot = scene->target_missile->slot_id();
    const Value tile = scene->target_tile_data;
    scene->cancelMissileAiming();
    BuildingDocuments::TryShow(kSiloUid, {}, {}, Value{{"tile", tile}, {"slot_id", slot}});
}

bool MissileAimingMode::IsAiming() {
    const Ref<WorldScene> scene = WorldScene::GetInstance();
    return scene && scene->target_missile;
}

} // namespace veldrane
