#pragma once

#include "sandbox/rules/WorldLayout.h"

namespace veldrane::sandbox {

/// The topic that the sessions looking at a province watch ("province.1").
std::string provinceTopic(int province);

/// What a client is shown of a tile: the shared record with its owner's name, level and alliance.
Value tileEntry(Kingdom& kingdom, const Value& tile);

/// Stamps the tile with the time of its change and tells every session that looks at its province.
void publishTile(Kingdom& kingdom, const WorldLayout::Place& place, double now);

/// The marches that head to or from a province, as its watchers are shown them: army key to march record.
Value marchesIn(Kingdom& kingdom, int province);

} // namespace veldrane::sandbox
