#include "sandbox/rules/EventSteps.h"

#include "base/Sort.h"
#include "sandbox/rules/ProfileStats.h"

#include <algorithm>
#include <string>
#include <vector>

// Leaderboards over the players of the caller's province, ranked by the server.

namespace veldrane::sandbox {

namespace {

/// Kills are the enemy units that the player's battles killed, as its profile counts them, and its ratio sets them
/// against the player's own units lost.
Value leaderboardValue(Kingdom& kingdom, Player& player, const std::string& key, double now) {
    const double killed = ProfileStats::count(kingdom, player.id(), "troops_killed");
    if (key == "power")
        return player.record("empire", "1")["power"].number();
    if (key == "total_kills")
        return killed;
    if (key == "kill_ratio")
        return killed / std::max(1.0, ProfileStats::count(kingdom, player.id(), "troops_lost"));
    if (key == "online_time")
        return std::max(0.0, now - player.record("user", std::to_string(player.id()))["install_ts"].number(now));
    return 0;
}

/// A player's row carries the place the player holds in its alliance, which the overview shows as a crown.
Value rowOf(Kingdom& kingdom, int userId, double value, int rank) {
    const std::string allianceId = std::to_string(allianceOf(kingdom, userId));
    const Value alliance = kingdom.record("alliance", allianceId);
    return {{"rank", rank},
            {"user_id", userId},
            {"name", nameOf(kingdom, userId)},
            {"tag", alliance["tag"]},
            {"alliance_rank", kingdom.record("alliance_member", allianceId + "." + std::to_string(userId))["rank"]},
            {"value", value}};
}

/// The kingdom's alliances by the sum of their members' values, highest first; equal sums by id.
Value allianceLeaderboard(Call& call, const std::string& key) {
    struct Entry {
        Value alliance;
        double value;
    };
    std::vector<Entry> entries;
    for (const Value& alliance : call.kingdom.records("alliance")) {
        double value = 0;
        for (const Value& member : call.kingdom.records("alliance_member", alliance["id"].text() + "."))
            if (Player* player = call.kingdom.player(member["user_id"].integer()))
                value += leaderboardValue(call.kingdom, *player, key, call.now).number();
        entries.push_back({alliance, value});
    }
    stableSort(entries, [](const Entry& a, const Entry& b) {
        return a.value != b.value ? a.value > b.value : a.alliance["id"].integer() < b.alliance["id"].integer();
    });
    const int mine = allianceOf(call.kingdom, call.player.id());
    Value rows = Value::list();
    Value me;
    for (std::size_t index = 0; index < entries.size(); ++index) {
        const Value& alliance = entries[index].alliance;
        const Value row = {{"rank", static_cast<int>(index) + 1},
                           {"alliance_id", alliance["id"]},
                           {"name", alliance["name"]},
                           {"tag", alliance["tag"]},
                           {"value", entries[index].value}};
        rows.push(row);
        if (mine > 0 && alliance["id"].integer() == mine)
            me = row;
    }
    return {{"rows", rows}, {"me", me}};
}

} // namespace

Value leaderboard(Call& call) {
    struct Entry {
        int userId;
        double value;
    };
    std::vector<Entry> entries;
    const int province = provinceOf(call.player);
    const bool ofEvent = call.params["event_id"].isPresent();
    std::string key;
    if (ofEvent) {
        requireSoloEvent(call);
    } else {
        // The players are ranked in four categories, the alliances in the two that add up over their members.
        const int group = call.params["group_id"].isPresent() ? call.integer("group_id") : 0;
        key = call.text("leaderboard_key");
        const bool counted = key == "power" || key == "total_kills";
        require(group == 1 ? counted : group == 0 && (counted || key == "kill_ratio" || key == "online_time"),
                "leaderboard_error_unknown");
        if (group == 1)
            return allianceLeaderboard(call, key);
    }
    const std::string eventId = ofEvent ? std::to_string(call.integer("event_id")) : std::string();
    for (const int userId : call.kingdom.playerIds()) {
        Player* player = call.kingdom.player(userId);
        if (!player || provinceOf(*player) != province)
            continue;
        const double value =
            ofEvent ? call.kingdom.record("solo_score", eventId + "." + std::to_string(userId))["score"].number()
                    : leaderboardValue(call.kingdom, *player, key, call.now).number();
        entries.push_back({userId, value});
    }
    stableSort(entries, [](const Entry& a, const Entry& b) {
        return a.value != b.value ? a.value > b.value : a.userId < b.userId;
    });
    Value rows = Value::list();
    Value me;
    for (std::size_t index = 0; index < entries.size(); ++index) {
        const Value row = rowOf(call.kingdom, entries[index].userId, entries[index].value, static_cast<int>(index) + 1);
        rows.push(row);
        if (entries[index].userId == call.player.id())
            me = row;
    }
    return {{"rows", rows}, {"me", me}};
}

} // namespace veldrane::sandbox
