#pragma once

#include "base/Value.h"

namespace veldrane {

class WorldMapTile;
class WorldMapTileData;

/// What the world's tile popups and menus hand their actions on to.
namespace WorldPopupCommands {

/// The tile of the open world popup; empty when none is open.
Ref<WorldMapTile> tile();
void setTile(Ref<WorldMapTile> tile);
/// Whether a march there may start; when not, the player is told why.
bool validMarch(const WorldMapTile& tile);
/// The same for a march into that province.
bool validMarch(int provinceId);
void onClickedAttack(WorldMapTile& tile);
void onClickedWar(WorldMapTile& tile);
/// The tile owner's profile: the player's own, or another's.
void onClickedProfile(WorldMapTile& tile);
/// The popup of the creature or the computer-held city on the tile, from which it may be attacked.
void onClickedCreatureInfo(WorldMapTile& tile);
void onEnterCity(int cityId);
void onClickedReinforceCity(WorldMapTile& tile);
/// Asks first; the scouts go once the player confirms.
void onClickedScout(WorldMapTile& tile);
void sendScout(const WorldMapTileData& tile);
/// The alliance's battle mark on a city: place it, or see it.
void onClickedBattleMark(WorldMapTile& tile);
/// The player's hero alone against a creature, after the attack popup.
void onClickedHeroAttack(WorldMapTile& tile);
void onClickedResourceOccupy(WorldMapTile& tile);
void onClickedResourceRecall(WorldMapTile& tile);
/// Opens the formation for a reinforcement of the tile through the world's controller, with the troops that the city
/// may still take (group uid to count; an empty table when they are not known). `context` is the caller's and goes
/// along with the tile.
void _send_reinforce(const WorldMapTileData& tile, const Value& context, const Value& remainingUnits);

} // namespace WorldPopupCommands

} // namespace veldrane
