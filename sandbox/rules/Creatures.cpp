#include "sandbox/rules/Creatures.h"
#include "sandbox/rules/CityRules.h"
#include "sandbox/rules/Crafting.h"
#include "sandbox/rules/EventRules.h"
#include "sandbox/rules/HeroRules.h"
#include "sandbox/rules/Inventory.h"
#include "sandbox/rules/MailRules.h"
#include "sandbox/rules/ProfileStats.h"

#include <cmath>
#include <string>

namespace veldrane::sandbox {
namespace {

using namespace WorldLayout;

/// The report types of the client's report documents.
constexpr int kHeroPveReport = 43;
constexpr int kBattleReportType = 38;
constexpr int kHeroId = 1;

struct Foe {
    Value object;
    Value combat;
};

Foe foeOf(const Call& call, const Value& tile) {
    const Value object = call.findRow("WorldMapObjects", "id", tile["object_id"]);
    return {object, object ? call.findRow("WorldMapCombatObjects", "uid", object["ref_uid"]) : Value()};
}

bool slainBy(const Value& before, const Value& after) {
    return !before["death_time"].isPresent() && after["death_time"].isPresent();
}

/// Gives each of the spoils by what it is: a crafting material, an item, or a currency.
Value giveSpoils(Call& call, const Value& spoils) {
    Value given = Value::map();
    Value currencies = Value::map();
    for (const auto& [uid, amount] : spoils.fields()) {
        const double count = std::floor(amount.number());
        if (count <= 0)
            continue;
        if (const Value material = call.findRow("CraftResource", "uid", std::string(uid))) {
            setCraftStock(call, material["id"], craftStock(call, material["id"]) + count);
        } else if (call.findRow("FavorItem", "uid", std::string(uid))) {
            giveItems(call, uid, count);
        } else if (call.findRow("Currency", "uid", std::string(uid))) {
            currencies.set(uid, count);
        } else {
            continue;
        }
        given.set(uid, given[uid].number() + count);
    }
    if (!currencies.empty())
        credit(call, currencies);
    return given;
}

Value placeOf(const Place& place) {
    return {{"province_id", place.province}, {"chunk_id", place.chunk}, {"tile_id", place.tile}};
}

/// The foe as a report shows it: its name's text key, level, picture and health after the blows.
Value foeEntry(const Foe& foe, const Value& before, const Value& after) {
    const double most = after["max_health"].number(foe.combat["max_health"].number(1));
    return {{"object_id", foe.object["id"]},
            {"name", foe.object["display_name"].text(foe.object["name"].text())},
            {"type", foe.combat["type"]},
            {"level", before["level"].integer(foe.combat["level"].integer(1))},
            {"image", foe.object["image"]},
            {"health_before", before["health"].number(most)},
            {"health", after["health"].number(most)},
            {"max_health", most}};
}

} // namespace

void rewardHeroBlows(Call& call, const Place& place, const Value& before, int attacks) {
    rewardHeroBlows(call, place, before, attacks, call.kingdom.record("tile", tileKey(place)));
}

void rewardHeroBlows(Call& call, const Place& place, const Value& before, int attacks, const Value& after) {
    const Foe foe = foeOf(call, before);
    if (!foe.combat || attacks <= 0)
        return;
    const Value hero = call.player.record("hero", std::to_string(kHeroId));
    const double experience = foe.combat["hero_experience"].number(0) * attacks;
    if (hero.isPresent() && experience > 0)
        giveHeroExperience(call, kHeroId, experience);
    const double points = scoreForEvents(call, kCreatureRule, attacks);
    const bool slain = slainBy(before, after);
    ProfileStats::countMonsterHunted(call.kingdom, call.player.id());
    if (slain)
        ProfileStats::countMonsterKilled(call.kingdom, call.player.id());
    const Value spoils = slain ? giveSpoils(call, foe.combat["kill_rewards"]) : Value::map();
    const Value risen = call.player.record("hero", std::to_string(kHeroId));

    const Value payload = {
        {"foe", foeEntry(foe, before, after)},
        {"location", placeOf(place)},
        {"attacks", attacks},
        {"slain", slain},
        {"hero",
         {{"hero_id", kHeroId},
          {"name", risen["name"]},
          {"level_before", hero["level"].integer(1)},
          {"level", risen["level"].integer(1)},
          {"experience", experience}}},
        {"event_points", points},
        {"rewards", spoils},
    };
    const Value preview = {
        {"title", slain ? "heropvereport_title_slain" : "heropvereport_title"},
        {"title_data", Value::map()},
        {"subject", "heropvereport_subject"},
        {"subject_data", placeOf(place)},
        {"body", slain ? "heropvereport_body_slain" : "heropvereport_body"},
        {"body_data", Value::map()},
    };
    fileReportOfType(call.kingdom, call.now, call.player.id(), kHeroPveReport, preview, payload);
}

void rewardCampRaid(Call& call, Value& march, const Place& place, const Value& before) {
    rewardCampRaid(call, march, place, before, call.kingdom.record("tile", tileKey(place)));
}

void rewardCampRaid(Call& call, Value& march, const Place& place, const Value& before, const Value& after) {
    const Foe foe = foeOf(call, before);
    if (!foe.combat)
        return;
    const bool razed = slainBy(before, after);
    // A beast is hunted, a camp raided. A beast that the army struck counts as hunted, slain or not, as the hero's
    // blows do.
    const bool beast = before["overlay"].integer() == static_cast<int>(Overlay::Creature);
    if (beast)
        ProfileStats::countMonsterHunted(call.kingdom, call.player.id());
    if (razed)
        ProfileStats::countMonsterKilled(call.kingdom, call.player.id());
    // What the raiders carry is credited as they come home, as a raid's loot is.
    Value loot = Value::map();
    for (const Value& spoils : {foe.combat["raid_loot"], razed ? foe.combat["kill_rewards"] : Value()}) {
        for (const auto& [uid, amount] : spoils.fields()) {
            if (call.findRow("Currency", "uid", std::string(uid)) && amount.number() > 0)
                loot.set(uid, loot[uid].number() + std::floor(amount.number()));
        }
    }
    if (razed) {
        // Items and materials among the spoils are the player's at once.
        Value goods = Value::map();
        for (const auto& [uid, amount] : foe.combat["kill_rewards"].fields())
            if (!call.findRow("Currency", "uid", std::string(uid)))
                goods.set(uid, amount);
        giveSpoils(call, goods);
    }
    march.set("loot", loot);

    // The report says whether a beast was hunted or a camp raided.
    Value troops = Value::map();
    for (const auto& [unitId, count] : march["troops"].fields())
        troops.set(unitId, {{"sent", count.number()}, {"lost", 0}, {"survived", count.number()}});
    BattleReport battle{.attackerId = call.player.id(),
                        .result = BattleResult::AttackerWon,
                        .glorious = true,
                        .provinceId = place.province,
                        .chunkId = place.chunk,
                        .tileId = place.tile,
                        .targetType = beast ? "creature" : "camp",
                        .attacker = {{"troops", troops}},
                        .defender = {{"troops", Value::map()}},
                        .loot = loot,
                        .attackerHero = march["hero_id"].integer()};
    ProfileStats::countBattle(call, battle);
    // The army's report reads as a victory, so the events count a battle won.
    scoreForEvents(call, kBattleRule, 1);
    const char* const fell = beast ? "battlereport_beast_slain" : "battlereport_camp_razed";
    const Value combat = {{"status", razed ? fell : "battlereport_victory"},
                          {"result", static_cast<int>(battle.result)},
                          {"is_attacker", true},
                          {"target_type", battle.targetType},
                          {"province_id", place.province},
                          {"chunk_id", place.chunk},
                          {"tile_id", place.tile}};
    const Value payload = {{"combat_info", combat},
                           {"attacker", shownSide(call.kingdom, battle, true)},
                           {"defender", battle.defender},
                           {"attacker_name", call.player.record("empire", "1")["name"]},
                           {"defender_name", ""},
                           {"defender_name_key", foe.object["display_name"].text(foe.object["name"].text())},
                           {"foe", foeEntry(foe, before, after)},
                           {"loot", loot}};
    const Value preview = {
        {"title", beast ? "battlereport_title_hunt" : "battlereport_title_raid"},
        {"title_data", Value::map()},
        {"subject", "battlereport_subject"},
        {"subject_data", placeOf(place)},
        {"body", combat["status"]},
        {"body_data", Value::map()},
    };
    fileReportOfType(call.kingdom, call.now, call.player.id(), kBattleReportType, preview, payload);
}

} // namespace veldrane::sandbox
