#pragma once

#include "sandbox/game/Rules.h"

#include <cstdint>
#include <optional>

namespace veldrane::sandbox {

/// Scoring rules of the solo events, as their actions name them.
inline constexpr const char* kBuildRule = "build_power";
inline constexpr const char* kTrainRule = "train_troops";
inline constexpr const char* kCreatureRule = "kill_creature";
inline constexpr const char* kBattleRule = "win_battle";

/// Counts something the player did towards the running events and the event quests: `amount` times the rule's
/// points. Bots score as players do. The server alone works out the scores and ranks. Gives the points that a running
/// event took, 0 when none runs.
double scoreForEvents(Call& call, const std::string& rule, double amount);
/// The same, with the event quests counting `questAmount` where the events count `amount`: a building's quests count
/// the work, its events the power.
double scoreForEvents(Call& call, const std::string& rule, double amount, double questAmount);

/// Counts hits in a prize cave towards the running kingdom event, by the cave's mode (0 basic, 1 high roller,
/// 2 ultimate attack). Gives the points taken, 0 when no kingdom event runs.
double scoreCaveHits(Call& call, int mode, int hits);

/// Gives the player points in each running solo event that they take part in, outside any scoring rule, as a head start
/// does. Gives the points that an event took, 0 when none runs.
double giveSoloEventPoints(Call& call, double points);
/// The running solo event that the player takes part in, when one runs.
std::optional<std::int64_t> runningSoloEventId(Call& call);
/// A running solo event and when it ends, on the kingdom's clock.
struct SoloEventRun {
    std::int64_t id = 0;
    double ends = 0;
};
std::optional<SoloEventRun> runningSoloEvent(Call& call);

/// The kingdom event that runs at that time, between the teams of the two provinces: its id and its end.
struct KingdomEventRun {
    std::int64_t id = 0;
    double ends = 0;
};
std::optional<KingdomEventRun> runningKingdomEvent(double now);
/// The team of a province in the kingdom event; 0 for a province that takes no part.
int kingdomEventTeamOf(int province);

} // namespace veldrane::sandbox
