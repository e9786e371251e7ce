#pragma once

#include "sandbox/game/Rules.h"
#include "sandbox/rules/WorldLayout.h"

#include <functional>
#include <optional>

namespace veldrane::sandbox {

/// Hideouts that a player's scouts have located: a camp on an empty tile that only that player sees and may raid. Each
/// is a `UserPrivateTile` record of the player, whose `tile_data` lays the camp over the public tile of its place.
namespace PrivateTiles {

/// The player's hideout at that place that still stands and has not run out of time; absent where there is none.
Value liveAt(const Call& call, const WorldLayout::Place& place);
/// The free tile that a search around the city finds: ring by ring, from two tiles out (never next to its walls) to
/// eight, the first that would take a camp, that no public tile or live hideout of the caller holds, and that
/// `alsoFree` (where given) lets go.
std::optional<WorldLayout::Place> nearestFreePlace(Call& call, const WorldLayout::Place& city,
                                                   const std::function<bool(const WorldLayout::Place&)>& alsoFree = {});
/// Lays the player's live hideouts of the chunk over its tiles, in a chunk answer meant for that player alone. A
/// place that something public has taken since keeps what stands there.
void addToChunk(Call& call, Value& chunk, int province, int chunkId);
/// The hideout takes that much damage, and falls when it has no strength left; its tile data after the blows.
Value strike(Call& call, const Value& hideout, double damage);
/// The army's raid on the hideout that it was sent to has landed: the camp takes the army's blows, falls when it has
/// no strength left, and the army carries home its loot, with a report of the raid.
void raid(Call& call, Value& march);

} // namespace PrivateTiles
} // namespace veldrane::sandbox
