#include "game/military/marches/maths/MarchMaths.h"
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/Alliances.h"
#include "sandbox/rules/Bonuses.h"
#include "sandbox/rules/BuildingRules.h"
#include "sandbox/rules/CityRules.h"
#include "sandbox/rules/HostilePolicy.h"
#include "sandbox/rules/Inventory.h"
#include "sandbox/rules/MailRules.h"
#include "sandbox/rules/MapRules.h"
#include "sandbox/rules/Marches.h"
#include "sandbox/rules/Missiles.h"
#include "sandbox/rules/WorldLayout.h"

#include <algorithm>
#include <cmath>

namespace veldrane::sandbox {
namespace {

using namespace WorldLayout;

constexpr int kPreparing = 0;
constexpr int kReady = 1;
constexpr int kLaunched = 2;
constexpr std::string_view kMarchUpdated = "EVENT_MARCH_UPDATED";
/// The reports of a strike on a city: the launcher's, the target's when it hits, and the target's warning at launch;
/// and both sides' when the city has left the tile before the missile lands.
constexpr int kMissileReport = 65;
constexpr int kMissileHitReport = 66;
constexpr int kMissileTargetedReport = 67;
constexpr int kMissileCancelReport = 68;
/// The share of the struck city's idle troops that one missile's damage kills at most.
constexpr double kMostKilled = 0.5;

constexpr const char* kSilo = "building_u_missile_silo";
constexpr const char* kFeature = "MissileLaunchFeature";
/// The silo's one slot: the client prepares, aims and cancels a missile only there.
constexpr int kSiloSlot = 1;
/// The combat object type of the ancient creatures, which a city must learn to hunt.
constexpr int kPveTypeAncient = 2;

const std::string kMissileClass = "EmpireMissile";
const std::string kCooldownClass = "EmpireMissileCooldown";

std::string slotKey(int slot) {
    return std::to_string(slot);
}

Value slotRecord(const Call& call, int slot) {
    return call.player.record(Key(kMissileClass), Key(slotKey(slot)));
}

Value locationOf(const Place& place) {
    return {{"province_id", place.province}, {"chunk_id", place.chunk}, {"tile_id", place.tile}};
}

/// A player as a report names them: the empire's name and the alliance's tag, empty without one.
Value sideOf(Call& call, int userId) {
    return {{"name", Alliances::nameOf(call, userId)},
            {"alliance_tag", Alliances::allianceOf(call, userId)["tag"].text()}};
}

/// The owner of a city that a missile is aimed at hears of it at once: who aims it, from where, and when it comes.
void fileTargetedReport(Call& call, const Value& missile, const Place& from, const Place& target, int targetId,
                        double arrival) {
    const Value launcher = sideOf(call, call.player.id());
    const Value preview = {
        {"title", "missiletargetedreport_title"},     {"title_data", {{"name", launcher["name"]}}},
        {"subject", "missiletargetedreport_subject"}, {"subject_data", Value::map()},
        {"body", "missiletargetedreport_body"},       {"body_data", Value::map()},
    };
    fileReportOfType(call.kingdom, call.now, targetId, kMissileTargetedReport, preview,
                     {{"launcher_name", launcher["name"]},
                      {"launcher_alliance_tag", launcher["alliance_tag"]},
                      {"from_location", locationOf(from)},
                      {"location", locationOf(target)},
                      {"missile_name", missile["name"]},
                      {"arrival_time", arrival}});
}

/// A missile that struck a city: the launcher learns what it killed, and the city's owner what was lost and to whom.
void fileStrikeReports(Call& call, const Value& missile, const Value& flight, const Place& target, int targetId,
                       const Value& killed) {
    const Value launcher = sideOf(call, call.player.id());
    const Value struck = sideOf(call, targetId);
    const Place from{flight["from_province_id"].integer(), flight["from_chunk_id"].integer(),
                     flight["from_tile_id"].integer()};
    fileReportOfType(call.kingdom, call.now, call.player.id(), kMissileReport,
                     {{"title", "missilereport_title"},
                      {"title_data", {{"name", struck["name"]}}},
                      {"subject", "missilereport_subject"},
                      {"subject_data", Value::map()},
                      {"body", "missilereport_body"},
                      {"body_data", Value::map()}},
                     {{"target_name", struck["name"]},
                      {"target_alliance_tag", struck["alliance_tag"]},
                      {"location", locationOf(target)},
                      {"missile_name", missile["name"]},
                      {"troops", killed}});
    fileReportOfType(call.kingdom, call.now, targetId, kMissileHitReport,
                     {{"title", "missilehitreport_title"},
                      {"title_data", {{"name", launcher["name"]}}},
                      {"subject", "missilehitreport_subject"},
                      {"subject_data", Value::map()},
                      {"body", "missilehitreport_body"},
                      {"body_data", Value::map()}},
                     {{"launcher_name", launcher["name"]},
                      {"launcher_alliance_tag", launcher["alliance_tag"]},
                      {"from_location", locationOf(from)},
                      {"location", locationOf(target)},
                      {"missile_name", missile["name"]},
                      {"troops", killed}});
}

/// A missile that came down where the city it was aimed at no longer stands: it struck nothing, and the launcher and
/// the city's owner, who was warned of it, each learn so.
void fileCancelReports(Call& call, const Value& missile, const Value& flight, const Place& target, int targetId) {
    const Value launcher = sideOf(call, call.player.id());
    const Value aimedAt = sideOf(call, targetId);
    const Place from{flight["from_province_id"].integer(), flight["from_chunk_id"].integer(),
                     flight["from_tile_id"].integer()};
    const auto payload = [&](bool launched) {
        return Value{{"launched", launched},
                     {"launcher_name", launcher["name"]},
                     {"launcher_alliance_tag", launcher["alliance_tag"]},
                     {"target_name", aimedAt["name"]},
                     {"target_alliance_tag", aimedAt["alliance_tag"]},
                     {"from_location", locationOf(from)},
                     {"location", locationOf(target)},
                     {"missile_name", missile["name"]}};
    };
    const auto preview = [](std::string_view prefix, const Value& name) {
        const std::string key(prefix);
        return Value{{"title", key + "_title"},      {"title_data", {{"name", name}}}, {"subject", key + "_subject"},
                     {"subject_data", Value::map()}, {"body", key + "_body"},          {"body_data", Value::map()}};
    };
    fileReportOfType(call.kingdom, call.now, call.player.id(), kMissileCancelReport,
                     preview("missilecancelreport", aimedAt["name"]), payload(true));
    fileReportOfType(call.kingdom, call.now, targetId, kMissileCancelReport,
                     preview("missilecancelreport_target", launcher["name"]), payload(false));
}

bool onCooldown(const Call& call, int slot) {
    return call.player.record(Key(kCooldownClass), Key(slotKey(slot)))["end_ts"].number() > call.now;
}

/// What the missile targets' bonus rows are matched on, as the client builds it.
BonusParams paramsOf(const Value& missile) {
    return {{"missile_type_str", missile["type_str"]}, {"missile_uid", missile["uid"]}, {"level", missile["level"]}};
}

/// One cost item's parameters: the missile's, with the resource as the client names it.
BonusParams costParamsOf(const Call& call, const Value& missile, std::string_view item) {
    BonusParams params = paramsOf(missile);
    Value currency = call.findRow("Currency", "uid", std::string(item));
    if (!currency.isPresent())
        currency = call.findRow("Currency", "internal_name", std::string(item));
    params.set("resource", currency.isPresent() ? currency["internal_name"] : Value(item));
    params.set("currency_tier", currency.isPresent() ? currency["tier"].number() : 0);
    return params;
}

/// A missile's costs, times and speed after the player's bonuses, rounded as the client's targets round them: the
/// costs and times down, the speed never below the slowest march.
double costAfterBonuses(const Call& call, const Value& missile, std::string_view item, double amount) {
    return std::max(std::floor(applyBonuses(call, amount, "missile_cost", costParamsOf(call, missile, item))), 0.0);
}

double preparationSeconds(const Call& call, const Value& missile) {
    return std::max(
        std::floor(applyBonuses(call, missile["preparation_time"].number(), "missile_prep_time", paramsOf(missile))),
        0.0);
}

double cooldownSeconds(const Call& call, const Value& missile) {
    return std::max(
        std::floor(applyBonuses(call, missile["cooldown_time"].number(), "missile_cd_time", paramsOf(missile))), 0.0);
}

/// The kind of creature at that tile: its combat object, absent for a tile without one.
Value creatureAt(const Call& call, const Value& tile) {
    const Value object = call.findRow("WorldMapObjects", "id", tile["object_id"]);
    return object.isPresent() ? call.findRow("WorldMapCombatObjects", "uid", object["ref_uid"]) : Value();
}

/// A hunting missile strikes an ancient creature only where the city has learnt to, and one above the first level
/// only where it has learnt that level, as the client tells the player before the aim is confirmed.
void requireHuntable(const Call& call, const Value& tile) {
    const Value creature = creatureAt(call, tile);
    if (!creature.isPresent())
        return;
    if (creature["pve_type"].integer() == kPveTypeAncient) {
        require(bonusValue(call, "unlock_ancient_monster") > 0, "heropve_unlock_ancient_desc");
        return;
    }
    const int level = creature["level"].integer();
    require(level <= 1 || bonusValue(call, "unlock_monster_level_" + std::to_string(level)) > 0,
            "marchcontroller_attack_creature_research_required");
}

/// What the missile's damages that strike creatures take off a creature's health.
double creatureDamage(const Call& call, const Value& missile) {
    double damage = 0;
    for (const auto& [uid, amount] : missile["damages"].fields()) {
        if (call.findRow("CombatDamage", "uid", uid)["target"] == "creature")
            damage += amount.number();
    }
    return damage;
}

double speedOf(const Call& call, const Value& missile) {
    return std::max(applyBonuses(call, missile["speed"].number(), "missile_speed", paramsOf(missile)),
                    MarchMaths::MIN_MARCH_SPEED);
}

/// The tile object kinds that a missile of that kind may strike.
bool strikes(const std::string& kind, int overlay, const Value& tile) {
    if (kind == "unit_attack")
        return overlay == static_cast<int>(Overlay::City) || overlay == static_cast<int>(Overlay::Army) ||
               overlay == static_cast<int>(Overlay::PveCity) || overlay == static_cast<int>(Overlay::CustomResource) ||
               tile["r_level"].number() > 0;
    if (kind == "creature_attack")
        return overlay == static_cast<int>(Overlay::Creature);
    return overlay == static_cast<int>(Overlay::City);
}

/// The uid of the world-map object on a PvE city's or a creature's tile; empty for every other tile.
std::string targetUidOf(const Call& call, const Value& tile) {
    const int overlay = tile["overlay"].integer();
    if (overlay != static_cast<int>(Overlay::PveCity) && overlay != static_cast<int>(Overlay::Creature))
        return {};
    return call.findRow("WorldMapObjects", "id", tile["object_id"])["uid"].text("");
}

/// Whether one of the missile's attack profiles lets it strike what stands on the tile, as the client judges the aim.
/// A missile without profiles strikes whatever its kind strikes. Shield breakers read their profiles for the tier.
bool profilesAllow(const Call& call, const Value& missile, const Value& tile) {
    if (missile["type_str"] == "shield_attack")
        return true;
    const std::string uid = targetUidOf(call, tile);
    const Value object = uid.empty() ? Value() : call.findRow("WorldMapObjects", "uid", uid);
    bool profiled = false;
    for (const auto& [name, listed] : missile["missile_attack_profile"].fields()) {
        const Value profile = call.findRow("MissileAttackProfile", "uid", name);
        if (!profile.isPresent())
            continue;
        profiled = true;
        const Value legal = profile["legal_targets"];
        const bool listedOrOpen = !legal.isTable() || legal.empty() || legal[Key(uid)].isPresent();
        for (const auto& [type, named] : profile["target_types"].fields()) {
            if ((type == "user_city" || type == "wonder") && uid.empty())
                return true;
            const int pveType = type == "pve_city"      ? static_cast<int>(Overlay::PveCity)
                                : type == "pve_monster" ? static_cast<int>(Overlay::Creature)
                                                        : -1;
            if (pveType >= 0 && object.isPresent() && object["object_type"].integer() == pveType && listedOrOpen)
                return true;
        }
    }
    return !profiled;
}

/// The highest truce tier that a shield breaker's profiles break: the amount of the profile's damage that strikes
/// shields.
double shieldTierOf(const Call& call, const Value& missile) {
    double tier = 0;
    for (const auto& [name, listed] : missile["missile_attack_profile"].fields()) {
        for (const auto& [damage, amount] :
             call.findRow("MissileAttackProfile", "uid", name)["legal_targets"].fields()) {
            if (call.findRow("CombatDamage", "uid", damage)["target"] == "fuel_shield")
                tier = std::max(tier, amount.number());
        }
    }
    return tier;
}

/// What the kingdom's policy weighs of a missile aimed at what is another player's: a shield breaker by its tier, a
/// missile that brings items as a gift, any other as a strike.
HostileAim aimOf(const Call& call, const Value& missile) {
    const std::string kind = missile["type_str"].text("");
    if (kind == "shield_attack")
        return {.act = HostileAct::ShieldBreaker, .breaksTier = shieldTierOf(call, missile)};
    if (kind == "award_item")
        return {.act = HostileAct::Blessing};
    return {.act = HostileAct::Missile};
}

/// The flight in whole seconds, by the same maths as the client's, on the province's staggered grid.
double flightSeconds(const Place& from, const Place& to, double speed) {
    const MarchMaths::GridPoint a = MarchMaths::GridOf(from.chunk, from.tile, 3, 16, 16);
    const MarchMaths::GridPoint b = MarchMaths::GridOf(to.chunk, to.tile, 3, 16, 16);
    return MarchMaths::Duration(MarchMaths::TileDistance(a, b), speed, 0, 1);
}

Value prepare(Call& call) {
    const int slot = call.integer("slot_id");
    require(slot == kSiloSlot, "missile_slot_invalid");
    require(call.player.record("GameFeatureCohort", "Global")[kFeature].truthy() && highestBuiltLevel(call, kSilo) >= 1,
            "missile_no_silo");
    require(!slotRecord(call, slot).isPresent(), "missile_slot_busy");
    require(!onCooldown(call, slot), "missile_slot_on_cooldown");
    const Value missile = call.row("Missile", "id", call.integer("missile_id"));
    for (const auto& [item, amount] : missile["cost"].fields())
        takeItems(call, item, costAfterBonuses(call, missile, item, amount.number()));
    const auto place = cityPlace(call);
    require(place.has_value(), "world_march_no_city");
    const double ready = call.now + preparationSeconds(call, missile);
    call.player.set(Key(kMissileClass), Key(slotKey(slot)),
                    {{"missile_id", missile["id"]},
                     {"state", kPreparing},
                     {"prepare_ts", call.now},
                     {"ready_ts", ready},
                     {"province_id", place->province},
                     {"chunk_id", place->chunk},
                     {"tile_id", place->tile}});
    return {};
}

Value cancel(Call& call) {
    const int slot = call.integer("slot_id");
    const Value record = slotRecord(call, slot);
    require(record.isPresent(), "missile_not_found");
    const int state = record["state"].integer();
    require(state == kPreparing || state == kReady, "missile_cannot_cancel");
    call.player.remove(Key(kMissileClass), Key(slotKey(slot)));
    return {};
}

Value launch(Call& call) {
    const int slot = call.integer("slot_id");
    Value record = slotRecord(call, slot);
    require(record.isPresent(), "missile_not_found");
    const bool ready = record["state"].integer() == kReady ||
                       (record["state"].integer() == kPreparing && record["ready_ts"].number() <= call.now);
    require(ready, "missile_not_ready");
    const Value missile = call.row("Missile", "id", record["missile_id"].integer());
    const auto origin = cityPlace(call);
    require(origin.has_value(), "world_march_no_city");
    const Place target{call.integer("province_id"), call.integer("chunk_id"), call.integer("tile_id")};
    require(placeAt(target.province, pointOf(target)).has_value(), "missile_invalid_target_tile_type");
    const Value tile = call.kingdom.record("tile", tileKey(target));
    require(strikes(missile["type_str"].text(), tile["overlay"].integer(), tile), "missile_invalid_target_tile_type");
    require(profilesAllow(call, missile, tile), "missile_invalid_target_tile_type");
    if (missile["type_str"] == "creature_attack")
        requireHuntable(call, tile);
    requireHostileActAt(call, tile, aimOf(call, missile));
    const double distance = MarchMaths::TileDistance(MarchMaths::GridOf(origin->chunk, origin->tile, 3, 16, 16),
                                                     MarchMaths::GridOf(target.chunk, target.tile, 3, 16, 16));
    require(distance <= missile["range"].number(), "missile_target_out_of_range");

    int armyId = 1;
    while (call.player.record("army", kCityKey + "." + std::to_string(armyId)).isPresent())
        ++armyId;
    const std::string key = std::to_string(call.player.id()) + ".1." + kCityKey + "." + std::to_string(armyId);
    const Value march{{"user_id", call.player.id()},
                      {"empire_id", 1},
                      {"city_id", Value(kCityKey).integer()},
                      {"army_id", armyId},
                      {"id", armyId},
                      {"type", "missile"},
                      {"type_data", slot},
                      {"state", "advancing"},
                      {"from_province_id", origin->province},
                      {"from_chunk_id", origin->chunk},
                      {"from_tile_id", origin->tile},
                      {"dest_province_id", target.province},
                      {"dest_chunk_id", target.chunk},
                      {"dest_tile_id", target.tile},
                      {"start_time", call.now},
                      {"dest_time", call.now + flightSeconds(*origin, target, speedOf(call, missile))},
                      {"from_name", call.player.record("empire", "1")["name"]},
                      {"update_ts", call.now}};
    // The flight is the player's army, but not one of the marches the kingdom moves: it ends in its own strike.
    call.player.set("army", Key(kCityKey + "." + std::to_string(armyId)), march);
    Value shared = march;
    shared.set("key", key);
    const int aimedAt = tile["overlay"].integer() == static_cast<int>(Overlay::City) ? tile["user_id"].integer() : 0;
    // The kingdom remembers whose city the missile was aimed at, so that it strikes no city that has moved in since.
    Value flight = shared;
    flight.set("target_user_id", aimedAt);
    call.kingdom.set("missile_flight", Key(key), flight);
    call.kingdom.set("march", Key(key), shared);
    call.kingdom.publish(provinceTopic(target.province), std::string(kMarchUpdated), {{key, shared}});
    if (aimedAt > 0)
        fileTargetedReport(call, missile, *origin, target, aimedAt, march["dest_time"].number());
    record.set("state", kLaunched);
    record.set("target_province_id", target.province);
    record.set("target_chunk_id", target.chunk);
    record.set("target_tile_id", target.tile);
    call.player.set(Key(kMissileClass), Key(slotKey(slot)), record);
    return armyId;
}

/// Kills part of the struck city's idle troops, by the missile's damage to each unit, and gives what it killed by
/// unit id.
Value strikeCity(Call& call, const Value& missile, const Value& tile) {
    Value killedByUnit = Value::map();
    Player* target = call.kingdom.player(tile["user_id"].integer());
    if (!target)
        return killedByUnit;
    // A shield breaker that the policy let through ends the truce over the city.
    if (missile["type_str"] == "shield_attack") {
        Call struck{
            .player = *target, .kingdom = call.kingdom, .content = call.content, .now = call.now, .rules = call.rules};
        breakTruces(struck);
    }
    for (const auto& [damageUid, amount] : missile["damages"].fields()) {
        const Value unit = call.findRow("Unit", "uid", damageUid);
        if (!unit.isPresent())
            continue;
        const std::string unitKey = kCityKey + "." + unit["id"].text();
        const double idle = target->record("city_unit", Key(unitKey))["unit_count"].number();
        const double killed = std::min(amount.number(), std::floor(idle * kMostKilled));
        if (killed > 0) {
            target->set("city_unit", Key(unitKey), {{"unit_count", idle - killed}});
            killedByUnit.set(unit["id"].text(), killed);
        }
    }
    return killedByUnit;
}

void strike(Call& call, const Value& flight) {
    const Place target{flight["dest_province_id"].integer(), flight["dest_chunk_id"].integer(),
                       flight["dest_tile_id"].integer()};
    const int slot = flight["type_data"].integer();
    const Value record = slotRecord(call, slot);
    const Value missile = record.isPresent() ? call.findRow("Missile", "id", record["missile_id"].integer()) : Value();
    const Value tile = call.kingdom.record("tile", tileKey(target));
    const int aimedAt = flight["target_user_id"].integer();
    const bool cityThere = tile["overlay"].integer() == static_cast<int>(Overlay::City);
    // The policy is asked again as the missile comes down: the city's owner may have joined the launcher's alliance
    // or raised a truce while it flew.
    const bool spared = missile.isPresent() && hostileActRefusedAt(call, tile, aimOf(call, missile)).has_value();
    if (missile.isPresent() && aimedAt > 0 && (!cityThere || tile["user_id"].integer() != aimedAt || spared)) {
        fileCancelReports(call, missile, flight, target, aimedAt);
    } else if (missile.isPresent() && cityThere && !spared) {
        const Value killed = strikeCity(call, missile, tile);
        if (tile["user_id"].integer() > 0)
            fileStrikeReports(call, missile, flight, target, tile["user_id"].integer(), killed);
    } else if (missile.isPresent() && tile["overlay"].integer() == static_cast<int>(Overlay::Creature)) {
        strikeFoe(call, target, creatureDamage(call, missile));
    }
    call.player.remove("army", Key(kCityKey + "." + flight["army_id"].text()));
    call.kingdom.remove("missile_flight", Key(flight["key"].text()));
    call.kingdom.remove("march", Key(flight["key"].text()));
    call.player.remove(Key(kMissileClass), Key(slotKey(slot)));
    const double rest = missile.isPresent() ? cooldownSeconds(call, missile) : 0;
    call.player.set(Key(kCooldownClass), Key(slotKey(slot)), {{"end_ts", call.now + rest}});
    publishTile(call.kingdom, target, call.now);
}

/// Missiles that are done preparing become ready, and flights that have arrived strike.
void settleMissiles(Call& call) {
    for (const auto& [slot, record] : call.player.records(Key(kMissileClass)).fields()) {
        if (record["state"].integer() != kPreparing || record["ready_ts"].number() > call.now)
            continue;
        Value ready = record;
        ready.set("state", kReady);
        call.player.set(Key(kMissileClass), Key(slot), ready);
    }
    for (const Value& flight : call.kingdom.records("missile_flight")) {
        if (flight["user_id"].integer() == call.player.id() && flight["dest_time"].number() <= call.now)
            strike(call, flight);
    }
}

Value makeReady(Call& call) {
    Value record = slotRecord(call, call.integer("slot_id"));
    require(record.isPresent(), "missile_not_found");
    record.set("state", kReady);
    record.set("ready_ts", call.now);
    call.player.set(Key(kMissileClass), Key(slotKey(call.integer("slot_id"))), record);
    return {};
}

Value finishCooldown(Call& call) {
    call.player.remove(Key(kCooldownClass), Key(slotKey(call.integer("slot_id"))));
    return {};
}

/// Players are given the silo's gate, and with it the silo's plot, where the sample holds missiles.
void openTheSilo(Call& call) {
    if (call.player.isBot() || call.content.sheet("Missile").empty())
        return;
    call.player.set("GameFeatureCohort", "Global", {{kFeature, call.now}});
}

} // namespace

bool isOffensiveMissile(const Call& call, const Value& flight) {
    const Value record = slotRecord(call, flight["type_data"].integer());
    const Value missile = record.isPresent() ? call.findRow("Missile", "id", record["missile_id"]) : Value();
    if (!missile.isPresent())
        return true;
    const std::string kind = missile["type_str"].text("");
    if (kind == "deduct_item" || kind == "shield_attack")
        return true;
    if (kind != "unit_attack")
        return false;
    bool computerCitiesOnly = false;
    for (const auto& [uid, listed] : missile["missile_attack_profile"].fields()) {
        for (const auto& [target, named] : call.findRow("MissileAttackProfile", "uid", uid)["target_types"].fields()) {
            if (target != "pve_city")
                return true;
            computerCitiesOnly = true;
        }
    }
    return !computerCitiesOnly;
}

void addMissileRules(Rules& rules) {
    rules.onNewPlayer.push_back(openTheSilo);
    rules.actions["missile/prepare"] = prepare;
    rules.actions["missile/launch"] = launch;
    rules.actions["missile/cancel"] = cancel;
    // The developer tools' shortcuts past the preparation and the cooldown.
    rules.actions["missile/missile_ready"] = developerOnly(makeReady);
    rules.actions["missile/missile_finish_cooldown"] = developerOnly(finishCooldown);
    rules.onTick.push_back(settleMissiles);
    // A missile comes down on time whether or not its launcher plays on.
    rules.dueWork.push_back([](const Call& call) {
        std::optional<double> at;
        for (const Value& flight : call.kingdom.records("missile_flight", std::to_string(call.player.id()) + "."))
            if (const double lands = flight["dest_time"].number();
                flight["user_id"].integer() == call.player.id() && lands > call.now && (!at || lands < *at))
                at = lands;
        return at;
    });
}

} // namespace veldrane::sandbox
