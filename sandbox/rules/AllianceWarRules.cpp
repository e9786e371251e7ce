#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/Alliances.h"
#include "sandbox/rules/CityRules.h"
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
    call.kingdom.remove("war", warKeyOf(war));
    tellSides(call, war, "EVENT_WAR_RALLY_ENDED", [&](int role) { return withCounts(call, deepCopy(ids), role, war); });
}

void march(Call& call, Value war) {
    war.set("state", kStateMarch);
    war.set("timer_length", kMarchSeconds);
    war.set("timer_start", call.now);
    war.set("timer_end", call.now + kMarchSeconds);
    announce(call, war, "EVENT_WAR_RALLY_UPDATE");
}

/// A rally marches when its gathering ends, and ends once it has marched.
void advanceWars(Call& call) {
    for (const Value& war : warsOf(call)) {
        if (war["timer_end"].number() > call.now)
            continue;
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

/// Starts a rally of the player's alliance against another player's city.
Value startRally(Call& call, int targetId) {
    const Value alliance = allianceOf(call, call.player.id());
    require(alliance.isPresent(), "alliance_error_not_member");
    for (const Value& war : warsOf(call))
        require(war["attacker"]["user_id"].integer() != call.player.id(), "alliancewar_error_already_rallying");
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
                                        {"timer_length", kRallySeconds},
                                        {"timer_start", call.now},
                                        {"timer_end", call.now + kRallySeconds},
                                        {"attacker", sideOf(call, call.player.id())},
                                        {"defender", sideOf(call, targetId)},
                                        {"slots", {{"1", leaderSlot}}}});
    announce(call, war, "EVENT_WAR_RALLY_BEGAN");
    return {{"war_id", warId}};
}

/// A member of a rival alliance, preferring the clients' players.
std::optional<int> rivalTarget(Call& call, Dice& dice) {
    const int own = allianceOf(call, call.player.id())["id"].integer();
    std::vector<int> clients;
    std::vector<int> others;
    for (const int userId : call.kingdom.playerIds()) {
        if (userId == call.player.id() || allianceOf(call, userId)["id"].integer() == own)
            continue;
        (call.kingdom.isBot(userId) ? others : clients).push_back(userId);
    }
    const std::vector<int>& pool = !clients.empty() && (others.empty() || dice.chance(0.5)) ? clients : others;
    if (pool.empty())
        return std::nullopt;
    return pool[static_cast<std::size_t>(dice.integer(0, std::ssize(pool) - 1))];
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
    for (Value war : warsOf(call)) {
        if (war["alliance_id"].integer() != own || war["state"].integer() != kStateRally)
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

void logIn(Call& call, Value&) {
    advanceWars(call);
    call.player.pushMessage("alliance_war", {{"config", {{"MAX_SLOTS", maxSlots(call)}}}, {"war_list", warList(call)}});
}

} // namespace

void addAllianceWarRules(Rules& rules) {
    rules.actions["alliancewar/get_war_list"] = warList;
    rules.actions["alliancewar/get_war_info"] = warInfo;
    rules.actions["alliance_war/attack_now"] = attackNow;
    rules.onTick.push_back(advanceWars);
    rules.onLogin.push_back(logIn);
    rules.botMoves.push_back({"rally", 0.5, rallyOnRival});
    rules.botMoves.push_back({"join_rally", 1, joinRally});
}

} // namespace veldrane::sandbox
