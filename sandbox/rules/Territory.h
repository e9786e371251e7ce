#pragma once

#include "sandbox/game/Kingdom.h"

namespace veldrane::sandbox::Territory {

/// A chunk's `territory` as the map sends it: for each tile, by tile id from 0, the id of the alliance whose
/// territory holds it, as 8 bytes most significant first, in base64. Absent for a chunk that no territory reaches.
Value chunkTerritory(Kingdom& kingdom, int province, int chunk);

} // namespace veldrane::sandbox::Territory
