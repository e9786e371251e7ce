#include "base/Json.h"
#include "base/Numbers.h"
#include "base/Strings.h"
#include "platform/device/Digest.h"
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/Bonuses.h"
#include "sandbox/rules/CityRules.h"
#include "sandbox/rules/EventRules.h"
#include "sandbox/rules/HeroRules.h"
#include "sandbox/rules/Inventory.h"
#include "sandbox/rules/Marches.h"
#include "sandbox/rules/PlayerNames.h"
#include "sandbox/rules/WorldLayout.h"

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace veldrane::sandbox {
namespace {

constexpr double kResourceGrant = 100'000;
const std::string kIssueClass = "issue_report";
const std::string kIssuePrefix = "DEV-";

/// Stands in for the issue tracker: the reports that developers file from the client, kept in the kingdom.
Value createIssue(Call& call) {
    const std::string summary = call.text("summary");
    require(!summary.empty(), "jira_summary_missing");
    const std::string ticket = kIssuePrefix + std::to_string(call.kingdom.records(kIssueClass).size() + 1);
    call.kingdom.set(kIssueClass, ticket,
                     {{"ticket_id", ticket},
                      {"summary", summary},
                      {"description", call.params["description"].text()},
                      {"reporter", call.player.id()},
                      {"created", call.now},
                      {"states", json::encode(Value::list({call.json("client_info")}))}});
    return {{"ticket_id", ticket}};
}

/// Adds the client's state to a report that exists.
Value attachState(Call& call) {
    const std::string ticket = call.text("ticket_id");
    const Value issue = call.kingdom.record(kIssueClass, ticket);
    require(issue.isPresent(), "jira_unknown_ticket");
    Value states = json::decode(issue["states"].text()).value_or(Value::list());
    states.push(call.json("client_info"));
    call.kingdom.set(kIssueClass, ticket, {{"states", json::encode(states)}});
    return {{"ticket_id", ticket}, {"states", states.size()}};
}

Value increaseResources(Call& call) {
    credit(call, {{"cur_food", kResourceGrant},
                  {"cur_wood", kResourceGrant},
                  {"cur_stone", kResourceGrant},
                  {"cur_ore", kResourceGrant}});
    return {};
}

Value awardItem(Call& call) {
    const std::string uid = call.text("uid");
    require(call.findRow("FavorItem", "uid", uid).isPresent(), "error_item_not_found");
    giveItems(call, uid, std::max(1.0, call.params["amount"].number(1)));
    return {};
}

/// One of each item of the sheet.
Value gainAllItems(Call& call) {
    for (const Value& item : call.content.sheet("FavorItem").items())
        giveItems(call, item["uid"].text(), 1);
    return {};
}

/// Moves one of the times kept on the player's user record, and answers the time set.
Rules::Action overrideTime(std::string field) {
    return [field = std::move(field)](Call& call) -> Value {
        const double timestamp = call.params["timestamp"].number(-1);
        require(timestamp >= 0, kRequestFailed);
        call.player.set("user", std::to_string(call.player.id()), {{field, timestamp}});
        return timestamp;
    };
}

/// Every reward schedule of a subscription type, each as a period of the player's: its reached day where the player's
/// running subscription follows that schedule, none otherwise.
Value allPayouts(Call& call) {
    const int type = call.integer("type", 1);
    const Value running = call.player.record("EmpireSubscription", std::to_string(type));
    Value all = Value::map();
    for (const Value& reward : call.content.sheet("SubscriptionReward").items()) {
        if (reward["type"].integer(1) != type)
            continue;
        const Value period = running["current"];
        if (period["reward_uid"] == reward["uid"]) {
            all.set(reward["id"].text(), period);
            continue;
        }
        Value days = Value::map();
        int index = 0;
        for (const Value& items : reward["payouts"].items())
            days.set(std::to_string(++index), {{"item_uid", items}, {"collected", false}});
        all.set(reward["id"].text(),
                {{"current_index", 0},
                 {"payout_data", days},
                 {"streak_data", {{"item_uid", reward["streak"]}, {"collected", false}, {"index", index}}}});
    }
    return {{"all", all}};
}

/// The kingdom events' team scores: for each event named, the sum of its players' scores by the team of their
/// province. Solo events have no teams.
Value teamScores(Call& call) {
    std::vector<std::string> wanted;
    for (const std::string& id : strings::split(call.params["event_ids"].text(), ","))
        if (!id.empty())
            wanted.push_back(id);
    std::map<int, double> teams;
    if (call.integer("event_type", 0) == 0) {
        for (const Value& score : call.kingdom.records("kingdom_event_score")) {
            if (std::ranges::find(wanted, score["event_id"].toString()) == wanted.end())
                continue;
            if (const int team = kingdomEventTeamOf(score["province"].integer(WorldLayout::kHomeProvince)); team > 0)
                teams[team] += score["score"].number();
        }
    }
    Value answer = Value::map();
    for (const auto& [team, score] : teams)
        answer.set(std::to_string(team), score);
    return answer;
}

/// The kingdom holds no heroic monster, so the search finds none.
Value revealHeroicMonster(Call&) {
    return Value::map();
}

/// What the kingdom keeps of the tiles of the player's province, chunk by chunk: how many tiles hold something and
/// when the latest of them changed.
Value tileCacheInfo(Call& call) {
    const std::optional<WorldLayout::Place> city = WorldLayout::cityPlace(call);
    const int province = city ? city->province : WorldLayout::kHomeProvince;
    Value chunks = Value::map();
    for (int chunk = 1; chunk <= WorldLayout::kChunkColumns * WorldLayout::kChunkRows; ++chunk) {
        const std::vector<Value> tiles = call.kingdom.records("tile", WorldLayout::chunkTilesPrefix(province, chunk));
        double changed = 0;
        for (const Value& tile : tiles)
            changed = std::max(changed, tile["last_updated"].number());
        chunks.set(std::to_string(chunk), {{"tiles", static_cast<int>(tiles.size())}, {"last_updated", changed}});
    }
    return {{"province_id", province}, {"chunks", chunks}};
}

const std::string kFeatureClass = "GameFeatureCohort";
const std::string kFeatureKey = "Global";

/// Whether a feature gate of the player is on, and since when.
Value checkFeature(Call& call) {
    const std::string name(strings::trim(call.text("feature_name")));
    const Value since = call.player.record(kFeatureClass, kFeatureKey)[name];
    if (!since.truthy())
        return name + " is off";
    return name + " is on since " + numberToText(since.number());
}

/// The player's feature gates whose names hold the text, letter case aside, each with whether it is on.
Value findFeature(Call& call) {
    const std::string wanted = strings::lower(strings::trim(call.text("uid")));
    Value found = Value::map();
    for (const auto& [name, since] : call.player.record(kFeatureClass, kFeatureKey).fields())
        if (strings::lower(name).find(wanted) != std::string::npos)
            found.set(std::string(name), since.truthy());
    return {{"search", wanted}, {"features", found}};
}

/// The total of a bonus for the player, over its empire, its city and its active hero.
Value getBonus(Call& call) {
    const std::string uid = call.text("uid");
    return uid + " : " + numberToText(bonusValue(call, uid));
}

/// What the player takes part in: the kingdom event that runs, if one does, and the player's scores in events.
Value captureEvent(Call& call) {
    Value kingdomEvent;
    if (const std::optional<KingdomEventRun> run = runningKingdomEvent(call.now))
        kingdomEvent = Value{{"event_id", static_cast<double>(run->id)}, {"ends", run->ends}};
    const Value scores = call.player.records("gameeventparticipant");
    return {{"kingdom_event", kingdomEvent.isPresent() ? kingdomEvent : Value("none")},
            {"participation", scores.isTable() ? scores : Value::map()}};
}

/// The hero that a developer's command names by `hero_id`, or else the active one.
int debugHero(const Call& call) {
    const int heroId = call.integer("hero_id", 0);
    return heroId > 0 ? heroId : activeHeroId(call);
}

/// Lifts the hero to the level, past its gates; a level it has reached, or one past the sheet's, is refused.
Value setHeroLevel(Call& call) {
    const int heroId = debugHero(call);
    raiseHeroTo(call, heroId, call.integer("level"));
    return heroOf(call, heroId);
}

Value setMaxHeroLevel(Call& call) {
    const int heroId = debugHero(call);
    int top = 0;
    for (const Value& row : call.content.sheet("HeroLevel").items())
        top = std::max(top, row["level"].integer());
    // A kind with its own experience table ends at that table's last level.
    while (top > 1 && !heroLevelRow(call, heroId, top).isPresent())
        --top;
    if (heroOf(call, heroId)["level"].integer() < top)
        raiseHeroTo(call, heroId, top);
    return heroOf(call, heroId);
}

/// The hero's energy becomes the value given, from now on; `hero_uid` names the hero's definition, else the active
/// hero is meant.
Value setHeroEnergy(Call& call) {
    const std::string uid = call.params["hero_uid"].text();
    int heroId = activeHeroId(call);
    if (!uid.empty()) {
        const Value definition = call.findRow("CustomHeroDefinition", "uid", uid);
        require(definition.isPresent(), "herocontroller_hero_not_found");
        heroId = definition["id"].integer();
    }
    const double energy = std::clamp(call.params["value"].number(), 0.0, heroEnergyCap(call, heroOf(call, heroId)));
    call.player.set("hero", std::to_string(heroId),
                    {{"energy_x_3600", energy * 3600}, {"energy_updated_ts", call.now}});
    return heroOf(call, heroId);
}

/// The amount typed, added to each of the city's four resources.
Value addToAllResources(Call& call) {
    const double amount = call.params["amount"].number();
    require(amount > 0, kRequestFailed);
    credit(call, {{"cur_food", amount}, {"cur_wood", amount}, {"cur_stone", amount}, {"cur_ore", amount}});
    return {};
}

/// Ends every timed boost of the city at once; counters that the city keeps among its buffs stay.
Value clearCityBuffTimers(Call& call) {
    for (const auto& [key, record] : call.player.records("citybuff").fields())
        if (record["buff_id"].isPresent() && record["end_time"].number() > 0)
            call.player.remove("citybuff", key);
    return {};
}

/// Lets go of the player's empire: the device's token names no player any more, so its next start begins a new empire
/// as a new player. The old one stays in the kingdom, reachable by its credentials if it has any.
Value unbindCurrentEmpire(Call& call) {
    call.player.notes().set("token_digest", platform::sha256Hex(platform::makeUuid()));
    return {};
}

/// Ties the device to another client's empire, found by its name: the device's token names that player from now on,
/// and the player who called is let go. A bot's empire is not taken over.
Value bindEmpire(Call& call) {
    const int userId = PlayerNames::find(call.kingdom, strings::trim(call.text("empire_name")));
    require(userId > 0 && !call.kingdom.isBot(userId), "profile_player_not_found");
    if (userId == call.player.id())
        return {};
    Player* other = call.kingdom.player(userId);
    require(other != nullptr, "profile_player_not_found");
    other->notes().set("token_digest", call.player.notes()["token_digest"]);
    call.player.notes().set("token_digest", platform::sha256Hex(platform::makeUuid()));
    return {};
}

/// The kingdom holds no preset sheets of player states, so no name finds one; the answer says so, as the client reads
/// an unknown preset's answer.
Value setPresetByName(Call& call) {
    const std::string name(strings::trim(call.text("preset_name")));
    return {{"error", "The kingdom has no preset sheet named " + name + "."}};
}

/// The repetition of a quest category that the player's records reach furthest: the one shown now. None before the
/// kingdom has kept any of it.
std::optional<int> shownRepetition(Call& call, const Value& category) {
    const std::string prefix = category["id"].toString() + ".";
    std::optional<int> latest;
    for (const auto& [key, record] : call.player.records("UserEventQuestCategory").fields()) {
        const std::string text(key);
        if (!text.starts_with(prefix))
            continue;
        const std::optional<double> counter = parseNumber(text.substr(prefix.size()));
        if (counter && (!latest || *counter > *latest))
            latest = static_cast<int>(*counter);
    }
    return latest;
}

/// Calls `each` with every quest of the daily category that the developer named, and the key of its record in the
/// shown repetition.
void forEachDailyQuest(Call& call, const std::function<void(const Value&, const std::string&)>& each) {
    const Value category = call.row("EventQuestCategory", "id", call.integer("category_id"));
    const std::optional<int> counter = shownRepetition(call, category);
    require(counter.has_value(), "event_quest_error_not_claimable");
    for (const Value& quest : call.content.sheet("EventQuest").items()) {
        if (quest["category_uid"] == category["uid"])
            each(quest, quest["id"].toString() + "." + std::to_string(*counter));
    }
}

/// Fills every daily quest to its last level's target, so that each level waits to be claimed.
Value completeDailyQuests(Call& call) {
    forEachDailyQuest(call, [&call](const Value& quest, const std::string& key) {
        double target = 0;
        int level = 0;
        for (const Value& each : quest["levels"].items()) {
            target = std::max(target, each["target"].number());
            const std::string completion = key + "." + std::to_string(++level);
            if (!call.player.record("UserEventQuestCompletion", completion).isPresent())
                call.player.set("UserEventQuestCompletion", completion,
                                {{"claimed", false}, {"milestone_points", each["milestone_points"]}});
        }
        call.player.set("UserEventQuest", key,
                        {{"score", std::max(target, call.player.record("UserEventQuest", key)["score"].number())}});
    });
    return {};
}

/// Takes the daily quests back to their start: no score, no level reached or claimed, no milestone paid.
Value resetDailyQuests(Call& call) {
    forEachDailyQuest(call, [&call](const Value& quest, const std::string& key) {
        for (std::size_t level = 1; level <= quest["levels"].size(); ++level) {
            const std::string completion = key + "." + std::to_string(level);
            if (call.player.record("UserEventQuestCompletion", completion).isPresent())
                call.player.remove("UserEventQuestCompletion", completion);
        }
        call.player.set("UserEventQuest", key, {{"score", 0}, {"milestone_points_earned", 0}});
    });
    const Value category = call.row("EventQuestCategory", "id", call.integer("category_id"));
    call.player.set("UserEventQuestCategory",
                    category["id"].toString() + "." + std::to_string(*shownRepetition(call, category)),
                    {{"claimed_milestones", 0}});
    return {};
}

} // namespace

void addDebugRules(Rules& rules) {
    rules.actions["debug_event_quest/complete_daily_quests"] = developerOnly(completeDailyQuests);
    rules.actions["debug_event_quest/reset_daily_quests"] = developerOnly(resetDailyQuests);
    rules.actions["preset/set_preset_by_name"] = developerOnly(setPresetByName);
    rules.actions["empire/bind_empire_debug"] = developerOnly(bindEmpire);
    rules.actions["empire/unbind_current_debug"] = developerOnly(unbindCurrentEmpire);
    rules.actions["preset/add_to_all_resources_debug"] = developerOnly(addToAllResources);
    rules.actions["city/debug_clear_city_buff_timers"] = developerOnly(clearCityBuffTimers);
    // The empire keeps no timed boosts of its own in this kingdom: there is nothing to clear.
    rules.actions["empire/debug_clear_empire_buff_timers"] = developerOnly([](Call&) { return Value::map(); });
    rules.actions["hero/set_hero_level"] = developerOnly(setHeroLevel);
    rules.actions["hero/set_max_hero_level"] = developerOnly(setMaxHeroLevel);
    rules.actions["hero/debug_set_hero_energy"] = developerOnly(setHeroEnergy);
    rules.actions["city/debug_check_feature"] = developerOnly(checkFeature);
    rules.actions["city/debug_find_feature"] = developerOnly(findFeature);
    rules.actions["city/debug_get_bonus"] = developerOnly(getBonus);
    rules.actions["game_events/debug_capture_event"] = developerOnly(captureEvent);
    rules.actions["Inventory/gain_all_items"] = developerOnly(gainAllItems);
    rules.actions["debug_user/override_login_time"] = developerOnly(overrideTime("login_ts"));
    rules.actions["debug_user/override_install_time"] = developerOnly(overrideTime("install_ts"));
    rules.actions["subscription/debug_subscription_all_payouts"] = developerOnly(allPayouts);
    rules.actions["game_events/check_team_score_for_debug"] = developerOnly(teamScores);
    rules.actions["map/reveal_pve_7"] = developerOnly(revealHeroicMonster);
    rules.actions["map/debug_get_tile_cache_info"] = developerOnly(tileCacheInfo);
    rules.actions["preset/increase_resources"] = developerOnly(increaseResources);
    rules.actions["inventory/debug_spreadsheet_award"] = developerOnly(awardItem);
    rules.actions["jira/create_issue"] = developerOnly(createIssue);
    rules.actions["jira/comment_user_state"] = developerOnly(attachState);
    rules.actions["jira/attach_detailed_state"] = developerOnly(attachState);
}

} // namespace veldrane::sandbox
