/*
 * Settles finished runs in one pass: payOutEndedEvents first files the kingdom runs, then walks
 * the solo events, grants their prizes and files their standings. Both paths store entries in the
 * kingdom's event_history records, which historyEntries reads back by key prefix. Repeat calls are
 * harmless because state is kept in the records: a solo event carries a paid flag, while for a
 * kingdom run the presence of its history entry is the mark.
 */
#include "sandbox/rules/EventSteps.h"

#include "base/Sort.h"
#include "sandbox/rules/Inventory.h"
#include "sandbox/rules/MailRules.h"
#include "sandbox/rules/WorldLayout.h"

#include <algorithm>
#include <ctime>
#include <fmt/core.h>
#include <map>
#include <string>
#include <utility>

// The events' histories, which file each run that has ended with its best players, and the payouts of the solo
// events' tiers and places.

namespace veldrane::sandbox {

namespace {

/// A run's start or end as its history shows it, such as 12/30/2026 15:00, in the kingdom's time (UTC).
std::string dateText(double seconds) {
    const auto whole = static_cast<std::time_t>(seconds);
    std::tm fields{};
    gmtime_r(&whole, &fields);
    // tm_mon counts from 0 and tm_year from 1900, so 11 and 126 print as 12 and 2026. Only hours
    // and minutes are padded: 5 January, five past nine, gives 1/5/2026 09:05.
    return fmt::format("{}/{}/{} {:02}:{:02}", fields.tm_mon + 1, fields.tm_mday, fields.tm_year + 1900, fields.tm_hour,
                       fields.tm_min);
}

// Takes the scores in the order given and doesn't sort them, so the caller decides who leads. With
// no scores the run is still filed, with a leader_count of 0.
void fileHistory(Kingdom& kingdom, const Value& event, const std::vector<Value>& scores) {
    Value leaders = Value::list();
    for (std::size_t place = 0; place < std::min<std::size_t>(scores.size(), 5); ++place) {
        const int userId = scores[place]["user_id"].integer();
        leaders.push({{"name", nameOf(kingdom, userId)},
                      {"user_id", userId},
                      {"alliance_id", allianceOf(kingdom, userId)},
                      {"province", WorldLayout::kHomeProvince}});
    }
    const Value entry{{"event_info",
                       {{"event_id", event["event_id"]},
                        {"start_time", dateText(event["start_ts"].number())},
                        {"end_time", dateText(event["end_ts"].number())},
                        {"version", 2},
                        {"is_global_event", 0}}},
                      {"leaders_info", {{"1", {{"leader_count", leaders.size()}, {"leaders", leaders}}}}}};
    // Keyed by type and category, then by the zero-padded id, so that key order is the order of the runs.
    const std::string category = event["category"].text().substr(0, event["category"].text().find('_'));
    // The category is cut at its first underscore, so abc_def files under abc; without an
    // underscore, find returns npos and the whole text is kept.
    kingdom.set("event_history",
                std::to_string(event["event_type"].integer()) + "." + category + "." + event["event_id"].toString(),
                {{"entry", entry}});
}

/// The best five of a component of a kingdom run, by score, as its history lists them.
Value topOf(std::vector<std::pair<double, Value>> leaders) {
    // Sorts its own by-value copy, so the caller's list keeps its order. Equal scores compare as
    // equivalent, and their order is left to the sort.
    stableSort(leaders, [](const auto& a, const auto& b) { return a.first > b.first; });
    Value list = Value::list();
    for (std::size_t place = 0; place < std::min<std::size_t>(leaders.size(), 5); ++place)
        list.push(leaders[place].second);
    return {{"leader_count", list.size()}, {"leaders", list}};
}

/// Files each kingdom run that has ended, once, with its best players, alliances and kingdoms. An alliance's and a
/// kingdom's score is the sum of their players' scores in the run; a player outside an alliance counts for none.
void fileKingdomHistories(Kingdom& kingdom, double now) {
    // Runs are found through their score records, so a kingdom run in which nobody has a score
    // gets no history entry.
    std::map<std::string, std::vector<Value>> runs;
    for (const Value& score : kingdom.records("kingdom_event_score"))
        runs[score["event_id"].toString()].push_back(score);
    for (const auto& [eventId, scores] : runs) {
        const std::string key = std::to_string(kKingdomEventType) + "." + eventId;
        // The run is rebuilt from its id alone: 900012 becomes 12 times kKingdomDay as the time
        // handed to kingdomEvent. std::stod throws on an id that doesn't start with a number.
        const Value event = kingdomEvent((std::stod(eventId) - 900000) * kKingdomDay);
        // A run ending exactly at now counts as ended. The entry written at the end of this loop
        // is what makes later calls skip the run.
        if (event["end_time"].number() > now || kingdom.record("event_history", key).isPresent())
            continue;
        std::vector<std::pair<double, Value>> players;
        std::map<int, std::pair<double, Value>> alliances;
        std::map<int, double> kingdoms;
        for (const Value& score : scores) {
            const int userId = score["user_id"].integer();
            // Membership is looked up when the run is filed, so a player's points go to the
            // alliance held at that moment. The province, by contrast, comes from the score
            // record, with the home province as fallback.
            const int alliance = allianceOf(kingdom, userId);
            const int province = score["province"].integer(WorldLayout::kHomeProvince);
            const double points = score["score"].number();
            players.emplace_back(points, Value{{"name", nameOf(kingdom, userId)},
                                               {"user_id", userId},
                                               {"alliance_id", alliance},
                                               {"province", province}});
            kingdoms[province] += points;
            if (alliance <= 0)
                continue;
            // The first access creates the pair with a total of 0 and an absent entry. The entry
            // is then filled once, so an alliance shows the province of the first of its players
            // met here, even if others scored from elsewhere.
            auto& [total, entry] = alliances[alliance];
            total += points;
            if (!entry.isPresent())
                entry = Value{{"name", kingdom.record("alliance", std::to_string(alliance))["name"]},
                              {"user_id", 0},
                              {"alliance_id", alliance},
                              {"province", province}};
        }
        std::vector<std::pair<double, Value>> allianceList;
        for (const auto& [id, standing] : alliances)
            allianceList.push_back(standing);
        std::vector<std::pair<double, Value>> kingdomList;
        for (const auto& [province, total] : kingdoms)
            kingdomList.emplace_back(
                total,
                Value{{"name", kingdom.record("province", std::to_string(province))["name"]}, {"province", province}});
        const Value entry{
            {"event_info",
             {{"event_id", event["event_id"]},
              {"start_time", dateText(event["start_time"].number())},
              {"end_time", dateText(event["end_time"].number())},
              {"version", 2},
              {"is_global_event", 0}}},
            {"leaders_info", {{"1", topOf(players)}, {"2", topOf(allianceList)}, {"3", topOf(kingdomList)}}}};
        kingdom.set("event_history", key, {{"entry", entry}});
    }
}

} // namespace

// Reverses the key order of the matching records, so the latest run comes first: ids 0009 and 0010
// under one prefix are returned as 0010, 0009.
Value historyEntries(Kingdom& kingdom, std::string_view prefix) {
    Value entries = Value::list();
    std::vector<Value> runs = kingdom.records("event_history", prefix);
    std::reverse(runs.begin(), runs.end());
    for (const Value& run : runs)
        entries.push(run["entry"]);
    return entries;
}

/// Pays the tiers and places of every solo event that has ended, once.
void payOutEndedEvents(Kingdom& kingdom, ContentServer& content, const Rules& rules, double now) {
    fileKingdomHistories(kingdom, now);
    for (Value event : kingdom.records("solo_event")) {
        if (event["paid"].truthy() || event["end_ts"].number() > now)
            continue;
        // Marked before the category check and before any prize is given, so a later call passes
        // the event over. An event of the not-found category therefore ends here, with neither
        // payout nor history.
        kingdom.set("solo_event", event["event_id"].toString(), {{"paid", true}});
        if (event["category"].text() == kCategoryNotFound)
            continue;
        // A sweepstakes gives its places by its draw, the other runs by score.
        const std::vector<Value> scores =
            isLottery(event) ? drawn(kingdom, event["event_id"]) : ranked(kingdom, event["event_id"]);
        for (std::size_t index = 0; index < scores.size(); ++index) {
            const int userId = scores[index]["user_id"].integer();
            Player* player = kingdom.player(userId);
            // Skipped entries still use up their place, since the rank comes from the index: with
            // a bot in front, the next player is paid as rank 2, not 1.
            if (!player || kingdom.isBot(userId))
                continue;
            const int rank = static_cast<int>(index) + 1;
            const int tier = tiersReached(scores[index]["score"].number());
            Value prizes = Value::list();
            Value rewards = Value::map();
            // Keeps two views of the same winnings: prizes has a row for each award, rewards one
            // sum for each item. An item won as 100 and again as 50 gives two rows but a single
            // total of 150.
            const auto add = [&](const char* item, double count) {
                prizes.push({{"uid", item}, {"count", count}});
                rewards.set(item, rewards[item].number() + count);
            };
            // Tiers add up: reaching tier 3 pays entries 0, 1 and 2 of kTiers. This relies on
            // tiersReached not exceeding the table's length.
            for (int each = 0; each < tier; ++each)
                add(kTiers[each].item, kTiers[each].count);
            // Both ends of a range are included, so low 2 and high 5 pays ranks 2 to 5. The loop
            // doesn't stop at a match, so overlapping ranges would each pay.
            for (const Places& places : kLeaderboardPrizes)
                if (rank >= places.low && rank <= places.high)
                    add(places.item, 1);
            if (prizes.empty())
                continue;
            // giveItems works on a Call, so one is built around the winner, who need not be the
            // player whose request led here.
            Call call{.player = *player, .kingdom = kingdom, .content = content, .now = now, .rules = &rules};
            for (const auto& [item, count] : rewards.fields())
                giveItems(call, item, count.number());
            fileRewardReport(kingdom, now, userId, "gameevents_payout_report_subject", rewards, event["event_id"]);
            player->pushEvent("GAME_EVENT_PAYOUT", {{"event_id", event["event_id"]},
                                                    {"events_version", 2},
                                                    {"rank", rank},
                                                    {"tier", tier},
                                                    {"prizes", prizes}});
        }
        // Uses the same order as the payout, so a sweepstakes lists its leaders by draw. Bots and
        // players without prizes are passed on too, since the skips above affect only the payout.
        fileHistory(kingdom, event, scores);
    }
}

} // namespace veldrane::sandbox
