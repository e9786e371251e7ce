#pragma once

#include "sandbox/game/Rules.h"

#include <optional>
#include <string_view>

namespace veldrane::sandbox {

/// Takes time off the work in that slot. Refuses the call when there is none.
void speedUpBuilding(Call& call, int slot, double seconds);
/// Moves a building to another slot of its location, and whatever stands there to the first.
void swapBuildings(Call& call, int slot, int otherSlot);
/// The highest level among the city's buildings of that uid, as a requirement counts it: a building still in its
/// first construction does not stand yet, while one being upgraded counts at the level it has. 0 when none stands or
/// no building has that uid.
int highestBuiltLevel(const Call& call, std::string_view uid);
/// What opening that extra plot takes now, as item uid to count: the plot's own items, or else the price of the next
/// regular plot of its location while the city's allowance there has room and the sheet names an item and a count.
/// Nothing when the plot cannot be opened with items now.
std::optional<Value> nextPlotPrice(const Call& call, const Value& slot);
/// Whether the city has a locked extra plot of that location that the player may open now: one whose buildings have
/// reached the levels it waits for, or, with none to wait for, one that has a price now.
bool hasUnlockablePlot(const Call& call, std::string_view location);

/// Whether a bundle of buildings may be granted now: while a building is at work, the city waits.
bool mayGrantBuildingBundle(const Call& call);
/// Grants a bundle of buildings (a `BuildingBundle` row) as the client describes it beforehand: its first pass raises
/// every standing building of each kind, or builds the first; each later pass builds one more of a kind that had fewer
/// than the pass's number, while the kind's location has a free plot and its limit allows.
void grantBuildingBundle(Call& call, const Value& bundle);

/// Begins a building of that kind on the first free plot of its location as a gift: it costs nothing, but its
/// construction takes a builder for that many seconds. Refuses the call when the kind is unknown, no plot is free,
/// the kind's limit is reached or every builder is at work. Gives the plot.
int beginGiftedBuilding(Call& call, std::string_view uid, double seconds);
/// The first free regular plot of the kind's location, where it may be built; none when every one is taken.
std::optional<int> freePlotFor(const Call& call, const Value& kind);
/// How long raising the building at the slot a level would take now; none when it may not be raised now, as far as
/// its next level's requirements and the builders go. What the work costs is left to the work.
std::optional<double> upgradeTime(Call& call, int slot);
/// The work that ends within this many seconds may be finished for free.
double freeFinishTime(const Call& call);
/// Whether the building at the slot is still in its first construction.
bool isUnderConstruction(const Call& call, int slot);
/// Refuses the call while every builder is at work.
void requireFreeBuilder(const Call& call);

} // namespace veldrane::sandbox
