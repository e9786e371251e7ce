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

/// The hero who led the blows earns the foe's experience for each of them, if it is free to: a captured or fallen
/// hero, or none, earns nothing. Returns what it earned.
double heroEarns(Call& call, int heroId, const Foe& foe, int blows) {
    const Value hero = heroId > 0 ? call.player.record("hero", std::to_string(heroId)) : Value();
    const double experience = foe.combat["hero_experience"].number(0) * blows;
    if (!hero.isPresent() || hero["status"].integer() != 0 || experience <= 0)
        return 0;
    giveHeroExperience(call, heroId, experience);
    return experience;
}

/// What the hero who led an army's blow learnt of it, as the hero's own hunt reports it: its name, its level before
/// and after, and the experience. Nothing when it earned nothing.
Value leaderEarns(Call& call, int heroId, const Foe& foe) {
    const int levelBefore = heroId > 0 ? call.player.record("hero", std::to_string(heroId))["level"].integer(1) : 1;
    const double experience = heroEarns(call, heroId, foe, 1);
    if (experience <= 0)
        return {};
    const Value risen = call.player.record("hero", std::to_string(heroId));
    return {{"hero_id", heroId},
            {"name", risen["name"]},
            {"level_before", levelBefore},
            {"level", risen["level"].integer(levelBefore)},
            {"experience", experience}};
}

/// The report of an army's fight with a creature or camp, which the army won whole, for each of `readers`: the
/// attacker's own troops, the hero who led them and what it learnt, the foe's health, and what they carried off.
struct FoeBattle {
    const Place& place;
    const Foe& foe;
    const Value& before;
    const Value& after;
    Value troops;
    int heroId = 0;
    Value loot;
    Value heroGain;
    /// The alliance's rally fought it, with every member's troops.
    bool rally = false;
};

void reportFoeBattle(Call& call, const FoeBattle& fight, const std::vector<int>& readers) {
    const bool beast = fight.before["overlay"].integer() == static_cast<int>(Overlay::Creature);
    const bool razed = slainBy(fight.before, fight.after);
    Value troops = Value::map();
    for (const auto& [unitId, count] : fight.troops.fields())
        troops.set(unitId, {{"sent", count.number()}, {"lost", 0}, {"survived", count.number()}});
    BattleReport battle{.attackerId = call.player.id(),
                        .result = BattleResult::AttackerWon,
                        .glorious = true,
                        .provinceId = fight.place.province,
                        .chunkId = fight.place.chunk,
                        .tileId = fight.place.tile,
                        .targetType = beast ? "creature" : "camp",
                        .attacker = {{"troops", troops}},
                        .defender = {{"troops", Value::map()}},
                        .loot = fight.loot,
                        .attackerHero = fight.heroId};
    ProfileStats::countBattle(call, battle);
    // A beast that still stands was struck, not beaten: its report says so rather than claim a victory. A camp that
    // stands was still raided, and its loot carried off.
    const char* const fell = beast ? "battlereport_beast_slain" : "battlereport_camp_razed";
    const char* const stood = beast ? "battlereport_beast_struck" : "battlereport_victory";
    const Value combat = {{"status", razed ? fell : stood},
                          {"result", static_cast<int>(battle.result)},
                          {"is_attacker", true},
                          {"target_type", battle.targetType},
                          {"province_id", fight.place.province},
                          {"chunk_id", fight.place.chunk},
                          {"tile_id", fight.place.tile}};
    const Value payload = {
        {"combat_info", combat},
        {"attacker", shownSide(call.kingdom, battle, true)},
        {"defender", battle.defender},
        {"attacker_name", call.player.record("empire", "1")["name"]},
        {"defender_name", ""},
        {"defender_name_key", fight.foe.object["display_name"].text(fight.foe.object["name"].text())},
        {"foe", foeEntry(fight.foe, fight.before, fight.after)},
        {"loot", fight.loot}};
    const Value preview = {
        {"title", fight.rally ? (beast ? "battlereport_title_rally_hunt" : "battlereport_title_rally_raid")
                              : (beast ? "battlereport_title_hunt" : "battlereport_title_raid")},
        {"title_data", Value::map()},
        {"subject", "battlereport_subject"},
        {"subject_data", placeOf(fight.place)},
        {"body", combat["status"]},
        {"body_data", Value::map()},
    };
    for (const int reader : readers) {
        Player* player = call.kingdom.player(reader);
        if (!player)
            continue;
        // The army came home whole from the fight, so the events count a battle won for each who fought it.
        Call own{
            .player = *player, .kingdom = call.kingdom, .content = call.content, .now = call.now, .rules = call.rules};
        scoreForEvents(own, kBattleRule, 1);
        // Only the leader's own report tells of its hero's experience: the other members' heroes stayed at home.
        Value ownPayload = payload;
        if (reader == call.player.id() && fight.heroGain.isPresent()) {
            ownPayload = deepCopy(payload);
            ownPayload.set("hero", fight.heroGain);
        }
        fileReportOfType(call.kingdom, call.now, reader, kBattleReportType, preview, ownPayload);
    }
}

/// A beast that the player's troops struck counts as hunted, slain or not, as the hero's blows do; a beast slain or
/// a camp razed counts as a kill.
void countHunt(Kingdom& kingdom, int userId, const Value& before, const Value& after) {
    if (before["overlay"].integer() == static_cast<int>(Overlay::Creature))
        ProfileStats::countMonsterHunted(kingdom, userId);
    if (slainBy(before, after))
        ProfileStats::countMonsterKilled(kingdom, userId);
}

} // namespace

void rewardHeroBlows(Call& call, const Place& place, const Value& before, int attacks, int heroId) {
    rewardHeroBlows(call, place, before, attacks, heroId, call.kingdom.record("tile", tileKey(place)));
}

void rewardHeroBlows(Call& call, const Place& place, const Value& before, int attacks, int heroId, const Value& after) {
    const Foe foe = foeOf(call, before);
    if (!foe.combat || attacks <= 0)
        return;
    const Value hero = call.player.record("hero", std::to_string(heroId));
    const double experience = heroEarns(call, heroId, foe, attacks);
    const double points = scoreForEvents(call, kCreatureRule, attacks);
    const bool slain = slainBy(before, after);
    ProfileStats::countMonsterHunted(call.kingdom, call.player.id());
    if (slain)
        ProfileStats::countMonsterKilled(call.kingdom, call.player.id());
    const Value spoils = slain ? giveSpoils(call, foe.combat["kill_rewards"]) : Value::map();
    const Value risen = call.player.record("hero", std::to_string(heroId));

    const Value payload = {
        {"foe", foeEntry(foe, before, after)},
        {"location", placeOf(place)},
        {"attacks", attacks},
        {"slain", slain},
        {"hero",
         {{"hero_id", heroId},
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
    countHunt(call.kingdom, call.player.id(), before, after);
    const Value heroGain = leaderEarns(call, march["hero_id"].integer(), foe);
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
    reportFoeBattle(call, {place, foe, before, after, march["troops"], march["hero_id"].integer(), loot, heroGain},
                    {call.player.id()});
}

void rewardRallyOnFoe(Call& call, const Place& place, const Value& before, const Value& troops, int heroId,
                      const std::vector<int>& members) {
    const Foe foe = foeOf(call, before);
    if (!foe.combat)
        return;
    const Value after = call.kingdom.record("tile", tileKey(place));
    for (const int member : members)
        countHunt(call.kingdom, member, before, after);
    const Value heroGain = leaderEarns(call, heroId, foe);
    reportFoeBattle(call, {place, foe, before, after, troops, heroId, Value::map(), heroGain, true}, members);
}

} // namespace veldrane::sandbox
