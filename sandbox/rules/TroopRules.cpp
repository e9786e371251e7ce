/*
 * Trains, heals, converts, wounds and feeds a city's troops, and registers those rules as player
 * actions, tick work and bot moves. Counts live in one city_unit record per unit kind, split into
 * idle (unit_count), injured_count and in_heal_count, while running orders live in the training,
 * ConvertingOrder and healing records. An action checks its request, charges for it and either
 * delivers at once for premium currency or writes an order with a start and an end time.
 * finishDueOrders later turns due orders into idle troops. An order is running while its ends
 * field is truthy, and the upkeep follows the idle count, so balances are settled before that
 * count changes.
 */
#include "sandbox/rules/TroopRules.h"
#include "base/Json.h"
#include "framework/core/math/MiniEval.h"
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/Alliances.h"
#include "sandbox/rules/Bonuses.h"
#include "sandbox/rules/BuildingRules.h"
#include "sandbox/rules/CityBuildingQueue.h"
#include "sandbox/rules/CityJobs.h"
#include "sandbox/rules/CityRules.h"
#include "sandbox/rules/HostilePolicy.h"
#include "sandbox/rules/Inventory.h"
#include "sandbox/rules/SpeedupTiers.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace veldrane::sandbox {
namespace {

// Taken per resource and rounded down, so an order that cost 101 of something gives back 50.
constexpr double kRefundShare = 0.5;
/// The client's clock may be a little ahead.
constexpr double kClockTolerance = 2;
// Has no entry in kLocationIds because no unit trains there. It stands for healing any barracks
// unit, whichever barracks that unit comes from.
constexpr int kHospital = 2;
constexpr int kWall = kWallLocation;
// Share of each idle kind that a raid wounds, with a minimum of one troop, so small groups are hit
// too.
constexpr double kRaidShare = 0.1;

// The ids are what the client sends as the training location, and they form part of the keys of
// stored training orders. Changing one would leave running orders under a key that no request
// builds any more.
constexpr std::pair<std::string_view, int> kLocationIds[] = {
    {"barracks", 0},        {"wall", 1},          {"merc_barracks", 3},
    {"commanders_hall", 4}, {"runecast_hall", 5}, {"barracks_convert_hall", 6},
    {"ran_barracks", 7},    {"cav_barracks", 8},
};
// Building uid to the location it serves. A location may appear more than once: barracks and
// merc_barracks have two buildings each, so a lookup must not stop at the first row for a
// location.
constexpr std::pair<std::string_view, std::string_view> kBuildingLocations[] = {
    {"building_c_urban_barracks", "barracks"},           {"building_u_wall", "wall"},
    {"building_c_urban_merc_barracks", "merc_barracks"}, {"building_u_commanders_hall", "commanders_hall"},
    {"building_u_runecast_hall", "runecast_hall"},       {"building_c_barracks_convert_hall", "barracks_convert_hall"},
    {"building_c_urban_merc_camp", "merc_barracks"},     {"building_c_urban_barracks_ran", "ran_barracks"},
    {"building_c_urban_barracks_cav", "cav_barracks"},   {"building_c_urban_barracks_2", "barracks"},
};
// Indexed by the unit row's numeric type, so the order matters: type 2 is cavalry. The names also
// become the prefixes of bonus names in trainingCosts.
constexpr std::string_view kTypeNames[] = {"infantry", "ranged",        "cavalry", "siege", "defense",
                                           "special",  "non-combatant", "types",   "beast", "tank"};
// Types without a row here, such as special or beast, get no speed bonus of their own and train
// with the general training_speed alone.
constexpr std::pair<std::string_view, std::string_view> kTypeTrainingSpeed[] = {
    {"infantry", "inf_training_speed"}, {"ranged", "ran_training_speed"}, {"cavalry", "cav_training_speed"},
    {"siege", "siege_training_speed"},  {"tank", "tank_training_speed"},
};
/// What a new player has: idle troops and a batch of the wounded, by unit uid.
constexpr struct {
    std::string_view uid;
    int idle;
    int injured;
} kStartingTroops[] = {{"unit_swordsman", 60, 24}, {"unit_archer", 40, 12}, {"trap_spikes", 20, 6}};

// An unknown location gives no value, which compares unequal to any integer, so trainUnits refuses
// such a unit whatever location the client names.
std::optional<int> locationIdOf(std::string_view location) {
    for (const auto& [name, id] : kLocationIds) {
        if (name == location)
            return id;
    }
    return std::nullopt;
}

// True for units of any known location but the wall, mercenaries and runecast troops included.
// Units with an unknown location are neither barracks units nor traps.
bool isBarrackUnit(const Value& unit) {
    const std::string location = unit["location"].text();
    return location != "wall" && locationIdOf(location).has_value();
}

// Any location other than the wall is taken as the hospital.
bool healsAt(const Value& unit, int location) {
    return location == kWall ? unit["location"] == "wall" : isBarrackUnit(unit);
}

// A missing or out-of-range type gives an empty name rather than an error, so the bonus names
// built from it start with an underscore.
std::string typeNameOf(const Value& unit) {
    const int type = unit["type"].integer(-1);
    return type >= 0 && type < std::ssize(kTypeNames) ? std::string(kTypeNames[type]) : std::string();
}

// One record per unit kind in the city. Everything that counts or moves troops has to use this
// same key.
std::string unitKey(const Value& unit) {
    return kCityKey + "." + unit["id"].text();
}

/// The same parameters as the client's troop targets.
BonusParams paramsOf(const Call& call, const Value& unit, std::optional<std::string> currencyUid = {}) {
    BonusParams params{{"type", typeNameOf(unit)},
                       {"category", unit["sub_type"]},
                       {"location", unit["location"]},
                       {"tier", unit["tier"].number()}};
    // With a currency, bonuses may also depend on the resource. A currency without a row is passed
    // on under its own uid with tier 0.
    if (currencyUid) {
        const Value currency = call.findRow("Currency", "uid", *currencyUid);
        params.set("resource", currency ? currency["internal_name"] : Value(*currencyUid));
        params.set("currency_tier", currency ? currency["tier"].number() : 0);
    }
    return params;
}

// Rounds once per resource over the whole batch, not per unit: ten units at 1.26 after bonuses
// cost 13, while rounding each first would give 10. A result below zero becomes zero.
Value trainingCosts(const Call& call, const Value& unit, double count) {
    const std::string type = typeNameOf(unit);
    ExtraBonuses extras;
    // The tier is part of the bonus name, so tier 3 infantry looks up infantry_cost_reduction_t3.
    // A unit without a tier skips this and keeps the two reductions for all tiers.
    if (unit["tier"].isPresent())
        extras.push_back({type + "_cost_reduction_t" + unit["tier"].text(), NamedBonusFormula::kReduction});
    extras.push_back({type + "_cost_reduction_all_tiers", NamedBonusFormula::kReduction});
    extras.push_back({"barracks_cost_reduction_all_tiers", NamedBonusFormula::kReduction});
    Value costs = Value::map();
    for (const auto& [uid, cost] : unit["costs"].fields()) {
        const double total = applyBonuses(call, cost.number() * count, "troop_cost", paramsOf(call, unit, uid), extras);
        costs.set(uid, std::max(0.0, std::round(total)));
    }
    return costs;
}

// The bonuses apply to the time of a single unit, which is held at zero or above and then
// multiplied by the count. The result is seconds and is not rounded.
double trainingTime(const Call& call, const Value& unit, double count) {
    ExtraBonuses extras;
    const std::string location = unit["location"].text();
    // Mercenaries and traps each have a single speed bonus of their own. The other locations
    // combine training_speed with the one for the unit's type, so archers use both training_speed
    // and ran_training_speed.
    if (location == "merc_barracks") {
        extras.push_back({"super_training_speed", NamedBonusFormula::kMultiplicative});
    } else if (location == "wall") {
        extras.push_back({"trap_training_speed", NamedBonusFormula::kMultiplicative});
    } else {
        extras.push_back({"training_speed", NamedBonusFormula::kMultiplicative});
        for (const auto& [type, bonus] : kTypeTrainingSpeed) {
            if (typeNameOf(unit) == type)
                extras.push_back({std::string(bonus), NamedBonusFormula::kMultiplicative});
        }
    }
    BonusParams params = paramsOf(call, unit);
    params.set("speedup_tier", 1);
    return std::max(0.0, applyBonuses(call, unit["training_time"].number(), "troop_time", params, extras)) * count;
}

/// Unrounded, of one unit.
double healCost(const Call& call, const Value& unit, const std::string& uid) {
    // Kept unrounded so that heal can add up the whole order first and round once.
    return std::max(0.0, applyBonuses(call, unit["heal_costs"][uid].number(), "troop_heal", paramsOf(call, unit, uid)));
}

/// The sheet's heal time of one unit: a number, or a formula that names the city's bonuses, read as the client reads
/// it. A formula that cannot be read heals at once, as the client reckons it too.
double sheetHealTime(const Call& call, const Value& unit) {
    const Value time = unit["heal_time"];
    if (time.isNumber())
        return time.number();
    return minieval(time.text(), [&](std::string_view uid) { return bonusValue(call, uid); }).value_or(0);
}

// Time for one unit. Both a plain number and a formula from the sheet pass through the same
// bonuses, and the result cannot fall below zero.
double healTime(const Call& call, const Value& unit) {
    BonusParams params = paramsOf(call, unit);
    params.set("speedup_tier", 1);
    return std::max(0.0, applyBonuses(call, sheetHealTime(call, unit), "troop_time_heal", params));
}

/// Every state counts but those left out: idle, injured, healing, and in training.
double countInCapGroup(const Call& call, const std::string& group, bool countInjured) {
    // With 100 idle, 20 healing, 30 injured and 10 in training the total is 160, or 130 without
    // the injured. Healing checks leave the injured out because they add the troops to be healed
    // themselves and would otherwise count them twice.
    double total = 0;
    for (const auto& [key, troops] : call.player.records("city_unit").fields()) {
        const Value unit = call.findRow("Unit", "id", troops["unit_id"]);
        if (!unit || unit["cap_group"] != group)
            continue;
        total += troops["unit_count"].number() + troops["in_heal_count"].number() +
                 (countInjured ? troops["injured_count"].number() : 0);
    }
    // A finished order keeps its count and loses only its times, so the check on ends is what
    // stops delivered troops from being counted a second time.
    for (const auto& [key, order] : call.player.records("training").fields()) {
        const Value unit = call.findRow("Unit", "id", order["unit_id"]);
        if (unit && unit["cap_group"] == group && order["ends"].truthy())
            total += order["count"].number();
    }
    return total;
}

// A group without a row has a capacity of zero, so its units can be neither trained nor healed in
// the hospital.
double capacityOf(const Call& call, const std::string& group) {
    const Value row = call.findRow("TroopCapGroup", "uid", group);
    return row ? bonusValue(call, row["group_cap_bonus"].text()) : 0;
}

// The largest count one training order may have. Mercenaries have a flat queue of their own, and
// the others start from troop_queue raised by its percentage: 100 with 0.25 gives 125 before the
// unit's bonuses. Fractions are dropped.
double batchSize(const Call& call, const Value& unit) {
    if (unit["location"] == "merc_barracks")
        return std::floor(bonusValue(call, "super_troop_queue"));
    const double base = bonusValue(call, "troop_queue") * (1 + bonusValue(call, "troop_queue_percentage"));
    return std::floor(std::max(0.0, applyBonuses(call, base, "troop_queue", paramsOf(call, unit))));
}

// Writes just the identifying fields, which creates the record for a kind the player has not had
// yet and leaves existing counts alone. addTroops writes through the value returned.
Value troopsOf(const Call& call, const Value& unit) {
    return call.player.set("city_unit", unitKey(unit), {{"city_id", 1}, {"unit_id", unit["id"]}});
}

// The count may be negative to take troops away. Nothing here stops a count from falling below
// zero, so callers check what is there first.
void addTroops(Call& call, const Value& unit, Key field, double count) {
    // troopUpkeep is reckoned from unit_count, so the balances have to be settled while the old
    // count still stands. Settling afterwards would apply the new upkeep to time already past.
    if (field == "unit_count"_k)
        settleBalances(call);
    Value troops = troopsOf(call, unit);
    troops.set(field, troops[field].number() + count);
}

// Needs each building in the requirements at its level somewhere in the city, plus a positive
// trainable_bonus where the unit names one. Conversion runs the same check on the target unit.
void requireTrainable(const Call& call, const Value& unit) {
    for (const auto& [uid, level] : unit["requirements"].fields())
        require(highestBuiltLevel(call, uid) >= level.integer(), "trooptrain_error_requirements");
    const std::string bonus = unit["trainable_bonus"].text();
    require(bonus.empty() || bonusValue(call, bonus) > 0, "trooptrain_error_requirements");
}

/// The building that trains the unit, at the slot named.
void requireTrainingBuilding(const Call& call, const Value& unit, int slot) {
    const Value building = call.player.record("building", kCityKey + "." + std::to_string(slot));
    const Value kind = call.findRow("Building", "id", building["building_id"]);
    bool trains = false;
    // Goes through the whole table because several buildings can serve one location. A building
    // without a row matches nothing and is refused below.
    for (const auto& [uid, location] : kBuildingLocations)
        trains = trains || (kind && kind["uid"].text() == uid && unit["location"].text() == location);
    // A building still in its first construction is refused, while one with another action under
    // way is not refused here.
    require(trains && building["level"].integer() > 0 && building["action"] != "build", "trooptrain_error_building");
}

/// What finishing an order at once costs in premium currency, as the client works it out: its time in speed-ups, and
/// what the player lacks of its costs at each resource's premium rate.
Value instantPrice(Call& call, const Value& unit, const Value& costs, double seconds) {
    // Must run before anything is charged, because the price depends on what the player holds now.
    // When healing, the unit is an empty value.
    const SpeedupTiers tiers = trainingTiers(call, unit["id"]);
    Value price{{"cur_favor", coveringPrice(call, "SpeedUp", seconds, tiers.empty() ? "" : tiers.front())}};
    Value lacking = Value::map();
    for (const auto& [uid, cost] : costs.fields()) {
        const Value currency = call.findRow("Currency", "uid", std::string(uid));
        // A cost of 500 with 300 in hand leaves 200 to be covered by the premium price. Resources
        // the player has in full add nothing.
        const double missing = std::max(0.0, cost.number() - balanceOf(call, std::string(uid)));
        if (!currency || missing <= 0)
            continue;
        // A currency may have a table of rates in several premium currencies. Without one, its
        // single favor_value serves as a rate in cur_favor.
        const Value rates =
            currency["favor_rates"].isTable() ? currency["favor_rates"] : Value{{"cur_favor", currency["favor_value"]}};
        for (const auto& [rateUid, rate] : rates.fields())
            lacking.set(rateUid, lacking[rateUid].number() + rate.number() * missing);
    }
    // Rounded down after the shortfalls of all resources are added up per premium currency, so
    // parts of 0.6 and 0.7 make 1, where rounding each alone would give 0.
    for (const auto& [uid, amount] : lacking.fields())
        price.set(uid, price[uid].number() + std::floor(amount.number()));
    return price;
}

/// Pays the premium price, which the client's offer must reach, and what the player has of the resources; the price
/// covers the rest.
void payAtOnce(Call& call, const Value& unit, const Value& costs, double seconds, const Value& offer) {
    // The price is worked out afresh here and is what gets charged. The offer serves only as a
    // limit, so a client offering 120 for a price of 100 pays 100.
    const Value price = instantPrice(call, unit, costs, seconds);
    for (const auto& [uid, amount] : price.fields())
        require(offer[uid].number() >= amount.number(), "building_error_no_price");
    require(price["cur_favor"].number() > 0, "building_error_no_price");
    charge(call, price);
    // Takes the smaller of cost and balance for each resource, so the charge cannot ask for more
    // than is there. The balances are read after the premium charge, which matters if a currency
    // appears in both.
    Value owned = Value::map();
    for (const auto& [uid, cost] : costs.fields())
        owned.set(uid, std::min(cost.number(), balanceOf(call, uid)));
    charge(call, owned);
}

// Remembers what an order cost so that a cancel can refund part of it. The key is the training
// record's key, or "healing" for the one healing order, and a new order overwrites the old entry.
void noteCosts(Call& call, const std::string& key, const Value& costs) {
    Value paid = call.player.notes()["troop_costs"];
    if (!paid.isTable()) {
        paid = Value::map();
        call.player.notes().set("troop_costs", paid);
    }
    paid.set(key, costs);
}

// Clears the entry after paying, so the same order cannot be refunded twice. With nothing noted
// the refund is empty.
void refundCosts(Call& call, const std::string& key) {
    Value paid = call.player.notes()["troop_costs"];
    Value refund = Value::map();
    for (const auto& [uid, cost] : paid[key].fields())
        refund.set(uid, std::floor(cost.number() * kRefundShare));
    credit(call, refund);
    if (paid.isTable())
        paid.set(key, {});
}

// All checks come before the first change. An order paid at once passes the same batch, capacity
// and queue checks as a timed one, then adds the troops directly and leaves no training record.
Value trainUnits(Call& call) {
    const Value unit = call.row("Unit", "id", call.integer("unit_id"));
    const double count = call.integer("train_count");
    const int location = call.integer("location");
    const int slot = call.integer("building_slot_id");
    require(count >= 1, "trooptrain_error_count");
    require(locationIdOf(unit["location"].text()) == location, "trooptrain_error_location");
    requireTrainingBuilding(call, unit, slot);
    requireTrainable(call, unit);

    // Location and slot together name the queue, so each training building runs one order of its
    // own.
    const std::string key = kCityKey + "." + std::to_string(location) + "." + std::to_string(slot);
    require(!call.player.record("training", key)["ends"].truthy(), "trooptrain_error_queue_full");
    require(count <= batchSize(call, unit), "trooptrain_error_batch");
    const std::string group = unit["cap_group"].text();
    // The injured count here as well, so a player cannot train past the cap while the wounded
    // wait: 900 in the group with a cap of 1000 leaves room for 100.
    require(countInCapGroup(call, group, true) + count <= capacityOf(call, group), "trooptrain_error_capacity");

    const Value costs = trainingCosts(call, unit, count);
    const Value premium =
        call.params["instant_train_costs_json"].isPresent() ? call.json("instant_train_costs_json") : Value::map();
    if (!premium.empty()) {
        payAtOnce(call, unit, costs, trainingTime(call, unit, count), premium);
        addTroops(call, unit, "unit_count", count);
        return {};
    }
    // Comes before the charge, so that a slot that is already taken is refused before any
    // resources are spent.
    CityBuildingQueue::occupyAt(call, slot, CityBuildingQueue::trainingKey(key), "trooptrain_error_queue_full");
    charge(call, costs);
    // cancelTraining reads this note through the same key, so both have to build it alike.
    noteCosts(call, key, costs);
    call.player.set("training", key,
                    {{"city_id", 1},
                     {"unit_id", unit["id"]},
                     {"count", count},
                     {"starts", call.now},
                     {"ends", call.now + trainingTime(call, unit, count)}});
    return {};
}

// The slot arrives as building_id here and as building_slot_id in trainUnits, but the key must
// come out the same. Half of the noted costs go back, and clearing ends frees the queue.
Value cancelTraining(Call& call) {
    const std::string key =
        kCityKey + "." + std::to_string(call.integer("location")) + "." + std::to_string(call.integer("building_id"));
    Value order = call.player.record("training", key);
    require(order["ends"].truthy(), "trooptrain_error_nothing_to_cancel");
    refundCosts(call, key);
    call.player.set("training", key, {{"count", 0}, {"starts", false}, {"ends", false}});
    return {};
}

/// The units and counts asked for, each checked against what the player has injured.
std::vector<std::pair<Value, double>> chosenForHealing(const Call& call, int location) {
    std::vector<std::pair<Value, double>> chosen;
    // The request maps unit ids to counts. Fractions are dropped before the range check, so 0.9
    // becomes 0 and is refused, as is an empty map.
    for (const auto& [id, count] : call.json("heal_counts_json").fields()) {
        const Value unit = call.row("Unit", "id", Value(id).integer());
        const double wanted = std::floor(count.number());
        require(healsAt(unit, location), "hospital_error_unit");
        require(wanted >= 1 && wanted <= call.player.record("city_unit", unitKey(unit))["injured_count"].number(),
                "hospital_error_count");
        chosen.emplace_back(unit, wanted);
    }
    require(!chosen.empty(), "hospital_error_count");
    return chosen;
}

// Counts are summed per cap group first, because units of one group share its room: 30 and 25
// would each fit into 50 free places, but together they are refused.
void requireRoomToHeal(const Call& call, const std::vector<std::pair<Value, double>>& chosen, int location) {
    std::map<std::string, double> byGroup;
    double total = 0;
    for (const auto& [unit, count] : chosen) {
        byGroup[unit["cap_group"].text()] += count;
        total += count;
    }
    // Traps are measured against trap_capacity by the size of this order alone, without the traps
    // already standing.
    if (location == kWall) {
        require(total <= bonusValue(call, "trap_capacity"), "hospital_error_capacity");
        return;
    }
    for (const auto& [group, count] : byGroup)
        require(countInCapGroup(call, group, false) + count <= capacityOf(call, group), "hospital_error_capacity");
}

// The hospital and the wall share one healing record per city, so while either heals the other
// must wait.
Value heal(Call& call, int location) {
    require(!call.player.record("healing", kCityKey)["ends"].truthy(), "hospital_error_busy");
    const std::vector<std::pair<Value, double>> chosen = chosenForHealing(call, location);
    requireRoomToHeal(call, chosen, location);

    Value costs = Value::map();
    double seconds = 0;
    double total = 0;
    for (const auto& [unit, count] : chosen) {
        for (const auto& [uid, perUnit] : unit["heal_costs"].fields())
            costs.set(uid, costs[uid].number() + healCost(call, unit, uid) * count);
        seconds += healTime(call, unit) * count;
        total += count;
    }
    // Rounded up over the whole order: three units at 0.4 each come to 1.2 and cost 2.
    for (const auto& [uid, cost] : costs.fields())
        costs.set(uid, std::ceil(cost.number()));

    const Value premium =
        call.params["instant_heal_costs_json"].isPresent() ? call.json("instant_heal_costs_json") : Value::map();
    const bool atOnce = !premium.empty();
    // Healing takes the speed-ups of no tier.
    if (atOnce)
        payAtOnce(call, Value(), costs, seconds, premium);
    else
        charge(call, costs);
    // The troops leave the injured count in either case. Paid at once they become idle, otherwise
    // they wait in in_heal_count until the order ends or is cancelled.
    for (const auto& [unit, count] : chosen) {
        addTroops(call, unit, "injured_count", -count);
        addTroops(call, unit, atOnce ? "unit_count" : "in_heal_count", count);
    }
    if (atOnce)
        return {};
    noteCosts(call, "healing", costs);
    // The location is stored because moveHealing needs it later to tell traps from barracks
    // troops.
    CityJobs::begin(call, call.player.set("healing", kCityKey,
                                          {{"city_id", 1},
                                           {"location", location},
                                           {"count", total},
                                           {"starts", call.now},
                                           {"ends", call.now + seconds}}));
    return {};
}

/// Moves what heals at the location from one count to another.
void moveHealing(Call& call, int location, Key to) {
    for (const auto& [key, troops] : call.player.records("city_unit").fields()) {
        const Value unit = call.findRow("Unit", "id", troops["unit_id"]);
        const double healing = troops["in_heal_count"].number();
        if (!unit || !healsAt(unit, location) || healing <= 0)
            continue;
        // Only a move to the idle count changes the upkeep. A cancel sends troops back to the
        // injured and needs no settling.
        if (to == "unit_count"_k)
            settleBalances(call);
        // Setting an empty map changes no field and gives a value to write through. The healed
        // troops are added to the count already there, then in_heal_count is emptied so they exist
        // once.
        Value changed = call.player.set("city_unit", key, Value::map());
        changed.set(to, changed[to].number() + healing);
        changed.set("in_heal_count", 0);
    }
}

Value cancelHealing(Call& call) {
    const Value order = call.player.record("healing", kCityKey);
    require(order["ends"].truthy(), "hospital_error_nothing_to_cancel");
    // Uses the location from the order, so cancelling a hospital order touches no traps.
    moveHealing(call, order["location"].integer(), "injured_count");
    refundCosts(call, "healing");
    CityJobs::end(call.player.set("healing", kCityKey, {{"count", 0}, {"starts", false}, {"ends", false}}));
    Alliances::settleOwnHelps(call);
    return {};
}

/// Conversion orders stand at their own location, one at a time in each city.
constexpr int kConvertLocation = 1;
const std::string kConvertKey = kCityKey + "." + std::to_string(kConvertLocation) + ".0";

/// Where an officers' school stands, it lets troops climb only the tiers and kinds that its bonuses name.
void requireConvertBonuses(const Call& call, const Value& source, const Value& target) {
    // Without the school this check passes at once, and the other conditions of convertUnits
    // decide alone.
    if (highestBuiltLevel(call, "building_u_officer_train") <= 0)
        return;
    const auto lower = [](std::string text) {
        // The unsigned char matters because tolower is undefined for negative character values.
        std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
        return text;
    };
    // Going from tier 2 to tier 4 needs troop_convert_t2_t4 itself. Holding the bonuses for the
    // single steps is not enough.
    const std::string tiers = "troop_convert_t" + source["tier"].text() + "_t" + target["tier"].text();
    require(bonusValue(call, lower(tiers)) > 0, "troopconvert_error_requirements");
    const std::string from = lower(source["sub_type"].text()), to = lower(target["sub_type"].text());
    // Troops of the same kind need no bonus, and for two kinds a bonus named in either direction
    // will do.
    require(from == to || bonusValue(call, "troop_convert_" + from + "_" + to) > 0 ||
                bonusValue(call, "troop_convert_" + to + "_" + from) > 0,
            "troopconvert_error_requirements");
}

/// Troops of a lower tier become the same number of a higher tier of their kind, for what training the higher ones
/// costs and takes beyond the lower ones.
Value convertUnits(Call& call) {
    const Value source = call.row("Unit", "id", call.integer("src_unit_id"));
    const Value target = call.row("Unit", "id", call.integer("dst_unit_id"));
    const double count = call.integer("convert_count");
    require(isBarrackUnit(source) && isBarrackUnit(target) && source["type"] == target["type"] &&
                target["tier"].number() > source["tier"].number(),
            "troopconvert_error_units");
    require(count >= 1 && count <= troopsOf(call, source)["unit_count"].number(), "troopconvert_error_count");
    // The percentage raises the base size, and the result is rounded down: 200 with 0.25 allows
    // 250 at a time.
    const double batch =
        std::floor((1 + bonusValue(call, "convert_size_percentage")) * bonusValue(call, "convert_size"));
    require(count <= batch, "troopconvert_error_batch");
    requireTrainable(call, target);
    requireConvertBonuses(call, source, target);
    require(!call.player.record("ConvertingOrder", kConvertKey)["ends"].truthy(), "troopconvert_error_queue_full");

    // Both sides are priced for the full count with their own bonuses, and the player pays the
    // difference: 500 against 300 costs 200. A resource the higher tier needs less of is left out
    // rather than paid back.
    const Value sourceCosts = trainingCosts(call, source, count);
    Value costs = Value::map();
    for (const auto& [uid, cost] : trainingCosts(call, target, count).fields()) {
        const double more = cost.number() - sourceCosts[uid].number();
        if (more > 0)
            costs.set(uid, more);
    }
    const double seconds = std::max(0.0, trainingTime(call, target, count) - trainingTime(call, source, count));
    const Value premium =
        call.params["instant_convert_costs_json"].isPresent() ? call.json("instant_convert_costs_json") : Value::map();
    if (!premium.empty()) {
        payAtOnce(call, target, costs, seconds, premium);
        addTroops(call, source, "unit_count", -count);
        addTroops(call, target, "unit_count", count);
        return {};
    }
    charge(call, costs);
    // The lower troops leave the idle count when the order starts, and the higher ones arrive in
    // finishDueOrders. In between the order record alone holds them, so it needs both the target
    // and the count.
    addTroops(call, source, "unit_count", -count);
    call.player.set("ConvertingOrder", kConvertKey,
                    {{"city_id", 1},
                     {"unit_id", source["id"]},
                     {"dst_unit_id", target["id"]},
                     {"count", count},
                     {"starts", call.now},
                     {"ends", call.now + seconds}});
    return {};
}

/// What has run out, by the time the client's clock could have shown it.
bool isDue(const Value& order, double now) {
    // At 1000 an order ending at 1002 is due and one ending at 1003 is not. A cleared order has a
    // false ends and is not due.
    return order["ends"].truthy() && order["ends"].number() <= now + kClockTolerance;
}

// Runs on each tick and right after a speed-up. Clearing ends once the troops are delivered is
// what keeps the next run from delivering them again.
void finishDueOrders(Call& call) {
    for (const auto& [key, order] : call.player.records("training").fields()) {
        if (!isDue(order, call.now))
            continue;
        // If the unit no longer has a row, the order still closes but brings no troops, so it
        // cannot block its queue.
        if (const Value unit = call.findRow("Unit", "id", order["unit_id"]))
            addTroops(call, unit, "unit_count", order["count"].number());
        call.player.set("training", key, {{"starts", false}, {"ends", false}});
        if (Value paid = call.player.notes()["troop_costs"]; paid.isTable())
            paid.set(key, {});
    }
    const Value converting = call.player.record("ConvertingOrder", kConvertKey);
    if (isDue(converting, call.now)) {
        if (const Value unit = call.findRow("Unit", "id", converting["dst_unit_id"]))
            addTroops(call, unit, "unit_count", converting["count"].number());
        call.player.set("ConvertingOrder", kConvertKey, {{"starts", false}, {"ends", false}});
    }
    const Value healing = call.player.record("healing", kCityKey);
    if (isDue(healing, call.now)) {
        moveHealing(call, healing["location"].integer(), "unit_count");
        CityJobs::end(call.player.set("healing", kCityKey, {{"starts", false}, {"ends", false}}));
    }
}

// A starting unit without a row in the content is skipped, and the others are still given.
void giveStartingTroops(Call& call) {
    for (const auto& troops : kStartingTroops) {
        const Value unit = call.findRow("Unit", "uid", troops.uid);
        if (!unit)
            continue;
        addTroops(call, unit, "unit_count", troops.idle);
        addTroops(call, unit, "injured_count", troops.injured);
    }
}

/// Gold trains troops at once only while the first feature is on; with the second, a city whose bonuses say so is
/// offered no more troops than it can pay for; the third opens the barracks' tab of strategic troops. Players saved
/// before they were turned on get them at their next login.
void openTrainingFeatures(Call& call) {
    if (call.player.isBot())
        return;
    for (const char* feature : {"InstantTrainFeature", "TroopImprovementFeature", "StrategicTroopsFeature"}) {
        // Sets a feature only where it is missing, so the time it was first turned on survives
        // later logins.
        if (!call.player.record("GameFeatureCohort", "Global")[feature].truthy())
            call.player.set("GameFeatureCohort", "Global", {{feature, call.now}});
    }
}

/// Room left in a player's hospital for the wounded of the barracks.
double hospitalRoom(const Call& call) {
    // Beds are taken by the injured and by those in healing alike. Traps take none, and an
    // overfull hospital counts as having no room.
    double patients = 0;
    for (const auto& [key, troops] : call.player.records("city_unit").fields()) {
        if (const Value unit = call.findRow("Unit", "id", troops["unit_id"]); unit && isBarrackUnit(unit))
            patients += troops["injured_count"].number() + troops["in_heal_count"].number();
    }
    return std::max(0.0, bonusValue(call, "troop_regen") - patients);
}

} // namespace

// Fills the beds in the order of the map and returns how many of each unit were saved. With 30
// beds, 20 and 25 fallen give 20 and 10 wounded, and the other 15 get no bed. The idle counts are
// not lowered here.
Value woundFallen(Call& call, const Value& fallen) {
    Value wounded = Value::map();
    double room = hospitalRoom(call);
    for (const auto& [unitId, count] : fallen.fields()) {
        const Value unit = call.findRow("Unit", "id", Value(unitId).integer());
        if (!unit || !isBarrackUnit(unit) || room <= 0)
            continue;
        const double beds = std::min(room, std::floor(count.number()));
        if (beds <= 0)
            continue;
        room -= beds;
        addTroops(call, unit, "injured_count", beds);
        wounded.set(unitId, beds);
    }
    return wounded;
}

// Adds whole troops only, so 2.7 becomes 2 and anything below 1 adds nothing. No cap is checked,
// and an unknown unit is ignored.
void joinCity(Call& call, const std::string& unitUid, double count) {
    const Value unit = call.findRow("Unit", "uid", unitUid);
    if (unit && count >= 1)
        addTroops(call, unit, "unit_count", std::floor(count));
}

// Traps need no beds, so each whole fallen trap becomes injured without a limit. Units that are
// not traps are passed over, and idle counts stay as they are.
void damageFallenTraps(Call& call, const Value& fallen) {
    for (const auto& [unitId, count] : fallen.fields()) {
        const Value unit = call.findRow("Unit", "id", Value(unitId).integer());
        if (const double damaged = std::floor(count.number()); unit && healsAt(unit, kWall) && damaged > 0)
            addTroops(call, unit, "injured_count", damaged);
    }
}

namespace {

/// Moves both times of a running order back by the seconds, so that what is left of it shrinks.
void bringForward(Call& call, const char* records, const std::string& key, double seconds) {
    Value order = call.player.record(records, key);
    // An order whose time has already run out is refused, so a speed-up item is not spent on it.
    require(order["ends"].truthy() && order["ends"].number() > call.now, "item_use_on_timer");
    require(seconds > 0, "store_invalid_item");
    // An order from 1000 to 1600 sped up by 300 runs from 700 to 1300, which keeps its full length
    // at 600.
    call.player.set(records, key,
                    {{"starts", order["starts"].number() - seconds}, {"ends", order["ends"].number() - seconds}});
    // Finishes the order now if the speed-up has made it due, instead of leaving it to the next
    // tick.
    finishDueOrders(call);
}

} // namespace

void speedUpTraining(Call& call, int location, int slot, double seconds) {
    bringForward(call, "training", kCityKey + "." + std::to_string(location) + "." + std::to_string(slot), seconds);
}

void speedUpHealing(Call& call, int location, double seconds) {
    // With a single healing record for both places, this stops an item meant for the hospital from
    // speeding up the wall.
    require(call.player.record("healing", kCityKey)["location"].integer() == location, "item_use_on_timer");
    bringForward(call, "healing", kCityKey, seconds);
    Alliances::settleOwnHelps(call);
}

namespace {

/// A bot heals what of its wounded the barracks have room for, as a client would from the hospital, and asks its
/// alliance for help with the healing.
void healWounded(Call& call, Dice&) {
    require(!call.player.record("healing", kCityKey)["ends"].truthy(), "hospital_error_busy");
    // Room left per cap group, worked out once and then lowered as units are chosen. With 50
    // places, 30 and 40 injured of one group become 30 and 20, so the request stays within what
    // requireRoomToHeal accepts.
    std::map<std::string, double> room;
    Value counts = Value::map();
    for (const auto& [key, troops] : call.player.records("city_unit").fields()) {
        const Value unit = call.findRow("Unit", "id", troops["unit_id"]);
        const double injured = std::floor(troops["injured_count"].number());
        if (!unit || !healsAt(unit, kHospital) || injured < 1)
            continue;
        const std::string group = unit["cap_group"].text();
        if (!room.contains(group))
            room[group] = capacityOf(call, group) - countInCapGroup(call, group, false);
        if (const double healed = std::min(injured, std::floor(room[group])); healed >= 1) {
            room[group] -= healed;
            counts.set(Key(std::to_string(unit["id"].integer())), healed);
        }
    }
    require(!counts.empty(), "hospital_error_count");
    // Goes through the same action as a player's request, so the bot pays and passes the same
    // checks. Help is asked for afterwards, when there is an order to help with.
    call.perform("city/heal_units", {{"heal_counts_json", json::encode(counts)}});
    Alliances::askAllianceToHelp(call, Alliances::kHospitalHelp, kHospital);
}

/// A bot's raid on a player: a share of the idle troops is wounded, as far as the hospital has beds.
void raid(Call& call, Dice& dice) {
    if (!call.kingdom.settings().botsActOnPlayers)
        return;
    std::vector<int> players;
    for (const int id : call.kingdom.clientIds())
        players.push_back(id);
    // Picking from an empty list would ask the dice for a range from 0 to -1.
    if (players.empty())
        return;
    Player* target = call.kingdom.player(players[dice.integer(0, std::ssize(players) - 1)]);
    if (!target || !botMayActOn(call, *target))
        return;
    // A call in the target's name, so that bonuses, beds and balances are the target's and not the
    // bot's.
    Call there{.player = *target, .kingdom = call.kingdom, .content = call.content, .now = call.now};
    // Settled before the loop, because it lowers the idle counts directly and does not go through
    // addTroops.
    settleBalances(there);
    double room = hospitalRoom(there);
    for (const auto& [key, troops] : target->records("city_unit").fields()) {
        const Value unit = there.findRow("Unit", "id", troops["unit_id"]);
        const double idle = troops["unit_count"].number();
        if (!unit || !isBarrackUnit(unit) || idle <= 0 || room <= 0)
            continue;
        // Of 35 idle troops 3 are wounded, and of 4 it is 1, never more than the beds left. The
        // wounded move from idle to injured, so a raid destroys none.
        const double wounded = std::min({room, idle, std::max(1.0, std::floor(idle * kRaidShare))});
        room -= wounded;
        target->set("city_unit", key,
                    {{"unit_count", idle - wounded}, {"injured_count", troops["injured_count"].number() + wounded}});
    }
}

} // namespace

// What the idle troops eat of one currency. The injured and those in healing or training cost
// nothing, since only unit_count is multiplied.
double troopUpkeep(const Call& call, const Value& currency) {
    // The currencies of the farms feed the troops, as the client's default has it.
    if (currency["group"] != "farm_resources")
        return 0;
    const std::string uid = currency["uid"].text();
    // The upkeep reductions apply to currencies of tier 2 and below, and higher tiers skip both
    // the extras and the division further down.
    const bool isReduced = currency["tier"].number() <= 2;
    const double reduction = bonusValue(call, "upkeep_reduction");
    ExtraBonuses extras;
    if (isReduced) {
        extras.push_back({{}, NamedBonusFormula::CAPPED_REDUCTION_1, reduction});
        extras.push_back({"upkeep_reduction2", NamedBonusFormula::kMultiplicative});
    }
    const double third = bonusValue(call, "upkeep_reduction3");
    double total = 0;
    for (const auto& [key, troops] : call.player.records("city_unit").fields()) {
        const Value unit = call.findRow("Unit", "id", troops["unit_id"]);
        const double perUnit = unit ? unit["upkeeps"][uid].number() : 0;
        if (perUnit <= 0)
            continue;
        double upkeep = applyBonuses(call, perUnit, "troop_upkeep", paramsOf(call, unit, uid), extras);
        // The part of the first reduction above 0.5 strengthens the third one. With a third of
        // 0.2, a reduction of 0.3 divides by 1.4 and one of 0.7 divides by 1.8.
        if (isReduced && third > 0)
            upkeep /= 1 + 2 * (third + std::max(0.5, reduction) - 0.5);
        // Rounded per unit kind after multiplying by the count, so small upkeeps per unit are not
        // lost: 0.3 for 10 troops is 3.
        total += std::max(0.0, std::round(upkeep * troops["unit_count"].number()));
    }
    return total;
}

void addTroopRules(Rules& rules) {
    rules.actions["city/train_units"] = trainUnits;
    rules.actions["city/cancel_training"] = cancelTraining;
    rules.actions["city/heal_units"] = [](Call& call) { return heal(call, kHospital); };
    rules.actions["city/heal_traps"] = [](Call& call) {
        // The client also names the place to heal, and a request that names anything but the wall
        // is refused.
        require(call.integer("heal_location") == kWall, "hospital_error_unit");
        return heal(call, kWall);
    };
    rules.actions["city/cancel_healing"] = cancelHealing;
    rules.actions["city/convert_units"] = convertUnits;
    rules.onNewPlayer.push_back(giveStartingTroops);
    rules.onNewPlayer.push_back(openTrainingFeatures);
    rules.onLogin.push_back([](Call& call, Value&) { openTrainingFeatures(call); });
    rules.onTick.push_back(finishDueOrders);
    // Troops that come out of training or the hospital stand in the city's defence, whoever attacks it.
    rules.dueWork.push_back([](const Call& call) {
        // Gives the earliest end still ahead among training, conversion and healing, or no value
        // if nothing is running. With training ending at 500 and healing at 420 it answers 420.
        std::optional<double> at = earliestAfter(call.player.records("training"), "ends"_k, call.now);
        for (const char* order : {"ConvertingOrder", "healing"})
            if (const auto ends = earliestAfter(call.player.records(order), "ends"_k, call.now);
                ends && (!at || *ends < *at))
                at = ends;
        return at;
    });
    rules.botMoves.push_back({"raid", 1, raid});
    rules.botMoves.push_back({"heal", 1, healWounded});
}

} // namespace veldrane::sandbox
