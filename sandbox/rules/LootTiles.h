#pragma once

#include "sandbox/game/Rules.h"

/// Loot caches: resource tiles whose level yields pieces of loot, items drawn by weight from the level's `loot`, in
/// place of a resource. An army carries off as many pieces as its load bears, each piece weighing the level's
/// `loot_weight`, and takes them one tick at a time.
namespace veldrane::sandbox::LootTiles {

/// Whether the tile's level yields loot: its own resource type is "loot", in any letter case.
bool isLootTile(const Call& call, const Value& tile);
/// The pieces of loot that an army of that load carries off the tile: no more than the tile holds.
double piecesFor(const Call& call, const Value& tile, double load);
/// What the tile's gatherers have taken by now, pieces of loot or units of a resource: one a tick since the
/// gathering began, and no more than they carry.
double piecesTaken(const Value& tile, double now);
/// Draws that many pieces from the level's loot and gives them to the player: item uid to count.
Value takeLoot(Call& call, const Value& tile, double pieces);

} // namespace veldrane::sandbox::LootTiles
