/*
 * Plays a player's run through a cave's list of monsters, turning hits into costs, rewards and
 * chests. An entry action picks the cave and starts or resumes the run; later requests settle hit
 * totals against the run kept in the notes, pay for them, hand out rewards and step to the next
 * monster. Each handler that changes the run finishes by building its answer from the stored run,
 * so changes must be written before that point. Energy, owned modes and the free attack's time
 * live in a separate player record. When an event cave's event has ended and no chest is due, the
 * run moves to a regular cave.
 */
#include "base/Strings.h"
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/BuildingRules.h"
#include "sandbox/rules/CityRules.h"
#include "sandbox/rules/EventRules.h"
#include "sandbox/rules/Inventory.h"
#include "sandbox/rules/QuestRewards.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace veldrane::sandbox {

namespace {

// The player's prize cave. The record "empire_dungeon" holds the energy, the modes owned and the free attack's
// time; the run itself (the cave, its monster, the hits counted, the rewards rolled ahead and any chest that is
// due) lies in the notes, which the client never sees. Hits arrive as totals, which the server checks against what it
// counted, what the energy pays for and what the monster can take; it rolls each hit's reward before the hit.

constexpr std::string_view kEnergy = "cur_dark_energy";
constexpr Key kRun = "prize_cave"_k;
constexpr double kStartingEnergy = 60;
// Eight hours, 28800 in the unit of call.now, counted from the moment when the free hit is
// settled.
constexpr double kFreeAttackInterval = 8 * 3600;
constexpr double kDelayTime = 0.5;
/// How many hits ahead a monster's rewards are rolled, unless its row says otherwise.
constexpr int kRewardsAhead = 5;
// These numbers travel in requests as dungeon_mode and in answers as high_roller_mode, and they
// are stored in the run, so changing one would change the meaning of runs already saved.
constexpr int kBasic = 0;
constexpr int kHighRoller = 1;
constexpr int kUltimateAttack = 2;

/// The cave's own dice, so that a seed and the same hits give the same rewards.
Dice& dice(Call& call) {
    // Reward rolls and chest wall seeds draw from this one stream, so an added or reordered draw
    // shifts the results that follow it.
    return call.kingdom.dice("prize_cave." + std::to_string(call.player.id()));
}

Value dungeon(Call& call) {
    return call.player.record("empire_dungeon", "1");
}

// Makes the table on first use, then reads it back out of the notes. Callers write through the
// returned value and never store it again, so it has to refer to the table in the notes and not to
// a copy.
Value run(Call& call) {
    Value notes = call.player.notes();
    if (!notes[kRun].isTable())
        notes.set(kRun, Value::map());
    return call.player.notes()[kRun];
}

// Each listed building must have been built to at least the level given for it; a cave without
// requirements is open.
bool unlocked(Call& call, const Value& cave) {
    for (const auto& [uid, needed] : cave["unlock_requirements"].fields()) {
        if (highestBuiltLevel(call, uid) < needed.integer())
            return false;
    }
    return true;
}

// A row that names no feature counts as switched on; otherwise the player's global cohort record
// must hold a truthy entry under that name.
bool featureOn(Call& call, const Value& feature) {
    return feature.text().empty() || call.player.record("GameFeatureCohort", "Global")[Key(feature.text())].truthy();
}

// Needs a building on the slot whose location is "dungeon", then a stored time that lies strictly
// before now. A missing time means no free attack, and a time equal to now is still too early.
bool hasFreeAttack(Call& call) {
    const Value slot = call.findRow("BuildingSlot", "location", "dungeon");
    if (!slot.isPresent() || !call.player.record("building", "1." + slot["id"].text()).isPresent())
        return false;
    const Value time = dungeon(call)["free_attack_time"];
    return time.isPresent() && time.number() < call.now;
}

// A mode without a price of its own in the cave's row costs the same as a normal hit.
double hitCost(const Value& cave, int mode) {
    if (mode == kUltimateAttack && cave["ultimate_cost"].isPresent())
        return cave["ultimate_cost"].number();
    if (mode == kHighRoller && cave["hr_cost"].isPresent())
        return cave["hr_cost"].number();
    return cave["normal_cost"].number();
}

/// The rewards grow with the price of a hit.
double rewardScale(const Value& cave, int mode) {
    // With a normal cost of 10 and a high roller cost of 50, rewards are multiplied by 5. A mode
    // cheaper than the normal hit still scales by 1, and a normal cost of zero gives 1 instead of
    // a division by zero.
    const double basic = cave["normal_cost"].number();
    return basic > 0 ? std::max(1.0, hitCost(cave, mode) / basic) : 1.0;
}

// The run keeps only ids, so the row is looked up afresh on each call and is absent when no run
// has begun; callers that depend on it test isPresent first.
Value currentCave(Call& call) {
    return call.findRow("PrizeCave", "id", run(call)["cave_id"]);
}

Value currentMonster(Call& call) {
    return call.findRow("PrizeCaveMonster", "uid", run(call)["monster_uid"]);
}

/// One hit's reward: a map of one item to its amount, or an empty map.
Value rollReward(Call& call, const Value& monster, double scale) {
    // The total must use the same default weight of 1 as the loop below, or the odds would no
    // longer match the weights. With weights 1 and 3 and a draw of 0.5, roll starts at 2, drops to
    // 1 after the first option and to -2 at the second, which is chosen.
    double total = 0;
    for (const Value& option : monster["hit_rewards"].items())
        total += option["weight"].number(1);
    double roll = dice(call).number() * total;
    for (const Value& option : monster["hit_rewards"].items()) {
        if ((roll -= option["weight"].number(1)) >= 0)
            continue;
        // An option without a uid is a deliberate blank: the hit is still paid for and counted,
        // but it wins nothing.
        if (option["uid"].text().empty())
            return Value::map();
        Value reward = Value::map();
        reward.set(Key(option["uid"].text()), std::round(option["amount"].number() * scale));
        return reward;
    }
    // Reached when there are no options, or when the roll was not used up by the weights.
    return Value::map();
}

// Replaces the whole list, so that its first entry belongs to the next uncounted hit; settleHits
// indexes it on that basis. It must run again whenever the hits, the monster or the mode change,
// because all three feed into it.
void rollAhead(Call& call) {
    Value state = run(call);
    const Value monster = currentMonster(call);
    const double scale = rewardScale(currentCave(call), state["mode"].integer());
    const int left = monster["num_hits"].integer(1) - state["hits"].integer();
    // The list never reaches past the monster's last hit: with 12 hits needed and 9 counted, 3
    // rewards are rolled even though 5 is the default.
    const int ahead = std::min(left, monster["rewards_ahead"].integer(kRewardsAhead));
    Value rewards = Value::list();
    for (int i = 0; i < ahead; ++i)
        rewards.push(rollReward(call, monster, scale));
    state.set("ahead", rewards);
}

void meetMonster(Call& call) {
    Value state = run(call);
    const Value cave = currentCave(call);
    const Value monsters = cave["monsters"];
    const int count = state["monster_count"].integer();
    // The count wraps around the cave's list, so count 5 in a list of 4 gives the monster at index
    // 1. The lower bound of 1 avoids a modulo by zero for an empty list.
    state.set("monster_uid", monsters.at(static_cast<std::size_t>(count) % std::max<std::size_t>(1, monsters.size())));
    // Must be reset before rollAhead, which subtracts the hits from the monster's total.
    state.set("hits", 0);
    rollAhead(call);
}

// Starts at the cave's first monster and clears any chest or wall that is still noted. The attack
// mode carries over from the previous cave and falls back to basic only when none was ever stored;
// it has to be set before meetMonster, since the rewards rolled there are scaled by it.
void startRun(Call& call, const Value& cave) {
    Value state = run(call);
    state.set("cave_id", cave["id"].integer());
    state.set("monster_count", 0);
    state.set("chest", false);
    state.set("chest_wall", false);
    if (!state["mode"].isPresent())
        state.set("mode", kBasic);
    meetMonster(call);
}

// Takes a signed amount and sets no lower bound of its own, so whoever spends has to check the
// balance beforehand, as settleHits does.
void changeEnergy(Call& call, double amount) {
    const double balance = dungeon(call)["dark_energy_count"].number();
    call.player.set("empire_dungeon", "1", {{"dark_energy_count", balance + amount}});
}

/// The currency that a cave's hits spend: empty for the dark energy, else one of the city's own.
std::string currencyOf(const Value& cave) {
    // A cave that names no currency and one that names the dark energy both yield an empty string,
    // so callers need a single test to tell the cave record's balance from the city's.
    const std::string currency = cave["currency"].text("");
    return currency == kEnergy ? "" : currency;
}

double balanceFor(Call& call, const std::string& currency) {
    return currency.empty() ? dungeon(call)["dark_energy_count"].number() : balanceOf(call, currency);
}

void spend(Call& call, const std::string& currency, double amount) {
    if (currency.empty())
        changeEnergy(call, -amount);
    else
        charge(call, {{currency, amount}});
}

// Dark energy is a field of the cave record and is added there; the remaining items are gathered
// and granted together.
void award(Call& call, const Value& reward) {
    Value others = Value::map();
    for (const auto& [uid, amount] : reward.fields()) {
        if (uid == kEnergy)
            changeEnergy(call, amount.number());
        else
            others.set(uid, amount);
    }
    grantRewards(call, others);
}

/// The monster falls: the next one of the cave's list steps up, and the run starts again after the last one.
void killMonster(Call& call, const Value& monster) {
    // Called once the last hit has been counted. What the monster leaves is noted in the run,
    // where it stays due while the next monster is already being fought.
    Value state = run(call);
    const int runLength = static_cast<int>(currentCave(call)["monsters"].size());
    const int next = state["monster_count"].integer() + 1;
    // In a cave of 4 monsters, the fall of the one at count 3 makes next 4, which wraps to 0.
    state.set("monster_count", runLength > 0 && next >= runLength ? 0 : next);
    if (!monster["chest"].text().empty())
        state.set("chest", monster["chest"]);
    if (monster["chest_wall"].isTable()) {
        state.set("chest_wall", monster["chest_wall"]);
        // The seed is fixed when the wall appears, so the order worked out at collection does not
        // depend on when or how often it is computed. Old picks are emptied because they index the
        // earlier wall.
        state.set("chest_wall_seed", static_cast<int>(dice(call).integer(1, 999999)));
        state.set("picked", Value::list());
    }
    // Comes last because it reads the new monster_count to find the monster.
    meetMonster(call);
}

/// Takes the totals of the current monster. Returns the reward of the last hit taken, the one that the client shows
/// with the answer.
Value settleHits(Call& call, int total, int monsterCount) {
    // Totals make a repeated request harmless to the balance: sending the counted total again
    // takes no hits, costs nothing and returns an empty map. A lower total, one past the monster's
    // last hit, or one sent for another monster count is refused, so a single call never reaches
    // into the next monster.
    Value state = run(call);
    const Value cave = currentCave(call);
    const Value monster = currentMonster(call);
    require(cave.isPresent() && monster.isPresent(), "prize_cave_error_no_cave");
    require(monsterCount == state["monster_count"].integer(), "prize_cave_error_invalid_hits");
    const int counted = state["hits"].integer();
    const int numHits = monster["num_hits"].integer(1);
    require(total >= counted && total <= numHits, "prize_cave_error_invalid_hits");

    const int mode = state["mode"].integer();
    const double cost = hitCost(cave, mode);
    const double scale = rewardScale(cave, mode);
    // Read once before the loop, so at most the first hit of the batch is free; the others are
    // paid for.
    bool free = hasFreeAttack(call);
    const std::string currency = currencyOf(cave);
    double energy = balanceFor(call, currency);
    Value ahead = state["ahead"];
    Value last = Value::map();
    for (int hit = counted; hit < total; ++hit) {
        // With 3 hits counted and a total of 5, hits 3 and 4 take entries 0 and 1 of the list.
        // Hits beyond its end are rolled on the spot at the same scale.
        const std::size_t aheadIndex = static_cast<std::size_t>(hit - counted);
        const Value reward = aheadIndex < ahead.size() ? ahead.at(aheadIndex) : rollReward(call, monster, scale);
        if (free) {
            free = false;
            call.player.set("empire_dungeon", "1", {{"free_attack_time", call.now + kFreeAttackInterval}});
        } else {
            // Checked hit by hit against a running balance, so winnings can pay for later hits:
            // with 5 energy, a cost of 5 and a first reward of 5 energy, a second hit is
            // affordable.
            require(energy >= cost, "prize_cave_error_not_enough_energy");
            energy -= cost;
            spend(call, currency, cost);
        }
        award(call, reward);
        // Keeps the local balance in step with what award has just credited. Only the currency
        // that this cave spends is counted, and the empty currency has to be turned back into the
        // dark energy's uid for the lookup.
        energy += reward[Key(currency.empty() ? std::string(kEnergy) : currency)].number();
        last = reward;
    }
    if (total == counted)
        return last;
    // Only the newly settled hits are scored, the free one among them.
    scoreCaveHits(call, mode, total - counted);
    // Stored before either branch, since rollAhead works from the new count.
    state.set("hits", total);
    if (total >= numHits)
        killMonster(call, monster);
    else
        rollAhead(call);
    return last;
}

/// The chest wall's rewards in the order in which the wall hides them, from the wall's seed. The steps of the shuffle
/// are worked out on 64 bits and kept to their lowest 31, which a product of two 31-bit numbers would overflow.
Value wallOrder(const Value& wall, int seed) {
    // Works on a new list, so the wall kept in the run stays in its original order.
    Value order = Value::list();
    for (const Value& reward : wall["rewards"].items())
        order.push(reward);
    const std::size_t size = order.size();
    std::uint64_t state = static_cast<std::uint32_t>(seed);
    // Swaps from the last entry down, each with one at or before it. For seed 1 and rewards a, b,
    // c, the first state is 1103527590, which modulo 3 is 0, so a and c change places; the second
    // state is odd, so b stays, giving c, b, a.
    for (std::size_t i = size; i > 1; --i) {
        state = (state * 1103515245u + 12345u) & 0x7fffffffu;
        const std::size_t j = static_cast<std::size_t>(state % i);
        const Value swapped = order.at(i - 1);
        order.table()->setAt(i - 1, order.at(j));
        order.table()->setAt(j, swapped);
    }
    return order;
}

// The text holds the complete list of picks so far and replaces the stored one; an empty text
// leaves earlier picks as they are. Each index must lie inside the wall, so 9 rewards allow 0 to
// 8, and there may be no more picks than the wall's count.
void takePicks(Call& call, const std::string& joined) {
    Value state = run(call);
    const Value wall = state["chest_wall"];
    if (!wall.isTable() || joined.empty())
        return;
    Value picked = Value::list();
    for (const std::string& part : strings::split(joined, ".")) {
        const int index = Value(part).integer(-1);
        require(index >= 0 && static_cast<std::size_t>(index) < wall["rewards"].size(),
                "prize_cave_error_invalid_chest");
        picked.push(index);
    }
    require(picked.size() <= static_cast<std::size_t>(wall["count"].integer()), "prize_cave_error_invalid_chest");
    state.set("picked", picked);
}

// Gives the dotted form that takePicks reads: picks 3, 0 and 7 become "3.0.7".
Value joinedPicks(const Value& picked) {
    std::string joined;
    for (const Value& index : picked.items())
        joined += (joined.empty() ? "" : ".") + index.toString();
    return joined;
}

// Returns the first event tied to the cave that is running now; the start time is included and the
// end time is not. An empty value means that none is running.
Value eventOf(Call& call, const Value& cave) {
    for (const auto& [key, event] : call.player.records("gameevents").fields()) {
        if (event["prize_cave_id"].integer() == cave["id"].integer() && event["start_time"].number() <= call.now &&
            call.now < event["end_time"].number())
            return event;
    }
    return {};
}

/// What the client needs to play on: the cave, the monster, the hits counted, the rewards ahead and what is due.
Value state(Call& call) {
    const Value current = run(call);
    const Value cave = currentCave(call);
    const Value event = eventOf(call, cave);
    Value answer = {{"cave_id", current["cave_id"].integer()},
                    {"event_id", event["event_id"].integer()},
                    {"event_type", event.isPresent() ? 1 : 0},
                    {"high_roller_mode", current["mode"].integer()},
                    {"monster_uid", current["monster_uid"]},
                    {"monster_count", current["monster_count"].integer()},
                    {"chest_uid", current["chest"].truthy() ? current["chest"].text() : ""},
                    {"delay_time", kDelayTime},
                    {"hit_count", current["hits"].integer()},
                    {"rewards", current["ahead"].isTable() ? current["ahead"] : Value::list()},
                    {"reward_index", 0}};
    // The wall's fields are left out of the answer unless a wall is due.
    if (const Value wall = current["chest_wall"]; wall.isTable()) {
        // The rewards are listed in the wall's own order, not in the shuffled one that wallOrder
        // produces.
        Value shown = Value::list();
        for (const Value& reward : wall["rewards"].items())
            shown.push(reward);
        answer.set("chest_wall_count", wall["count"].integer());
        answer.set("chest_wall_rewards", shown);
        // Seed and number of rewards joined by a dot: seed 4711 with 9 rewards gives "4711.9".
        answer.set("chest_wall_color", current["chest_wall_seed"].toString() + "." + std::to_string(shown.size()));
        answer.set("chest_wall_picked_indexes", joinedPicks(current["picked"]));
        answer.set("picked_chests", current["picked"]);
    }
    return answer;
}

void requireCave(Call& call) {
    require(currentCave(call).isPresent() && currentMonster(call).isPresent(), "prize_cave_error_no_cave");
}

// Entering the cave of the present run resumes it with its hits and rolled rewards untouched; any
// other cave begins a new run. Caves whose type is not 0 can be entered only while their event
// runs.
Value enterCave(Call& call) {
    const Value cave = call.findRow("PrizeCave", "id", call.integer("cave_id"));
    require(cave.isPresent(), "prize_cave_error_no_cave");
    require(featureOn(call, cave["activate_feature"]) && unlocked(call, cave), "prizecaveroot_locked");
    if (cave["type"].integer() != 0)
        require(eventOf(call, cave).isPresent(), "prize_cave_error_event_over");
    if (run(call)["cave_id"].integer() != cave["id"].integer() || !currentMonster(call).isPresent())
        startRun(call, cave);
    return state(call);
}

/// An event's cave closes with its event: once a chest or wall that its last monster left has been taken, the run
/// goes on in the first regular cave that the player has unlocked, and the answer names that cave and no event.
void leaveEndedEventCave(Call& call) {
    const Value current = run(call);
    const Value cave = currentCave(call);
    if (!cave.isPresent() || cave["type"].integer() == 0 || eventOf(call, cave).isPresent() ||
        current["chest"].truthy() || current["chest_wall"].isTable())
        return;
    // The first match in sheet order wins. If no regular cave is open to the player, the run stays
    // where it is.
    for (const Value& other : call.content.sheet("PrizeCave").items()) {
        if (other["type"].integer() == 0 && unlocked(call, other) && featureOn(call, other["activate_feature"])) {
            startRun(call, other);
            return;
        }
    }
}

// Resumes the present run where there is one and otherwise starts the first regular cave that is
// open. The free attack itself is not used up here but by the first hit settled later.
Value freeAttackEnterCave(Call& call) {
    require(hasFreeAttack(call), "prize_cave_error_no_free_attack");
    leaveEndedEventCave(call);
    if (!currentCave(call).isPresent() || !currentMonster(call).isPresent()) {
        for (const Value& cave : call.content.sheet("PrizeCave").items()) {
            if (cave["type"].integer() == 0 && unlocked(call, cave) && featureOn(call, cave["activate_feature"])) {
                startRun(call, cave);
                break;
            }
        }
    }
    // Catches the case in which the loop found no cave to start.
    requireCave(call);
    return state(call);
}

// Settles a batch of play. Cave and mode must match the stored run, because the stored mode
// decides the price and scale of the hits; a request without a mode counts as basic.
Value flush(Call& call) {
    requireCave(call);
    const Value params = call.params;
    if (params["cave_id"].isPresent())
        require(params["cave_id"].integer() == run(call)["cave_id"].integer(), "prize_cave_error_invalid_hits");
    require(params["dungeon_mode"].integer(kBasic) == run(call)["mode"].integer(), "prize_cave_error_invalid_hits");
    // Picks go in before the hits: a kill in settleHits may put up a new wall and empty the picks,
    // and these would then be checked against the wrong wall.
    takePicks(call, params["picked_indexes"].text());
    const Value drops = settleHits(call, call.integer("total_hit_count"), params["monster_count"].integer());
    leaveEndedEventCave(call);
    Value answer = state(call);
    answer.set("drops", drops);
    return answer;
}

// Hits made before the switch are settled first, so they are paid and rewarded at the old mode's
// rate. Only then is the mode changed.
Value switchMode(Call& call) {
    requireCave(call);
    if (call.params["hit_count"].isPresent())
        settleHits(call, call.integer("hit_count"), call.integer("monster_count", 0));
    const int mode = call.integer("dungeon_mode");
    const Value owned = dungeon(call);
    require(mode == kBasic || (mode == kHighRoller && owned["has_high_roller_mode"].number() > 0) ||
                (mode == kUltimateAttack && owned["has_ultimate_attack_mode"].number() > 0),
            "prize_cave_error_mode_locked");
    run(call).set("mode", mode);
    // The rewards already rolled were scaled for the old mode and have to be replaced.
    rollAhead(call);
    return state(call);
}

Value openChest(Call& call) {
    requireCave(call);
    Value current = run(call);
    const std::string chest = current["chest"].truthy() ? current["chest"].text() : "";
    require(!chest.empty(), "prize_cave_error_no_chest");
    // The run has moved on to another monster by now, so the row is found by the chest's uid
    // instead of the current monster.
    const Value row = call.findRow("PrizeCaveMonster", "chest", chest);
    const double scale = rewardScale(currentCave(call), current["mode"].integer());
    Value won = Value::list();
    for (const auto& [uid, count] : row["chest_rewards"].fields()) {
        // A count of 3 at a scale of 5 gives 15; the answer lists the same rounded amount that is
        // awarded.
        const double amount = std::round(count.number() * scale);
        award(call, {{uid, amount}});
        won.push({{"uid", uid}, {"count", amount}});
    }
    // Has to be cleared before leaveEndedEventCave, which keeps the run in place while a chest is
    // due.
    current.set("chest", false);
    leaveEndedEventCave(call);
    Value answer = state(call);
    answer.set("chest_rewards", won);
    return answer;
}

// Picks are positions in the shuffled order, so that order is rebuilt from the stored seed to
// learn what lies behind each.
Value collectChestWall(Call& call) {
    requireCave(call);
    Value current = run(call);
    const Value wall = current["chest_wall"];
    require(wall.isTable(), "prize_cave_error_no_chest");
    const Value order = wallOrder(wall, current["chest_wall_seed"].integer());
    Value won = Value::list();
    for (const Value& index : current["picked"].items()) {
        // A reward is written as uid and amount joined by a dot, so "gold.250" awards 250 gold;
        // entries that do not split into exactly two parts are passed over.
        const std::vector<std::string> parts = strings::split(order.at(index.integer()).text(), ".");
        if (parts.size() != 2)
            continue;
        award(call, {{parts[0], Value(parts[1]).number()}});
        won.push({{"uid", parts[0]}, {"count", Value(parts[1]).number()}});
    }
    current.set("chest_wall", false);
    current.set("picked", Value::list());
    leaveEndedEventCave(call);
    Value answer = state(call);
    // With the wall gone, state leaves this field out, so the answer sets it to empty explicitly.
    answer.set("chest_wall_picked_indexes", "");
    answer.set("chest_wall_won", won);
    return answer;
}

// Lists event caves only, and stops at the first with a running event, so the answer holds one
// entry or none.
Value getCaves(Call& call) {
    Value caves = Value::list();
    for (const Value& cave : call.content.sheet("PrizeCave").items()) {
        if (cave["type"].integer() == 0)
            continue;
        if (const Value event = eventOf(call, cave); event.isPresent()) {
            caves.push(
                {{"cave_id", cave["id"].integer()}, {"event_id", event["event_id"].integer()}, {"event_type", 1}});
            break;
        }
    }
    return caves;
}

/// Dark energy from the player's items, which the caves spend.
Value useDarkEnergyItem(Call& call) {
    const double count = requestedCount(call, "use_count");
    const Value item = consumeItems(call, {"DarkEnergy"}, count);
    // The item's value counts per piece: 3 items worth 20 each add 60 energy.
    changeEnergy(call, item["value"].number() * count);
    return {{"item_id", item["id"]}, {"item_count", count}};
}

// Does nothing when the content has no caves. The free attack's time is set to the present, so it
// becomes usable as soon as the clock has moved on and the dungeon building stands.
void giveFirstCaveRecord(Call& call) {
    if (call.content.sheet("PrizeCave").empty())
        return;
    call.player.set("empire_dungeon", "1",
                    {{"dark_energy_count", kStartingEnergy},
                     {"has_high_roller_mode", 1},
                     {"has_ultimate_attack_mode", 1},
                     {"free_attack_time", call.now}});
    // The switch through the modes goes on to the ultimate attack, and the autoplay switch shows in every cave; it
    // works while a buff gives the autoplay bonus.
    call.player.set("GameFeatureCohort", "Global",
                    {{"SpeedDungeonUltimateAttack", call.now}, {"PrizeCaveAutoplay", call.now}});
}

} // namespace

// Ties the handlers to their request names; the table each handler returns is the answer to that
// request.
void addPrizeCaveRules(Rules& rules) {
    rules.onNewPlayer.push_back(giveFirstCaveRecord);
    rules.actions["prize_cave/get_caves"] = getCaves;
    // The developer's grants of the cave's attack modes.
    rules.actions["PrizeCave/gain_dungeon_hr_mode"] = developerOnly([](Call& call) {
        call.player.set("empire_dungeon", "1", {{"has_high_roller_mode", 1}});
        return Value::map();
    });
    rules.actions["PrizeCave/gain_dungeon_ultimate_mode"] = developerOnly([](Call& call) {
        call.player.set("empire_dungeon", "1", {{"has_ultimate_attack_mode", 1}});
        return Value::map();
    });
    rules.actions["prize_cave/enter_cave_v2"] = enterCave;
    rules.actions["prize_cave/free_attack_enter_cave"] = freeAttackEnterCave;
    rules.actions["prize_cave/flush_by_version"] = flush;
    rules.actions["prize_cave/switch_mode_v2"] = switchMode;
    rules.actions["prize_cave/open_chest"] = openChest;
    rules.actions["prize_cave/collect_chest_wall"] = collectChestWall;
    rules.actions["inventory/use_prize_cave_item"] = useDarkEnergyItem;
}

} // namespace veldrane::sandbox
