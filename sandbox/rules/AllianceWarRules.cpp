#include "sandbox/rules/AllianceWarSteps.h"

#include "sandbox/game/GameServer.h"
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/Alliances.h"
#include "sandbox/rules/Bonuses.h"
#include "sandbox/rules/CityRules.h"
#include "sandbox/rules/DueIndex.h"
#include "sandbox/rules/HostilePolicy.h"
#include "sandbox/rules/Inventory.h"
#include "sandbox/rules/Marches.h"
#include "sandbox/rules/MonsterMarches.h"
#include "sandbox/rules/RuinMarches.h"
#include "sandbox/rules/Wonders.h"
#include "sandbox/rules/WorldLayout.h"

#include <algorithm>
#include <cmath>

namespace veldrane::sandbox {
namespace {

using namespace Alliances;

constexpr int kRoleAttacker = 1;
constexpr int kRoleDefender = 2;
constexpr int kStateCanceled = 6;
/// The creature's popup offers its rally only where this is on.
constexpr const char* kCreatureRallyFeature = "HeroPveEnergyItemsFeature";
constexpr int kSlotMarching = 1;
constexpr double kRallySeconds = 300;
constexpr int kDefaultMaxSlots = 5;
/// How many bots a rally draws before it gives up on finding a rival among them.
constexpr int kTargetTries = 8;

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
            {"home_province_id", empireOf(call, userId)["home_province_id"].integer(tile["province_id"].integer())},
            {"tile", tile},
            {"user_id", userId},
            {"empire_id", 1}};
}

/// The side of a war against a target that no player holds: its place only.
Value targetSide(const WorldLayout::Place& place) {
    const Value tile = {{"province_id", place.province}, {"chunk_id", place.chunk}, {"tile_id", place.tile}};
    return {{"alliance", ""},
            {"alliance_tag", ""},
            {"empire", ""},
            {"city", ""},
            {"province_id", place.province},
            {"home_province_id", place.province},
            {"tile", tile},
            {"user_id", 0}};
}

/// The emoji that a war leaves over a city it beats: the first of the war emojis, none when there are none.
int defeatEmoji(ContentServer& content) {
    int first = 0;
    for (const Value& row : content.sheet("WarEmoji").items())
        if (const int id = row["id"].integer(0); id > 0 && (first == 0 || id < first))
            first = id;
    return first;
}

Value slotRecord(const Value& war, const Value& slot) {
    Value record = deepCopy(slot);
    record.set("war_key", warKeyOf(war));
    record.set("alliance_id", war["alliance_id"]);
    record.set("war_id", war["war_id"]);
    return record;
}

/// The places taken in a war's rally, the leader's among them.
int slotCount(const Value& war) {
    const Value slots = war["slots"];
    return slots.isTable() ? static_cast<int>(slots.table()->fieldCount()) : 0;
}

/// The id of the next place in a war's rally: past every id given so far, since a member who left takes its place
/// with it and the count of places no longer tells the last id.
int nextSlotId(const Value& war) {
    int last = 0;
    for (const auto& [id, slot] : war["slots"].fields())
        last = std::max(last, slot["slot_id"].integer(Value(std::string(id)).integer()));
    return last + 1;
}

/// Whether the march is on its way to, or stands in, the city that the war is after.
bool defends(const Value& war, const Value& march) {
    const Value target = war["target"];
    return march["type"] == kReinforce && march["state"] != kReturning &&
           march["dest_province_id"].integer() == target["province_id"].integer() &&
           march["dest_chunk_id"].integer() == target["chunk_id"].integer() &&
           march["dest_tile_id"].integer() == target["tile_id"].integer();
}

/// One reinforcement as a place of a defence: named by the reinforcement's own key, marching until it stands there.
Value defenceSlot(const Value& war, Player& owner, const Value& march, double now) {
    const bool standing = march["state"] == kBusy;
    const double troops = troopCount(march["troops"]);
    return {{"war_key", warKeyOf(war)},
            {"alliance_id", war["alliance_id"]},
            {"war_id", war["war_id"]},
            {"slot_id", march["key"]},
            {"status", standing ? kSlotReady : kSlotMarching},
            {"empire", owner.record("empire", "1")["name"].text()},
            {"user_id", owner.id()},
            {"empire_id", 1},
            {"army_id", march["army_id"]},
            {"troops", march["troops"]},
            {"troop_count", troops},
            {"total_rallied_troop_count", troops},
            {"timer_length", standing ? 0.0 : march["dest_time"].number() - march["start_time"].number()},
            {"timer", standing ? 0.0 : std::max(0.0, march["dest_time"].number() - now)},
            {"timer_start", standing ? Value(0) : march["start_time"]},
            {"timer_end", standing ? Value(0) : march["dest_time"]}};
}

/// A defence's places: every reinforcement on its way to the city or standing in it.
Value defenceSlots(Call& call, const Value& war) {
    Value slots = Value::list();
    for (const Value& march : call.kingdom.records("march"))
        if (defends(war, march))
            if (Player* owner = call.kingdom.player(march["user_id"].integer()))
                slots.push(defenceSlot(war, *owner, march, call.now));
    return slots;
}

/// The war as one side sees it: the attackers see the rally's places, the defenders the city's reinforcements.
Value warRecord(Call& call, const Value& war, int role) {
    Value slots = Value::list();
    double troops = 0;
    for (const auto& [id, slot] : war["slots"].fields()) {
        slots.push(slotRecord(war, slot));
        troops += slot["troop_count"].number();
    }
    if (role == kRoleDefender)
        slots = defenceSlots(call, war);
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
            {"rallied_troop_count", troops},
            {"attacker", war["attacker"]},
            {"defender", war["defender"]},
            {"defeat_emoji", war["defeat_emoji"].integer(0)},
            {"slots", slots}};
}

std::vector<Value> warsOf(Call& call) {
    return call.kingdom.records("war");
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

/// Members still forming or waiting at the rally point when it ends without a battle go home with all their troops.
void sendMembersHome(Call& call, const Value& war) {
    for (const auto& [id, slot] : war["slots"].fields()) {
        Player* member = call.kingdom.player(slot["user_id"].integer());
        const Value march = memberMarch(call, slot);
        if (!member || !march.isPresent() || march["war_id"] != war["war_id"] || march["state"] == kReturning)
            continue;
        // One still on its way to the rally point turns home from there.
        if (march["state"] == kAdvancing && march["type"] == kRally)
            continue;
        Call home = callAs(call, *member);
        if (march["state"] == "forming")
            endMarch(call.kingdom, *member, march);
        else
            turnHome(home, march);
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

/// The places of a rally that members take as they come. Each place past them is unlocked by the member who takes it,
/// for what the cost row of that place asks, up to the rally's last place. Without the setting every place is open.
int openSlots(Call& call) {
    return std::clamp(constant(call, "OPEN_WAR_SLOTS").integer(maxSlots(call)), 1, std::max(1, maxSlots(call)));
}

/// A war as one of its sides sees it. To anyone else, whose alliance would learn the rally's troops, there is none.
Value warInfo(Call& call) {
    const Value war = call.kingdom.record("war", call.text("attacker_id") + "." + call.text("war_id"));
    require(war.isPresent(), "alliancewar_error_war_not_found");
    const int own = allianceOf(call, call.player.id())["id"].integer();
    const bool attacks = own > 0 && war["alliance_id"].integer() == own;
    const bool defends = (own > 0 && war["defender_alliance_id"].integer() == own) ||
                         war["defender"]["user_id"].integer() == call.player.id();
    require(attacks || defends, "alliancewar_error_war_not_found");
    return warRecord(call, war, attacks ? kRoleAttacker : kRoleDefender);
}

Value attackNow(Call& call) {
    const int own = allianceOf(call, call.player.id())["id"].integer();
    Value war = call.kingdom.record("war", std::to_string(own) + "." + call.text("war_id"));
    require(war.isPresent(), "alliancewar_error_war_not_found");
    require(war["attacker"]["user_id"].integer() == call.player.id(), "alliancewarcontroller_not_owner_of_army");
    require(war["state"].integer() == kStateRally, "alliancewar_attack_now_rally_started");
    // Only the rally-time bonus shortens the gathering: of the hero who leads the rally, else of the city. The client
    // offers the action only once the shortened time is over, and a request sent sooner is refused the same way.
    const double length = war["timer_end"].number() - war["timer_start"].number();
    const int hero = memberMarch(call, war["slots"]["1"])["hero_id"].integer();
    const double early = length * bonusValue(call, "time_reduction_rally", hero);
    require(war["timer_end"].number() - call.now - early <= 0, "alliancewar_attack_now_too_early");
    march(call, war);
    return {};
}

/// The leader calls off a rally that is still gathering: every member's troops turn home, and both sides hear that it
/// ended.
Value cancelWar(Call& call) {
    const int own = allianceOf(call, call.player.id())["id"].integer();
    const Value war = call.kingdom.record("war", std::to_string(own) + "." + call.text("war_id"));
    require(war.isPresent(), "alliancewar_error_war_not_found");
    require(war["attacker"]["user_id"].integer() == call.player.id(), "alliancewarcontroller_not_owner_of_army");
    require(war["state"].integer() == kStateRally, "alliancewar_attack_now_rally_started");
    endWar(call, war, kStateCanceled);
    return {};
}

/// The slot of a rally member and its march: marching to the rally point, or standing there ready.
Value memberSlot(Call& call, int slotId, const Value& march, int status) {
    const double left = status == kSlotMarching ? std::max(0.0, march["dest_time"].number() - call.now) : 0;
    return {{"slot_id", slotId},
            {"status", status},
            {"empire", nameOf(call, call.player.id())},
            {"user_id", call.player.id()},
            {"empire_id", 1},
            {"power", empireOf(call, call.player.id())["power"].number()},
            {"army_id", march["army_id"]},
            {"troops", march["troops"]},
            {"gathered_units", march["troops"]},
            {"troop_count", troopCount(march["troops"])},
            {"total_rallied_troop_count", troopCount(march["troops"])},
            {"timer_length", status == kSlotMarching ? march["dest_time"].number() - march["start_time"].number() : 0},
            {"timer", left}};
}

/// Marks the march as one of the war's.
void enlist(Value& march, const Value& war) {
    march.set("war_id", war["war_id"]);
    march.set("war_alliance_id", war["alliance_id"]);
    march.set("war_type", war["war_type"]);
}

/// Starts a rally of the player's alliance against the target, another player's city or whatever else the war's type
/// names: the leader's troops form at the city, gathering for that long.
Value startRally(Call& call, int targetId, const WorldLayout::Place& target, double gatherSeconds, const Value& wanted,
                 int hero, int warType = kTypeCity) {
    const Value alliance = allianceOf(call, call.player.id());
    require(alliance.isPresent(), "alliance_error_not_member");
    require(!call.kingdom.record("war_of", std::to_string(call.player.id())).isPresent(),
            "alliancewar_error_already_rallying");
    const auto origin = WorldLayout::cityPlace(call);
    require(origin.has_value(), "world_march_no_city");
    const Value troops = takeTroops(call, wanted);
    require(troopCount(troops) > 0, "marchcontroller_not_enough_troops");
    Value counter = call.kingdom.record("counter", "war");
    const int warId = counter["next"].integer(1);
    call.kingdom.set("counter", "war", {{"next", warId + 1}});
    const bool wonder = warType == kTypeWonder;
    Value war = {{"war_id", warId},
                 {"alliance_id", alliance["id"]},
                 {"defender_alliance_id",
                  wonder ? Wonders::holderOf(call.kingdom, target) : allianceOf(call, targetId)["id"].integer()},
                 {"war_type", warType},
                 {"state", kStateRally},
                 {"timer_length", gatherSeconds},
                 {"timer_start", call.now},
                 {"timer_end", call.now + gatherSeconds},
                 {"target", {{"province_id", target.province}, {"chunk_id", target.chunk}, {"tile_id", target.tile}}},
                 {"attacker", sideOf(call, call.player.id())},
                 {"defender", wonder         ? Wonders::defenderSide(call, target)
                              : targetId > 0 ? sideOf(call, targetId)
                                             : targetSide(target)},
                 {"defeat_emoji", defeatEmoji(call.content)}};
    // The leader's march forms at its city until the rally sets out.
    Value march = newMarch(call, kWar, *origin, target, troops, hero);
    march.set("state", "forming");
    march.set("dest_time", call.now + gatherSeconds);
    enlist(march, war);
    saveMarch(call.kingdom, call.player, march, call.now, Leg::Waiting);
    Value slots = Value::map();
    slots.set("1", memberSlot(call, 1, march, kSlotReady));
    war.set("slots", slots);
    war = call.kingdom.set("war", alliance["id"].text() + "." + std::to_string(warId), war);
    warsDue().file(call.kingdom, war);
    call.kingdom.set("war_of", leaderKeyOf(war), {{"war_key", warKeyOf(war)}});
    tellMarchSent(call.player, march);
    announce(call, war, "EVENT_WAR_RALLY_BEGAN");
    return {{"war_id", warId}, {"army_id", march["army_id"]}};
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
    const Value tile = sideOf(call, *target)["tile"];
    require(tile["tile_id"].isPresent(), "alliancewar_error_no_target");
    startRally(call, *target, placeOf(tile), kRallySeconds, halfOfTroops(call), 0);
}

/// A bot joins a rally of its alliance that still gathers and has room, with half its troops.
void joinRally(Call& call, Dice&) {
    const int own = allianceOf(call, call.player.id())["id"].integer();
    require(own > 0, "alliance_error_not_member");
    for (const Value& war : call.kingdom.records("war", std::to_string(own) + ".")) {
        if (war["state"].integer() != kStateRally)
            continue;
        bool joined = false;
        for (const auto& [id, slot] : war["slots"].fields())
            joined = joined || slot["user_id"].integer() == call.player.id();
        if (joined || slotCount(war) >= openSlots(call))
            continue;
        call.perform("alliancewar/join_war", {{"war_id", war["war_id"]}, {"troops", halfOfTroops(call)}});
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

/// The kind of war that a rally on the tile is: on a player's city, on a wonder, on a ruin that takes rallies, or,
/// where the creature's popup offers it, on a living creature or computer-held city. Refuses a rally on anything else.
int rallyTypeOn(Call& call, const Value& tile) {
    const auto overlay = static_cast<WorldLayout::Overlay>(tile["overlay"].integer());
    if (overlay == WorldLayout::Overlay::City)
        return kTypeCity;
    if (Wonders::isWonder(tile)) {
        Wonders::requireRallyTarget(call, tile);
        return kTypeWonder;
    }
    if (RuinMarches::isRuin(tile)) {
        RuinMarches::requireTarget(call, tile, kWar);
        return kTypeControlPoint;
    }
    const bool monster = overlay == WorldLayout::Overlay::Creature || overlay == WorldLayout::Overlay::PveCity;
    require(monster && !tile["death_time"].isPresent() &&
                call.player.record("GameFeatureCohort", "Global")[kCreatureRallyFeature].truthy(),
            "marchcontroller_invalid_target");
    return overlay == WorldLayout::Overlay::Creature ? kTypeCreature : kTypePveCity;
}

/// The player's rally on the city, wonder, ruin or creature of the tile, gathering for the chosen option's time.
Value declareWar(Call& call) {
    const WorldLayout::Place target{call.integer("province_id"), call.integer("chunk_id"), call.integer("tile_id")};
    const Value tile = call.kingdom.record("tile", WorldLayout::tileKey(target));
    const int owner = tile["user_id"].integer();
    const int warType = rallyTypeOn(call, tile);
    if (warType == kTypeCity) {
        // An alliance rallies on rivals only, where the kingdom's policy lets it.
        const Player* defender = owner > 0 ? call.kingdom.player(owner) : nullptr;
        require(defender != nullptr, "marchcontroller_invalid_target");
        requireHostileAct(call, *defender, {.act = HostileAct::Rally});
    }
    const std::optional<double> seconds =
        rallySeconds(call, call.integer("rally_time_option", 0), call.params["war_group_type"] == "G");
    const Value troops = call.params["troops"].isPresent() ? call.json("troops") : Value::map();
    const std::vector<int> monsters = monstersForMarch(call, "war");
    const Value started = startRally(call, warType == kTypeCity || warType == kTypeControlPoint ? owner : 0, target,
                                     seconds.value_or(kRallySeconds), troops, heroFor(call), warType);
    // The leader's monsters go with its march.
    sendMonsters(call, monsters, started["army_id"].integer());
    return {{"war_id", started["war_id"]}};
}

/// A member joins a rally of the alliance. Once its open places are taken, the rally answers with an error in its data,
/// unless the member pays for a reserved place: the next one, which the client prices by the same cost row.
Value joinWar(Call& call) {
    const int own = allianceOf(call, call.player.id())["id"].integer();
    require(own > 0, "alliance_error_not_member");
    Value war = call.kingdom.record("war", std::to_string(own) + "." + call.text("war_id"));
    require(war.isPresent(), "alliancewar_error_war_not_found");
    require(war["state"].integer() == kStateRally, "alliancewar_attack_now_rally_started");
    Value slots = war["slots"];
    for (const auto& [id, slot] : slots.fields())
        require(slot["user_id"].integer() != call.player.id(), "alliancewar_error_already_joined");
    const int taken = slotCount(war);
    const int slotId = nextSlotId(war);
    const bool reserved = taken >= openSlots(call);
    if (reserved) {
        if (!call.flag("use_reserved_slot") || taken >= maxSlots(call))
            return {{"error", "alliancewarcontrollerpopup_slot_already_claimed"}};
        // The reserved place costs what the sheet asks for it; past the sheet's last row there is none.
        const Value cost = call.findRow("AllianceWarSlotCost", "id", taken + 1);
        if (!cost.isPresent())
            return {{"error", "alliancewarcontrollerpopup_slot_already_claimed"}};
        if (cost["count"].number() > 0)
            takeItems(call, cost["item"].text(), cost["count"].number());
    }
    const auto origin = WorldLayout::cityPlace(call);
    require(origin.has_value(), "world_march_no_city");
    requireMarchSlot(call.player);
    const Value troops = takeTroops(call, call.params["troops"].isPresent() ? call.json("troops") : Value::map());
    require(troopCount(troops) > 0, "marchcontroller_not_enough_troops");
    // The member's march goes to the rally point, the leader's city, and waits there.
    Value march = newMarch(call, kRally, *origin, placeOf(war["attacker"]["tile"]), troops, 0);
    enlist(march, war);
    saveMarch(call.kingdom, call.player, march, call.now);
    Value slot = memberSlot(call, slotId, march, kSlotMarching);
    slot.set("reserved", reserved);
    slots.set(Key(std::to_string(slotId)), slot);
    war.set("slots", slots);
    tellMarchSent(call.player, march);
    call.kingdom.publish(topicOf(war["alliance_id"]), "EVENT_WAR_RALLY_SLOT_UPDATE", slotRecord(war, slot));
    return {{"slot_id", slotId}};
}

void logIn(Call& call, Value&) {
    if (!call.player.isBot() && !call.player.record("GameFeatureCohort", "Global")[kCreatureRallyFeature].truthy())
        call.player.set("GameFeatureCohort", "Global", {{kCreatureRallyFeature, call.now}});
    if (call.rules)
        advanceDueWars(call.kingdom, call.content, *call.rules, call.now);
    call.player.pushMessage("alliance_war", {{"config", {{"MAX_SLOTS", maxSlots(call)}}}, {"war_list", warList(call)}});
}

} // namespace

// The steps of a war that its battle and its reinforcements take too.

std::string warKeyOf(const Value& war) {
    return war["alliance_id"].text() + "." + war["war_id"].text();
}

/// A war's timer is found when it ends without a walk of every war.
const DueIndex& warsDue() {
    static const DueIndex index("war", "timer_end", "war_due", warKeyOf);
    return index;
}

void announce(Call& call, const Value& war, const std::string& event) {
    tellSides(call, war, event, [&](int role) { return withCounts(call, warRecord(call, war, role), role, war); });
}

/// A rally member's march, found through its slot.
Value memberMarch(Call& call, const Value& slot) {
    return call.kingdom.record("march", marchKey(slot["user_id"].integer(), slot["army_id"].integer()));
}

/// A call on behalf of another player of the kingdom, within the same transaction.
Call callAs(Call& call, Player& player) {
    return {.player = player, .kingdom = call.kingdom, .content = call.content, .now = call.now, .rules = call.rules};
}

void endWar(Call& call, const Value& war, int state) {
    sendMembersHome(call, war);
    const Value ids = {
        {"war_key", warKeyOf(war)}, {"alliance_id", war["alliance_id"]}, {"war_id", war["war_id"]}, {"state", state}};
    warsDue().unfile(call.kingdom, war);
    call.kingdom.remove("war", warKeyOf(war));
    call.kingdom.remove("war_of", leaderKeyOf(war));
    tellSides(call, war, "EVENT_WAR_RALLY_ENDED", [&](int role) { return withCounts(call, deepCopy(ids), role, war); });
}

void reachRallyPoint(Call& call, Player& owner, const Value& arrived) {
    Value march = arrived;
    Value war = call.kingdom.record("war", march["war_alliance_id"].text() + "." + march["war_id"].text());
    Call home = callAs(call, owner);
    if (!war.isPresent() || war["state"].integer() != kStateRally) {
        turnHome(home, march);
        return;
    }
    Value slots = war["slots"];
    for (const auto& [id, slot] : slots.fields()) {
        if (slot["user_id"].integer() != owner.id())
            continue;
        march.set("state", "busy");
        march.set("start_time", call.now);
        march.set("dest_time", war["timer_end"]);
        saveMarch(call.kingdom, owner, march, call.now, Leg::Waiting);
        Value ready = deepCopy(slot);
        ready.set("status", kSlotReady);
        ready.set("timer", 0);
        slots.set(Key(id), ready);
        war.set("slots", slots);
        call.kingdom.publish(topicOf(war["alliance_id"]), "EVENT_WAR_RALLY_SLOT_UPDATE", slotRecord(war, ready));
        return;
    }
    // A member whose place was cleared on the way has no rally to wait for.
    turnHome(home, march);
}

void retimeRallySlot(Call& call, const Player& owner, const Value& march) {
    Value war = call.kingdom.record("war", march["war_alliance_id"].text() + "." + march["war_id"].text());
    if (!war.isPresent() || war["state"].integer() != kStateRally)
        return;
    Value slots = war["slots"];
    for (const auto& [id, slot] : slots.fields()) {
        if (slot["user_id"].integer() != owner.id() || slot["status"].integer() != kSlotMarching)
            continue;
        Value retimed = deepCopy(slot);
        retimed.set("timer_length", march["dest_time"].number() - march["start_time"].number());
        retimed.set("timer", std::max(0.0, march["dest_time"].number() - call.now));
        retimed.set("timer_start", march["start_time"]);
        retimed.set("timer_end", march["dest_time"]);
        slots.set(Key(id), retimed);
        war.set("slots", slots);
        call.kingdom.publish(topicOf(war["alliance_id"]), "EVENT_WAR_RALLY_SLOT_SPEEDUP", slotRecord(war, retimed));
        return;
    }
}

void Alliances::leaveRallies(Call& call, const Value& alliance) {
    for (Value war : call.kingdom.records("war", alliance["id"].text() + ".")) {
        if (war["state"].integer() != kStateRally)
            continue;
        if (war["attacker"]["user_id"].integer() == call.player.id()) {
            endWar(call, war);
            continue;
        }
        Value slots = war["slots"];
        for (const auto& [id, slot] : slots.fields()) {
            if (slot["user_id"].integer() != call.player.id())
                continue;
            Value march = memberMarch(call, slot);
            const Value cleared = {{"war_key", warKeyOf(war)},
                                   {"alliance_id", war["alliance_id"]},
                                   {"war_id", war["war_id"]},
                                   {"slot_id", slot["slot_id"]}};
            slots.set(Key(std::string(id)), Value());
            war.set("slots", slots);
            call.kingdom.publish(topicOf(war["alliance_id"]), "EVENT_WAR_RALLY_SLOT_CLEAR", cleared);
            if (march.isPresent() && march["state"] == "advancing") {
                // Back the way it came so far.
                const double gone = std::max(0.0, call.now - march["start_time"].number());
                march.set("state", "returning");
                march.set("start_time", call.now);
                march.set("dest_time", call.now + std::ceil(gone));
                saveMarch(call.kingdom, call.player, march, call.now);
            } else if (march.isPresent() && march["state"] == "busy") {
                turnHome(call, march);
            }
            break;
        }
    }
}

void Alliances::tellDefences(Kingdom& kingdom, Player& owner, const Value& march, double now, bool gone) {
    if (march["type"] != "reinforce")
        return;
    const bool leaves = gone || march["state"] == "returning";
    for (const Value& war : kingdom.records("war")) {
        const Value target = war["target"];
        const int state = war["state"].integer();
        if ((state != kStateRally && state != kStateMarch) || war["defender_alliance_id"].integer() <= 0 ||
            march["dest_province_id"].integer() != target["province_id"].integer() ||
            march["dest_chunk_id"].integer() != target["chunk_id"].integer() ||
            march["dest_tile_id"].integer() != target["tile_id"].integer())
            continue;
        const std::string topic = topicOf(war["defender_alliance_id"]);
        if (leaves)
            kingdom.publish(topic, "EVENT_WAR_RALLY_SLOT_CLEAR",
                            {{"war_key", warKeyOf(war)},
                             {"alliance_id", war["alliance_id"]},
                             {"war_id", war["war_id"]},
                             {"slot_id", march["key"]}});
        else
            kingdom.publish(topic, "EVENT_WAR_RALLY_SLOT_UPDATE", defenceSlot(war, owner, march, now));
    }
}

void addAllianceWarRules(Rules& rules) {
    rules.actions["alliancewar/get_war_list"] = warList;
    rules.actions["alliancewar/get_war_info"] = warInfo;
    rules.actions["alliance_war/attack_now"] = attackNow;
    rules.actions["alliancewar/cancel_war"] = cancelWar;
    rules.actions["alliancewar/declare_war"] = declareWar;
    rules.actions["alliancewar/join_war"] = joinWar;
    rules.actions["alliance_war/send_reinforcements"] = [](Call& call) { return reinforce(call, false); };
    rules.actions["alliance_war/send_lineup_reinforcements"] = [](Call& call) { return reinforce(call, true); };
    rules.actions["alliance/get_tile_reinforcement_troops"] = tileReinforcementTroops;
    rules.onKingdomTick.push_back(advanceDueWars);
    rules.onLogin.push_back(logIn);
    rules.botMoves.push_back({"rally", 0.5, rallyOnRival});
    rules.botMoves.push_back({"join_rally", 1, joinRally});
}

} // namespace veldrane::sandbox
