#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/BeastMarches.h"
#include "sandbox/rules/Bonuses.h"
#include "sandbox/rules/BuildingRules.h"
#include "sandbox/rules/CityRules.h"
#include "sandbox/rules/Power.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

namespace veldrane::sandbox {

namespace {

/// The army of a beast that has been taken for a march that is not saved yet.
constexpr int kLeaving = -1;

/// A beast regains a hundredth of its full health a minute while it is at home.
constexpr double kRegenShare = 1.0 / 6000;

std::string beastKey(int beastId) {
    return kCityKey + "." + std::to_string(beastId);
}

/// Where the beast lives: its unit's location.
Value locationOf(const Call& call, const Value& beast) {
    return call.findRow("Unit", "uid", beast["unit_uid"])["location"];
}

/// What the beast's record says at a level: its health, power, rating and skill points, from that level's row and the
/// one above it.
Value levelFields(const Value& beast, int level) {
    const Value& levels = beast["levels"];
    const Value row = levels.at(static_cast<std::size_t>(level - 1));
    const bool hasNext = static_cast<std::size_t>(level) < levels.size();
    const Value next = hasNext ? levels.at(static_cast<std::size_t>(level)) : row;
    const double health = row["health"].number();
    return {{"level", level},
            {"max_count", health},
            {"regen_rate", health * kRegenShare},
            {"power", row["power"].number()},
            {"next_level_power", next["power"].number()},
            {"stat_rating", row["stat_rating"].number()},
            {"next_level_stat_rating", next["stat_rating"].number()}};
}

/// The beast of the call's `beast_id`, which must be one of the content's.
Value requestedBeast(const Call& call) {
    const Value beast = call.findRow("Beast", "id", call.integer("beast_id"));
    require(beast.isPresent(), "beast_error_not_found");
    return beast;
}

Value ownedRecord(const Call& call, const Value& beast) {
    const Value record = call.player.record("beast_unit", Key(beastKey(beast["id"].integer())));
    require(record.isPresent(), "beast_error_not_found");
    return record;
}

/// The gates by which a beast building lets all its beasts be active at once: a defence and an offence feature of the
/// kingdom, and a bonus of the player's that opens it; and whether the location's beasts go on marches at all.
struct Place {
    std::string_view location;
    std::string_view defenceFeature;
    std::string_view offenceFeature;
    std::string_view defenceBonus;
    bool marches;
};

constexpr Place kPlaces[] = {
    {"beast_den", "MultiBeastMarchFeature", "MultiBeastMarchV2Feature", "unlock_multi_beast_defense", true},
    {"mount_stables", "MultiMountDefenseFeature", "MultiMountOffenseFeature", "unlock_multi_mount_defense", true},
    {"talvek_conclave", "MultiTalvekDefenseFeature", "MultiTalvekOffenseFeature", "unlock_multi_talvek_defense", false},
};

const Place* beastPlace(const Value& location) {
    for (const Place& place : kPlaces) {
        if (location.text() == place.location)
            return &place;
    }
    return nullptr;
}

/// Whether every beast of the location may be active at once: both its features are on and the player holds its bonus.
bool severalMayBeActive(const Call& call, const Value& location) {
    const Place* place = beastPlace(location);
    if (!place)
        return false;
    const Value features = call.player.record("GameFeatureCohort", "Global");
    return features[place->defenceFeature].truthy() && features[place->offenceFeature].truthy() &&
           bonusValue(call, place->defenceBonus) > 0;
}

/// Whether another beast of that location is the active one there.
bool locationHasActive(const Call& call, const Value& location) {
    for (const auto& [key, record] : call.player.records("beast_unit").fields()) {
        if (record["active"].truthy() && locationOf(call, call.findRow("Beast", "id", record["beast_id"])) == location)
            return true;
    }
    return false;
}

/// Unlocking takes the first level's costs and a beast building of the location at the beast's level; the first beast
/// of a location becomes its active one and comes at full health.
Value unlockBeast(Call& call) {
    const Value beast = requestedBeast(call);
    const int id = beast["id"].integer();
    require(!call.player.record("beast_unit", Key(beastKey(id))).isPresent(), "beast_error_already_unlocked");
    const Value location = locationOf(call, beast);
    const Value building = call.findRow("Building", "location", location);
    require(building.isPresent(), "beast_error_not_found");
    const int needed = std::max(1, beast["building_level_req"].integer(0));
    require(highestBuiltLevel(call, building["uid"].text()) >= needed, "beast_error_building_level");
    require(beast["levels"].size() > 0, "beast_error_not_found");
    charge(call, beast["levels"].at(0)["costs"]);

    Value record = levelFields(beast, 1);
    record.set("beast_id", id);
    record.set("id", id);
    record.set("unit_id", call.findRow("Unit", "uid", beast["unit_uid"])["id"]);
    record.set("active", !locationHasActive(call, location));
    record.set("is_in_city", true);
    record.set("count", record["max_count"]);
    record.set("regen_start_ts", call.now);
    record.set("total_skill_points_beast", beast["levels"].at(0)["skill_points"].number());
    call.player.set("beast_unit", Key(beastKey(id)), record);
    keepPower(call);
    return {{"beast_id", id}};
}

/// A level up takes the next level's costs; the beast keeps its wounds, and gains the points of that level.
Value levelUpBeast(Call& call) {
    const Value beast = requestedBeast(call);
    const Value record = ownedRecord(call, beast);
    const int level = record["level"].integer(1);
    const int last = static_cast<int>(beast["levels"].size());
    require(level < last, "beast_level_max");
    const Value next = beast["levels"].at(static_cast<std::size_t>(level));
    charge(call, next["costs"]);

    // The health regained so far is stored, so that the rate of the new level counts from now.
    const double regained =
        record["is_in_city"].truthy()
            ? std::floor((call.now - record["regen_start_ts"].number()) * record["regen_rate"].number())
            : 0;
    const double health = std::min(record["max_count"].number(), record["count"].number() + std::max(0.0, regained));
    Value fields = levelFields(beast, level + 1);
    fields.set("count", health + (fields["max_count"].number() - record["max_count"].number()));
    fields.set("regen_start_ts", call.now);
    fields.set("total_skill_points_beast", record["total_skill_points_beast"].number() + next["skill_points"].number());
    call.player.set("beast_unit", Key(beastKey(beast["id"].integer())), fields);
    keepPower(call);
    return {{"beast_id", beast["id"]}, {"level", level + 1}};
}

/// Makes the beast the active one of its location, in place of any other there; where all the location's beasts may be
/// active at once, beside the others.
Value activateBeast(Call& call) {
    const Value beast = requestedBeast(call);
    require(!ownedRecord(call, beast)["active"].truthy(), "beast_error_already_active");
    const Value location = locationOf(call, beast);
    for (const auto& [key, record] : call.player.records("beast_unit").fields()) {
        if (severalMayBeActive(call, location))
            break; // the others stay active
        if (record["active"].truthy() && locationOf(call, call.findRow("Beast", "id", record["beast_id"])) == location)
            call.player.set("beast_unit", Key(key), {{"active", false}});
    }
    call.player.set("beast_unit", Key(beastKey(beast["id"].integer())), {{"active", true}});
    return {{"beast_id", beast["id"]}};
}

} // namespace

namespace {

/// The key of the player's beast of that unit, or none.
std::optional<std::string> beastOfUnit(const Player& owner, int unitId) {
    for (const auto& [key, record] : owner.records("beast_unit").fields()) {
        if (record["unit_id"].integer() == unitId)
            return std::string(key);
    }
    return std::nullopt;
}

/// The health the beast has regained at home since its regeneration last started, up to its full health.
double healthNow(const Value& record, double now) {
    const double regained = record["is_in_city"].truthy()
                                ? std::floor((now - record["regen_start_ts"].number()) * record["regen_rate"].number())
                                : 0;
    return std::min(record["max_count"].number(), record["count"].number() + std::max(0.0, regained));
}

} // namespace

bool isBeastUnit(const Player& owner, int unitId) {
    return beastOfUnit(owner, unitId).has_value();
}

void takeBeast(Call& call, int unitId, double count) {
    const std::optional<std::string> key = beastOfUnit(call.player, unitId);
    require(key.has_value(), "marchcontroller_not_enough_troops");
    const Value record = call.player.record("beast_unit", Key(*key));
    require(count <= 1 && record["is_in_city"].truthy() && healthNow(record, call.now) > 0,
            "marchcontroller_not_enough_troops");
    // Only the active beast marches, or any of them where all may be active at once; some locations keep theirs home.
    const Value location = locationOf(call, call.findRow("Beast", "id", record["beast_id"]));
    const Place* place = beastPlace(location);
    require(place && place->marches && (record["active"].truthy() || severalMayBeActive(call, location)),
            "marchcontroller_not_enough_troops");
    // A field set to false is cleared: the client counts a beast without `is_in_city` as away.
    call.player.set("beast_unit", Key(*key),
                    {{"count", healthNow(record, call.now)}, {"is_in_city", false}, {"army_id", kLeaving}});
}

void sendBeastsWith(Player& owner, const Value& march) {
    // Only a beast that was taken for a march goes with the one saved next: a rally's march also carries the
    // members' beasts, which leave the leader's own at home.
    for (const auto& [unitId, count] : march["troops"].fields()) {
        const std::optional<std::string> key = beastOfUnit(owner, Value(unitId).integer());
        if (key && owner.record("beast_unit", Key(*key))["army_id"].integer() == kLeaving)
            owner.set("beast_unit", Key(*key), {{"army_id", march["army_id"]}});
    }
}

void bringBeastsHome(Player& owner, int armyId, double since) {
    for (const auto& [key, record] : owner.records("beast_unit").fields()) {
        if (!record["is_in_city"].truthy() && record["army_id"].integer() == armyId)
            owner.set("beast_unit", Key(key), {{"is_in_city", true}, {"army_id", false}, {"regen_start_ts", since}});
    }
}

void addBeastRules(Rules& rules) {
    rules.actions["beast/unlock_beast"] = unlockBeast;
    rules.actions["beast/level_up_beast"] = levelUpBeast;
    rules.actions["beast/set_active_beast"] = activateBeast;
}

} // namespace veldrane::sandbox
