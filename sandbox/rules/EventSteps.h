#pragma once

#include "sandbox/game/Rules.h"

#include <cstdint>
#include <string>
#include <vector>

// What the event rules share between their files: the solo and kingdom events in EventRules.cpp, their histories and
// payouts in EventHistoryRules.cpp, the leaderboards in EventLeaderboardRules.cpp, the event quests and the guild and
// map events in EventQuestRules.cpp.

namespace veldrane::sandbox {

inline constexpr double kKingdomDay = 86400;
inline constexpr int kKingdomEventType = 2;
inline constexpr int kLotteryEventType = 10;
inline constexpr const char* kCategoryNotFound = "CATEGORY_NOT_FOUND";

struct Tier {
    double points;
    const char* item;
    double count;
};
/// Tiers 4 to 6 are secret until the player comes close.
inline constexpr Tier kTiers[] = {
    {50, "pi_food_1k", 1},  {150, "pi_wood_1k", 2},      {400, "pi_speedup_15m", 1},
    {800, "pi_food_1k", 3}, {1500, "pi_speedup_15m", 2}, {3000, "pi_settlers_chest", 1},
};

struct Places {
    int low;
    int high;
    const char* item;
};
/// The prizes of the places, the same in every run.
inline constexpr Places kLeaderboardPrizes[] = {
    {1, 1, "pi_settlers_chest"},
    {2, 3, "pi_speedup_15m"},
    {4, 10, "pi_food_1k"},
};

// The runs.

bool isLottery(const Value& event);
/// How many of the tiers a score has reached.
int tiersReached(double score);
std::string nameOf(Kingdom& kingdom, int userId);
int allianceOf(Kingdom& kingdom, int userId);
int provinceOf(const Player& player);
/// The entrants of a sweepstakes, those who scored, in the order of its draw: the same for each draw of one run.
std::vector<Value> drawn(Kingdom& kingdom, const Value& eventId);
/// Players by score, highest first; equal scores by id.
std::vector<Value> ranked(Kingdom& kingdom, const Value& eventId);
/// The solo event that the call names; an unknown one fails the call.
Value requireSoloEvent(Call& call);
/// The kingdom event of the day that holds `now`.
Value kingdomEvent(double now);

// Histories and payouts.

/// The histories filed under `prefix`, newest first.
Value historyEntries(Kingdom& kingdom, std::string_view prefix);
/// Pays the tiers and places of every solo event that has ended, once, and files the histories of the runs that have.
void payOutEndedEvents(Kingdom& kingdom, ContentServer& content, const Rules& rules, double now);

// Leaderboards.

/// The players of the caller's province, or the kingdom's alliances, by a category or by their score in an event.
Value leaderboard(Call& call);

// Event quests.

/// The event quests that the player holds follow the schedules that run now.
void keepQuests(Call& call);
/// Counts something the player did towards its event quests.
void scoreQuests(Call& call, const std::string& rule, double amount);
Value syncQuests(Call& call);
Value claimQuest(Call& call);
Value claimMilestone(Call& call);
Value claimGuildEvent(Call& call);
Value claimMapEvent(Call& call);
Value guildEventProgress(Call& call);
Value claimableGuildEvents(Call& call);

} // namespace veldrane::sandbox
