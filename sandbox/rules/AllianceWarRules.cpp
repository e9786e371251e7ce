#include "sandbox/game/GameServer.h"
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/Alliances.h"
#include "sandbox/rules/CityRules.h"
#include "sandbox/rules/DueIndex.h"
#include "sandbox/rules/Inventory.h"
#include "sandbox/rules/WorldLayout.h"

#include <algorithm>

namespace veldrane::sandbox {
namespace {

using namespace Alliances;

constexpr int kRoleAttacker = 1;
constexpr int kRoleDefender = 2;
constexpr int kStateRally = 0;
constexpr int kStateMarch = 2;
constexpr int kStateFinished = 5;
constexpr int kTypeCity = 1;
constexpr int kSlotReady = 2;
constexpr double kRallySeconds = 300;
constexpr double kMarchSeconds = 60;
constexpr int kDefaultMaxSlots = 5;
/// How many bots a rally draws before it gives up on finding a rival among them.
constexpr int kTargetTries = 8;

std::string warKeyOf(const Value& war) {
    return war["alliance_id"].text() + "." + war["war_id"].text();
}

/// A side of a war as its record names it.
Value sideOf(Call& call, int userId) {
    const Value alliance = allianceOf(call, userId);
    Player* player = playerOf(call, userId);
    const Value city = player ? player->record("city", kCityKey) : Value();
    Value tile = Value::map();
    if (player) {
        for (const auto& [key, record] : player->records("city").fields()) {
            const Value map = record["map"];
            if (map.isTable())
                tile = {
                    {"province_id", map["province_id"]}, {"chunk_id", map["chunk_id"]}, {"tile_id", map["tile_id"]}};
            break;
        }
    }
    return {{"alliance", alliance["name"].text()},
            {"alliance_tag", alliance["tag"].text()},
            {"empire", nameOf(call, userId)},
            {"city", city["name"].text()},
            {"city_id", Value(kCityKey).integer()},
            {"province_id", tile["province_id"]},
            {"tile", tile},
            {"user_id", userId},
            {"empire_id", 1}};
}

Value slotRecord(const Value& war, const Value& slot) {
    Value record = deepCopy(slot);
    record.set("war_key", warKeyOf(war));
    record.set("alliance_id", war["alliance_id"]);
    record.set("war_id", war["war_id"]);
    return record;
}

/// The war as one side sees it.
Value warRecord(Call& call, const Value& war, int role) {
    Value slots = Value::list();
    for (const auto& [id, slot] : war["slots"].fields())
        slots.push(slotRecord(war, slot));
    return {{"war_key", warKeyOf(war)},
            {"alliance_id", war["alliance_id"]},
            {"war_id", war["war_id"]},
            {"role", role},
            {"war_type", war["war_type"]},
            {"war_group_type", "A"},
            {"state", war["state"]},
            {"timer_length", war["timer_length"]},
            {"timer", std::max(0.0, war["timer_end"].number() - call.now)},
            {"timer_start", war["timer_start"]},
            {"timer_end", war["timer_end"]},
            {"rallied_troop_count", static_cast<int>(war["slots"].size())},
            {"attacker", war["attacker"]},
            {"defender", war["defender"]},
            {"slots", slots}};
}

std::vector<Value> warsOf(Call& call) {
    return call.kingdom.records("war");
}

/// A war's timer is found when it ends without a walk of every war.
const DueIndex& warsDue() {
    static const DueIndex index("war", "timer_end", "war_due", warKeyOf);
    return index;
}

/// The `war_of` record of a player names the war that it leads, so that it leads one at a time.
std::string leaderKeyOf(const Value& war) {
    return war["attacker"]["user_id"].text();
}

/// Tells both sides of a war: the attacking alliance, and the defending alliance or, without one, its player.
void tellSides(Call& call, const Value& war, const std::string& event, const std::function<Value(int role)>& payload) {
    call.kingdom.publish(topicOf(war["alliance_id"]), event, payload(kRoleAttacker));
    if (war["defender_alliance_id"].integer() > 0)
        call.kingdom.publish(topicOf(war["defender_alliance_id"]), event, payload(kRoleDefender));
    else
        tellPlayer(call, war["defender"]["user_id"].integer(), event, payload(kRoleDefender));
}

Value sharedCounts(Call& call, int allianceId) {
    int attacks = 0;
    int defences = 0;
    for (const Value& war : warsOf(call)) {
        attacks += war["alliance_id"].integer() == allianceId ? 1 : 0;
        defences += war["defender_alliance_id"].integer() == allianceId ? 1 : 0;
    }
    return {{"alliance_war_attack", attacks}, {"alliance_war_defense", defences}};
}

Value withCounts(Call& call, Value payload, int role, const Value& war) {
    const int alliance = role == kRoleAttacker ? war["alliance_id"].integer() : war["defender_alliance_id"].integer();
    if (alliance > 0)
        payload.set("shared_counts", sharedCounts(call, alliance));
    return payload;
}

void announce(Call& call, const Value& war, const std::string& event) {
    tellSides(call, war, event, [&](int role) { return withCounts(call, warRecord(call, war, role), role, war); });
}

void endWar(Call& call, const Value& war) {
    const Value ids = {{"war_key", warKeyOf(war)},
                       {"alliance_id", war["alliance_id"]},
                       {"war_id", war["war_id"]},
                       {"state", kStateFinished}};
    warsDue().unfile(call.kingdom, war);
    call.kingdom.remove("war", warKeyOf(war));
    call.kingdom.remove("war_of", leaderKeyOf(war));
    tellSides(call, war, "EVENT_WAR_RALLY_ENDED", [&](int role) { return withCounts(call, deepCopy(ids), role, war); });
}

void march(Call& call, Value war) {
    war.set("state", kStateMarch);
    war.set("timer_length", kMarchSeconds);
    war.set("timer_start", call.now);
    war.set("timer_end", call.now + kMarchSeconds);
    warsDue().file(call.kingdom, war);
    announce(call, war, "EVENT_WAR_RALLY_UPDATE");
}

/// A rally marches when its gathering ends, and ends once it has marched. Once a tick, for every war that is due,
/// on behalf of its leader.
void advanceDueWars(Kingdom& kingdom, ContentServer& content, const Rules& rules, double now) {
    for (const Value& war : warsDue().due(kingdom, now)) {
        Player* leader = kingdom.player(war["attacker"]["user_id"].integer());
        if (!leader) {
            warsDue().unfile(kingdom, war);
            kingdom.remove("war", warKeyOf(war));
            continue;
        }
        Call call{.player = *leader, .kingdom = kingdom, .content = content, .now = now, .rules = &rules};
        if (war["state"].integer() == kStateRally)
            march(call, war);
        else
            endWar(call, war);
    }
}

Value warList(Call& call) {
    const int own = allianceOf(call, call.player.id())["id"].integer();
    Value attacks = Value::list();
    Value defences = Value::list();
    for (const Value& war : warsOf(call)) {
        if (own > 0 && war["alliance_id"].integer() == own)
            attacks.push(warRecord(call, war, kRoleAttacker));
        else if ((own > 0 && war["defender_alliance_id"].integer() == own) ||
                 war["defender"]["user_id"].integer() == call.player.id())
            defences.push(warRecord(call, war, kRoleDefender));
    }
    return {{"1", attacks}, {"2", defences}};
}

int maxSlots(Call& call) {
    return constant(call, "MAX_WAR_SLOTS").integer(kDefaultMaxSlots);
}

Value warInfo(Call& call) {
    const Value war = call.kingdom.record("war", call.text("attacker_id") + "." + call.text("war_id"));
    require(war.isPresent(), "alliancewar_error_war_not_found");
    const int own = allianceOf(call, call.player.id())["id"].integer();
    return warRecord(call, war, own > 0 && war["alliance_id"].integer() == own ? kRoleAttacker : kRoleDefender);
}

Value attackNow(Call& call) {
    const int own = allianceOf(call, call.player.id())["id"].integer();
    Value war = call.kingdom.record("war", std::to_string(own) + "." + call.text("war_id"));
    require(war.isPresent(), "alliancewar_error_war_not_found");
    require(war["attacker"]["user_id"].integer() == call.player.id(), "alliancewarcontroller_not_owner_of_army");
    require(war["state"].integer() == kStateRally, "alliancewar_attack_now_rally_started");
    march(call, war);
    return {};
}

/// Starts a rally of the player's alliance against another player's city, gathering for that long.
Value startRally(Call& call, int targetId, double gatherSeconds = kRallySeconds) {
    const Value alliance = allianceOf(call, call.player.id());
    require(alliance.isPresent(), "alliance_error_not_member");
    require(!call.kingdom.record("war_of", std::to_string(call.player.id())).isPresent(),
            "alliancewar_error_already_rallying");
    Value counter = call.kingdom.record("counter", "war");
    const int warId = counter["next"].integer(1);
    call.kingdom.set("counter", "war", {{"next", warId + 1}});
    const Value leaderSlot = {{"slot_id", 1},
                              {"status", kSlotReady},
                              {"empire", nameOf(call, call.player.id())},
                              {"user_id", call.player.id()},
                              {"empire_id", 1},
                              {"power", empireOf(call, call.player.id())["power"].number()},
                              {"timer_length", 0},
                              {"timer", 0}};
    const Value war = call.kingdom.set("war", alliance["id"].text() + "." + std::to_string(warId),
                                       {{"war_id", warId},
                                        {"alliance_id", alliance["id"]},
                                        {"defender_alliance_id", allianceOf(call, targetId)["id"].integer()},
                                        {"war_type", kTypeCity},
                                        {"state", kStateRally},
                                        {"timer_length", gatherSeconds},
                                        {"timer_start", call.now},
                                        {"timer_end", call.now + gatherSeconds},
                                        {"attacker", sideOf(call, call.player.id())},
                                        {"defender", sideOf(call, targetId)},
                                        {"slots", {{"1", leaderSlot}}}});
    warsDue().file(call.kingdom, war);
    call.kingdom.set("war_of", leaderKeyOf(war), {{"war_key", warKeyOf(war)}});
    announce(call, war, "EVENT_WAR_RALLY_BEGAN");
    return {{"war_id", warId}};
}

/// A player of another alliance or of none, preferring the clients' players where bots may act on them. Bots are
/// drawn by their ids rather than found by a walk of them all, so that a rally costs the same in a crowded kingdom.
std::optional<int> rivalTarget(Call& call, Dice& dice) {
    const int own = allianceOf(call, call.player.id())["id"].integer();
    const auto isRival = [&](int userId) {
        return userId != call.player.id() && allianceOf(call, userId)["id"].integer() != own;
    };
    std::vector<int> clients;
    for (const int userId : call.kingdom.clientIds()) {
        if (const Player* client = call.kingdom.player(userId); client && isRival(userId) && botMayActOn(call, *client))
            clients.push_back(userId);
    }
    const int bots = call.kingdom.settings().botCount;
    const auto anyClient = [&]() -> std::optional<int> {
        if (clients.empty())
            return std::nullopt;
        return clients[static_cast<std::size_t>(dice.integer(0, std::ssize(clients) - 1))];
    };
    if (!clients.empty() && (bots == 0 || dice.chance(0.5)))
        return anyClient();
    for (int attempt = 0; attempt < kTargetTries && bots > 0; ++attempt) {
        const int userId = GameServer::kFirstBotId + static_cast<int>(dice.integer(0, bots - 1));
        if (isRival(userId) && call.kingdom.player(userId))
            return userId;
    }
    return anyClient();
}

void rallyOnRival(Call& call, Dice& dice) {
    const std::optional<int> target = rivalTarget(call, dice);
    require(target.has_value(), "alliancewar_error_no_target");
    startRally(call, *target);
}

/// A bot joins a rally of its alliance that still gathers and has room.
void joinRally(Call& call, Dice&) {
    const int own = allianceOf(call, call.player.id())["id"].integer();
    require(own > 0, "alliance_error_not_member");
    for (Value war : call.kingdom.records("war", std::to_string(own) + ".")) {
        if (war["state"].integer() != kStateRally)
            continue;
        Value slots = war["slots"];
        const std::string self = std::to_string(call.player.id());
        bool joined = false;
        for (const auto& [id, slot] : slots.fields())
            joined = joined || slot["user_id"].integer() == call.player.id();
        if (joined || static_cast<int>(slots.size()) >= maxSlots(call))
            continue;
        const std::string slotId = std::to_string(static_cast<int>(slots.size()) + 1);
        const Value slot = {{"slot_id", Value(slotId).integer()},
                            {"status", kSlotReady},
                            {"empire", nameOf(call, call.player.id())},
                            {"user_id", call.player.id()},
                            {"empire_id", 1},
                            {"power", empireOf(call, call.player.id())["power"].number()},
                            {"timer_length", 0},
                            {"timer", 0}};
        slots.set(Key(slotId), slot);
        war.set("slots", slots);
        call.kingdom.publish(topicOf(war["alliance_id"]), "EVENT_WAR_RALLY_SLOT_UPDATE", slotRecord(war, slot));
        return;
    }
    throw Refusal("alliancewar_error_no_rally");
}

/// The rally time of an option index, from the alliance's list of "index:seconds" pairs; absent for an unknown one.
std::optional<double> rallySeconds(Call& call, int option, bool group) {
    const std::string list = constant(call, group ? "ALLIANCE_GROUP_RALLY_TIMES" : "RALLY_TIMES").text();
    std::size_t start = 0;
    while (start < list.size()) {
        const std::size_t end = std::min(list.find(',', start), list.size());
        const std::string entry = list.substr(start, end - start);
        const std::size_t colon = entry.find(':');
        if (colon != std::string::npos && Value(entry.substr(0, colon)).integer() == option)
            return Value(entry.substr(colon + 1)).number();
        start = end + 1;
    }
    return std::nullopt;
}

/// The player's rally on the city of the tile, gathering for the chosen option's time.
Value declareWar(Call& call) {
    const WorldLayout::Place target{call.integer("province_id"), call.integer("chunk_id"), call.integer("tile_id")};
    const Value tile = call.kingdom.record("tile", WorldLayout::tileKey(target));
    const int owner = tile["user_id"].integer();
    require(tile["overlay"].integer() == static_cast<int>(WorldLayout::Overlay::City) && owner > 0 &&
                owner != call.player.id(),
            "marchcontroller_invalid_target");
    const std::optional<double> seconds =
        rallySeconds(call, call.params["rally_time_option"].integer(0), call.params["war_group_type"] == "G");
    return startRally(call, owner, seconds.value_or(kRallySeconds));
}

/// A member joins a rally of the alliance. A full rally answers with an error in its data, unless the member pays for
/// a reserved place.
Value joinWar(Call& call) {
    const int own = allianceOf(call, call.player.id())["id"].integer();
    require(own > 0, "alliance_error_not_member");
    Value war = call.kingdom.record("war", std::to_string(own) + "." + call.text("war_id"));
    require(war.isPresent(), "alliancewar_error_war_not_found");
    require(war["state"].integer() == kStateRally, "alliancewar_attack_now_rally_started");
    Value slots = war["slots"];
    for (const auto& [id, slot] : slots.fields())
        require(slot["user_id"].integer() != call.player.id(), "alliancewar_error_already_joined");
    const int taken = static_cast<int>(slots.size());
    if (taken >= maxSlots(call)) {
        if (!call.flag("use_reserved_slot"))
            return {{"error", "alliancewarcontrollerpopup_slot_already_claimed"}};
        // The reserved place costs what the sheet asks for the next place.
        const Value cost = call.findRow("AllianceWarSlotCost", "id", taken + 1);
        if (cost.isPresent() && cost["count"].number() > 0)
            takeItems(call, cost["item"].text(), cost["count"].number());
    }
    const std::string slotId = std::to_string(taken + 1);
    const Value slot = {{"slot_id", taken + 1},
                        {"status", kSlotReady},
                        {"empire", nameOf(call, call.player.id())},
                        {"user_id", call.player.id()},
                        {"empire_id", 1},
                        {"power", empireOf(call, call.player.id())["power"].number()},
                        {"troops", call.params["troops"].isPresent() ? call.json("troops") : Value::map()},
                        {"reserved", taken >= maxSlots(call)},
                        {"timer_length", 0},
                        {"timer", 0}};
    slots.set(Key(slotId), slot);
    war.set("slots", slots);
    call.kingdom.publish(topicOf(war["alliance_id"]), "EVENT_WAR_RALLY_SLOT_UPDATE", slotRecord(war, slot));
    return {{"slot_id", taken + 1}};
}

/// Troops sent to an ally's city stay there; every member hears what the city still takes.
/// Troops that stand in an allied city, or, in a line-up, in the player's own city as its defence.
Value reinforce(Call& call, bool lineup) {
    const int own = allianceOf(call, call.player.id())["id"].integer();
    require(own > 0, "alliance_error_not_member");
    const WorldLayout::Place target{call.integer("province_id"), call.integer("chunk_id"), call.integer("tile_id")};
    const Value tile = call.kingdom.record("tile", WorldLayout::tileKey(target));
    const int owner = tile["user_id"].integer();
    const bool home = owner == call.player.id();
    require(owner > 0 && (lineup ? home || allianceOf(call, owner)["id"].integer() == own
                                 : !home && allianceOf(call, owner)["id"].integer() == own),
            "marchcontroller_invalid_target");
    const double room = call.perform("city/get_reinforcement_availability", {{"user_id", owner}}).number();
    const Value held = call.kingdom.record("reinforcement", WorldLayout::tileKey(target));
    double sent = 0;
    const Value troops = call.params["troops"].isPresent() ? call.json("troops") : Value::map();
    for (const auto& [unit, count] : troops.fields()) {
        const std::string key = kCityKey + "." + std::string(unit);
        const double idle = call.player.record("city_unit", Key(key))["unit_count"].number();
        require(count.number() > 0 && idle >= count.number(), "marchcontroller_not_enough_troops");
        call.player.set("city_unit", Key(key), {{"unit_count", idle - count.number()}});
        sent += count.number();
    }
    require(sent > 0, "marchcontroller_not_enough_troops");
    const double stationed = held["troop"].number() + sent;
    require(stationed <= room, "alliancewar_reinforce_full");
    call.kingdom.set("reinforcement", WorldLayout::tileKey(target), {{"troop", stationed}});
    call.kingdom.publish(topicOf(own), "EVENT_ALLIANCE_MARCH_REINFORCED",
                         {{"timestamp", call.now},
                          {"province_id", target.province},
                          {"chunk_id", target.chunk},
                          {"tile_id", target.tile},
                          {"remaining_counts", {{"troop", room - stationed}}}});
    return {};
}

void logIn(Call& call, Value&) {
    if (call.rules)
        advanceDueWars(call.kingdom, call.content, *call.rules, call.now);
    call.player.pushMessage("alliance_war", {{"config", {{"MAX_SLOTS", maxSlots(call)}}}, {"war_list", warList(call)}});
}

} // namespace

void addAllianceWarRules(Rules& rules) {
    rules.actions["alliancewar/get_war_list"] = warList;
    rules.actions["alliancewar/get_war_info"] = warInfo;
    rules.actions["alliance_war/attack_now"] = attackNow;
    rules.actions["alliancewar/declare_war"] = declareWar;
    rules.actions["alliancewar/join_war"] = joinWar;
    rules.actions["alliance_war/send_reinforcements"] = [](Call& call) { return reinforce(call, false); };
    rules.actions["alliance_war/send_lineup_reinforcements"] = [](Call& call) { return reinforce(call, true); };
    rules.onKingdomTick.push_back(advanceDueWars);
    rules.onLogin.push_back(logIn);
    rules.botMoves.push_back({"rally", 0.5, rallyOnRival});
    rules.botMoves.push_back({"join_rally", 1, joinRally});
}

} // namespace veldrane::sandbox
