#include "sandbox/rules/CityRules.h"
#include "sandbox/rules/Marches.h"

#include <algorithm>
#include <cmath>

namespace veldrane::sandbox {

namespace {

using namespace WorldLayout;

/// The resources that a raid carries off, each up to this share of the defender's stock.
const std::string kLootable[] = {"cur_food", "cur_wood", "cur_stone", "cur_ore"};
constexpr double kLootShare = 0.5;
/// At most this share of an army falls in one battle, however uneven.
constexpr double kMostLost = 0.6;

double unitField(Call& call, const std::string& unitId, const char* field, double fallback = 0) {
    return call.findRow("Unit", "id", Value(unitId).integer())[field].number(fallback);
}

double powerOf(Call& call, const Value& troops) {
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

Value placeOf(const Place& place) {
    return {{"province_id", place.province}, {"chunk_id", place.chunk}, {"tile_id", place.tile}};
}

} // namespace

Battle fightCity(Call& call, const Value& march, const Place& place) {
    const Value tile = call.kingdom.record("tile", tileKey(place));
    Player* defender = tile["overlay"].integer() == static_cast<int>(Overlay::City)
                           ? call.kingdom.player(tile["user_id"].integer())
                           : nullptr;
    const Value attackers = march["troops"];
    if (!defender || defender->id() == call.player.id())
        return {"total_victory", attackers, Value::map()};
    const Value defenders = homeTroops(*defender);
    const double attack = powerOf(call, attackers);
    const double defence = powerOf(call, defenders);
    const std::string outcome = outcomeOf(attack, defence);
    const double total = std::max(attack + defence, 1.0);
    const Value attackersLost = lossesOf(attackers, outcome == "total_loss" ? 1 : kMostLost * defence / total);
    const Value defendersLost = lossesOf(defenders, kMostLost * attack / total);
    for (const auto& [unitId, fallen] : defendersLost.fields()) {
        const std::string key = kCityKey + "." + unitId;
        defender->set("city_unit", key,
                      {{"unit_count", defender->record("city_unit", key)["unit_count"].number() - fallen.number()}});
    }
    Battle battle{outcome, minus(attackers, attackersLost), Value::map()};
    if (outcome == "victory" || outcome == "total_victory")
        battle.loot = lootFrom(call, *defender, battle.survivors);
    const bool won = outcome == "victory" || outcome == "total_victory";
    call.kingdom.set("tile", tileKey(place), {{"last_state", won ? 3 : 2}, {"state_timestamp", call.now}});

    const Value report = {{"kind", "battle"},
                          {"time", call.now},
                          {"place", placeOf(place)},
                          {"outcome", outcome},
                          {"attacker",
                           {{"user_id", call.player.id()},
                            {"name", call.player.record("empire", "1")["name"]},
                            {"power", attack},
                            {"troops", attackers},
                            {"lost", attackersLost}}},
                          {"defender",
                           {{"user_id", defender->id()},
                            {"name", defender->record("empire", "1")["name"]},
                            {"power", defence},
                            {"troops", defenders},
                            {"lost", defendersLost}}},
                          {"loot", battle.loot}};
    Value own = deepCopy(report);
    own.set("side", "attack");
    fileBattleReport(call, call.player.id(), own);
    Value theirs = deepCopy(report);
    theirs.set("side", "defend");
    fileBattleReport(call, defender->id(), theirs);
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
    fileBattleReport(call, call.player.id(),
                     {{"kind", "scout"},
                      {"time", call.now},
                      {"place", placeOf(place)},
                      {"army_id", march["army_id"]},
                      {"target", {{"user_id", target->id()}, {"name", target->record("empire", "1")["name"]}}},
                      {"troops", homeTroops(*target)},
                      {"resources", resources}});
}

void fileBattleReport(Call& call, int userId, Value report) {
    const Value counter = call.kingdom.record("counter", "battle_report");
    const std::int64_t id = counter["next"].integer64() + 1;
    call.kingdom.set("counter", "battle_report", {{"next", id}});
    std::string digits = std::to_string(id);
    digits.insert(0, digits.size() < 12 ? 12 - digits.size() : 0, '0');
    report.set("report_id", id);
    report.set("owner_id", userId);
    call.kingdom.set("battle_report", std::to_string(userId) + "." + digits, report);
}

} // namespace veldrane::sandbox
