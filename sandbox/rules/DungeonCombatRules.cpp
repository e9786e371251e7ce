#include "base/Strings.h"
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/Bonuses.h"
#include "sandbox/rules/Dungeon.h"
#include "sandbox/rules/Pets.h"

#include <algorithm>
#include <cmath>

namespace veldrane::sandbox {
namespace dungeon {
namespace {

constexpr std::string_view kCaptureUid = "eda_capture_monster";
constexpr int kInProgress = 0;
constexpr int kVictory = 1;
constexpr int kDefeat = 2;
constexpr int kCaptured = 3;

Value heroRecord(const Call& call) {
    return call.player.record(kHeroClass, kOnlyKey);
}

/// What one side stands at during the round being worked out.
struct Side {
    std::string name;
    double hp = 0;
    double maxHp = 0;
    double mp = 0;
    double maxMp = 0;
    double attack = 0;
    double defense = 0;
    std::string element;
    Value resistances;
};

double resisted(const Side& target, const std::string& element, double amount) {
    const double resistance = target.resistances[Key(element)].number();
    return std::round(std::max(amount * (1 - resistance), 0.0));
}

Value damage(Side& target, double amount) {
    const double before = target.hp;
    target.hp = std::max(target.hp - amount, 0.0);
    return {{"deltaHp", target.hp - before}, {"postHp", target.hp}};
}

Value heal(Side& target, double amount) {
    const double before = target.hp;
    target.hp = std::min(target.hp + amount, target.maxHp);
    return {{"deltaHp", target.hp - before}, {"postHp", target.hp}};
}

Value autoAttack(Side& source, Side& target, Dice& dice) {
    const bool dodged = dice.chance(0.1);
    const bool crit = !dodged && dice.chance(0.15);
    double amount = dodged ? 0 : std::max(source.attack - target.defense, 1.0) * (crit ? 1.5 : 1);
    amount = resisted(target, source.element, amount);
    return {{"target", target.name},
            {"auto_attack", Value{{"was_crit", crit}, {"was_dodge", dodged}}},
            {"target_damage", damage(target, amount)}};
}

Value levelRow(const Value& ability, int level) {
    const Value levels = ability["levels"];
    if (!levels.isTable() || levels.empty())
        return ability;
    return levels.at(static_cast<std::size_t>(std::clamp<int>(level, 1, static_cast<int>(levels.size())) - 1));
}

/// One of a side's figures by the name that the sheets give it; 0 for a name the fight does not keep.
double statOf(const Side& side, const std::string& stat) {
    if (stat == "max_hp")
        return side.maxHp;
    if (stat == "hp")
        return side.hp;
    if (stat == "max_mp")
        return side.maxMp;
    if (stat == "mp")
        return side.mp;
    if (stat == "attack_damage")
        return side.attack;
    if (stat == "defense")
        return side.defense;
    return 0;
}

/// What one behaviour that wounds takes off the target before resistance: a damage ability's amount, strengthened by
/// the player's bonus to ability damage for the hero; or a share (`percent`, a fraction) of one of the target's
/// figures (`stat`), which no bonus changes.
double woundOf(const Call& call, const std::string& behaviour, const Value& info, const Side& source,
               const Side& target) {
    if (behaviour == "edbPercentStatDamage")
        return std::round(info["percent"].number() * statOf(target, info["stat"].text("max_hp")));
    const double bonus = source.name == "hero" ? bonusValue(call, "ed_ability_dmg") : 0;
    return info["damage_amount"].number() + bonus;
}

/// One message for each behaviour of the ability, in the order of its list.
Value behaviourMessages(const Call& call, const Value& level, Side& source, Side& target, int round, Value& modifiers) {
    Value messages = Value::list();
    for (const std::string& behaviour : strings::split(level["behavior"].text(), ",", strings::EmptyParts::Skip)) {
        // Each behaviour's figures stand under its name.
        const Value info = level["behavior_info"][Key(behaviour)];
        if (behaviour == "edbDamage" || behaviour == "edbPercentStatDamage") {
            const double amount = woundOf(call, behaviour, info, source, target);
            messages.push(
                {{"target", target.name}, {"target_damage", damage(target, resisted(target, source.element, amount))}});
        } else if (behaviour == "edbHeal") {
            messages.push({{"target", source.name}, {"healing", heal(source, info["heal_amount"].number())}});
        } else if (behaviour == "edbModifyStat") {
            // A change said to be a buff, or one of an ability that aims at its user, is the user's own buff; any
            // other weakens the target. The sheets give the change as `amount`.
            bool aimsAtSelf = false;
            for (const Value& aim : level["targeting_type"].items())
                aimsAtSelf |= aim == "targetSelf";
            const bool buff = info["is_buff"].isPresent() ? info["is_buff"].truthy() : aimsAtSelf;
            const std::string aimed = buff ? source.name : target.name;
            const Value modifier = {{"is_buff", buff},
                                    {"ability_uid", level["uid"]},
                                    {"stat", info["stat"]},
                                    {"value", info["value"].isPresent() ? info["value"] : info["amount"]},
                                    {"expire_round", round + info["rounds"].integer(2)}};
            Value list = modifiers[Key(aimed)];
            list.push(modifier);
            messages.push({{"target", aimed}, {"stat_mod", modifier}});
        } else {
            messages.push({{"target", target.name}});
        }
    }
    return messages;
}

Value keptModifiers(const Value& list, int round) {
    Value kept = Value::list();
    for (const Value& modifier : list.items()) {
        if (modifier["expire_round"].integer() > round)
            kept.push(modifier);
    }
    return kept;
}

Value startCombat(Call& call) {
    require(inRun(call), "dungeon_not_in_dungeon");
    if (isExpired(call))
        return {{"expired", true}};
    Value state = run(call);
    const Value hero = heroRecord(call);
    const Floor floor = currentFloor(call);
    const int x = hero["room_x"].integer(), y = hero["room_y"].integer();
    const Value monster = monsterIn(call, floor, x, y);
    require(monster.isPresent(), "dungeon_no_monster");
    Value combat = state["combat"];
    if (combat.isTable() && combat["x"].integer() == x && combat["y"].integer() == y) {
        if (combat["round"].integer() == 0)
            return Value::map();
        return {{"round_number", combat["round"]}, {"ability_timestamps", hero["ability_timestamps"]}};
    }
    const double id = state["next_combat_id"].number() + 1;
    state.set("next_combat_id", id);
    state.set("combat", Value{{"id", id},
                              {"round", 0},
                              {"x", x},
                              {"y", y},
                              {"modifiers", Value{{"hero", Value::list()}, {"monster", Value::list()}}}});
    call.player.set(kHeroClass, kOnlyKey, {{"combat_id", id}, {"ability_timestamps", Value::map()}});
    return Value::map();
}

Side heroSideOf(const Value& hero) {
    const Value stats = hero["stats"];
    return {.name = "hero",
            .hp = hero["hp"].number(),
            .maxHp = stats["max_hp"].number(),
            .mp = hero["mp"].number(),
            .maxMp = stats["max_mp"].number(),
            .attack = stats["attack_damage"].number(),
            .defense = stats["defense"].number(),
            .element = hero["attack_element"].text("normal"),
            .resistances = stats["resistances"]};
}

Side monsterSideOf(const Value& monster, const Value& type) {
    return {.name = "monster",
            .hp = monster["hp"].number(),
            .maxHp = type["max_hp"].number(),
            .mp = monster["mp"].number(),
            .attack = type["attack_damage"].number(),
            .defense = type["defense"].number(),
            .element = type["element"].text("normal"),
            .resistances = type["resistances"]};
}

/// The hero's slot that holds the capture, or -1.
int captureSlotOf(Call& call, const Value& abilityIds) {
    int captureSlot = -1;
    for (std::size_t slot = 0; slot < abilityIds.size(); ++slot) {
        const Value ability = call.findRow("DungeonAbilityType", "id", abilityIds.at(slot));
        if (ability["uid"] == kCaptureUid)
            captureSlot = static_cast<int>(slot);
    }
    return captureSlot;
}

/// What the fight needs to know in every step of a round.
struct Round {
    int number = 0;
    Side hero;
    Side monster;
    Value modifiers;
    Value stamps;
};

/// The monster's turn: every third round it uses the first ability that its type lists (its slot 1, as the client
/// numbers a monster's abilities), when the type lists one; any other round, and any monster without one, strikes.
Value monsterAction(const Call& call, const Value& type, Round& round, Dice& dice) {
    constexpr int kAbilityEvery = 3;
    if (round.number % kAbilityEvery == 0) {
        for (const Value& entry : type["abilities"].items()) {
            for (const auto& [uid, level] : entry.fields()) {
                const Value ability = call.findRow("DungeonAbilityType", "uid", uid);
                if (!ability)
                    continue;
                return {
                    {"abilityIndex", 1},
                    {"behavior_messages", behaviourMessages(call, levelRow(ability, level.integer(1)), round.monster,
                                                            round.hero, round.number, round.modifiers)}};
            }
        }
    }
    return {{"abilityIndex", 0}, {"behavior_messages", Value::list({autoAttack(round.monster, round.hero, dice)})}};
}

/// Whether the hero's pack holds every item that an ability costs (item uid to count).
bool holdsItems(const Call& call, const Value& costs) {
    for (const auto& [uid, count] : costs.fields()) {
        const Value item = call.findRow("FavorItem", "uid", uid);
        if (!item || call.player.record(kConsumableClass, item["id"].text())["count"].number() < count.number())
            return false;
    }
    return true;
}

void spendItems(Call& call, const Value& costs) {
    for (const auto& [uid, count] : costs.fields()) {
        const std::string key = call.row("FavorItem", "uid", uid)["id"].text();
        const double held = call.player.record(kConsumableClass, key)["count"].number();
        call.player.set(kConsumableClass, key, {{"count", std::max(held - count.number(), 0.0)}});
    }
}

/// The abilities the player queued, in the order asked: each slot once, never the auto attack's or the capture's,
/// and only when it is off its cooldown, the hero has its mana and the items it costs, and the monster still stands.
Value useQueuedAbilities(Call& call, const Value& hero, int captureSlot, Round& round) {
    Value actions = Value::list();
    const Value abilityIds = hero["ability_ids"];
    const double reduction = std::max(0.0, 1 - hero["stats"]["mp_cost_reduction"].number());
    std::vector<int> used;
    for (const std::string& piece :
         strings::split(call.params["ability_indices"].text(), ",", strings::EmptyParts::Skip)) {
        const std::optional<int> slot = Value(piece).optionalInteger();
        if (!slot || *slot <= 0 || *slot == captureSlot || *slot >= static_cast<int>(abilityIds.size()) ||
            std::ranges::find(used, *slot) != used.end())
            continue;
        const Value ability = call.findRow("DungeonAbilityType", "id", abilityIds.at(static_cast<std::size_t>(*slot)));
        const Value training = call.findRow("Research", "uid", "research_edr_" + ability["uid"].text());
        const Value research = training ? call.player.record("research", training["id"].text()) : Value();
        const Value level = levelRow(ability, research["level"].integer(1));
        const Value stamp = round.stamps[Key(std::to_string(*slot))];
        if (!ability || (stamp.isPresent() && round.number - stamp.integer() <= level["cooldown"].integer()))
            continue;
        const double cost = std::round(level["mp_cost"].number() * reduction);
        if (cost > round.hero.mp || round.monster.hp <= 0 || !holdsItems(call, level["item_cost"]))
            continue;
        round.hero.mp -= cost;
        spendItems(call, level["item_cost"]);
        used.push_back(*slot);
        round.stamps.set(Key(std::to_string(*slot)), round.number);
        actions.push({{"abilityIndex", *slot},
                      {"post_mana", round.hero.mp},
                      {"behavior_messages",
                       behaviourMessages(call, level, round.hero, round.monster, round.number, round.modifiers)}});
    }
    return actions;
}

/// Ends the hero's turn with the capture when the monster is weak enough to be taken, or else with the auto attack
/// on a monster that still stands. Answers kCaptured with the catch in `captured`, or kInProgress.
int captureOrAttack(Call& call, const Value& type, int captureSlot, Round& round, Dice& dice, Value& actions,
                    Value& captured) {
    const Side& monster = round.monster;
    // A monster is taken only into a free pet slot, beside the one that may still wait for the player's word.
    const bool waiting = call.player.record(kPetClass, kOnlyKey)["pending_pet_type_id"].integer() > 0;
    const bool capturable = !type["captureable_monster"].text().empty() && monster.maxHp > 0 &&
                            monster.hp / monster.maxHp <= constant(call, "CAPTURE_HP_THRESHOLD", 0.3) &&
                            Pets::hasRoom(call, waiting ? 1 : 0);
    if (monster.hp > 0 && capturable && captureSlot > 0) {
        const Value pet = call.findRow("PetMonsterType", "uid", type["captureable_monster"]);
        actions.push({{"abilityIndex", captureSlot},
                      {"behavior_messages",
                       Value::list({Value{
                           {"target", "monster"},
                           {"capture", Value{{"success", true}}},
                           {"target_damage", Value{{"deltaHp", 0}, {"postHp", monster.hp}, {"captured", true}}}}})}});
        captured = {{"monster_type_uid", type["uid"]}, {"pet_type_id", pet["id"]}};
        call.player.set(kPetClass, kOnlyKey, {{"pending_pet_type_id", pet["id"].integer()}});
        return kCaptured;
    }
    if (monster.hp > 0)
        actions.push(
            {{"abilityIndex", 0}, {"behavior_messages", Value::list({autoAttack(round.hero, round.monster, dice)})}});
    return kInProgress;
}

Value phase(const char* source, const Value& actions) {
    return Value::list({Value{{"source", source}, {"actions", actions}}});
}

/// What the end of a fight gave or took.
struct Outcome {
    double moves = 0;
    double movesChange = 0;
    double rewardHp = 0;
    double rewardMp = 0;
    Value chest;
};

/// A won or captured fight gives back moves, heals the hero a little, clears the room and drops the monster's chest
/// there. The moves that it gives are what tells the player of the victory.
void rewardVictory(Call& call, Value& state, Value& room, const Value& type, Side& hero, Outcome& outcome) {
    outcome.movesChange = std::max(0.0, constant(call, "VICTORY_MOVES", 0));
    outcome.moves += outcome.movesChange;
    outcome.rewardHp = std::min(constant(call, "VICTORY_HP", 10), hero.maxHp - hero.hp);
    outcome.rewardMp = std::min(constant(call, "VICTORY_MP", 5), hero.maxMp - hero.mp);
    hero.hp += outcome.rewardHp;
    hero.mp += outcome.rewardMp;
    room.set("cleared", true);
    state.set("monsters_defeated", state["monsters_defeated"].integer() + 1);
    if (type["chest_uid"].isText()) {
        outcome.chest = {{"chest_uid", type["chest_uid"]}};
        room.set("dropped_chest", type["chest_uid"]);
    }
}

/// A lost fight costs a move and half the hero's health, and throws the hero back into the room it came from.
void sufferDefeat(Call& call, const Value& hero, const Floor& floor, int x, int y, Side& side, Outcome& outcome) {
    outcome.movesChange = -std::min(constant(call, "DEFEAT_MOVE_COST", 1), outcome.moves);
    outcome.moves += outcome.movesChange;
    side.hp = std::max(std::round(side.maxHp * constant(call, "DEFEAT_HP_FRACTION", 0.5)), 1.0);
    const int previous = hero["previous"].integer();
    const int backX = x - (previous == kEast) + (previous == kWest);
    const int backY = y - (previous == kSouth) + (previous == kNorth);
    if (floor.contains(backX, backY))
        placeHero(call, backX, backY, previous);
}

/// The room's record, made on the first fight in it.
Value roomOf(Value& state, const Floor& floor, int x, int y) {
    Value rooms = state["rooms"];
    const std::string roomKey = std::to_string(floor.index(x, y));
    if (!rooms[Key(roomKey)].isTable())
        rooms.set(Key(roomKey), Value::map());
    return rooms[Key(roomKey)];
}

Value roundAnswer(const Round& round, const Value& phases, int result, const Outcome& outcome, const Value& captured) {
    Value answer = {
        {"round_number", round.number},
        {"round", phases},
        {"result", result},
        {"result_data", Value{{"reward_hp", Value{{"hero", outcome.rewardHp}}},
                              {"reward_mp", Value{{"hero", outcome.rewardMp}}},
                              {"moves", Value{{"hero", outcome.movesChange}}}}},
        {"combatants", Value{{"hero", Value{{"hp", round.hero.hp}, {"mp", round.hero.mp}, {"moves", outcome.moves}}},
                             {"monster", Value{{"hp", round.monster.hp}, {"mp", round.monster.mp}}}}},
        {"modifiers", round.modifiers}};
    if (captured.isPresent())
        answer.set("captured", captured);
    if (outcome.chest.isPresent())
        answer.set("chest", outcome.chest);
    return answer;
}

Value queueAbilities(Call& call) {
    require(inRun(call), "dungeon_not_in_dungeon");
    if (isExpired(call))
        return {{"expired", true}};
    Value state = run(call);
    Value combat = state["combat"];
    require(combat.isTable(), "dungeon_no_combat");
    require(call.params["combat_id"].number() == combat["id"].number(), "dungeon_out_of_sync");
    const int number = combat["round"].integer() + 1;
    require(call.integer("round_number") == number, "dungeon_out_of_sync");

    const Value hero = heroRecord(call);
    const Floor floor = currentFloor(call);
    const int x = combat["x"].integer(), y = combat["y"].integer();
    const Value monsterData = monsterIn(call, floor, x, y);
    require(monsterData.isPresent(), "dungeon_no_monster");
    const Value type = call.row("DungeonMonsterType", "uid", monsterData["monster_type_uid"]);
    Round round{.number = number,
                .hero = heroSideOf(hero),
                .monster = monsterSideOf(monsterData, type),
                .modifiers = deepCopy(combat["modifiers"]),
                .stamps = deepCopy(hero["ability_timestamps"])};
    if (!round.stamps.isTable())
        round.stamps = Value::map();
    Dice dice = Dice(static_cast<std::uint64_t>(state["seed"].number()))
                    .fork("combat." + combat["id"].toString() + "." + std::to_string(number));

    // The hero's queued abilities, then the capture or the auto attack; the monster answers while the fight goes on.
    const int captureSlot = captureSlotOf(call, hero["ability_ids"]);
    Value heroActions = useQueuedAbilities(call, hero, captureSlot, round);
    Value captured;
    int result = captureOrAttack(call, type, captureSlot, round, dice, heroActions, captured);
    Value phases = Value::list({phase("hero", heroActions)});
    if (result == kInProgress && round.monster.hp <= 0)
        result = kVictory;
    if (result == kInProgress) {
        phases.push(phase("monster", Value::list({monsterAction(call, type, round, dice)})));
        if (round.hero.hp <= 0)
            result = kDefeat;
    }
    for (const char* side : {"hero", "monster"})
        round.modifiers.set(side, keptModifiers(round.modifiers[side], number));

    Value room = roomOf(state, floor, x, y);
    room.set("monster_hp", round.monster.hp);
    room.set("monster_mp", round.monster.mp);
    combat.set("round", number);
    combat.set("modifiers", round.modifiers);

    Outcome outcome{.moves = hero["moves"].number()};
    if (result == kVictory || result == kCaptured)
        rewardVictory(call, state, room, type, round.hero, outcome);
    else if (result == kDefeat)
        sufferDefeat(call, hero, floor, x, y, round.hero, outcome);
    call.player.set(
        kHeroClass, kOnlyKey,
        {{"hp", round.hero.hp}, {"mp", round.hero.mp}, {"ability_timestamps", round.stamps}, {"moves", outcome.moves}});
    if (result != kInProgress) {
        state.set("combat", false);
        call.player.set(kHeroClass, kOnlyKey, {{"combat_id", 0}});
        setHeroMoves(call, outcome.moves);
        reveal(call, floor, x, y);
    }
    return roundAnswer(round, phases, result, outcome, captured);
}

} // namespace
} // namespace dungeon

void addDungeonCombatRules(Rules& rules) {
    rules.actions["dungeon/start_combat"] = dungeon::startCombat;
    rules.actions["dungeon/queue_abilities"] = dungeon::queueAbilities;
}

} // namespace veldrane::sandbox
