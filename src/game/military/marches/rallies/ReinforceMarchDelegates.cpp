/*
 * Opens and closes the formation that reinforces a tile, and hands the chosen march to the world
 * controller. The constructor stores the units the tile can still take in the shared
 * ReinforcementEvents under province, chunk and tile, and getRemainingReinforcements reads them
 * back by the same three numbers. Closing the formation, or a notice that the alliance was
 * disbanded or a member kicked, leads to close(), which returns to the scene the player came from.
 * The war variant supplies the defender's tile and its own fallback scene.
 */
#include "game/military/marches/rallies/ReinforceMarchDelegates.h"

#include "framework/engine/Localizator.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/UINavScene.h"
#include "game/alliance/AllianceController.h"
#include "game/alliance/war/AllianceWar.h"
#include "game/military/marches/WorldMapArmyGlobals.h"
#include "game/military/marches/formation/FormationScene.h"
#include "game/military/marches/rallies/ReinforcementEvents.h"
#include "game/world/WorldMapTileData.h"
#include "game/world/WorldScene.h"
#include "game/world/controllers/WorldController.h"
#include "platform/app/ZRNotificationCenter.h"

namespace veldrane {

namespace {

// Storing and reading the remaining count both go through this, so they agree on the tile's number
// whichever field holds it.
int tileIdOf(const Fields& tile) {
    return tile.has("id"_k) ? tile.integer("id"_k) : tile.integer("tile_id"_k);
}

} // namespace

ReinforceMarchDelegate::ReinforceMarchDelegate(WorldController* worldController, WorldMapTileData target,
                                               std::string previous, bool heroEnabled, const Value& remainingUnits,
                                               std::optional<std::string> armyType)
    : MarchDelegate(worldController), hero_enabled(heroEnabled),
      previousScene(previous.empty() ? std::string(WorldScene::GetName()) : std::move(previous)) {
    *tile = std::move(target);
    // The parameter has been moved from by now, so the tile is read from the member.
    const WorldMapTileData& target_tile = *tile;
    // Without an explicit army type the march is a reinforcement; type then takes the same value.
    army_type = armyType.value_or(std::string(WorldMapArmyGlobals::type::REINFORCE));
    type = army_type;
    ReinforcementEvents::getInstance().setRemainingCount(
        target_tile.integer("province_id"_k), target_tile.integer("chunk_id"_k), tileIdOf(target_tile), remainingUnits);
    ZRNotificationCenter& notifications = ZRNotificationCenter::GetInstance();
    // The observers hold the delegate weakly, so being registered does not keep it alive. While
    // close() runs, the locked reference does.
    const auto leave = [self = Weak<ReinforceMarchDelegate>(this)] {
        if (const Ref<ReinforceMarchDelegate> delegate = self.lock())
            delegate->close();
    };
    _disbanded = notifications.addObserver(AllianceController::kAllianceDisbandedNotification, leave);
    _kicked = notifications.addObserver(AllianceController::kAllianceUserKickedNotification, leave);
}

void ReinforceMarchDelegate::Open(WorldController* worldController, const WorldMapTileData& tile,
                                  const Value& remainingUnits) {
    // The current scene's name is taken before the formation replaces it. With no active scene the
    // name is empty, and the constructor falls back to the world scene.
    const Ref<SceneBase> from = SceneManager::GetInstance().getActiveScene();
    const auto delegate = make<ReinforceMarchDelegate>(worldController, tile, from ? from->getName() : std::string(),
                                                       false, remainingUnits);
    SceneManager::GetInstance().setActiveScene(FormationScene::LoadFormationScene(delegate));
}

void ReinforceMarchDelegate::formationSceneDidRequestMarch(FormationScene& scene, const std::string& preset_status_json,
                                                           const Troops& troops,
                                                           const std::vector<std::string>& monster_toggles,
                                                           const std::vector<Ref<Hero>>& selected_heroes,
                                                           const Extra&) {
    // The request goes through the controller, so without one nothing is sent.
    if (!controller)
        return;
    // The order carries the scene twice, as a plain pointer and as a weak reference that can tell
    // whether it still exists.
    MarchOrder order{.sceneOwner = Weak<Object>(&scene),
                     .scene = &scene,
                     .tile = *tile,
                     .army_type = army_type,
                     .troops = troops,
                     .monster_toggles = monster_toggles,
                     .heroes = selected_heroes,
                     .preset_status = preset_status_json};
    controller->requestReinforceMarch(order);
}

void ReinforceMarchDelegate::formationSceneDidClose() {
    MarchDelegate::formationSceneDidClose();
    close();
}

void ReinforceMarchDelegate::close() {
    const Ref<UINavScene> nav = UINavScene::GetInstance();
    const bool emptyStack = !nav || nav->getStackSize() == 0;
    // The navigation scene is no use with nothing on its stack, so defaultScene replaces it.
    // Coming from "UINav" with two screens stacked goes back to "UINav", and with none goes to
    // defaultScene; other scenes are returned to regardless of the stack.
    const std::string& back = previousScene == "UINav" && emptyStack ? defaultScene : previousScene;
    SceneManager::GetInstance().setActiveScene(back, true);
    // Clears both observer handles now that the formation has been left.
    _disbanded = {};
    _kicked = {};
}

std::optional<std::map<std::string, double>> ReinforceMarchDelegate::getRemainingReinforcements() const {
    // The key must match the one used in the constructor, or the stored count would not be found.
    return ReinforcementEvents::getInstance().getRemainingCount(tile->integer("province_id"_k),
                                                                tile->integer("chunk_id"_k), tileIdOf(*tile));
}

std::string ReinforceMarchDelegate::getUnavailableHeroMsg() const {
    return localize("alliancewarpopup_reinforce_message");
}

namespace {

// The war keeps the number under "tile_id", and it is stored here as "id", the field that tileIdOf
// looks at first.
WorldMapTileData defenderTileOf(const AllianceWar& war) {
    const Value defender = war.defender_tile();
    return WorldMapTileData(Value{{"province_id", defender["province_id"_k]},
                                  {"chunk_id", defender["chunk_id"_k]},
                                  {"id", defender["tile_id"_k]},
                                  {"overlay", defender["overlay"_k]}});
}

} // namespace

// Passes no army type to the base class, so the march goes out as an ordinary reinforcement.
ReinforceWarMarchDelegate::ReinforceWarMarchDelegate(WorldController* worldController, const AllianceWar& war,
                                                     std::string previous, bool heroEnabled,
                                                     const Value& remainingUnits)
    : ReinforceMarchDelegate(worldController, defenderTileOf(war), std::move(previous), heroEnabled, remainingUnits) {
    // Set after the base constructor has run, and used by close() when the player came from a
    // navigation scene that is now empty.
    defaultScene = std::string(WorldScene::GetName());
}

} // namespace veldrane
