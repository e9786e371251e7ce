#include "sandbox/rules/EventRules.h"
#include "sandbox/rules/EventSteps.h"

#include "base/Log.h"
#include "base/Sort.h"
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/Alliances.h"
#include "sandbox/rules/CityRules.h"
#include "sandbox/rules/Power.h"
#include "sandbox/rules/WorldLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

// Timed events: a solo event every few hours, which the players of both provinces and the bots score in by building,
// training and fighting; a daily kingdom event between the two provinces. Their histories and payouts, and the
// leaderboards, are in files of their own.

namespace veldrane::sandbox {

namespace {

constexpr double kSoloPeriod = 3 * 3600;
constexpr double kVisibleAhead = 1800;
constexpr int kSoloEventType = 0;
constexpr int kAllianceEventType = 1;
/// The sweepstakes are for the lords whose stronghold has reached this level.
constexpr int kLotteryStrongholdLevel = 5;
constexpr int kMarketEventId = 1;
/// The sample content's event cave, which the kingdom event offers while it runs.
constexpr int kEventPrizeCaveId = 4;
constexpr const char* kFoundCategory = "kill_elite_3";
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

/// The secret tier after the last one reached shows; never fewer than the public ones.
int unlockedTiers(double score) {
    return std::clamp(tiersReached(score) + 1, kPublicTiers, static_cast<int>(std::size(kTiers)));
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

/// Runs a building action, then counts the power it adds towards the events: a level's power is earned when the level
/// is begun. The event quests count the work begun, once an action.
void scorePowerBuilt(Rules& rules, const std::string& action) {
    const auto found = rules.actions.find(action);
    if (found == rules.actions.end())
        return;
    rules.actions[action] = [inner = found->second](Call& call) {
        const double before = plannedBuildingsPower(call);
        Value answer = inner(call);
        scoreForEvents(call, kBuildRule, std::max(0.0, plannedBuildingsPower(call) - before), 1);
        return answer;
    };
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

// The runs as the histories and the leaderboards look them up.

bool isLottery(const Value& event) {
    return event["event_type"].integer() == kLotteryEventType;
}

int tiersReached(double score) {
    int reached = 0;
    for (const Tier& tier : kTiers)
        reached += score >= tier.points ? 1 : 0;
    return reached;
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

Value requireSoloEvent(Call& call) {
    const Value event = call.kingdom.record("solo_event", std::to_string(call.integer("event_id")));
    require(event.isPresent(), "gameevents_error_unknown_event");
    return event;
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

double scoreForEvents(Call& call, const std::string& rule, double amount) {
    return scoreForEvents(call, rule, amount, amount);
}

double scoreForEvents(Call& call, const std::string& rule, double amount, double questAmount) {
    if (questAmount > 0 && !call.kingdom.isBot(call.player.id()))
        scoreQuests(call, rule, questAmount);
    if (amount <= 0)
        return 0;
    const double points = pointsOf(rule) * amount;
    bool taken = addSoloPoints(call, rule, points);
    taken = addKingdomPoints(call, rule, points) || taken;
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

    for (const char* action : {"city/upgrade", "city/upgrade_now", "city/build", "city/build_now"})
        scorePowerBuilt(rules, action);
    scoreAfter(rules, "city/train_units", kTrainRule, [](Call& call) { return double(call.integer("train_count")); });
}

} // namespace veldrane::sandbox
