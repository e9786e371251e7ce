/*
 * Keeps one shared run per alliance and cave, stored in the kingdom's `apc_run` records, and moves
 * it along by both player actions and the clock. The actions find the caller's run through
 * `visitOf`, change it and store it again, while the kingdom tick calls `endDueRounds`, which
 * hands the runs whose time is up to `endRound`. Choosing an ability only notes it on the hero;
 * blows, healing, rewards and level changes wait for the end of the round. Those who entered, as
 * heroes or as spectators, watch the run's topic and hear of each step there. The code relies on a
 * copied `Value` sharing its table: a change made through a local such as `heroes` is also a
 * change to the run, and `deepCopy` is used where a snapshot is wanted.
 */
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/Alliances.h"
#include "sandbox/rules/Inventory.h"
#include "sandbox/rules/MailRules.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

// The alliance cave: a run of the alliance's heroes through the cave's levels, fought in rounds that a timer ends.
// The alliance's bots send their heroes in with the first member and choose their actions each round.

namespace veldrane::sandbox {

namespace {

// Bots' heroes count as well, so a run that started with four of them has room for sixteen more.
constexpr int kMemberLimit = 20;
// An upper bound: an alliance with fewer bots sends those it has.
constexpr int kBotHeroes = 4;
constexpr double kHeroHp = 1000;
// Taken by one monster from each hero it strikes in a round, so two living monsters can cost the
// same hero 120.
constexpr double kMonsterDamage = 60;
constexpr int kLevelClearedReport = 64;

// Alliance 12 in cave 3 gives "12.3". The run, its counter and its topic are all built on this
// key, so an alliance has at most one run per cave at a time.
std::string runKeyOf(const Value& allianceId, int caveId) {
    return allianceId.text() + "." + std::to_string(caveId);
}

std::string topicOf(const std::string& runKey) {
    return "apc." + runKey;
}

// `endDueRounds` treats zero or less as no timer at all.
double roundSeconds(ContentServer& content) {
    return content.sheet("AlliancePrizeCaveSheetConstants")["DEFAULT_SECONDS_PER_ROUND"].number();
}

Value caveRow(const Call& call, int caveId) {
    return call.row("AlliancePrizeCaveDef", "id", caveId);
}

// Builds fresh, unhurt monsters for a level. Levels count from 1 and the list from 0, so level 1
// reads entry 0; callers must pass a level of at least 1. The level's table maps a monster's uid
// to its slot, and the uid is looked up in the monster sheet; a uid without a row there adds no
// monster.
Value levelMonsters(ContentServer& content, const Value& cave, int level) {
    Value monsters = Value::list();
    const Value entry = cave["levels"].at(static_cast<std::size_t>(level - 1));
    for (const auto& [uid, slot] : entry["monsters"].fields()) {
        for (const Value& monster : content.sheet("AlliancePrizeCaveMonsterDef").items()) {
            if (monster["uid"] == uid)
                monsters.push({{"slot_id", slot},
                               {"monster_def_id", monster["id"]},
                               {"damage_taken", 0},
                               {"condition_ids", Value::list()}});
        }
    }
    return monsters;
}

// Makes a hero at full health with no action chosen. The hero shown is the first among the
// player's records, or id 1 when the player has none or cannot be found.
Value heroOf(Call& call, int userId) {
    Player* player = Alliances::playerOf(call, userId);
    int heroId = 1;
    if (player) {
        for (const auto& [key, hero] : player->records("hero").fields()) {
            heroId = hero["id"].integer();
            break;
        }
    }
    return {{"user_id", userId},
            {"hero_id", heroId},
            {"name", Alliances::nameOf(call, userId)},
            {"pending_ability_id", 0},
            {"condition_ids", Value::list()},
            {"hp_max", kHeroHp},
            {"damage_taken", 0},
            {"normalized_hp", 1},
            {"stamina_used", 0},
            {"is_alive", true}};
}

/// The heroes are kept by user id, and a table's size counts only its list.
int heroCount(const Value& heroes) {
    int count = 0;
    for ([[maybe_unused]] const auto& [user, hero] : heroes.fields())
        ++count;
    return count;
}

Value heroList(const Value& run) {
    Value list = Value::list();
    for (const auto& [user, hero] : run["heroes"].fields())
        list.push(hero);
    return list;
}

// The whole state of the run, for a client that has just arrived and has heard none of the earlier
// messages. Heroes and spectators get the same answer; the hero count includes the bots.
Value enterReply(const Value& run, int caveId) {
    return {{"run_number", run["run_number"]},
            {"cave_start_ts", run["cave_start_ts"]},
            {"round_start_ts", run["round_start_ts"]},
            {"level_id", run["level_id"]},
            {"round_id", run["round_id"]},
            {"progress", run["progress"]},
            {"hero_count_subscribed", heroCount(run["heroes"])},
            {"cave_id", caveId},
            {"monsters", run["monsters"]},
            {"heroes", heroList(run)},
            {"spectator_count", static_cast<int>(run["spectators"].size())}};
}

// What the actions need to know about the caller's cave. `run` is absent while no run is going on,
// so it must be tested before use; `startRun` fills it in.
struct Visit {
    Value alliance;
    int caveId = 0;
    std::string key;
    Value run;
};

// The common first step of the cave's actions: it refuses a player without an alliance and looks
// up the run, but neither starts nor changes one.
Visit visitOf(Call& call) {
    Visit visit;
    visit.alliance = Alliances::allianceOf(call, call.player.id());
    require(visit.alliance.isPresent(), "apc_not_in_alliance");
    visit.caveId = call.integer("cave_id");
    caveRow(call, visit.caveId);
    visit.key = runKeyOf(visit.alliance["id"], visit.caveId);
    visit.run = call.kingdom.record("apc_run", visit.key);
    return visit;
}

/// A run starts with its first visitor; the alliance's bots send their heroes with it.
Value startRun(Call& call, Visit& visit) {
    const Value cave = caveRow(call, visit.caveId);
    Value heroes = Value::map();
    int bots = 0;
    for (const Value& member : Alliances::membersOf(call, visit.alliance)) {
        const int user = member["user_id"].integer();
        if (bots < kBotHeroes && call.kingdom.isBot(user)) {
            heroes.set(Key(std::to_string(user)), heroOf(call, user));
            ++bots;
        }
    }
    // The counter has a record of its own because the run's record is removed when the last level
    // is cleared. The next run thus gets a new number: after run 1 comes run 2.
    const Value previous = call.kingdom.record("apc_run_count", visit.key);
    const int number = previous["count"].integer() + 1;
    call.kingdom.set("apc_run_count", visit.key, {{"count", number}});
    // Stores the run at once and puts it into the caller's `visit`, so that the caller can go on
    // as if the run had been there before.
    visit.run = call.kingdom.set("apc_run", visit.key,
                                 {{"run_number", number},
                                  {"alliance_id", visit.alliance["id"]},
                                  {"cave_id", visit.caveId},
                                  {"cave_start_ts", call.now},
                                  {"round_start_ts", call.now},
                                  {"level_id", 1},
                                  {"round_id", 1},
                                  {"progress", 0},
                                  {"monsters", levelMonsters(call.content, cave, 1)},
                                  {"heroes", heroes},
                                  {"spectators", Value::list()}});
    return visit.run;
}

// Puts a new list in place of the old one, so a list read from the run before this call is out of
// date. An id that is not listed changes nothing.
void removeSpectator(Value& run, int userId) {
    Value kept = Value::list();
    for (const Value& spectator : run["spectators"].items()) {
        if (spectator.integer() != userId)
            kept.push(spectator);
    }
    run.set("spectators", kept);
}

// Starts the run if need be, then adds the caller's hero. A caller whose hero is already in the
// run pays nothing again and keeps the hero's damage, so a client may repeat the call to get the
// state back.
Value enterCave(Call& call) {
    Visit visit = visitOf(call);
    if (!visit.run)
        startRun(call, visit);
    const std::string own = std::to_string(call.player.id());
    if (!visit.run["heroes"][own].isPresent()) {
        // Checked before the costs are taken, so that a player turned away from a full cave loses
        // no items.
        require(heroCount(visit.run["heroes"]) < kMemberLimit, "apc_cave_full");
        for (const auto& [uid, amount] : caveRow(call, visit.caveId)["run_costs"].fields())
            takeItems(call, uid, amount.number());
        Value heroes = visit.run["heroes"];
        heroes.set(Key(own), heroOf(call, call.player.id()));
        call.kingdom.publish(topicOf(visit.key), "hero_enter", heroOf(call, call.player.id()));
    }
    // A spectator who joins the fight stops being counted as one.
    removeSpectator(visit.run, call.player.id());
    call.kingdom.set("apc_run", visit.key, visit.run);
    call.kingdom.watch(call.player.id(), topicOf(visit.key), true);
    return enterReply(visit.run, visit.caveId);
}

// Starts a run as `enterCave` does, but costs nothing and has no limit on places.
Value spectatorEnter(Call& call) {
    Visit visit = visitOf(call);
    if (!visit.run)
        startRun(call, visit);
    // Removed first and then added, so that a repeated call does not list the same spectator
    // twice. The list is read after this, since the removal replaces it.
    removeSpectator(visit.run, call.player.id());
    Value spectators = visit.run["spectators"];
    spectators.push(call.player.id());
    call.kingdom.set("apc_run", visit.key, visit.run);
    call.kingdom.watch(call.player.id(), topicOf(visit.key), true);
    call.kingdom.publish(
        topicOf(visit.key), "spectator_enter",
        {{"cave_id", visit.caveId}, {"spectator_count", static_cast<int>(visit.run["spectators"].size())}});
    return enterReply(visit.run, visit.caveId);
}

Value leaveCave(Call& call) {
    Visit visit = visitOf(call);
    // Done before the test for a run, so that a player who leaves after the run has ended stops
    // watching too. Leaving does not end the run: `endRound` does that when the last level is
    // cleared.
    call.kingdom.watch(call.player.id(), topicOf(visit.key), false);
    if (!visit.run)
        return {};
    const std::string own = std::to_string(call.player.id());
    if (visit.run["heroes"][own].isPresent()) {
        // Taken out, not marked: the place is free again and the rounds only meet heroes that are there.
        Value heroes = visit.run["heroes"];
        heroes.set(Key(own), Value());
        call.kingdom.set("apc_run", visit.key, visit.run);
        call.kingdom.publish(topicOf(visit.key), "hero_leave",
                             {{"user_id", call.player.id()}, {"name", Alliances::nameOf(call, call.player.id())}});
    }
    return {};
}

Value spectatorLeave(Call& call) {
    Visit visit = visitOf(call);
    call.kingdom.watch(call.player.id(), topicOf(visit.key), false);
    if (!visit.run)
        return {};
    removeSpectator(visit.run, call.player.id());
    call.kingdom.set("apc_run", visit.key, visit.run);
    // Sent after the removal, so the count no longer includes the one who left.
    call.kingdom.publish(
        topicOf(visit.key), "spectator_leave",
        {{"cave_id", visit.caveId}, {"spectator_count", static_cast<int>(visit.run["spectators"].size())}});
    return {};
}

// Gives only the user ids, and an empty list when no run is going on; asking does not start one.
Value heroListOf(Call& call) {
    Visit visit = visitOf(call);
    Value list = Value::list();
    if (visit.run) {
        for (const auto& [user, hero] : visit.run["heroes"].fields())
            list.push({{"user_id", hero["user_id"]}});
    }
    return list;
}

/// A hero's full health: its record's, or the cave's standard for a record without one.
double heroHpOf(const Value& hero) {
    return hero["hp_max"].number() > 0 ? hero["hp_max"].number() : kHeroHp;
}

/// A hero at no health left neither acts nor is struck nor healed until the run ends.
bool isDown(const Value& hero) {
    return hero["damage_taken"].number() >= heroHpOf(hero);
}

// Pays for an ability and notes it on the hero; its effect comes when `endRound` passes the hero
// to `heroTargets`. A second choice in the same round replaces the first, and its items are taken
// as well.
Value selectAbility(Call& call) {
    Visit visit = visitOf(call);
    const std::string own = std::to_string(call.player.id());
    require(visit.run && visit.run["heroes"][own].isPresent(), "apc_not_in_cave");
    // A fallen hero sits the rounds out, so it is refused before the ability's items are taken.
    require(!isDown(visit.run["heroes"][own]), "apc_hero_down");
    const Value ability = call.row("AlliancePrizeCaveAbilityDef", "id", call.integer("ability_id"));
    for (const auto& [uid, amount] : ability["use_costs"].fields())
        takeItems(call, uid, amount.number());
    Value hero = visit.run["heroes"][own];
    hero.set("pending_ability_id", ability["id"]);
    call.kingdom.set("apc_run", visit.key, visit.run);
    // A snapshot, since `endRound` later changes the hero's own table.
    Value payload = deepCopy(hero);
    call.kingdom.publish(topicOf(visit.key), "hero_select_ability", payload);
    return {};
}

// Full health comes from the content, not from the run. A monster whose definition is not found
// has 0, so it counts as beaten: it is not struck, does not strike and does not hold up the level.
Value hpOf(ContentServer& content, const Value& monster) {
    for (const Value& row : content.sheet("AlliancePrizeCaveMonsterDef").items()) {
        if (row["id"] == monster["monster_def_id"])
            return row["hp"];
    }
    return 0;
}

/// The targets of one hero's action against the level's monster, or on its fellow heroes. A blow takes no more than
/// the health that the monster has left, and a monster that has none is struck no more.
Value heroTargets(ContentServer& content, const Value& hero, Value& monsters, Value& heroes) {
    Value targets = Value::list();
    Value ability;
    for (const Value& row : content.sheet("AlliancePrizeCaveAbilityDef").items()) {
        if (row["id"] == hero["pending_ability_id"])
            ability = row;
    }
    if (!ability)
        return targets;
    // A healing ability does nothing else: it returns before conditions and damage. It reaches
    // every standing hero, the one who acts included, and gives back no more than was lost: a heal
    // of 200 on a hero with 60 damage counts as 60.
    if (ability["heal"].number() > 0) {
        for (const auto& [user, other] : heroes.fields()) {
            Value healed = other;
            if (isDown(healed))
                continue;
            const double amount = std::min(ability["heal"].number(), healed["damage_taken"].number());
            healed.set("damage_taken", healed["damage_taken"].number() - amount);
            targets.push({{"type", 2}, {"user_id", healed["user_id"]}, {"name", healed["name"]}, {"amount", amount}});
        }
        return targets;
    }
    if (ability["condition_id"].isPresent())
        targets.push({{"type", 3},
                      {"user_id", hero["user_id"]},
                      {"name", hero["name"]},
                      {"condition_id", ability["condition_id"]},
                      {"ability_def_id", ability["id"]},
                      {"immediate", true}});
    // One blow strikes every living monster of the level, each for the full damage.
    for (Value monster : monsters.items()) {
        const double left = hpOf(content, monster).number() - monster["damage_taken"].number();
        if (left <= 0)
            continue;
        // `left` is above zero here, as `std::clamp` needs its lower bound not to exceed the upper
        // one. An ability without damage gives a blow of 0.
        const double amount = std::clamp(ability["damage"].number(), 0.0, left);
        monster.set("damage_taken", monster["damage_taken"].number() + amount);
        targets.push({{"type", 1}, {"slot_id", monster["slot_id"]}, {"amount", amount}});
    }
    return targets;
}

/// Every hero's owner hears of the level that the heroes cleared together: the cave, the level, whether it was the
/// last, what the owner won and who fought beside them.
void fileLevelReports(Kingdom& kingdom, double now, const Value& cave, int level, bool last, const Value& results) {
    Value heroes = Value::list();
    for (const Value& result : results.items())
        heroes.push(result["name"]);
    const Value preview = {
        {"title", "apcreport_title"},
        {"title_data", {{"level", level}}},
        {"subject", "apcreport_subject"},
        {"subject_data", Value::map()},
        {"body", last ? "apcreport_body_complete" : "apcreport_body"},
        {"body_data", Value::map()},
    };
    for (const Value& result : results.items())
        fileReportOfType(kingdom, now, result["user_id"].integer(), kLevelClearedReport, preview,
                         {{"cave_id", cave["id"]},
                          {"name", cave["cave_name"]},
                          {"level", level},
                          {"levels", static_cast<int>(cave["levels"].size())},
                          {"cave_complete", last},
                          {"rewards", result["rewards"]},
                          {"heroes", heroes}});
}

/// Ends a round: the heroes with an action act, the monster strikes back, and the level or the run may end.
void endRound(Kingdom& kingdom, ContentServer& content, double now, Value run) {
    const std::string key = runKeyOf(run["alliance_id"], run["cave_id"].integer());
    const std::string topic = topicOf(key);
    Value heroes = run["heroes"];
    Value monsters = run["monsters"];
    // Each acting hero with the targets of its action. The hero shares its table with the run, so
    // the blows that follow show up here too.
    std::vector<std::pair<Value, Value>> acts;
    for (const auto& [user, hero] : heroes.fields()) {
        Value acting = hero;
        if (isDown(acting)) {
            acting.set("pending_ability_id", 0);
            continue;
        }
        // Bots without a choice use ability 1 and pay no items for it. A player's hero without a
        // choice does not act this round.
        if (kingdom.isBot(acting["user_id"].integer()) && acting["pending_ability_id"].integer() <= 0)
            acting.set("pending_ability_id", 1);
        if (acting["pending_ability_id"].integer() > 0)
            acts.emplace_back(acting, heroTargets(content, acting, monsters, heroes));
    }
    Value monsterActors = Value::list();
    for (const Value& monster : monsters.items()) {
        // A copy, so that the full health and the targets go into the message but not into the
        // stored run.
        Value actor = deepCopy(monster);
        actor.set("hp_max", hpOf(content, monster));
        Value targets = Value::list();
        // The heroes have already acted, so a monster beaten in this round does not strike back;
        // it is still reported, with no targets.
        if (monster["damage_taken"].number() < hpOf(content, monster).number()) {
            // The monster turns on the players' heroes before the bots', so that a player in the cave feels it.
            std::vector<Value> standing;
            for (const bool bots : {false, true}) {
                for (const auto& [user, hero] : heroes.fields()) {
                    if (!isDown(hero) && kingdom.isBot(hero["user_id"].integer()) == bots)
                        standing.push_back(hero);
                }
            }
            // A monster strikes up to three heroes. With two players and four bots standing, it
            // strikes both players and one bot.
            for (std::size_t index = 0; index < std::min<std::size_t>(standing.size(), 3); ++index) {
                Value hit = standing[index];
                // The blow stops at the health that is left. A hero of 1000 has taken 960 after
                // sixteen full blows, so the seventeenth counts as 40 and fells it.
                const double amount = std::min(kMonsterDamage, heroHpOf(hit) - hit["damage_taken"].number());
                hit.set("damage_taken", hit["damage_taken"].number() + amount);
                targets.push({{"type", 1}, {"user_id", hit["user_id"]}, {"name", hit["name"]}, {"amount", amount}});
            }
        }
        actor.set("targets", targets);
        monsterActors.push(actor);
    }
    // Must follow the monsters' blows and come before the copies for the message. A hero with 60
    // damage of 1000 stands at 0.94, and one at 0 is no longer alive.
    for (const auto& [user, hero] : heroes.fields()) {
        Value settled = hero;
        settled.set("normalized_hp", std::max(0.0, 1 - settled["damage_taken"].number() / heroHpOf(settled)));
        settled.set("is_alive", !isDown(settled));
    }
    // An actor's record tells how the hero stands after the round, the monster's blows included.
    Value heroActors = Value::list();
    for (const auto& [hero, targets] : acts) {
        Value actor = deepCopy(hero);
        actor.set("targets", targets);
        heroActors.push(actor);
    }
    // Every monster must be beaten. A level without monsters is not cleared, since otherwise the
    // loop would have nothing to object to.
    bool cleared = monsters.size() > 0;
    for (const Value& monster : monsters.items())
        cleared = cleared && monster["damage_taken"].number() >= hpOf(content, monster).number();
    // Published before the level and the choices change, so it describes the round just fought,
    // including the abilities used.
    kingdom.publish(topic, "round_complete",
                    {{"cave_id", run["cave_id"]},
                     {"cave_start_ts", run["cave_start_ts"]},
                     {"level_id", run["level_id"]},
                     {"round_id", run["round_id"]},
                     {"progress", run["progress"]},
                     {"hero_count_subscribed", heroCount(heroes)},
                     {"heroes", heroActors},
                     {"monsters", monsterActors}});
    // Without this, a hero would repeat its action in the next round without paying for it.
    for (const auto& [user, hero] : heroes.fields()) {
        Value cleared_ = hero;
        cleared_.set("pending_ability_id", 0);
    }
    if (cleared) {
        // The tick has no `Call` to look the row up with, so the sheet is searched here.
        const Value cave = [&] {
            for (const Value& row : content.sheet("AlliancePrizeCaveDef").items()) {
                if (row["id"] == run["cave_id"])
                    return row;
            }
            return Value();
        }();
        const int level = run["level_id"].integer();
        // In a cave of three levels, clearing level 2 goes on to level 3, and clearing level 3
        // ends the run.
        const bool last = level >= static_cast<int>(cave["levels"].size());
        Value results = Value::list();
        // Everyone whose hero is still in the run is rewarded, fallen heroes included, with as
        // many items as the level's number: three for level 3. Bots appear in the results but are
        // given no items.
        for (const auto& [user, hero] : heroes.fields()) {
            const int userId = hero["user_id"].integer();
            const Value rewards{{"pi_speedup_15m", level}};
            if (Player* player = kingdom.player(userId); player && !kingdom.isBot(userId)) {
                // Giving items needs a `Call`, so one is made up for the hero's owner.
                Call call{.player = *player, .kingdom = kingdom, .content = content, .now = now};
                giveItems(call, "pi_speedup_15m", level);
            }
            results.push({{"user_id", userId}, {"name", hero["name"]}, {"rewards", rewards}});
        }
        fileLevelReports(kingdom, now, cave, level, last, results);
        kingdom.publish(topic, "level_complete",
                        {{"cave_id", run["cave_id"]},
                         {"level_id", level},
                         {"results", results},
                         {"cave_complete", last},
                         {"cave_expired", false}});
        // With the run gone there is no next round to announce. The next visitor starts a new run
        // at level 1.
        if (last) {
            kingdom.remove("apc_run", key);
            return;
        }
        run.set("level_id", level + 1);
        // The common step below adds one, so the new level begins at round 1, the number that
        // `level_start` announces. `progress` is the number of levels cleared.
        run.set("round_id", 0);
        run.set("progress", level);
        run.set("monsters", levelMonsters(content, cave, level + 1));
        kingdom.publish(
            topic, "level_start",
            {{"cave_id", run["cave_id"]}, {"level_id", level + 1}, {"round_id", 1}, {"monsters", run["monsters"]}});
    }
    run.set("round_id", run["round_id"].integer() + 1);
    // Counted from the tick that ended the round, not from the moment it was due. With rounds of
    // 20 seconds begun at 100, a tick at 125 ends the round and the next is due at 145. Late ticks
    // thus lengthen a round, and one tick ends at most one round of a run.
    run.set("round_start_ts", now);
    kingdom.set("apc_run", key, run);
    kingdom.publish(topic, "round_start", {{"cave_id", run["cave_id"]}, {"round_start_ts", now}});
}

void endDueRounds(Kingdom& kingdom, ContentServer& content, const Rules&, double now) {
    const double length = roundSeconds(content);
    // Without a length every round would be due at once, and each tick would end one.
    if (length <= 0)
        return;
    for (const Value& run : kingdom.records("apc_run")) {
        if (run["round_start_ts"].number() + length <= now)
            endRound(kingdom, content, now, run);
    }
}

} // namespace

void addAllianceCaveRules(Rules& rules) {
    // Marks real players as having the cave, from the time they joined, and only if the content
    // has any caves.
    rules.onNewPlayer.push_back([](Call& call) {
        if (call.player.isBot() || call.content.sheet("AlliancePrizeCaveDef").empty())
            return;
        call.player.set("GameFeatureCohort", "Global", {{"AlliancePrizeCaveFeature", call.now}});
    });
    rules.onKingdomTick.push_back(endDueRounds);
    rules.actions["alliance_prize_cave/enter_cave"] = enterCave;
    rules.actions["alliance_prize_cave/spectator_enter_cave"] = spectatorEnter;
    rules.actions["alliance_prize_cave/leave_cave"] = leaveCave;
    rules.actions["alliance_prize_cave/spectator_leave_cave"] = spectatorLeave;
    // Changes nothing: it only answers, or refuses as `visitOf` does, for instance once the player
    // has left the alliance.
    rules.actions["alliance_prize_cave/ping_cave"] = [](Call& call) {
        visitOf(call);
        return Value();
    };
    // Copies the handler as it stands, so it must come after the line that registers `ping_cave`.
    rules.actions["alliance_prize_cave/spectator_ping_cave"] = rules.actions["alliance_prize_cave/ping_cave"];
    rules.actions["alliance_prize_cave/get_hero_list"] = heroListOf;
    rules.actions["alliance_prize_cave/select_ability"] = selectAbility;
    // Kept per hero among the player's own records rather than in a run, so the settings outlast
    // the run.
    rules.actions["apcautoplaysettings/set"] = [](Call& call) {
        const std::string heroId = call.text("hero_id");
        call.player.set("ApcAutoPlaySyncedSettings", heroId,
                        {{"hero_id", heroId}, {"settings", call.json("settings")}});
        return Value();
    };
}

} // namespace veldrane::sandbox
