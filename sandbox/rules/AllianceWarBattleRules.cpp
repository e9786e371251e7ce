#include "sandbox/rules/AllianceWarSteps.h"

#include "sandbox/rules/Alliances.h"
#include "sandbox/rules/Creatures.h"
#include "sandbox/rules/DueIndex.h"
#include "sandbox/rules/HostilePolicy.h"
#include "sandbox/rules/MapRules.h"
#include "sandbox/rules/Marches.h"
#include "sandbox/rules/RuinMarches.h"
#include "sandbox/rules/Wonders.h"

#include <cmath>

// A rally on its way and at its target: the leader's march with every member's troops, the one battle there, and the
// survivors' way home.

namespace veldrane::sandbox {
namespace {

using namespace Alliances;

/// Adds the second troops to the first, unit by unit.
void addTroops(Value& sum, const Value& troops) {
    for (const auto& [unitId, count] : troops.fields())
        sum.set(unitId, sum[unitId].number() + count.number());
}

/// The slots whose members stand ready at the rally point, the leader's first.
std::vector<Value> readySlots(const Value& war) {
    std::vector<Value> ready;
    for (const auto& [id, slot] : war["slots"].fields())
        if (slot["status"].integer() == kSlotReady)
            ready.push_back(slot);
    return ready;
}

/// Each member's share of the survivors: of each unit what it sent times the share that came through, rounded down;
/// what the rounding leaves goes to the first member who sent that unit.
std::vector<Value> sharesOf(const std::vector<Value>& sent, const Value& total, const Value& survivors) {
    std::vector<Value> shares;
    for (std::size_t i = 0; i < sent.size(); ++i)
        shares.push_back(Value::map());
    for (const auto& [unitId, count] : total.fields()) {
        const double left = survivors[unitId].number();
        double given = 0;
        std::optional<std::size_t> first;
        for (std::size_t i = 0; i < sent.size(); ++i) {
            const double own = sent[i][unitId].number();
            if (own <= 0)
                continue;
            first = first.value_or(i);
            const double share = std::floor(own * left / count.number());
            shares[i].set(unitId, share);
            given += share;
        }
        if (first && left > given)
            shares[*first].set(unitId, shares[*first][unitId].number() + left - given);
    }
    for (Value& share : shares) {
        Value kept = Value::map();
        for (const auto& [unitId, count] : share.fields())
            if (count.number() > 0)
                kept.set(unitId, count);
        share = kept;
    }
    return shares;
}

/// The battle of a rally's troops at its target, by the kind of war: a city's defenders, a ruin's guards, or the
/// blows on a creature or a computer-held city, from which the rally comes home whole. The whole rally fights with
/// its leader's bonuses and those of the hero who leads it.
Battle battleOfRally(Call& call, int warType, const Value& troops, const WorldLayout::Place& target,
                     const std::vector<int>& allies, int hero) {
    if (warType == kTypeControlPoint)
        return RuinMarches::fightForRuin(call, troops, target, allies, hero);
    if (warType == kTypeWonder)
        return Wonders::fightForWonder(call, troops, target, allies, hero);
    if (warType == kTypeCreature || warType == kTypePveCity) {
        strikeWithArmy(call, target, troops, hero);
        return {"victory", troops, Value::map()};
    }
    return fightCity(call, {{"troops", troops}, {"war", true}, {"hero_id", hero}}, target, allies);
}

/// Whether the rally's target, as the rally reaches it, is one that the kingdom spares from it, though it was a foe's
/// when the rally began: a city whose lord has joined the rally's alliance or raised a truce on the way, a ruin that
/// the leader or an ally has come to hold, a wonder that the leader's alliance has taken. All then go home whole.
bool sparedOnArrival(Call& call, int warType, const WorldLayout::Place& target) {
    const Value tile = call.kingdom.record("tile", WorldLayout::tileKey(target));
    switch (warType) {
    case kTypeCity: {
        const Player* defender = call.kingdom.player(tile["user_id"].integer());
        return defender && hostileActRefused(call, *defender, {.act = HostileAct::Rally});
    }
    case kTypeControlPoint: return RuinMarches::isRuin(tile) && RuinMarches::sparesHolder(call, tile);
    case kTypeWonder: return Wonders::heldByOwnAlliance(call, target);
    default: return false;
    }
}

/// The rally reaches its target: one battle of every member's troops, a report for each member and the defender, and
/// each member's survivors on their way home, the leader's with the loot.
void fight(Call& call, const Value& war) {
    const std::vector<Value> slots = readySlots(war);
    std::vector<Value> marches;
    std::vector<Value> sent;
    std::vector<int> allies;
    Value total = Value::map();
    for (const Value& slot : slots) {
        marches.push_back(memberMarch(call, slot));
        sent.push_back(slot["troops"]);
        addTroops(total, slot["troops"]);
        if (slot["user_id"].integer() != call.player.id())
            allies.push_back(slot["user_id"].integer());
    }
    const WorldLayout::Place target = placeOf(war["target"]);
    const int warType = war["war_type"].integer();
    const bool spared = sparedOnArrival(call, warType, target);
    const int hero = memberMarch(call, war["slots"]["1"])["hero_id"].integer();
    const Value before = deepCopy(call.kingdom.record("tile", WorldLayout::tileKey(target)));
    const Battle battle = spared ? Battle{.survivors = total, .loot = Value::map()}
                                 : battleOfRally(call, warType, total, target, allies, hero);
    // A rally on a creature or a computer-held city counts for each member whose troops struck it, as an army's own
    // attack does, and each of them hears of it.
    if ((warType == kTypeCreature || warType == kTypePveCity) && !spared) {
        std::vector<int> members;
        for (const Value& slot : slots)
            members.push_back(slot["user_id"].integer());
        rewardRallyOnFoe(call, target, before, total, hero, members);
    }
    const bool won = battle.outcome == "victory" || battle.outcome == "total_victory";
    const bool holds = warType == kTypeControlPoint && won;
    const std::vector<Value> shares = sharesOf(sent, total, battle.survivors);
    for (std::size_t i = 0; i < slots.size(); ++i) {
        Player* member = call.kingdom.player(slots[i]["user_id"].integer());
        Value march = marches[i];
        if (!member || !march.isPresent())
            continue;
        march.set("troops", shares[i]);
        march.set("outcome", battle.outcome);
        march.set("dest_province_id", target.province);
        march.set("dest_chunk_id", target.chunk);
        march.set("dest_tile_id", target.tile);
        march.set("dest_object_type", call.kingdom.record("tile", WorldLayout::tileKey(target))["overlay"].integer());
        if (member->id() == call.player.id())
            march.set("loot", battle.loot);
        Call home = callAs(call, *member);
        if (troopCount(shares[i]) <= 0)
            endMarch(call.kingdom, *member, march);
        else if (holds && member->id() == call.player.id())
            RuinMarches::holdWith(home, *member, march, target);
        else
            turnHome(home, march, call.now + kBattleSeconds);
    }
    // A city that the war beats wears the war's emoji over it for a while, from the battle on.
    if (warType == kTypeCity && !spared && won && war["defeat_emoji"].integer(0) > 0)
        call.kingdom.set("tile", WorldLayout::tileKey(target),
                         {{"defeat_emoji", war["defeat_emoji"].integer()}, {"defeat_emoji_ts", call.now}});
    // A wonder that the rally beats is its alliance's, and its leader the province's king.
    if (warType == kTypeWonder && won)
        Wonders::crown(call, target);
    // Once, when the tile is as the battle left it: a map takes one change of a tile at a time.
    if (!spared)
        publishTile(call.kingdom, target, call.now);
}

} // namespace

/// The rally sets out: the leader's march carries every member's troops that stand ready to the target, and arrives
/// when the war's timer ends.
void march(Call& call, Value war) {
    Value leaderMarch = memberMarch(call, war["slots"]["1"]);
    if (!leaderMarch.isPresent()) {
        endWar(call, war);
        return;
    }
    Value troops = Value::map();
    for (const Value& slot : readySlots(war))
        addTroops(troops, slot["troops"]);
    const WorldLayout::Place from{leaderMarch["from_province_id"].integer(), leaderMarch["from_chunk_id"].integer(),
                                  leaderMarch["from_tile_id"].integer()};
    const double seconds = advanceSeconds(call, from, placeOf(war["target"]), kWar, troops);
    leaderMarch.set("state", kAdvancing);
    leaderMarch.set("troops", troops);
    leaderMarch.set("start_time", call.now);
    leaderMarch.set("dest_time", call.now + seconds);
    saveMarch(call.kingdom, call.player, leaderMarch, call.now, Leg::HeldByWar);
    war.set("state", kStateMarch);
    war.set("timer_length", seconds);
    war.set("timer_start", call.now);
    war.set("timer_end", call.now + seconds);
    warsDue().file(call.kingdom, war);
    announce(call, war, "EVENT_WAR_RALLY_UPDATE");
}

/// A rally marches when its gathering ends, and ends once it has marched. Once a tick, for every war that is due,
/// on behalf of its leader.
void advanceDueWars(Kingdom& kingdom, ContentServer& content, const Rules& rules, double now) {
    for (const Value& war : warsDue().due(kingdom, now)) {
        Player* leader = kingdom.player(war["attacker"]["user_id"].integer());
        if (!leader) {
            warsDue().unfile(kingdom, war);
            kingdom.remove("war", warKeyOf(war));
            continue;
        }
        Call call{.player = *leader, .kingdom = kingdom, .content = content, .now = now, .rules = &rules};
        if (war["state"].integer() == kStateRally) {
            march(call, war);
            continue;
        }
        fight(call, war);
        endWar(call, war);
    }
}

} // namespace veldrane::sandbox
