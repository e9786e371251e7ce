#pragma once

#include "sandbox/game/Rules.h"

#include <optional>
#include <string>
#include <vector>

namespace veldrane::sandbox {

/// How a battle ended, in the numbers that the client's battle reports use.
enum class BattleResult { Draw = 1, AttackerWon = 2, DefenderWon = 3 };

/// One battle on the map, as the rules that settle it know it.
struct BattleReport {
    int attackerId = 0;
    int defenderId = 0;
    BattleResult result = BattleResult::Draw;
    /// The winner lost no troops.
    bool glorious = false;
    /// The tile fought over.
    int provinceId = 0;
    int chunkId = 0;
    int tileId = 0;
    /// What stood on the tile: "city", "encamped", "resource" and so on.
    std::string targetType = "city";
    /// Each side's troops as the report shows them: a map from unit uid to `{sent, lost, survived}`, and `hero`.
    Value attacker;
    Value defender;
    /// Resources that the attacker carried off, by currency uid.
    Value loot;
    /// The other members of the attacker's rally, who get the attacker's copy.
    std::vector<int> allies;
    /// The hero who led each side, among its player's heroes; 0 for none.
    int attackerHero = 0;
    int defenderHero = 0;
};

/// One side of the battle as its report shows it: its troops and power, and the hero who led it, by name and level.
Value shownSide(Kingdom& kingdom, const BattleReport& report, bool attacker);

/// Files the report of a battle in the reports mailbox of both players, each from its own side, keeps their badge
/// counts and tells their sessions. A bot gets its copy too.
void fileBattleReport(Kingdom& kingdom, double now, const BattleReport& report);

/// Files a scout's findings in the scout's reports mailbox: `intel` is what the scout saw (`resources`, `troops`,
/// `hero`, `level`).
void fileScoutReport(Kingdom& kingdom, double now, int scoutId, int targetId, int provinceId, int chunkId, int tileId,
                     const Value& intel);

/// Why a letter of the caller's cannot reach the recipient now: a block either way, or an inbox that takes no more
/// from the caller. Nothing when it can.
std::optional<std::string> letterRefused(Call& call, int recipient);
/// Sends a letter from the caller to another player, with the caller's copy, whatever `letterRefused` would say: a
/// rule that sends a player's letter asks it first.
void sendLetter(Call& call, int recipient, const std::string& subject, const std::string& body);

/// Files a report of rewards (items or resources by uid) in the player's reports mailbox. The report of an event's
/// prizes names the event with `event_id`, which the mail list reads to count down to the event's end.
void fileRewardReport(Kingdom& kingdom, double now, int userId, const std::string& titleKey, const Value& rewards,
                      const Value& eventId = {});

/// Files a report of the given type in the player's reports mailbox: `preview` has the keys of its `title`, `subject`
/// and `body` with their data, and `payload` is what the report's document reads.
void fileReportOfType(Kingdom& kingdom, double now, int userId, int reportType, const Value& preview,
                      const Value& payload);

} // namespace veldrane::sandbox
