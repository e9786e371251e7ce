/*
 * Answers the buttons of the world map's popups. Handlers that send troops first ask validMarch
 * whether the player may march there, and the hostile ones against cities also ask whether a truce
 * protects the target; a refusal ends in a toast. What passes is handed to a formation screen, a
 * march delegate, a confirmation popup or the world controller. The tile of the open popup is
 * remembered here too, for code that is not given one.
 */
#include "game/world/commands/WorldPopupCommands.h"

#include "base/Runtime.h"
#include "framework/ui/widgets/Popup.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/city/City.h"
#include "game/city/Empire.h"
#include "game/hud/NavigationBarUtil.h"
#include "game/military/marches/Army.h"
#include "game/military/marches/FormationScreen.h"
#include "game/military/marches/MarchSendingScene.h"
#include "game/military/marches/WorldMapArmyGlobals.h"
#include "game/military/marches/rallies/RallyMarchDelegates.h"
#include "game/military/marches/rallies/ReinforceMarchDelegates.h"
#include "game/social/profile/ProfileVariant.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldScene.h"
#include "game/world/WorldUtils.h"
#include "game/world/controllers/WorldController.h"
#include "game/world/screens/CreatureAttackPopup.h"
#include "game/world/screens/ScoutConfirmPopup.h"

namespace veldrane::WorldPopupCommands {

namespace {

// A single slot shared through Runtime. Nothing here empties it when a popup closes, so it may
// name a tile looked at earlier; code acting on a particular tile should pass that tile along.
struct OpenPopup {
    Ref<WorldMapTile> tile;
};

} // namespace

// Null until a tile has been set, so callers must test it.
Ref<WorldMapTile> tile() {
    return Runtime::get<OpenPopup>().tile;
}

void setTile(Ref<WorldMapTile> shown) {
    Runtime::get<OpenPopup>().tile = std::move(shown);
}

bool validMarch(const WorldMapTile& target) {
    return validMarch(target.province_id);
}

// Tells the player the reason itself, so callers simply stop on false and need no message of their
// own.
bool validMarch(int provinceId) {
    const Ref<City> city = City::current();
    // Having a city is not enough: it must also stand on the map, and a location whose chunk is
    // still unassigned counts as none.
    if (!city || !city->map() || city->map()->chunk_id == WorldUtils::CITY_TILE_NOT_ASSIGNED) {
        Toasts::pushToast("world_march_no_city");
        return false;
    }
    // The city's province matters only where interaction is limited. If province 5 is limited, a
    // city in province 3 cannot march there; if it is not, the march passes.
    if (WorldUtils::IsLimitedInteractionRequired(provinceId) && !city->isInThisProvince(provinceId)) {
        Toasts::pushToast("world_march_other_province");
        return false;
    }
    return true;
}

namespace {

/// A city under a shield, a new player's or a truce, takes no hostile act: the player is told so before anything
/// is sent.
bool refusedUnderTruce(WorldMapTile& target) {
    // Lets the act pass, without a toast, when the tile has no controller, holds no city or has no
    // truce. The controller is tested first because the other two questions go to it.
    WorldController* controller = target.getDataSource();
    if (!controller || !controller->isCityTile(target.data) || !controller->hasRegularTruce(target.locationId).has)
        return false;
    Toasts::pushToast("world_target_under_truce");
    return true;
}

} // namespace

// Picks the march type by what stands on the tile. The army case comes before the truce check and
// returns, so camps never reach it.
void onClickedAttack(WorldMapTile& target) {
    if (!validMarch(target))
        return;
    // A camp is attacked by camping on its tile: the march counts as an attack, as the tile is held, and whoever wins
    // keeps the camp.
    if (target.data.overlay() == WorldMapTileObject::kObjectArmy) {
        FormationScreen::Open(target.data, WorldMapArmyGlobals::type::ENCAMP);
        return;
    }
    if (refusedUnderTruce(target))
        return;
    FormationScreen::Open(target.data, WorldMapArmyGlobals::type::ATTACK);
}

// The short circuit keeps the order of the checks and shows one toast at most.
void onClickedWar(WorldMapTile& target) {
    if (validMarch(target) && !refusedUnderTruce(target))
        RallyStartMarchDelegate::Open(target.getDataSource(), target.data);
}

void onClickedProfile(WorldMapTile& target) {
    // Ids of 0 or less mean that nobody owns the tile. The id is later passed as a double, which
    // holds whole numbers exactly up to 2^53.
    const std::int64_t owner = target.data.user_id();
    if (owner <= 0)
        return;
    const Ref<Empire> empire = Empire::current();
    if (empire && empire->user_id() == owner) {
        ProfileVariant::openPlayerProfile({});
        return;
    }
    // The owner is named by id: two players may share a name.
    ProfileVariant::openPublicPlayerProfile(
        {{"user_id", static_cast<double>(owner)}, {"player_name", target.data.text("empire_name"_k)}});
}

// Opens the same popup as onClickedHeroAttack but skips validMarch, so a player whose city cannot
// march there may still look.
void onClickedCreatureInfo(WorldMapTile& target) {
    CreatureAttackPopup::Open(target.data.values());
}

// A cityId of 0 stands for the current city; the id of any other city does nothing.
void onEnterCity(int cityId) {
    const Ref<City> city = City::current();
    if (city && (cityId == 0 || city->id() == cityId))
        NavigationBarUtil::EnterCityScene();
}

// Asks no truce question, as reinforcing is not a hostile act.
void onClickedReinforceCity(WorldMapTile& target) {
    if (!validMarch(target))
        return;
    if (WorldController* controller = target.getDataSource())
        controller->requestReinforcement(target.data, {});
}

void onClickedBattleMark(WorldMapTile& target) {
    const WorldMapTileData& data = target.data;
    const TileLocation place = data.location();
    Popup::LoadModal("battle_mark_popup.rml", {{"user_id", data.user_id()},
                                               {"empire_id", data.empire_id()},
                                               {"city_id", data.city_id()},
                                               {"province_id", place.province_id},
                                               {"chunk_id", place.chunk_id},
                                               {"tile_id", place.tile_id},
                                               {"empire_name", data.text("empire_name"_k)},
                                               {"alliance_tag", data.text("alliance_tag"_k)}});
}

// Sends nothing yet: this opens the confirmation, and sendScout makes the request.
void onClickedScout(WorldMapTile& target) {
    if (validMarch(target) && !refusedUnderTruce(target))
        ScoutConfirmPopup::Open(target.data.values());
}

// Does not repeat the march and truce checks; onClickedScout makes them before the confirmation
// opens. Without a world scene or its controller the call does nothing.
void sendScout(const WorldMapTileData& tile) {
    const Ref<WorldScene> scene = WorldScene::GetInstance();
    WorldController* controller = scene ? scene->getController().get() : nullptr;
    if (!controller)
        return;
    // A scout goes alone: it needs no formation.
    controller->requestMarch({.tile = tile, .army_type = std::string(WorldMapArmyGlobals::type::SCOUT)});
}

// Checks the march but no truce, which concerns cities alone.
void onClickedHeroAttack(WorldMapTile& target) {
    if (validMarch(target))
        CreatureAttackPopup::Open(target.data.values());
}

void onClickedResourceOccupy(WorldMapTile& target) {
    if (validMarch(target))
        FormationScreen::Open(target.data, WorldMapArmyGlobals::type::GATHER);
}

// Needs no validMarch, since the army named by the tile is already out.
void onClickedResourceRecall(WorldMapTile& target) {
    Army::Recall(target.data.integer("army_id"_k));
}

void _send_reinforce(const WorldMapTileData& target, const Value&, const Value& remainingUnits) {
    // A reinforcement is sent as one: not as a march of that type, which the server would refuse.
    const Ref<WorldScene> world = WorldScene::GetInstance();
    // Units that do not come as a table are replaced by an empty map, so the delegate is given a
    // map or table in either case. Without a world scene it receives a null controller.
    ReinforceMarchDelegate::Open(world ? world->getController().get() : nullptr, target,
                                 remainingUnits.isTable() ? remainingUnits : Value::map());
}

} // namespace veldrane::WorldPopupCommands
