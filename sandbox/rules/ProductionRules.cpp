/*
 * Lets standing buildings make items over time and hands them over when the player collects.
 * Nothing is added up as time passes: a record holds a start time and a carried amount, and the
 * yield is worked out from them when it is needed. The tick keeps the records in line with the
 * buildings, and collecting does the same first, then pays out and restarts the clock.
 */
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/CityRules.h"
#include "sandbox/rules/QuestRewards.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace veldrane::sandbox {

namespace {

const std::string kProduction = "CityBuildingProduction";
constexpr std::string_view kDarkEnergy = "cur_dark_energy";
/// The least time between two collections of one building, in seconds.
constexpr double kCollectEvery = 60;

/// The production item and its level that a standing building's level names, or nothing.
struct Making {
    // An absent item means that the building makes nothing; callers test this before using the
    // level.
    Value item;
    int level = 0;
};

// A building under first construction makes nothing, while one with another action goes on
// producing at its present level. Levels count from 1 and the list from 0, so level 3 reads index
// 2. The first listed item that has a row is the one made.
Making makingOf(const Call& call, const Value& building) {
    if (building["building_id"].integer() <= 0 || building["action"] == "build")
        return {};
    const Value kind = call.findRow("Building", "id", building["building_id"]);
    const int level = building["level"].integer();
    if (!kind.isPresent() || level < 1 || static_cast<std::size_t>(level) > kind["levels"].size())
        return {};
    for (const auto& [uid, itemLevel] : kind["levels"].at(static_cast<std::size_t>(level) - 1)["prod_items"].fields()) {
        const Value item = call.findRow("ProductionItem", "uid", Value(uid));
        if (item.isPresent())
            return {item, itemLevel.integer(1)};
    }
    return {};
}

// A level outside the item's list gives an empty map, so loops over its rates simply do nothing.
Value levelOf(const Value& item, int level) {
    return level >= 1 && static_cast<std::size_t>(level) <= item["levels"].size()
               ? item["levels"].at(static_cast<std::size_t>(level) - 1)
               : Value::map();
}

/// What the building has made by now, item by item, held to its capacity.
Value madeBy(const Call& call, const Value& record) {
    Value made = Value::map();
    if (record["stopped"].truthy())
        return made;
    const Value item = call.findRow("ProductionItem", "id", record["produce_id"]);
    const Value level = levelOf(item, record["produce_level"].integer());
    // A start time later than now counts as zero hours, not as negative production.
    const double hours = std::max(0.0, call.now - record["start_ts"].number()) / 3600;
    for (const auto& [uid, rate] : level["prod_rate"].fields()) {
        // At 25 an hour, 1.5 hours give 37 whole pieces; with 10 carried over that is 47, and a
        // cap of 40 holds it to 40. Amounts below 1 are left out.
        double amount = record["produced"][uid].number(0) + std::floor(hours * rate.number());
        if (const Value cap = level["prod_cap"][uid]; cap.isPresent())
            amount = std::min(amount, cap.number());
        if (amount >= 1)
            made.set(Key(uid), amount);
    }
    return made;
}

/// A producing building gets its record once it stands, and carries what it has made over into a new level's rates.
void startProductions(Call& call) {
    // Safe to repeat on each tick, since a record that already matches its building is left alone
    // and keeps its start time.
    for (const auto& [key, building] : call.player.records("building").fields()) {
        const Making making = makingOf(call, building);
        const Value record = call.player.record(Key(kProduction), Key(key));
        if (!making.item.isPresent()) {
            // A building that no longer makes anything loses its record, along with whatever was
            // uncollected.
            if (record.isPresent())
                call.player.remove(Key(kProduction), Key(key));
            continue;
        }
        if (record.isPresent() && record["produce_id"] == making.item["id"] &&
            record["produce_level"].integer() == making.level)
            continue;
        // Worked out from the old record at the old level's rates, before start_ts is moved to
        // now; otherwise the time already run would be lost.
        const Value carried = record.isPresent() ? madeBy(call, record) : Value::map();
        // The slot is the part after the dot: key "1.12" gives 12.
        const std::string slot = std::string(key).substr(key.find('.') + 1);
        call.player.set(Key(kProduction), Key(key),
                        {{"city_id", Value(kCityKey).integer()},
                         {"slot", Value(slot).integer()},
                         {"produce_id", making.item["id"]},
                         {"produce_level", making.level},
                         {"stopped", false},
                         {"start_ts", call.now},
                         {"collect_ts", record.isPresent() ? record["collect_ts"] : Value(call.now)},
                         {"produced", carried}});
    }
}

/// Dark energy is held with the prize cave's record; the rest as any reward is.
void hand(Call& call, const Value& made) {
    Value others = Value::map();
    for (const auto& [uid, amount] : made.fields()) {
        if (uid != kDarkEnergy) {
            others.set(Key(uid), amount);
            continue;
        }
        const Value cave = call.player.record("empire_dungeon", "1");
        call.player.set("empire_dungeon", "1",
                        {{"dark_energy_count", cave["dark_energy_count"].number(0) + amount.number()}});
    }
    grantRewards(call, others);
}

/// Hands the player what the building in the slot has made, and starts its next run empty.
Value collect(Call& call) {
    // Brings the records up to date first, so a building finished or raised since the last tick is
    // collected at its proper level.
    startProductions(call);
    const std::string key = kCityKey + "." + std::to_string(call.integer("slot_id"));
    const Value record = call.player.record(Key(kProduction), Key(key));
    require(record.isPresent(), "production_error_nothing_made");
    require(!record["stopped"].truthy(), "production_error_stopped");
    require(call.now - record["collect_ts"].number() >= kCollectEvery, "production_error_too_soon");
    // Must be read before the record is reset below, as the amount depends on the old start time
    // and on the carried amount.
    const Value made = madeBy(call, record);
    // Refusing an empty yield also leaves the start time alone, so a slow building keeps its
    // progress towards the first piece.
    require(made.table()->fieldCount() > 0, "production_error_nothing_made");
    hand(call, made);
    call.player.set(Key(kProduction), Key(key),
                    {{"start_ts", call.now}, {"collect_ts", call.now}, {"produced", Value::map()}});
    return made;
}

} // namespace

void addProductionRules(Rules& rules) {
    // The tick creates and renews records only; items reach the player through the collect action.
    rules.onTick.push_back(startProductions);
    rules.actions["city/collect_production_item"] = collect;
}

} // namespace veldrane::sandbox
