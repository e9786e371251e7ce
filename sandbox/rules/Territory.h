#pragma once

#include "sandbox/game/Kingdom.h"

namespace veldrane::sandbox::Territory {

/// A chunk's `territory` as the map sends it: for each tile, by tile id from 0, the id of the alliance whose
/// territory holds it, as 8 bytes most significant first, in base64. Absent for a chunk that no territory reaches.
Value chunkTerritory(Kingdom& kingdom, int province, int chunk);
/// Whether the tile lies within the reach of one of the alliance's standing buildings.
bool holdsTile(Kingdom& kingdom, const Value& allianceId, int province, int chunk, int tile);

} // namespace veldrane::sandbox::Territory
