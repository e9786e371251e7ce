#include "sandbox/rules/Bonuses.h"
#include "sandbox/rules/CityRules.h"
#include "sandbox/rules/CityWall.h"
#include "sandbox/rules/Cosmetics.h"
#include "sandbox/rules/EventRules.h"
#include "sandbox/rules/HeroRules.h"
#include "sandbox/rules/MailRules.h"
#include "sandbox/rules/MarchSteps.h"
#include "sandbox/rules/Marches.h"
#include "sandbox/rules/Pantheon.h"
#include "sandbox/rules/ProfileStats.h"
#include "sandbox/rules/TroopRules.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace veldrane::sandbox {

namespace {

using namespace WorldLayout;

/// The resources that a raid carries off, each up to this share of the defender's stock.
const std::string kLootable[] = {"cur_food", "cur_wood", "cur_stone", "cur_ore"};
constexpr double kLootShare = 0.5;
/// At most this share of an army falls in one battle, however uneven.
constexpr double kMostLost = 0.6;
/// The city's state word after a fight, as its owner's client shows it: the city held, or it fell; a rally's fight
/// marks the word as one of an alliance war.
constexpr int kCityHeld = 2;
constexpr int kCityRazed = 3;
constexpr int kAllianceWarFight = 0x1000000;
/// A scout march, as a city's owner hears of one that reached the city.
constexpr int kScoutMarchNumber = 3;

double unitField(const Call& call, const std::string& unitId, const char* field, double fallback = 0) {
    return call.findRow("Unit", "id", Value(unitId).integer())[field].number(fallback);
}

double powerOf(const Call& call, const Value& troops) {
    double power = 0;
    for (const auto& [unitId, count] : troops.fields())
        power += count.number() * unitField(call, unitId, "power", 1);
    return power;
}

/// Unit id to count of the defender's troops at home.
Value homeTroops(const Player& defender) {
    Value troops = Value::map();
    for (const auto& [key, units] : defender.records("city_unit").fields()) {
        const std::string unitId = key.substr(key.find('.') + 1);
        if (units["unit_count"].number() > 0)
            troops.set(unitId, units["unit_count"]);
    }
    return troops;
}

std::string outcomeOf(double attack, double defence) {
    if (defence <= 0 || attack >= 3 * defence)
        return "total_victory";
    if (attack > defence)
        return "victory";
    if (attack == defence)
        return "draw";
    return attack * 3 > defence ? "loss" : "total_loss";
}

/// The troops that fall: that share of each kind, rounded down.
Value lossesOf(const Value& troops, double share) {
    Value lost = Value::map();
    for (const auto& [unitId, count] : troops.fields())
        if (const double fallen = std::floor(count.number() * share); fallen > 0)
            lost.set(unitId, fallen);
    return lost;
}

Value minus(const Value& troops, const Value& lost) {
    Value left = Value::map();
    for (const auto& [unitId, count] : troops.fields())
        if (const double remaining = count.number() - lost[unitId].number(); remaining > 0)
            left.set(unitId, remaining);
    return left;
}

Value lootFrom(Call& attacker, Player& defender, const Value& survivors) {
    double room = 0;
    for (const auto& [unitId, count] : survivors.fields())
        room += count.number() * unitField(attacker, unitId, "load");
    Value loot = Value::map();
    if (room <= 0)
        return loot;
    Call home{.player = defender, .kingdom = attacker.kingdom, .content = attacker.content, .now = attacker.now};
    settleBalances(home);
    const double each = std::floor(room / std::size(kLootable));
    for (const std::string& uid : kLootable) {
        const double taken = std::min(each, std::floor(balanceOf(home, uid) * kLootShare));
        if (taken <= 0)
            continue;
        charge(home, {{uid, taken}});
        loot.set(uid, taken);
    }
    return loot;
}

BattleResult resultOf(const std::string& outcome) {
    if (outcome == "victory" || outcome == "total_victory")
        return BattleResult::AttackerWon;
    if (outcome == "loss" || outcome == "total_loss")
        return BattleResult::DefenderWon;
    return BattleResult::Draw;
}

bool noneLost(const Value& lost) {
    for (const auto& [unitId, count] : lost.fields())
        if (count.number() > 0)
            return false;
    return true;
}

/// One side's troops as a report shows them: what each unit sent, lost and brought through.
Value sideOf(const Value& troops, const Value& lost) {
    Value side = Value::map();
    for (const auto& [unitId, count] : troops.fields()) {
        const double fallen = lost[unitId].number();
        side.set(unitId, {{"sent", count.number()}, {"lost", fallen}, {"survived", count.number() - fallen}});
    }
    return side;
}

/// The reinforcements that stand at the city: marches of its allies, which fight beside its own troops.
std::vector<Value> helpersAt(Kingdom& kingdom, const Place& place) {
    std::vector<Value> helpers;
    for (const Value& march : kingdom.records("march"))
        if (march["type"] == "reinforce" && march["state"] == "busy" &&
            march["dest_province_id"].integer() == place.province && march["dest_chunk_id"].integer() == place.chunk &&
            march["dest_tile_id"].integer() == place.tile)
            helpers.push_back(march);
    return helpers;
}

void addTroops(Value& sum, const Value& troops) {
    for (const auto& [unitId, count] : troops.fields())
        sum.set(unitId, sum[unitId].number() + count.number());
}

/// Each reinforcement loses its share of the fallen; those left go on standing, and one with nobody left is gone.
/// The fallen go home with the march, to their owner's hospital.
void woundHelpers(Call& call, const std::vector<Value>& helpers, double share) {
    for (Value helper : helpers) {
        Player* owner = call.kingdom.player(helper["user_id"].integer());
        if (!owner)
            continue;
        const Value lost = lossesOf(helper["troops"], share);
        Value fallen = helper["fallen"].isTable() ? deepCopy(helper["fallen"]) : Value::map();
        addTroops(fallen, lost);
        helper.set("troops", minus(helper["troops"], lost));
        helper.set("fallen", fallen);
        if (helper["troops"].empty())
            endMarch(call.kingdom, *owner, helper);
        else
            saveMarch(call.kingdom, *owner, helper, call.now, Leg::Waiting);
    }
}

/// The defending city's active hero, or 0 when it is out leading a march, captured or fallen.
int defendingHero(const Call& home) {
    for (const auto& [key, hero] : home.player.records("hero").fields()) {
        if (hero["is_active"].integer() == 1)
            return heroAtHome(home, hero) ? hero["id"].integer() : 0;
    }
    return 0;
}

} // namespace

Battle fightCity(Call& call, const Value& march, const Place& place, const std::vector<int>& allies) {
    const Value tile = call.kingdom.record("tile", tileKey(place));
    Player* defender = tile["overlay"].integer() == static_cast<int>(Overlay::City)
                           ? call.kingdom.player(tile["user_id"].integer())
                           : nullptr;
    const Value attackers = march["troops"];
    if (!defender || defender->id() == call.player.id())
        return {"total_victory", attackers, Value::map()};
    const Value garrison = homeTroops(*defender);
    const std::vector<Value> helpers = helpersAt(call.kingdom, place);
    Value defenders = deepCopy(garrison);
    for (const Value& helper : helpers)
        addTroops(defenders, helper["troops"]);
    // Each side's pantheon blesses its troops for their tithe of devotion. The march fights with its owner's attack
    // and its leading hero's; the city's own troops with its owner's defence and the hero at home, each reinforcement
    // with its owner's and the hero who leads it.
    Call home{.player = *defender, .kingdom = call.kingdom, .content = call.content, .now = call.now};
    const Value attackBlessings =
        Pantheon::blessBattle(call, "attacker", "city", troopCount(attackers), march["war"].truthy());
    const Value defenceBlessings = Pantheon::blessBattle(home, "defender", "city", troopCount(defenders), false);
    const double attack =
        strengthOf(call, attackers, kAttackBonus, march["hero_id"].integer(), attackBlessings[kAttackBonus].number());
    const double blessed = defenceBlessings[kDefenceBonus].number();
    double defence = strengthOf(home, garrison, kDefenceBonus, defendingHero(home), blessed);
    for (const Value& helper : helpers) {
        if (Player* owner = call.kingdom.player(helper["user_id"].integer())) {
            const Call ally{.player = *owner, .kingdom = call.kingdom, .content = call.content, .now = call.now};
            defence += strengthOf(ally, helper["troops"], kDefenceBonus, helper["hero_id"].integer(), blessed);
        }
    }
    const std::string outcome = outcomeOf(attack, defence);
    const double total = std::max(attack + defence, 1.0);
    const double defenderShare = kMostLost * attack / total;
    const Value attackersLost = lossesOf(attackers, outcome == "total_loss" ? 1 : kMostLost * defence / total);
    // The city's own troops and each reinforcement lose the same share, each of its own kinds.
    const Value homeLost = lossesOf(garrison, defenderShare);
    Value defendersLost = deepCopy(homeLost);
    for (const Value& helper : helpers)
        addTroops(defendersLost, lossesOf(helper["troops"], defenderShare));
    woundHelpers(call, helpers, defenderShare);
    for (const auto& [unitId, fallen] : homeLost.fields()) {
        const std::string key = kCityKey + "." + unitId;
        defender->set("city_unit", key,
                      {{"unit_count", defender->record("city_unit", key)["unit_count"].number() - fallen.number()}});
    }
    // The defenders fall at home, where the hospital takes in whom it has beds for and the wall keeps its broken traps
    // for salvage.
    ProfileStats::countWounded(call.kingdom, defender->id(), call.player.id(), woundFallen(home, homeLost));
    damageFallenTraps(home, homeLost);
    Battle battle{outcome, minus(attackers, attackersLost), Value::map(), attackersLost};
    if (outcome == "victory" || outcome == "total_victory")
        scoreForEvents(call, kBattleRule, 1);
    if (outcome == "victory" || outcome == "total_victory")
        battle.loot = lootFrom(call, *defender, battle.survivors);
    const bool won = outcome == "victory" || outcome == "total_victory";
    // A city that falls to raiders is left with its wall burning.
    if (won) {
        CityWall::catchFire(home);
        ProfileStats::noteRaider(call.kingdom, defender->id(), call.player.id());
    }
    const int cityState = (won ? kCityRazed : kCityHeld) | (march["war"].truthy() ? kAllianceWarFight : 0);
    defender->set("city", kCityKey, {{"state", cityState}, {"state_time", call.now}});
    // A victor that owns a mark for the cities it razes leaves it in place of the fire.
    const auto mark = won ? Cosmetics::shown(call.player, Cosmetics::kEnemyDefeat) : std::nullopt;
    call.kingdom.set("tile", tileKey(place),
                     {{"last_state", won ? kCityRazed : kCityHeld},
                      {"state_timestamp", call.now},
                      {"defeated_vanity_type", mark ? Value(mark->type) : Value(false)},
                      {"defeated_vanity_id", mark ? Value(mark->id) : Value(false)}});

    const BattleReport report{
        .attackerId = call.player.id(),
        .defenderId = defender->id(),
        .result = resultOf(outcome),
        .glorious = noneLost(resultOf(outcome) == BattleResult::DefenderWon ? defendersLost : attackersLost),
        .provinceId = place.province,
        .chunkId = place.chunk,
        .tileId = place.tile,
        .targetType = "city",
        .attacker = {{"power", attack}, {"troops", sideOf(attackers, attackersLost)}},
        .defender = {{"power", defence}, {"troops", sideOf(defenders, defendersLost)}},
        .loot = battle.loot,
        .allies = allies,
        .attackerHero = march["hero_id"].integer(),
        .defenderHero = defendingHero(home)};
    ProfileStats::countBattle(call, report);
    fileBattleReport(call.kingdom, call.now, report);
    return battle;
}

void scoutCity(Call& call, const Value& march, const Place& place) {
    const Value tile = call.kingdom.record("tile", tileKey(place));
    Player* target = call.kingdom.player(tile["user_id"].integer());
    if (!target)
        return;
    Call home{.player = *target, .kingdom = call.kingdom, .content = call.content, .now = call.now};
    Value resources = Value::map();
    for (const std::string& uid : kLootable)
        resources.set(uid, std::floor(balanceOf(home, uid)));
    fileScoutReport(call.kingdom, call.now, call.player.id(), target->id(), place.province, place.chunk, place.tile,
                    {{"army_id", march["army_id"]}, {"troops", homeTroops(*target)}, {"resources", resources}});
    // The scouted city sees them fly over; its owner's client knows the kind of march by its number.
    target->pushEvent("EVENT_MARCH_ARRIVED", {{"dest_id", Value(kCityKey).integer()},
                                              {"type", kScoutMarchNumber},
                                              {"name", call.player.record("empire", "1")["name"]}});
}

double strengthOf(const Call& owner, const Value& troops, std::string_view bonus, int heroId, double extra) {
    return powerOf(owner, troops) * (1 + forceBonus(owner, bonus, heroId) + extra);
}

double armyBlows(const Call& owner, const Value& troops, int heroId, double heroBlows) {
    return (heroBlows + troopCount(troops) * kDamagePerTroop) * (1 + forceBonus(owner, kAttackBonus, heroId));
}

Clash clashOf(double attack, double defence) {
    const std::string outcome = outcomeOf(attack, defence);
    const double total = std::max(attack + defence, 1.0);
    return {outcome, attack, defence, outcome == "total_loss" ? 1 : kMostLost * defence / total,
            kMostLost * attack / total};
}

TileBattle battleOnTile(Call& call, const TileFight& fight) {
    const double attack = strengthOf(call, fight.attackers, kAttackBonus, fight.attackerHero);
    const Clash clash = clashOf(attack, fight.defence.value_or(powerOf(call, fight.defenders)));
    return {.clash = clash,
            .won = clash.outcome == "victory" || clash.outcome == "total_victory",
            .attackersLost = lossesOf(fight.attackers, clash.attackerShare),
            .defendersLost = lossesOf(fight.defenders, clash.defenderShare)};
}

void reportTileBattle(Call& call, const TileFight& fight, const TileBattle& battle) {
    const BattleReport report{
        .attackerId = call.player.id(),
        .defenderId = fight.defenderId,
        .result = resultOf(battle.clash.outcome),
        .provinceId = fight.place.province,
        .chunkId = fight.place.chunk,
        .tileId = fight.place.tile,
        .targetType = fight.targetType,
        .attacker = {{"power", battle.clash.attack}, {"troops", sideOf(fight.attackers, battle.attackersLost)}},
        .defender = {{"power", battle.clash.defence}, {"troops", sideOf(fight.defenders, battle.defendersLost)}},
        .loot = Value::map(),
        .allies = fight.allies,
        .attackerHero = fight.attackerHero,
        .defenderHero = fight.defenderHero};
    ProfileStats::countBattle(call, report);
    fileBattleReport(call.kingdom, call.now, report);
}

Value lossesAt(const Value& troops, double share) {
    return lossesOf(troops, share);
}

Value troopsLeft(const Value& troops, const Value& lost) {
    return minus(troops, lost);
}

Value reportSide(const Value& troops, const Value& lost) {
    return sideOf(troops, lost);
}

} // namespace veldrane::sandbox
