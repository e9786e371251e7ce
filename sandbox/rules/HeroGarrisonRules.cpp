#include "base/Strings.h"
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/BuildingRules.h"
#include "sandbox/rules/CityRules.h"
#include "sandbox/rules/HeroGarrison.h"
#include "sandbox/rules/HeroRules.h"

#include <optional>
#include <string>

namespace veldrane::sandbox {

namespace {

constexpr std::string_view kModel = "CityGarrisonSlot";
constexpr std::string_view kEnergyFeature = "HeroGarrisonEnergyRegenerationFeature";

std::string keyOf(int slotId) {
    return kCityKey + "." + std::to_string(slotId);
}

Value slotRow(const Call& call, int slotId) {
    const Value row = call.findRow("GarrisonSlot", "id", slotId);
    require(row.isPresent(), "garrison_slot_not_found");
    return row;
}

/// What a level asks for is met: the buildings that it names stand at their levels. A level that asks for anything
/// else stays closed, as the sample asks for nothing else.
bool levelOpens(const Call& call, const Value& level) {
    for (const auto& [uid, needed] : level["unlock_requirements"].fields()) {
        if (highestBuiltLevel(call, uid) < needed.integer())
            return false;
    }
    return true;
}

/// The highest level of the slot whose requirements, and those of each level below it, are met; 0 while closed.
int openLevel(const Call& call, const Value& row) {
    int level = 0;
    for (const Value& entry : row["levels"].items()) {
        if (!levelOpens(call, entry))
            break;
        ++level;
    }
    return level;
}

/// The slot of the city that holds the hero, or nothing.
std::optional<std::string> slotHolding(const Call& call, int heroId) {
    for (const auto& [key, slot] : call.player.records(kModel).fields()) {
        if (slot["hero_id"].integer() == heroId)
            return key;
    }
    return std::nullopt;
}

void station(Call& call, const std::string& key, int heroId) {
    call.player.set(kModel, key, {{"hero_id", heroId}});
}

/// Each slot keeps the level that the city's buildings open; a slot that closes sends its hero home.
void settleSlots(Call& call) {
    if (call.player.isBot())
        return;
    bool changed = false;
    for (const Value& row : call.content.sheet("GarrisonSlot").items()) {
        const std::string key = keyOf(row["id"].integer());
        const Value record = call.player.record(kModel, key);
        const int level = openLevel(call, row);
        if (record.isPresent() && record["slot_level"].integer() == level)
            continue;
        const int heroId = level > 0 && record.isPresent() ? record["hero_id"].integer() : 0;
        call.player.set(kModel, key, {{"hero_id", heroId}, {"slot_level", level}});
        changed = true;
    }
    if (changed)
        refreshCityBonuses(call);
}

/// With this on, the garrison's hero cells show each hero's energy once a bonus unlocks it (the garrison's second
/// level gives it), and offer the unlock until then. Players saved before it was turned on get it at their next login.
void openEnergyFeature(Call& call) {
    if (call.player.isBot() || call.player.record("GameFeatureCohort", "Global")[kEnergyFeature].truthy())
        return;
    call.player.set("GameFeatureCohort", "Global", {{kEnergyFeature, call.now}});
}

Value openSlot(const Call& call, int slotId) {
    slotRow(call, slotId);
    const Value record = call.player.record(kModel, keyOf(slotId));
    require(record.isPresent() && record["slot_level"].integer() > 0, "garrison_slot_locked");
    return record;
}

/// A hero who waits at home, neither leading nor stationed elsewhere, takes an empty open slot.
Value garrisonHero(Call& call) {
    const int slotId = call.integer("slot_id");
    const int heroId = call.integer("hero_id");
    const Value record = openSlot(call, slotId);
    require(record["hero_id"].integer() == 0, "garrison_slot_taken");
    const Value hero = heroOf(call, heroId);
    require(hero["is_active"].integer() != 1, "garrison_hero_leads");
    require(!slotHolding(call, heroId), "garrison_hero_stationed");
    require(heroAtHome(call, hero), "herocontroller_hero_not_available");
    station(call, keyOf(slotId), heroId);
    refreshCityBonuses(call);
    return Value::map();
}

Value ungarrisonHero(Call& call) {
    const int slotId = call.integer("slot_id");
    const Value record = openSlot(call, slotId);
    require(record["hero_id"].integer() == call.integer("hero_id"), "garrison_hero_not_stationed");
    station(call, keyOf(slotId), 0);
    refreshCityBonuses(call);
    return Value::map();
}

/// The hero stationed in the slot takes the lead, and the one who led takes the slot, while both are free at home.
Value swapHeroSlot(Call& call) {
    const int slotId = call.integer("slot_id");
    const int stationedId = call.integer("garrisoned_hero_id");
    const Value record = openSlot(call, slotId);
    require(stationedId > 0 && record["hero_id"].integer() == stationedId, "garrison_hero_not_stationed");
    const Value stationed = heroOf(call, stationedId);
    const int leaderId = activeHeroId(call);
    const Value leader = heroOf(call, leaderId);
    require(heroAtHome(call, stationed) && heroAtHome(call, leader), "herocontroller_hero_not_available");
    for (const auto& [key, other] : call.player.records("hero").fields()) {
        if (other["is_active"].integer() == 1)
            call.player.set("hero", key, {{"is_active", 0}});
    }
    call.player.set("hero", std::to_string(stationedId), {{"is_active", 1}});
    station(call, keyOf(slotId), leaderId);
    refreshCityBonuses(call);
    return Value::map();
}

} // namespace

std::vector<Value> HeroGarrison::boosting(const Call& call) {
    std::vector<Value> sources;
    for (const auto& [key, record] : call.player.records(kModel).fields()) {
        const int heroId = record["hero_id"].integer();
        const int level = record["slot_level"].integer();
        const Value hero = call.player.record("hero", std::to_string(heroId));
        if (heroId <= 0 || level <= 0 || !hero.isPresent())
            continue;
        const Value row = call.findRow("GarrisonSlot", "id", Value(strings::split(key, ".").back()).number());
        Value benefit = Value::map();
        const auto add = [&](const Value& benefits) {
            for (const auto& [uid, value] : benefits.fields())
                benefit.set(uid, benefit[uid].number() + value.number());
        };
        add(row["levels"].at(static_cast<std::size_t>(level) - 1)["benefits"]);
        add(heroLevelRow(call, heroId, hero["level"].integer(1))["garrison_benefits"]);
        sources.push_back({{"benefit", benefit}});
    }
    return sources;
}

void HeroGarrison::release(Call& call, int heroId) {
    if (const std::optional<std::string> key = slotHolding(call, heroId)) {
        station(call, *key, 0);
        refreshCityBonuses(call);
    }
}

void addHeroGarrisonRules(Rules& rules) {
    rules.onNewPlayer.push_back(settleSlots);
    rules.onNewPlayer.push_back(openEnergyFeature);
    rules.onLogin.push_back([](Call& call, Value&) { openEnergyFeature(call); });
    rules.onTick.push_back(settleSlots);
    rules.actions["hero/garrison_hero"] = garrisonHero;
    rules.actions["hero/ungarrison_hero"] = ungarrisonHero;
    rules.actions["hero/swap_hero_slot"] = swapHeroSlot;
}

} // namespace veldrane::sandbox
