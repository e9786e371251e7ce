#include "sandbox/rules/EventRules.h"
#include "sandbox/rules/EventSteps.h"

#include "base/Log.h"
#include "base/Sort.h"
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/Alliances.h"
#include "sandbox/rules/CityRules.h"
#include "sandbox/rules/Inventory.h"
#include "sandbox/rules/MailRules.h"
#include "sandbox/rules/ProfileStats.h"
#include "sandbox/rules/WorldLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <fmt/core.h>
#include <map>
#include <string>
#include <utility>

// Timed events: a solo event every few hours, which the players of both provinces and the bots score in by building,
// training and fighting; a daily kingdom event between the two provinces; their leaderboards, payouts and histories.

namespace veldrane::sandbox {

namespace {

constexpr double kSoloPeriod = 3 * 3600;
constexpr double kVisibleAhead = 1800;
constexpr double kKingdomDay = 86400;
constexpr int kSoloEventType = 0;
constexpr int kAllianceEventType = 1;
constexpr int kKingdomEventType = 2;
constexpr int kLotteryEventType = 10;
/// The sweepstakes are for the lords whose stronghold has reached this level.
constexpr int kLotteryStrongholdLevel = 5;
constexpr int kMarketEventId = 1;
/// The sample content's event cave, which the kingdom event offers while it runs.
constexpr int kEventPrizeCaveId = 4;
constexpr const char* kFoundCategory = "kill_elite_3";
constexpr const char* kCategoryNotFound = "CATEGORY_NOT_FOUND";
constexpr int kPublicTiers = 3;
/// The hero summon that the kill event offers in the hall while it runs, as its theme names it.
constexpr int kEventHeroSummonId = 3;

/// What each scoring rule is worth, in every solo event.
constexpr std::pair<const char*, double> kPoints[] = {
    {kBuildRule, 5},
    {kTrainRule, 1},
    {kCreatureRule, 50},
    {kBattleRule, 100},
};

/// What each hit in a prize cave is worth in the kingdom event, by the cave's mode: basic, high roller, ultimate
/// attack.
constexpr std::pair<const char*, double> kCaveHitPoints[] = {
    {"prizecave_normal_hit", 25},
    {"prizecave_high_roller_hit", 75},
    {"prizecave_ultimate_attack_hit", 150},
};

struct Tier {
    double points;
    const char* item;
    double count;
};
/// Tiers 4 to 6 are secret until the player comes close.
constexpr Tier kTiers[] = {
    {50, "pi_food_1k", 1},  {150, "pi_wood_1k", 2},      {400, "pi_speedup_15m", 1},
    {800, "pi_food_1k", 3}, {1500, "pi_speedup_15m", 2}, {3000, "pi_settlers_chest", 1},
};

struct Places {
    int low;
    int high;
    const char* item;
};
constexpr Places kLeaderboardPrizes[] = {
    {1, 1, "pi_settlers_chest"},
    {2, 3, "pi_speedup_15m"},
    {4, 10, "pi_food_1k"},
};

double pointsOf(std::string_view rule) {
    for (const auto& [name, points] : kPoints)
        if (name == rule)
            return points;
    return 0;
}

int64_t periodOf(double time) {
    return static_cast<int64_t>(std::floor(time / kSoloPeriod));
}

/// Each period has a kill event, which matches every player, and a twin that matches nobody.
int64_t soloEventId(int64_t period, bool twin) {
    return 100000 + period * 2 + (twin ? 1 : 0);
}

Value soloEvent(Kingdom& kingdom, int64_t period, bool twin) {
    const std::string key = std::to_string(soloEventId(period, twin));
    if (Value event = kingdom.record("solo_event", key); event.isPresent())
        return event;
    const double start = static_cast<double>(period) * kSoloPeriod;
    return kingdom.set("solo_event", key,
                       {{"event_id", soloEventId(period, twin)},
                        {"event_type", kSoloEventType},
                        {"visible_ts", start - kVisibleAhead},
                        {"start_ts", start},
                        {"end_ts", start + kSoloPeriod},
                        {"category", twin ? kCategoryNotFound : kFoundCategory},
                        {"public_tiers", kPublicTiers},
                        {"defined_tiers", static_cast<int>(std::size(kTiers))},
                        {"paid", false}});
}

/// The periods whose events are visible or running now: this one and, shortly before it starts, the next one.
std::vector<int64_t> shownPeriods(double now) {
    std::vector<int64_t> periods;
    const int64_t period = periodOf(now);
    for (const int64_t each : {period, period + 1})
        if (static_cast<double>(each) * kSoloPeriod - kVisibleAhead <= now)
            periods.push_back(each);
    return periods;
}

std::vector<Value> currentSoloEvents(Kingdom& kingdom, double now) {
    std::vector<Value> events;
    for (const int64_t period : shownPeriods(now))
        for (const bool twin : {false, true})
            events.push_back(soloEvent(kingdom, period, twin));
    return events;
}

/// Each period also has a sweepstakes, which scores as the kill event does and draws its places among those who
/// scored.
Value lotteryEvent(Kingdom& kingdom, int64_t period) {
    const std::string key = std::to_string(5000000 + period);
    if (Value event = kingdom.record("solo_event", key); event.isPresent())
        return event;
    const double start = static_cast<double>(period) * kSoloPeriod;
    return kingdom.set("solo_event", key,
                       {{"event_id", 5000000 + period},
                        {"event_type", kLotteryEventType},
                        {"visible_ts", start - kVisibleAhead},
                        {"start_ts", start},
                        {"end_ts", start + kSoloPeriod},
                        {"category", kFoundCategory},
                        {"public_tiers", kPublicTiers},
                        {"defined_tiers", static_cast<int>(std::size(kTiers))},
                        {"paid", false}});
}

bool isLottery(const Value& event) {
    return event["event_type"].integer() == kLotteryEventType;
}

bool entersLotteries(const Call& call) {
    return strongholdLevel(call, call.player) >= kLotteryStrongholdLevel;
}

/// The solo events that the player is shown: those of every player, and the sweepstakes for those who enter them.
std::vector<Value> soloEventsOf(Call& call) {
    std::vector<Value> events = currentSoloEvents(call.kingdom, call.now);
    if (entersLotteries(call))
        for (const int64_t period : shownPeriods(call.now))
            events.push_back(lotteryEvent(call.kingdom, period));
    return events;
}

std::string scoreKey(const Value& eventId, int userId) {
    return eventId.toString() + "." + std::to_string(userId);
}

int tiersReached(double score) {
    int reached = 0;
    for (const Tier& tier : kTiers)
        reached += score >= tier.points ? 1 : 0;
    return reached;
}

/// The secret tier after the last one reached shows; never fewer than the public ones.
int unlockedTiers(double score) {
    return std::clamp(tiersReached(score) + 1, kPublicTiers, static_cast<int>(std::size(kTiers)));
}

std::string nameOf(Kingdom& kingdom, int userId) {
    Player* player = kingdom.player(userId);
    return player ? player->record("empire", "1")["name"].text() : std::string();
}

int allianceOf(Kingdom& kingdom, int userId) {
    return kingdom.record("membership", std::to_string(userId))["alliance_id"].integer();
}

int provinceOf(const Player& player) {
    return player.record("city", "1")["map"]["province_id"].integer(WorldLayout::kHomeProvince);
}

/// The entrants of a sweepstakes, those who scored, in the order of its draw: the same for each draw of one run.
std::vector<Value> drawn(Kingdom& kingdom, const Value& eventId) {
    std::vector<Value> entries;
    for (const Value& score : kingdom.records("solo_score", eventId.toString() + "."))
        if (score["score"].number() > 0)
            entries.push_back(score);
    const auto ticket = [&](const Value& entry) {
        std::uint64_t mixed = static_cast<std::uint64_t>(eventId.integer()) * 0x9E3779B97F4A7C15ULL ^
                              static_cast<std::uint64_t>(entry["user_id"].integer());
        for (const std::uint64_t factor : {0xFF51AFD7ED558CCDULL, 0xC4CEB9FE1A85EC53ULL}) {
            mixed ^= mixed >> 33;
            mixed *= factor;
        }
        return mixed ^ (mixed >> 33);
    };
    stableSort(entries, [&](const Value& a, const Value& b) { return ticket(a) < ticket(b); });
    return entries;
}

/// Players by score, highest first; equal scores by id.
std::vector<Value> ranked(Kingdom& kingdom, const Value& eventId) {
    std::vector<Value> scores = kingdom.records("solo_score", eventId.toString() + ".");
    stableSort(scores, [](const Value& a, const Value& b) {
        if (a["score"].number() != b["score"].number())
            return a["score"].number() > b["score"].number();
        return a["user_id"].integer() < b["user_id"].integer();
    });
    return scores;
}

Value actionsList() {
    Value actions = Value::list();
    for (const auto& [rule, points] : kPoints)
        actions.push(
            {{"rule", std::string(rule) + (std::string_view(rule) == kTrainRule ? ":1" : "")}, {"points", points}});
    return actions;
}

Value prizeOf(const char* item, double count) {
    return Value::list({Value::list({item, count})});
}

Value soloScore(Call& call, const Value& eventId) {
    const Value score = call.kingdom.record("solo_score", scoreKey(eventId, call.player.id()));
    return {{"score", score["score"].number()},
            {"score_per_action", score["score_per_action"].isTable() ? score["score_per_action"] : Value::map()},
            {"inferno_bar_score", 0},
            {"highest_tier_unlocked", unlockedTiers(score["score"].number())},
            {"province_score", 0}};
}

Value requireSoloEvent(Call& call) {
    const Value event = call.kingdom.record("solo_event", std::to_string(call.integer("event_id")));
    require(event.isPresent(), "gameevents_error_unknown_event");
    return event;
}

Value categoryPerExpertEvent(Call& call) {
    const int eventId = call.integer("event_id");
    if (eventId == kMarketEventId)
        return "city_market";
    const Value event = call.kingdom.record("solo_event", std::to_string(eventId));
    if (event.isPresent())
        return isLottery(event) && !entersLotteries(call) ? Value(kCategoryNotFound) : event["category"];
    // An event of the player's own, such as a multiplier chest's, names its category in its record.
    const Value own = call.player.record("GameEventSolo", std::to_string(eventId));
    return own["category"].isPresent() ? own["category"] : Value(kCategoryNotFound);
}

Value soloDetails(Call& call) {
    const Value event = requireSoloEvent(call);
    Value details = soloScore(call, event["event_id"]);
    Value prizes = Value::list();
    for (const Tier& tier : kTiers)
        prizes.push(Value::list({tier.points, prizeOf(tier.item, tier.count), Value::list()}));
    Value leaderboard = Value::list();
    for (const Places& places : kLeaderboardPrizes)
        leaderboard.push(Value::list({places.low, places.high, places.item}));
    details.set("actions", actionsList());
    details.set("prizes", prizes);
    details.set("leaderboard_prizes", leaderboard);
    return details;
}

/// The prizes of the places, the same in every run.
Value leaderboardRanges() {
    Value ranges = Value::list();
    for (const Places& places : kLeaderboardPrizes)
        ranges.push({{"low", places.low},
                     {"high", places.high},
                     {"prizes", Value::list({{{"uid", places.item}, {"count", 1}}})}});
    return ranges;
}

Value soloLeaderboardPrizes(Call& call) {
    requireSoloEvent(call);
    return leaderboardRanges();
}

// The kingdom event of the day, between the two provinces.

int64_t kingdomEventId(double now) {
    return 900000 + static_cast<int64_t>(std::floor(now / kKingdomDay));
}

Value kingdomEvent(double now) {
    const double day = std::floor(now / kKingdomDay) * kKingdomDay;
    return {{"event_id", kingdomEventId(now)},
            {"event_type", kKingdomEventType},
            {"first_visible", day},
            {"start_time", day + 3600},
            {"end_time", day + 7 * 3600},
            {"province_teams", {{"1", kingdomEventTeamOf(1)}, {"2", kingdomEventTeamOf(2)}}},
            {"category", "kill_kingdom"},
            {"difficulty", 1},
            // A city may cross into the other team's kingdom for the run, with the event's own teleport.
            {"is_teleport_event", 1},
            {"sheet_name", "kingdom_daily"},
            {"prize_cave_id", kEventPrizeCaveId}};
}

bool kingdomEventRuns(double now) {
    return runningKingdomEvent(now).has_value();
}

/// The kingdom event scores what the solo events do, and the hits in prize caves besides.
Value kingdomActionsList() {
    Value actions = actionsList();
    for (const auto& [rule, points] : kCaveHitPoints)
        actions.push({{"rule", std::string(rule) + ":1"}, {"points", points}});
    return actions;
}

Value tierForm(double scale) {
    Value payouts = Value::list();
    for (const Tier& tier : kTiers)
        payouts.push(
            {{"points", tier.points * scale}, {"prizes", Value::list({{{"uid", tier.item}, {"count", tier.count}}})}});
    Value digital = Value::list();
    for (const Places& places : kLeaderboardPrizes)
        digital.push(Value::list({places.low, places.high, places.item}));
    return {{"payouts", payouts}, {"lb_payouts", {{"digital", digital}}}, {"actions", kingdomActionsList()}};
}

bool isKingdomEventId(int64_t id) {
    return id >= 900000 && id < 1000000;
}

Value topMembers(Call& call) {
    const Value participant = call.player.record("gameeventparticipant", std::to_string(kingdomEventId(call.now)));
    return {{"top_members", Value::list()},
            {"empire_score", participant["score"].number()},
            {"alliance_score", 0},
            {"score_per_action",
             participant["score_per_action"].isTable() ? participant["score_per_action"] : Value::map()}};
}

Value eventInfo(Call& call) {
    Value info = topMembers(call);
    info.set("solo_tiers", tierForm(1));
    info.set("alliance_tiers", tierForm(10));
    // The kingdom event's own form is nested, where a prize cave looks for what its hits are worth; the alliance
    // events keep theirs at the top.
    if (isKingdomEventId(call.integer("event_id"))) {
        info.set("tiers", tierForm(1));
        return info;
    }
    for (const auto& [part, value] : tierForm(1).fields())
        info.set(part, value);
    return info;
}

// Histories.

Value historyEntries(Kingdom& kingdom, std::string_view prefix) {
    Value entries = Value::list();
    std::vector<Value> runs = kingdom.records("event_history", prefix);
    std::reverse(runs.begin(), runs.end());
    for (const Value& run : runs)
        entries.push(run["entry"]);
    return entries;
}

/// A run's start or end as its history shows it, such as 12/30/2026 15:00, in the kingdom's time (UTC).
std::string dateText(double seconds) {
    const auto whole = static_cast<std::time_t>(seconds);
    std::tm fields{};
    gmtime_r(&whole, &fields);
    return fmt::format("{}/{}/{} {:02}:{:02}", fields.tm_mon + 1, fields.tm_mday, fields.tm_year + 1900, fields.tm_hour,
                       fields.tm_min);
}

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
    kingdom.set("event_history",
                std::to_string(event["event_type"].integer()) + "." + category + "." + event["event_id"].toString(),
                {{"entry", entry}});
}

/// The best five of a component of a kingdom run, by score, as its history lists them.
Value topOf(std::vector<std::pair<double, Value>> leaders) {
    stableSort(leaders, [](const auto& a, const auto& b) { return a.first > b.first; });
    Value list = Value::list();
    for (std::size_t place = 0; place < std::min<std::size_t>(leaders.size(), 5); ++place)
        list.push(leaders[place].second);
    return {{"leader_count", list.size()}, {"leaders", list}};
}

/// Files each kingdom run that has ended, once, with its best players, alliances and kingdoms. An alliance's and a
/// kingdom's score is the sum of their players' scores in the run; a player outside an alliance counts for none.
void fileKingdomHistories(Kingdom& kingdom, double now) {
    std::map<std::string, std::vector<Value>> runs;
    for (const Value& score : kingdom.records("kingdom_event_score"))
        runs[score["event_id"].toString()].push_back(score);
    for (const auto& [eventId, scores] : runs) {
        const std::string key = std::to_string(kKingdomEventType) + "." + eventId;
        const Value event = kingdomEvent((std::stod(eventId) - 900000) * kKingdomDay);
        if (event["end_time"].number() > now || kingdom.record("event_history", key).isPresent())
            continue;
        std::vector<std::pair<double, Value>> players;
        std::map<int, std::pair<double, Value>> alliances;
        std::map<int, double> kingdoms;
        for (const Value& score : scores) {
            const int userId = score["user_id"].integer();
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

/// Pays the tiers and places of every solo event that has ended, once.
void payOutEndedEvents(Kingdom& kingdom, ContentServer& content, const Rules& rules, double now) {
    fileKingdomHistories(kingdom, now);
    for (Value event : kingdom.records("solo_event")) {
        if (event["paid"].truthy() || event["end_ts"].number() > now)
            continue;
        kingdom.set("solo_event", event["event_id"].toString(), {{"paid", true}});
        if (event["category"].text() == kCategoryNotFound)
            continue;
        // A sweepstakes gives its places by its draw, the other runs by score.
        const std::vector<Value> scores =
            isLottery(event) ? drawn(kingdom, event["event_id"]) : ranked(kingdom, event["event_id"]);
        for (std::size_t index = 0; index < scores.size(); ++index) {
            const int userId = scores[index]["user_id"].integer();
            Player* player = kingdom.player(userId);
            if (!player || kingdom.isBot(userId))
                continue;
            const int rank = static_cast<int>(index) + 1;
            const int tier = tiersReached(scores[index]["score"].number());
            Value prizes = Value::list();
            Value rewards = Value::map();
            const auto add = [&](const char* item, double count) {
                prizes.push({{"uid", item}, {"count", count}});
                rewards.set(item, rewards[item].number() + count);
            };
            for (int each = 0; each < tier; ++each)
                add(kTiers[each].item, kTiers[each].count);
            for (const Places& places : kLeaderboardPrizes)
                if (rank >= places.low && rank <= places.high)
                    add(places.item, 1);
            if (prizes.empty())
                continue;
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
        fileHistory(kingdom, event, scores);
    }
}

// What each player is shown.

void showSoloEvents(Call& call) {
    for (const Value& event : soloEventsOf(call)) {
        const std::string key = event["event_id"].toString();
        if (call.player.record("GameEventSolo", key).isPresent())
            continue;
        Value shown = call.player.set("GameEventSolo", key,
                                      {{"event_id", event["event_id"]},
                                       {"event_type", event["event_type"]},
                                       {"visible_ts", event["visible_ts"]},
                                       {"start_ts", event["start_ts"]},
                                       {"end_ts", event["end_ts"]},
                                       {"province_ids", Value::list({1, 2})},
                                       {"public_tiers", event["public_tiers"]},
                                       {"defined_tiers", event["defined_tiers"]}});
        if (isLottery(event))
            continue;
        if (event["category"].text() != kCategoryNotFound)
            shown.set("themes", {{"hero_summon", Value::list({Value{{"h", kEventHeroSummonId}}})}});
        if (event["category"].text() != kCategoryNotFound)
            call.player.pushEvent("EVENT_GAMEEVENT_ANNOUNCEMENT",
                                  {{"expert_event_id", event["event_id"]}, {"title", "gameevents_default_solo"}});
    }
    for (const auto& [key, record] : call.player.records("GameEventSolo").fields()) {
        if (key != std::to_string(kMarketEventId) && record["end_ts"].number() < call.now - kKingdomDay)
            call.player.remove("GameEventSolo", key);
    }
}

void showKingdomEvent(Call& call) {
    const Value event = kingdomEvent(call.now);
    const std::string key = event["event_id"].toString();
    if (!call.player.record("gameevents", key).isPresent())
        call.player.set("gameevents", key, event);
}

// The alliances' events of the day, in the evening after the wonders' contention: a crystal capture, then a kill event
// among the alliances. Only a player in an alliance takes part; one who leaves no longer sees them.

struct AllianceEventRun {
    int64_t idBase;
    const char* category;
    double start;
    double end;
};
constexpr AllianceEventRun kAllianceEvents[] = {
    {800000, "crystalcaptureevent", 16 * 3600, 20 * 3600},
    {810000, "guildkillevent", 20 * 3600, 24 * 3600},
};

Value allianceEvent(const AllianceEventRun& run, double now) {
    const double day = std::floor(now / kKingdomDay) * kKingdomDay;
    return {{"event_id", run.idBase + static_cast<int64_t>(std::floor(now / kKingdomDay))},
            {"event_type", kAllianceEventType},
            {"first_visible", day + run.start - kVisibleAhead},
            {"start_time", day + run.start},
            {"end_time", day + run.end},
            {"province_teams", {{"1", kingdomEventTeamOf(1)}, {"2", kingdomEventTeamOf(2)}}},
            {"category", run.category},
            {"difficulty", 1},
            {"sheet_name", "alliance_daily"}};
}

bool isAllianceEventId(int64_t id) {
    for (const AllianceEventRun& run : kAllianceEvents)
        if (id >= run.idBase && id < run.idBase + 10000)
            return true;
    return false;
}

void showAllianceEvents(Call& call) {
    const bool member = Alliances::allianceOf(call, call.player.id()).isPresent();
    std::vector<std::string> stale;
    for (const auto& [key, record] : call.player.records("gameevents").fields())
        if (isAllianceEventId(record["event_id"].integer()) &&
            (!member || record["end_time"].number() < call.now - kKingdomDay))
            stale.push_back(key);
    for (const std::string& key : stale)
        call.player.remove("gameevents", key);
    if (!member)
        return;
    for (const AllianceEventRun& run : kAllianceEvents) {
        const Value event = allianceEvent(run, call.now);
        const std::string key = event["event_id"].toString();
        if (!call.player.record("gameevents", key).isPresent())
            call.player.set("gameevents", key, event);
    }
}

/// The event list sorts its events by the sample's filter groups only while this feature is on. Players saved before
/// it was turned on get it at their next login.
void offerEventFilters(Call& call) {
    constexpr std::string_view kFeature = "EventV2FilterFeature";
    if (call.player.isBot() || call.player.record("GameFeatureCohort", "Global")[kFeature].truthy())
        return;
    call.player.set("GameFeatureCohort", "Global", {{kFeature, call.now}});
}

// Leaderboards over the players of the caller's province, ranked by the server.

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

/// Only a player with a city in the kingdom takes part, and only in a game whose content has the events' category.
void keepEventsShown(Call& call) {
    if (call.kingdom.isBot(call.player.id()) || !call.player.record("city", "1")["map"].isTable() ||
        !call.findRow("EventCategory", "category", "kill"))
        return;
    showSoloEvents(call);
    showKingdomEvent(call);
    showAllianceEvents(call);
    keepQuests(call);
}

/// Adds the points to the player's score in each running solo event that the player takes part in, under the rule in
/// the score's breakdown when one is named. Answers whether any event took them.
bool addSoloPoints(Call& call, const std::string& rule, double points) {
    bool taken = false;
    for (const Value& event : soloEventsOf(call)) {
        if (event["category"].text() == kCategoryNotFound || event["start_ts"].number() > call.now ||
            event["end_ts"].number() <= call.now)
            continue;
        taken = true;
        const std::string key = scoreKey(event["event_id"], call.player.id());
        const Value held = call.kingdom.record("solo_score", key);
        const double before = held["score"].number();
        Value perAction = held["score_per_action"].isTable() ? deepCopy(held["score_per_action"]) : Value::map();
        if (!rule.empty())
            perAction.set(rule, perAction[rule].number() + points);
        call.kingdom.set("solo_score", key,
                         {{"event_id", event["event_id"]},
                          {"user_id", call.player.id()},
                          {"score", before + points},
                          {"score_per_action", perAction}});
        if (const int unlocked = unlockedTiers(before + points);
            unlocked > unlockedTiers(before) && !call.kingdom.isBot(call.player.id()))
            call.player.pushEvent("EVENT_SECRET_TIER_N_UNLOCK", {{"event_id", event["event_id"]}, {"tier", unlocked}});
    }
    return taken;
}

/// Runs the action, then counts what it did towards the events.
void scoreAfter(Rules& rules, const std::string& action, const char* rule, std::function<double(Call&)> amount) {
    const auto found = rules.actions.find(action);
    if (found == rules.actions.end())
        return;
    rules.actions[action] = [inner = found->second, rule, amount = std::move(amount)](Call& call) {
        Value answer = inner(call);
        scoreForEvents(call, rule, amount(call));
        return answer;
    };
}

/// Adds the points to the player's score in the running kingdom event, under the rule. Answers whether one runs.
bool addKingdomPoints(Call& call, const std::string& rule, double points) {
    if (!kingdomEventRuns(call.now))
        return false;
    const std::string key = std::to_string(kingdomEventId(call.now));
    const Value held = call.player.record("gameeventparticipant", key);
    Value perAction = held["score_per_action"].isTable() ? deepCopy(held["score_per_action"]) : Value::map();
    perAction.set(rule, perAction[rule].number() + points);
    call.player.set("gameeventparticipant", key,
                    {{"event_id", kingdomEventId(call.now)},
                     {"score", held["score"].number() + points},
                     {"score_per_action", perAction}});
    // The kingdom keeps the run's scores too, for its history once the run ends.
    call.kingdom.set("kingdom_event_score", key + "." + std::to_string(call.player.id()),
                     {{"event_id", kingdomEventId(call.now)},
                      {"user_id", call.player.id()},
                      {"province", provinceOf(call.player)},
                      {"score", held["score"].number() + points}});
    return true;
}

} // namespace

double scoreForEvents(Call& call, const std::string& rule, double amount) {
    if (amount <= 0)
        return 0;
    const double points = pointsOf(rule) * amount;
    bool taken = addSoloPoints(call, rule, points);
    taken = addKingdomPoints(call, rule, points) || taken;
    if (!call.kingdom.isBot(call.player.id()))
        scoreQuests(call, rule, amount);
    return taken ? points : 0;
}

double scoreCaveHits(Call& call, int mode, int hits) {
    if (hits <= 0)
        return 0;
    const auto& [rule, each] =
        kCaveHitPoints[mode >= 0 && mode < static_cast<int>(std::size(kCaveHitPoints)) ? mode : 0];
    const double points = each * hits;
    return addKingdomPoints(call, rule, points) ? points : 0;
}

double giveSoloEventPoints(Call& call, double points) {
    return points > 0 && addSoloPoints(call, {}, points) ? points : 0;
}

std::optional<SoloEventRun> runningSoloEvent(Call& call) {
    for (const Value& event : currentSoloEvents(call.kingdom, call.now))
        if (event["category"].text() != kCategoryNotFound && event["start_ts"].number() <= call.now &&
            call.now < event["end_ts"].number())
            return SoloEventRun{.id = static_cast<std::int64_t>(event["event_id"].number()),
                                .ends = event["end_ts"].number()};
    return std::nullopt;
}

std::optional<std::int64_t> runningSoloEventId(Call& call) {
    if (const std::optional<SoloEventRun> run = runningSoloEvent(call))
        return run->id;
    return std::nullopt;
}

std::optional<KingdomEventRun> runningKingdomEvent(double now) {
    const Value event = kingdomEvent(now);
    if (!(event["start_time"].number() <= now && now < event["end_time"].number()))
        return std::nullopt;
    return KingdomEventRun{.id = kingdomEventId(now), .ends = event["end_time"].number()};
}

int kingdomEventTeamOf(int province) {
    return province == 1 || province == 2 ? province : 0;
}

void addEventRules(Rules& rules) {
    rules.onTick.push_back(keepEventsShown);
    rules.onKingdomTick.push_back(payOutEndedEvents);
    rules.onNewPlayer.push_back(offerEventFilters);
    rules.onLogin.push_back([](Call& call, Value&) { offerEventFilters(call); });

    rules.actions["gameevents/get_category_per_expert_event"] = categoryPerExpertEvent;
    rules.actions["gameevents/get_solo_score"] = [](Call& call) {
        return soloScore(call, requireSoloEvent(call)["event_id"]);
    };
    rules.actions["gameevents/get_solo_details"] = soloDetails;
    rules.actions["gameevents/get_solo_leaderboard_prizes"] = soloLeaderboardPrizes;
    rules.actions["gameevents/get_event_info"] = eventInfo;
    rules.actions["gameevents/get_top_member_participants"] = topMembers;
    // A kingdom run that has ended pays its places as a solo run does.
    rules.actions["gameevents/get_all_event_lb_payouts"] = [](Call& call) {
        if (!call.kingdom
                 .record("event_history",
                         std::to_string(kKingdomEventType) + "." + std::to_string(call.integer("event_id")))
                 .isPresent())
            requireSoloEvent(call);
        return Value{{"payouts", leaderboardRanges()}};
    };
    rules.actions["gameevents/get_event_histories"] = [](Call& call) {
        return Value{{"histories", historyEntries(call.kingdom, call.text("event_type") + ".")}};
    };
    rules.actions["gameevents/get_histories_count_for_categories"] = [](Call& call) {
        Value counts = Value::map();
        for (const Value& run : call.kingdom.records("event_history", std::to_string(kSoloEventType) + ".")) {
            const std::string category = run["entry"]["event_info"]["category"].text(
                run["entry"]["event_info"]["event_id"].isPresent() ? "kill" : "");
            counts.set(category, counts[category].number() + 1);
        }
        return counts;
    };
    rules.actions["gameevents/get_event_histories_by_category"] = [](Call& call) {
        return Value{{"histories", historyEntries(call.kingdom,
                                                  std::to_string(kSoloEventType) + "." + call.text("category") + ".")}};
    };

    rules.actions["event_quest/sync_quests_status"] = syncQuests;
    rules.actions["event_quest/claim_event_quest"] = claimQuest;
    rules.actions["event_quest/claim_category_milestone"] = claimMilestone;
    rules.actions["event_quest/add_meet_requirement_progress"] = [](Call& call) {
        call.player.sendClass("UserEventQuest");
        return Value::map();
    };
    rules.actions["event_quest/get_guild_event_progress"] = guildEventProgress;
    rules.actions["event_quest/check_and_get_claimable_guild_event"] = claimableGuildEvents;
    rules.actions["event_quest/claim_guild_event"] = claimGuildEvent;
    rules.actions["event_quest/claim_map_event"] = claimMapEvent;

    rules.actions["leaderboard/get_leaderboard"] = leaderboard;

    const auto once = [](Call&) { return 1.0; };
    for (const char* action : {"city/upgrade", "city/upgrade_now", "city/build", "city/build_now"})
        scoreAfter(rules, action, kBuildRule, once);
    scoreAfter(rules, "city/train_units", kTrainRule, [](Call& call) { return double(call.integer("train_count")); });
}

} // namespace veldrane::sandbox
