#pragma once

#include "sandbox/game/Rules.h"
#include "sandbox/rules/WorldLayout.h"

namespace veldrane::sandbox {

/// Beasts that a member's horn has located for the whole alliance: a creature on an empty tile near the finder's city
/// that the members who were in the alliance then see on their maps and hunt, until it falls or its time runs out.
/// The kingdom keeps each as a shared `alliance_target` record; each of those members holds a
/// `LocatePveAlliancePrivateTile` record of it, which follows the beast's changes on the member's ticks, so that the
/// member's map loads its tile again.
namespace AllianceTargets {

/// Whether the item locates for the alliance rather than for its user alone.
bool locatesForAlliance(const Value& item);
/// The item has been chosen: the beast that it names (`object`) is found near the caller's city for the caller's
/// alliance.
Value locate(Call& call, const Value& object);
/// The beast that the caller's alliance located at that place and that still stands; absent where there is none.
Value liveAt(Call& call, const WorldLayout::Place& place);
/// Lays the live beasts of the chunk that the caller holds over its tiles, in a chunk answer meant for the caller.
void addToChunk(Call& call, Value& chunk, int province, int chunkId);
/// The beast takes that much damage, and leaves every member's map when it falls; its tile data after the blows.
Value strike(Call& call, const Value& target, double damage);

} // namespace AllianceTargets
} // namespace veldrane::sandbox
