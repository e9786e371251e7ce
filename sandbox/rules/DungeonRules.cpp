/*
 * Starts, rebuilds and closes dungeon runs, and keeps the pool of moves they are played with.
 * Entering takes the keys, stores a seed in the run's notes, fills the hero record and opens the
 * first floor. From then on the floor is derived from that seed each time it is needed, and the
 * notes hold just what has changed in its rooms. During a run the hero's moves and the pool are
 * written together and do not grow with time; endRun returns what is left to the pool. The
 * functions outside the unnamed namespaces are the shared base of the other dungeon rules.
 */
#include "base/Strings.h"
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/Bonuses.h"
#include "sandbox/rules/CityRules.h"
#include "sandbox/rules/Dungeon.h"
#include "sandbox/rules/Inventory.h"

#include "base/Json.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace veldrane::sandbox {
namespace dungeon {
namespace {

// These two abilities need no training: trainedLevel gives both level 1, and heroAbilityIds adds
// them whatever the player selects.
constexpr std::string_view kAutoAttackUid = "eda_auto_attack";
constexpr std::string_view kCaptureUid = "eda_capture_monster";
/// The explorer dungeon building's slot, which every city has.
constexpr int kBuildingSlot = 5;

// The raw note, which is false after a run has ended. Readers should go through run, which turns
// anything but a table into an absent value.
Value notesRun(const Call& call) {
    return call.player.notes()["dungeon"];
}

Value record(const Call& call) {
    return call.player.record(kRecordClass, kOnlyKey);
}

Value hero(const Call& call) {
    return call.player.record(kHeroClass, kOnlyKey);
}

// Falls back to hero 1 when no hero is marked active.
int activeHeroId(const Call& call) {
    for (const auto& [key, each] : call.player.records("hero").fields()) {
        if (each["is_active"].integer() == 1)
            return each["id"].integer();
    }
    return 1;
}

Value abilityRow(const Call& call, const Value& id) {
    return call.findRow("DungeonAbilityType", "id", id);
}

Value abilityByUid(const Call& call, std::string_view uid) {
    return call.findRow("DungeonAbilityType", "uid", uid);
}

// Gives 0 both for an ability that has no research and for one whose research has not been done,
// so the two are refused alike.
int trainedLevel(const Call& call, const Value& ability) {
    const std::string uid = ability["uid"].text();
    if (uid == kAutoAttackUid || uid == kCaptureUid)
        return 1;
    // The player's research records are kept by the research's id.
    const Value training = call.findRow("Research", "uid", "research_edr_" + uid);
    return training ? call.player.record("research", training["id"].text())["level"].integer() : 0;
}

/// The hero's abilities in slot order: the auto attack, the chosen trained ones, the capture.
Value heroAbilityIds(const Call& call, const std::string& selected) {
    Value ids = Value::list();
    if (const Value autoAttack = abilityByUid(call, kAutoAttackUid))
        ids.push(autoAttack["id"]);
    // The selection is a comma-separated list of ability ids sent by the client, so each one is
    // checked against the player's research. For "7,9" with just 9 trained, the result is the auto
    // attack, 9 and the capture.
    for (const std::string& piece : strings::split(selected, ",", strings::EmptyParts::Skip)) {
        const Value ability = abilityRow(call, Value(piece).integer());
        if (ability && trainedLevel(call, ability) > 0)
            ids.push(ability["id"]);
    }
    if (const Value capture = abilityByUid(call, kCaptureUid))
        ids.push(capture["id"]);
    return ids;
}

// Computed once on entering and stored in the hero record, so a bonus gained during a run does not
// change that run's hero.
Value heroStats(const Call& call) {
    return {{"max_hp", constant(call, "HERO_MAX_HP", 100)},
            {"max_mp", constant(call, "HERO_MAX_MP", 50)},
            {"attack_damage", constant(call, "HERO_ATTACK", 12)},
            {"defense", constant(call, "HERO_DEFENSE", 2)},
            {"mp_cost_reduction", bonusValue(call, "ed_mp_cost_reduction")},
            {"resistances", Value::map()}};
}

// The key of a room's entry in the run's notes. It must be built the same way as roomKey in the
// explore rules, or changes written there would not be seen by roomCode and monsterIn.
std::string floorKey(const Floor& floor, int x, int y) {
    return std::to_string(floor.index(x, y));
}

} // namespace

// Reads a balancing value from the content, with the fallback when the sheet has no such key.
double constant(const Call& call, const std::string& key, double fallback) {
    const Value value = call.content.sheet("DungeonSheetConstants")[Key(key)];
    return value.isPresent() ? value.number(fallback) : fallback;
}

Value dungeonType(const Call& call, const std::string& uid) {
    return call.row("ExplorerDungeonType", "uid", uid);
}

// Builds a floor from the dungeon type, floor id and seed alone, and must give the same result
// every time because the layout itself is not what the rules read back. Changing the order of the
// steps, of the contents or of the dice draws would rearrange the floors of runs already under
// way.
Floor generateFloor(const Value& type, int floorId, std::uint64_t seed) {
    const Value floors = type["floors"];
    require(floors.isTable() && !floors.empty(), "dungeon_no_floor");
    // A floor id without a plan of its own gets the last plan, while the floor keeps the id that
    // was asked for.
    Value plan = floors.at(floors.size() - 1);
    for (const Value& each : floors.items()) {
        if (each["floor_id"].integer() == floorId)
            plan = each;
    }
    // A size of at least 2 by 2 gives four rooms or more, so the entrance and the exit are
    // different rooms and the range between them below is valid.
    Floor floor{.id = floorId,
                .uid = plan["uid"].text(),
                .width = std::max(plan["width"].integer(3), 2),
                .height = std::max(plan["height"].integer(3), 2),
                .difficulty = plan["difficulty"].integer(1)};
    floor.rooms.resize(static_cast<std::size_t>(floor.width * floor.height));
    // Each floor has its own fork, so floor 3 comes out the same whether or not floors 1 and 2
    // were built before it.
    Dice dice = Dice(seed).fork("floor." + std::to_string(floorId));

    // A maze by a random walk that opens a wall into each room it reaches first, so every room can be reached.
    std::vector<bool> seen(floor.rooms.size(), false);
    // The stack is the path back to the last room with an unseen neighbour, while the order list
    // records each room once, when it is first reached. The exit and the contents are placed from
    // the latter.
    std::vector<std::pair<int, int>> stack = {{0, 0}};
    std::vector<std::pair<int, int>> order = {{0, 0}};
    seen[0] = true;
    struct Step {
        int dx, dy, side, back;
    };
    constexpr Step kSteps[] = {{0, -1, kSideNorth, kSideSouth},
                               {0, 1, kSideSouth, kSideNorth},
                               {-1, 0, kSideWest, kSideEast},
                               {1, 0, kSideEast, kSideWest}};
    while (!stack.empty()) {
        const auto [x, y] = stack.back();
        std::vector<Step> open;
        for (const Step& step : kSteps) {
            const int nx = x + step.dx, ny = y + step.dy;
            if (floor.contains(nx, ny) && !seen[static_cast<std::size_t>(floor.width * ny + nx)])
                open.push_back(step);
        }
        // A dead end: the walk steps back one room and tries again from there. It ends when it has
        // backed out of the entrance, and by then every room has been seen.
        if (open.empty()) {
            stack.pop_back();
            continue;
        }
        const Step step = open[static_cast<std::size_t>(dice.integer(0, std::ssize(open) - 1))];
        const int nx = x + step.dx, ny = y + step.dy;
        // The wall is opened from both rooms, so a passage can be walked both ways. A retreat from
        // a fight depends on this.
        floor.rooms[static_cast<std::size_t>(floor.width * y + x)].sides |= step.side;
        floor.rooms[static_cast<std::size_t>(floor.width * ny + nx)].sides |= step.back;
        seen[static_cast<std::size_t>(floor.width * ny + nx)] = true;
        stack.push_back({nx, ny});
        order.push_back({nx, ny});
    }

    // The entrance where the walk began, the exit where it went last; what the floor holds between them.
    floor.rooms[0].code = "I";
    // The last room reached for the first time, so the way to it from the entrance always exists,
    // though it need not be the farthest.
    const auto [exitX, exitY] = order.back();
    floor.rooms[static_cast<std::size_t>(floor.width * exitY + exitX)].code = "O";
    // Leaves out the entrance and the exit, so that neither can be overwritten by a monster or a
    // chest.
    std::vector<std::pair<int, int>> middle(order.begin() + 1, order.end() - 1);
    std::vector<Room> contents;
    for (const Value& monster : plan["monsters"].items())
        contents.push_back({.code = "M", .monster = monster.text()});
    if (plan["boss"].isText())
        contents.push_back({.code = "B", .monster = plan["boss"].text()});
    for (int chest = 0; chest < plan["chests"].integer(); ++chest)
        contents.push_back({.code = "C"});
    // Contents are placed in the order they were listed, and what finds no room is dropped, chests
    // before the boss and the boss before monsters. A 3 by 3 floor has 7 rooms to fill: with 5
    // monsters, a boss and 3 chests, 2 chests are left out.
    for (std::size_t place = 0; place < contents.size() && !middle.empty(); ++place) {
        const std::size_t pick = static_cast<std::size_t>(dice.integer(0, std::ssize(middle) - 1));
        const auto [x, y] = middle[pick];
        // A room that has been used leaves the list, so no room receives two contents.
        middle.erase(middle.begin() + static_cast<std::ptrdiff_t>(pick));
        Room& room = floor.rooms[static_cast<std::size_t>(floor.width * y + x)];
        room.code = contents[place].code;
        room.monster = contents[place].monster;
    }
    return floor;
}

// Absent when there is no run, whether the note was never written or was set to false by endRun.
Value run(const Call& call) {
    const Value state = notesRun(call);
    return state.isTable() ? state : Value();
}

bool inRun(const Call& call) {
    return run(call).isPresent();
}

// Rebuilds the whole floor at each call, so a handler should fetch it once and pass it on, and
// fetch it again after startFloor has changed the floor id.
Floor currentFloor(const Call& call) {
    const Value state = run(call);
    require(state.isPresent(), "dungeon_not_in_dungeon");
    return generateFloor(dungeonType(call, state["dungeon_uid"].text()), state["floor_id"].integer(1),
                         static_cast<std::uint64_t>(state["seed"].number()));
}

// A run is over at the very moment of its expiry, not just after it. Without a run this is false,
// so callers check for one first.
bool isExpired(const Call& call) {
    const Value state = run(call);
    return state.isPresent() && call.now >= state["expires"].number();
}

double poolCapacity(const Call& call) {
    return applyBonuses(call, bonusValue(call, "ed_move_max"), "ed_move_capacity");
}

double poolRate(const Call& call) {
    return applyBonuses(call, bonusValue(call, "ed_move_regen_per_sec"), "ed_move_regen");
}

// The moves the player has now. A player without a pool record is given a full one.
double poolMoves(const Call& call) {
    const Value pool = call.player.record(kMovesClass, kCityKey);
    if (!pool.isTable())
        return poolCapacity(call);
    // Nothing is added during a run, because the pool then mirrors the hero's moves.
    if (inRun(call))
        return pool["moves"].number();
    const double elapsed = std::max(call.now - pool["moves_updated_ts"].number(), 0.0);
    // Moves grow up to the capacity, but a pool already above it is kept and not cut. With a
    // capacity of 10 and a rate of 0.01, 4 moves become 7 after 300 seconds, while 20 moves stay
    // 20.
    return std::min(pool["moves"].number() + elapsed * poolRate(call),
                    std::max(poolCapacity(call), pool["moves"].number()));
}

// Stamps the present time, so growth is counted from here. The moves passed in must already
// include what has grown since the last stamp, or that growth is lost.
void setPool(Call& call, double moves) {
    call.player.set(kMovesClass, kCityKey, {{"moves", moves}, {"moves_updated_ts", call.now}});
}

double heroMoves(const Call& call) {
    return hero(call)["moves"].number();
}

// The one way to change moves during a run: writing just the hero record would leave the pool
// behind.
void setHeroMoves(Call& call, double moves) {
    call.player.set(kHeroClass, kOnlyKey, {{"moves", moves}});
    setPool(call, moves);
}

// What the room holds now: the generated code, or nothing once its monster is cleared or its chest
// opened. Code that asks what a room still offers should use this and not the generated room.
std::string roomCode(const Call& call, const Floor& floor, int x, int y) {
    const Room& room = floor.at(x, y);
    const Value state = run(call)["rooms"][Key(floorKey(floor, x, y))];
    if (state["cleared"].truthy() || state["opened"].truthy())
        return "";
    return room.code;
}

// Writes a room into the floor record that the client draws from. It must be called again after
// the room's state changes, since the record holds the code as it was at the last call.
void reveal(Call& call, const Floor& floor, int x, int y) {
    const std::string index = std::to_string(floor.index(x, y));
    const std::string code = roomCode(call, floor, x, y);
    constexpr std::string_view kDigits = "0123456789abcdef";
    // An explored room with nothing in it still needs a value, or it would not be drawn.
    call.player.set(
        kFloorClass, kOnlyKey,
        {{Key("room_" + index), code.empty() ? std::string("E") : code},
         {Key("connection_" + index), std::string(1, kDigits[static_cast<std::size_t>(floor.at(x, y).sides)])}});
}

// Covers bosses too, since both kinds carry a monster uid. Health comes from the notes once a
// value is stored there and from the monster's maximum before that, so a wounded monster stays
// wounded when the hero returns.
Value monsterIn(const Call& call, const Floor& floor, int x, int y) {
    const Room& room = floor.at(x, y);
    if (room.monster.empty() || roomCode(call, floor, x, y).empty())
        return {};
    const Value type = call.findRow("DungeonMonsterType", "uid", room.monster);
    const Value state = run(call)["rooms"][Key(floorKey(floor, x, y))];
    return {{"monster_type_uid", room.monster},
            {"hp", state["monster_hp"].isPresent() ? state["monster_hp"].number() : type["max_hp"].number()},
            {"mp", state["monster_mp"].number()}};
}

// The last argument is the direction of the step just made, or kStop when the hero is set down on
// a floor without walking.
void placeHero(Call& call, int x, int y, int previous) {
    call.player.set(kHeroClass, kOnlyKey, {{"room_x", x}, {"room_y", y}, {"previous", previous}});
}

// Sets the run on a floor from its entrance. The run's notes must exist already, and a fight under
// way is not closed in them here, so a caller that may interrupt one has to do that itself.
void startFloor(Call& call, int floorId) {
    Value state = notesRun(call);
    // Must come before currentFloor, which reads the floor id from the notes.
    state.set("floor_id", floorId);
    // Room keys are plain indexes that repeat on each floor, so old entries would show rooms of
    // the new floor as cleared or opened.
    state.set("rooms", Value::map());
    const Floor floor = currentFloor(call);
    // The record gathers one pair of fields for each revealed room, so it is removed first, or
    // rooms explored on the last floor would show on this one.
    call.player.remove(kFloorClass, kOnlyKey);
    Value plan = Value::list();
    // The plan is stored by column: the code of room (x, y) is at data[x][y].
    for (int x = 0; x < floor.width; ++x) {
        Value column = Value::list();
        for (int y = 0; y < floor.height; ++y)
            column.push(floor.at(x, y).code);
        plan.push(column);
    }
    call.player.set(kFloorClass, kOnlyKey,
                    {{"width", floor.width},
                     {"height", floor.height},
                     {"map_data", json::encode(Value{{"w", floor.width}, {"h", floor.height}, {"data", plan}})}});
    placeHero(call, floor.entranceX, floor.entranceY, kStop);
    call.player.set(kHeroClass, kOnlyKey, {{"floor_id", floorId}, {"combat_id", 0}});
    reveal(call, floor, floor.entranceX, floor.entranceY);
}

Value floorData(const Call& call) {
    const Value state = run(call);
    const Floor floor = currentFloor(call);
    Value data = {{"dungeon_id", state["dungeon_id"]},
                  {"dungeon_uid", state["dungeon_uid"]},
                  {"floor_id", floor.id},
                  {"floor_uid", floor.uid},
                  {"dir", hero(call)["previous"].integer()},
                  {"floor", Value{{"difficulty", floor.difficulty}}},
                  {"expiration_time", state["expires"]},
                  {"started_time", state["started"]}};
    // The round number is sent just while a fight is open, so its presence tells the client to
    // return to the fight.
    if (const Value combat = state["combat"]; combat.isTable())
        data.set("combat_round_number", combat["round"]);
    return data;
}

// Reads both the notes and the hero record, so it has to be called before endRun. The current
// floor does not count as cleared: a run from floor 2 that stands on floor 5 has cleared 3.
Value summary(const Call& call, bool expired) {
    const Value state = run(call);
    Value data = {{"dungeon_id", state["dungeon_id"]},
                  {"dungeon_uid", state["dungeon_uid"]},
                  {"floor_id", state["floor_id"]},
                  {"floors_cleared", std::max(state["floor_id"].integer(1) - state["start_floor"].integer(1), 0)},
                  {"monsters_defeated", state["monsters_defeated"].integer()},
                  {"chests_opened", state["chests_opened"].integer()},
                  {"rewards", state["rewards"].isTable() ? state["rewards"] : Value::map()},
                  {"moves_left", heroMoves(call)}};
    if (expired)
        data.set("expired", true);
    return data;
}

void endRun(Call& call) {
    // Read first, because the hero record that holds the moves is removed below.
    const double moves = heroMoves(call);
    call.player.notes().set("dungeon", false);
    for (const std::string& classKey : {kHeroClass, kFloorClass, kBoostsClass, kInventoryClass})
        call.player.remove(classKey, kOnlyKey);
    // The record itself is kept, since it also holds the chosen abilities and the treasure waiting
    // to be used. Just the fields that name the run are reset.
    call.player.set(kRecordClass, kOnlyKey, {{"cur_dungeon_id", 0}, {"cur_schedule_id", 0}, {"dungeon_uid", ""}});
    // Hands the moves left back to the pool and restarts its growth from now, so the time spent in
    // the run adds nothing.
    setPool(call, moves);
}

namespace {

void requireRun(const Call& call) {
    require(inRun(call), "dungeon_not_in_dungeon");
}

Value enter(Call& call) {
    require(!inRun(call), "currently_in_dungeon_ask_resume");
    Value types = call.content.sheet("ExplorerDungeonType");
    require(types.isTable() && !types.empty(), "dungeon_no_dungeon");
    const std::string uid =
        call.params["dungeon_uid"].isPresent() ? call.text("dungeon_uid") : types.at(0)["uid"].text();
    const Value type = dungeonType(call, uid);
    const int startFloor = call.integer("start_floor", 1);
    // The floors a run may start from are those listed here for the dungeon type, so an unlisted
    // start floor is refused.
    const Value entry = type["special_floor_lists"]["1"][Key(std::to_string(startFloor))];
    require(entry.isTable(), "dungeon_invalid_floor");
    // All keys are checked before any is taken, so a missing one does not cost the player the
    // others. Free keys, and items without a row, are neither asked for nor taken.
    for (const auto& [itemUid, count] : entry["requirements"].fields()) {
        const Value item = call.findRow("FavorItem", "uid", itemUid);
        if (item && item["type"] != "DungeonFreeKey")
            require(itemCount(call, itemUid) >= count.number(), "dungeon_missing_key");
    }
    // Taken before the run's notes are written, because poolMoves stops adding growth once a run
    // exists. Just whole moves go along: 4.7 becomes 4, and the rest is dropped when the pool is
    // set below.
    const double moves = std::floor(poolMoves(call));
    if (constant(call, "GLOBAL_DUNGEON_MOVE", 0) > 0)
        require(moves > 0, "dungeon_no_move");
    for (const auto& [itemUid, count] : entry["requirements"].fields()) {
        const Value item = call.findRow("FavorItem", "uid", itemUid);
        if (item && item["type"] != "DungeonFreeKey")
            takeItems(call, itemUid, count.number());
    }

    Value notes = call.player.notes();
    // The counter stays in the notes after a run ends, so each run has a new id and thereby a new
    // seed. Run 2 of player 5 gets 2 * 7919 + 5 = 15843.
    const std::int64_t dungeonId = static_cast<std::int64_t>(notes["dungeon_runs"].number()) + 1;
    notes.set("dungeon_runs", static_cast<double>(dungeonId));
    const std::string selected = call.params["selected_abilities"].text();
    notes.set("dungeon", Value{{"dungeon_id", static_cast<double>(dungeonId)},
                               {"schedule_id", 1},
                               {"dungeon_uid", uid},
                               {"seed", static_cast<double>(dungeonId * 7919 + call.player.id())},
                               {"start_floor", startFloor},
                               {"floor_id", startFloor},
                               {"started", call.now},
                               {"expires", call.now + constant(call, "RUN_DURATION", 3600)},
                               {"rooms", Value::map()},
                               {"next_combat_id", 0}});
    // The record changes its run first, so that the client drops the old run's hero before it takes the new one.
    call.player.set(kRecordClass, kOnlyKey,
                    {{"cur_dungeon_id", static_cast<double>(dungeonId)},
                     {"cur_schedule_id", 1},
                     {"dungeon_uid", uid},
                     {"selected_ability_id_list", selected}});
    const Value stats = heroStats(call);
    call.player.set(kHeroClass, kOnlyKey,
                    {{"hero_id", activeHeroId(call)},
                     {"dungeon_id", static_cast<double>(dungeonId)},
                     {"moves", moves},
                     {"accumulated_moves_taken", 0},
                     {"hp", stats["max_hp"]},
                     {"mp", stats["max_mp"]},
                     {"stats", stats},
                     {"attack_element", constant(call, "HERO_ELEMENT_FIRE", 1) > 0 ? "fire" : "normal"},
                     {"ability_ids", heroAbilityIds(call, selected)},
                     {"ability_timestamps", Value::map()}});
    setPool(call, moves);
    // The run begins with a few of each potion and a fire flask, or with those that the hero brings from a treasure.
    const std::pair<const char*, double> startingPack[] = {{"pi_ed_repair_kit", constant(call, "START_POTIONS", 2)},
                                                           {"pi_ed_mana_potion", constant(call, "START_POTIONS", 2)},
                                                           {"pi_ed_fire_flask", constant(call, "START_FLASKS", 1)}};
    // The pack is filled up to the starting count and not added to: with a count of 2, a player
    // who holds 1 gets 2 and one who holds 5 keeps 5. Potions left from earlier runs therefore do
    // not pile up through entering.
    for (const auto& [uid, count] : startingPack) {
        if (const Value item = call.findRow("FavorItem", "uid", uid)) {
            const double held = call.player.record(kConsumableClass, item["id"].text())["count"].number();
            call.player.set(kConsumableClass, item["id"].text(), {{"count", std::max(held, count)}});
        }
    }
    // Comes last, since it needs the run's notes and writes the position into the hero record made
    // above. The name is qualified because the local number startFloor hides the function.
    dungeon::startFloor(call, startFloor);
    return floorData(call);
}

Value reenter(Call& call) {
    requireRun(call);
    // Coming back too late closes the run and returns its result in place of the floor.
    if (isExpired(call)) {
        Value data = summary(call, true);
        endRun(call);
        return data;
    }
    // The hero who walks the run must lead again before the player returns to it.
    const int runHero = hero(call)["hero_id"].integer();
    // A run without a hero id passes, and so does one whose hero the player no longer has;
    // otherwise that player could not return to the run at all.
    require(runHero <= 0 || activeHeroId(call) == runHero ||
                call.player.record("hero", std::to_string(runHero)).isAbsent(),
            "dungeon_wrong_hero_title");
    return floorData(call);
}

// Ends the run at the player's wish, so the summary is not marked as expired even if the time has
// run out meanwhile.
Value leave(Call& call) {
    requireRun(call);
    Value data = summary(call, false);
    endRun(call);
    return data;
}

// Despite its name this also ends the run, so a second request fails for want of one. The id may
// be left out, but if given it must be that of the present run.
Value dungeonSummary(Call& call) {
    requireRun(call);
    require(call.params["dungeon_id"].isAbsent() || call.integer("dungeon_id") == run(call)["dungeon_id"].integer(),
            "dungeon_not_in_dungeon");
    Value data = summary(call, isExpired(call));
    endRun(call);
    return data;
}

// Hands out the treasure that waits to be used, once: the mark is cleared before the reply, and a
// later request gets an empty map.
Value resumeTreasure(Call& call) {
    const Value dungeonRecord = record(call);
    const double itemId = dungeonRecord["item_id_to_use"].number();
    if (itemId <= 0)
        return Value::map();
    call.player.set(kRecordClass, kOnlyKey, {{"item_id_to_use", 0}});
    return {{"item_id", itemId}, {"buy", false}};
}

} // namespace

} // namespace dungeon

// Declared here because addDungeonRules below registers the combat actions together with its own.
void addDungeonCombatRules(Rules& rules);

namespace {

using namespace dungeon;

constexpr double kDebugItemCount = 5;

/// The developer's refills of a run: the hero's health or mana to the top, or a pool's worth more moves.
void addDungeonDebugRules(Rules& rules) {
    rules.actions["dungeon/gain_hp"] = developerOnly([](Call& call) {
        requireRun(call);
        call.player.set(kHeroClass, kOnlyKey, {{"hp", hero(call)["stats"]["max_hp"]}});
        return Value::map();
    });
    rules.actions["dungeon/gain_mana"] = developerOnly([](Call& call) {
        requireRun(call);
        call.player.set(kHeroClass, kOnlyKey, {{"mp", hero(call)["stats"]["max_mp"]}});
        return Value::map();
    });
    // The run goes on from the entrance of another of its dungeon's floors; a fight under way is left behind.
    rules.actions["dungeon/jump_dungeon_floor"] = developerOnly([](Call& call) {
        requireRun(call);
        const int floorId = call.integer("floor_id");
        bool known = false;
        for (const Value& floor : dungeonType(call, run(call)["dungeon_uid"].text())["floors"].items())
            known |= floor["floor_id"].integer() == floorId;
        // An unknown floor has to be refused here, because generateFloor would quietly build it
        // from the last plan.
        require(known, "dungeon_no_floor");
        // startFloor leaves the fight's note alone, so without this the old fight would still be
        // open on the new floor.
        notesRun(call).set("combat", false);
        dungeon::startFloor(call, floorId);
        return floorData(call);
    });
    rules.actions["dungeon/gain_moves"] = developerOnly([](Call& call) {
        requireRun(call);
        // The pool's capacity is added on top of what the hero has, with no upper limit.
        setHeroMoves(call, heroMoves(call) + poolCapacity(call));
        return Value::map();
    });
    // Every level of each dungeon that the city's own dungeon building can hold, up to the level given.
    const auto unlockLevels = [](Call& call, std::optional<int> level) {
        const std::string& city = kCityKey;
        for (const Value& type : call.content.sheet("ExplorerDungeonType").items()) {
            // The highest level is the number of the type's floors, at least 1. For a dungeon of 3
            // floors a request for level 9 gives 3 and one for -1 gives 0; without a level the
            // highest is used.
            const int top = std::max(1, static_cast<int>(type["floors"].size()));
            call.player.set("CityExplorerDungeonLevel", city + "." + type["id"].text(),
                            {{"city_id", Value(city).integer()},
                             {"dungeon_data_id", type["id"]},
                             {"level", std::clamp(level.value_or(top), 0, top)}});
        }
        return Value::map();
    };
    rules.actions["dungeon/unlock_city_dungeon_levels"] =
        developerOnly([unlockLevels](Call& call) { return unlockLevels(call, call.integer("unlock_level")); });
    rules.actions["dungeon/unlock_all_city_dungeon_levels"] =
        developerOnly([unlockLevels](Call& call) { return unlockLevels(call, std::nullopt); });
    // A few of each dungeon key, or of each other item of the dungeon's category.
    const auto gainDungeonItems = [](Call& call, bool keys) {
        for (const Value& item : call.content.sheet("FavorItem").items()) {
            const std::string type = item["type"].text();
            const bool key = type == "DungeonKey" || type == "DungeonFreeKey";
            // One pass serves both actions: the flag picks either the keys or everything else in
            // the category, so no item is given by both.
            if (item["category"] == "Dungeon" && key == keys)
                giveItems(call, item["uid"].text(), kDebugItemCount);
        }
        return Value::map();
    };
    rules.actions["inventory/gain_all_dungeon_keys"] =
        developerOnly([gainDungeonItems](Call& call) { return gainDungeonItems(call, true); });
    rules.actions["inventory/gain_all_dungeon_items"] =
        developerOnly([gainDungeonItems](Call& call) { return gainDungeonItems(call, false); });
}

} // namespace

// Registers the setup of new players and the actions for entering, leaving and resuming, then adds
// the combat and developer actions.
void addDungeonRules(Rules& rules) {
    using namespace dungeon;
    rules.onNewPlayer.push_back([](Call& call) {
        // Without dungeons in the content a new player gets none of the records below.
        if (call.content.sheet("ExplorerDungeonType").empty())
            return;
        // The dungeon, and the cannon that the hero fires in its fights.
        call.player.set("GameFeatureCohort", "Global",
                        {{"DungeonFeature", call.now}, {"ExplorerDungeonHUDWeaponFeature", call.now}});
        if (const Value building = call.findRow("Building", "uid", "building_u_explorer_dungeon"))
            call.player.set("building", kCityKey + "." + std::to_string(kBuildingSlot),
                            {{"building_id", building["id"]}, {"level", 1}, {"unlock_time", 0}});
        call.player.set(kRecordClass, kOnlyKey,
                        {{"cur_dungeon_id", 0},
                         {"cur_schedule_id", 0},
                         {"dungeon_uid", ""},
                         {"selected_ability_id_list", ""},
                         {"item_id_to_use", 0},
                         {"hero_captured", 0}});
        call.player.set(kPetClass, kOnlyKey, {{"current_pet_type_id", 0}, {"pending_pet_type_id", 0}});
        // Must be written even for a small start, because poolMoves treats a player without a pool
        // record as having a full one.
        setPool(call, constant(call, "START_MOVES", 3));
    });
    rules.actions["dungeon/enter_dungeon_v2"] = enter;
    rules.actions["dungeon/reenter_dungeon"] = reenter;
    rules.actions["dungeon/leave_dungeon"] = leave;
    rules.actions["dungeon/get_dungeon_summary"] = dungeonSummary;
    rules.actions["inventory/resume_to_use_dungeon_treasure"] = resumeTreasure;
    addDungeonCombatRules(rules);
    addDungeonDebugRules(rules);
}

} // namespace veldrane::sandbox
