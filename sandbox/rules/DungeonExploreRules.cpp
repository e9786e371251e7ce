/*
 * Handles what a player does inside a dungeon run and registers the handlers under their action
 * names at the end. Those that act on the run check that it exists, and those that play it on
 * answer with an expired flag once its time is over. They rebuild the current floor from the run's
 * seed and read the hero's position from the hero record. A generated floor is not edited here:
 * what has changed since, such as an opened chest, is kept in the run's notes by room, and a
 * room's present state is the generated room read through those notes.
 */
#include "sandbox/game/Kingdom.h"
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/Dungeon.h"
#include "sandbox/rules/Inventory.h"
#include "sandbox/rules/Pets.h"

#include <algorithm>
#include <cmath>

/// Walking a run's floors: moving from room to room, chests, potions and boosts, pets, the way down and the end.
namespace veldrane::sandbox::dungeon {
namespace {

// Writes a room's open sides as one character, the mask being the index: a mask of 10 gives "a".
// The mask must stay within 0 to 15.
constexpr std::string_view kDigits = "0123456789abcdef";
constexpr std::string_view kHealthPotion = "pi_ed_repair_kit";
constexpr std::string_view kManaPotion = "pi_ed_mana_potion";
/// The kinds of a treasure, and of what it holds, that go to the hero's pack rather than to the bag.
constexpr std::string_view kConsumableTreasures[] = {"DungeonConsumableReplenish", "DungeonConsumableItem",
                                                     "DungeonHealthPotion", "DungeonManaPotion"};

// One move between rooms: the client's direction code, the change of position, and the bit that
// must be open in the mask of the room being left.
struct Step {
    int direction, dx, dy, side;
};
constexpr Step kSteps[] = {
    {kEast, 1, 0, kSideEast}, {kWest, -1, 0, kSideWest}, {kSouth, 0, 1, kSideSouth}, {kNorth, 0, -1, kSideNorth}};

// Returns null for a code that is not in the table, so the caller must check before it uses the
// step.
const Step* stepOf(int direction) {
    for (const Step& step : kSteps)
        if (step.direction == direction)
            return &step;
    return nullptr;
}

Value heroRecord(const Call& call) {
    return call.player.record(kHeroClass, kOnlyKey);
}

/// The run's notes keep what changed in a room under its index; they start afresh on each floor.
std::string roomKey(const Floor& floor, int x, int y) {
    return std::to_string(floor.index(x, y));
}

// Creates the rooms table and the room's entry when they are missing and links both into the run's
// notes, so that a caller can write to the result. Code that just reads, such as chestOf, looks
// the entry up directly and leaves no empty entries behind.
Value roomState(const Call& call, const Floor& floor, int x, int y) {
    Value state = run(call);
    Value rooms = state["rooms"];
    if (!rooms.isTable()) {
        rooms = Value::map();
        state.set("rooms", rooms);
    }
    Value room = rooms[Key(roomKey(floor, x, y))];
    if (!room.isTable()) {
        room = Value::map();
        rooms.set(Key(roomKey(floor, x, y)), room);
    }
    return room;
}

/// Open sides by direction code, east first, as the client's room takes them.
Value sideFlags(int sides) {
    return Value::list(
        {bool(sides & kSideEast), bool(sides & kSideWest), bool(sides & kSideSouth), bool(sides & kSideNorth)});
}

/// The dungeon type's floors: the last one ends the run, those marked as way points let the player leave.
std::string exitKind(const Call& call, const Floor& floor) {
    // The kind is decided by floor id, not by position in the list: with floors 1, 2 and 3, floor
    // 3 gives "finish" even when it is marked as a way point, because the last floor is tested
    // first.
    const Value type = dungeonType(call, run(call)["dungeon_uid"].text());
    int last = 0;
    bool wayPoint = false;
    for (const Value& each : type["floors"].items()) {
        last = std::max(last, each["floor_id"].integer());
        if (each["floor_id"].integer() == floor.id)
            wayPoint = each["way_point"].truthy();
    }
    if (floor.id >= last)
        return "finish";
    return wayPoint ? "way_point" : "next";
}

Value chestOf(const Call& call, const Floor& floor, int x, int y) {
    // A chest that the room's monster dropped stays there until it is opened.
    const Value state = run(call)["rooms"][Key(roomKey(floor, x, y))];
    // This test comes before the room's code because a cleared monster room has an empty code, and
    // its dropped chest would otherwise not be found.
    if (state["dropped_chest"].isText() && !state["opened"].truthy())
        return {{"chest_uid", state["dropped_chest"]}};
    // roomCode turns empty once the room is marked opened, so a chest that has been emptied is not
    // offered again.
    if (roomCode(call, floor, x, y) != "C")
        return {};
    const Value type = dungeonType(call, run(call)["dungeon_uid"].text());
    const Value chests = type["chests"];
    // The floor's own chest wins over the first one of the dungeon type, and the first row of the
    // chest sheet serves when neither names one.
    std::string uid = chests.isTable() && !chests.empty() ? chests.at(0).text() : std::string();
    for (const Value& each : type["floors"].items())
        if (each["floor_id"].integer() == floor.id && each["chest_uid"].isText())
            uid = each["chest_uid"].text();
    if (uid.empty()) {
        const Value sheet = call.content.sheet("DungeonChestType");
        if (!sheet.isTable() || sheet.empty())
            return {};
        uid = sheet.at(0)["uid"].text();
    }
    return {{"chest_uid", uid}};
}

/// What the client's scene needs of the room the hero stands in.
Value roomReply(const Call& call) {
    const Floor floor = currentFloor(call);
    const Value hero = heroRecord(call);
    const int x = hero["room_x"].integer(), y = hero["room_y"].integer();
    const Room& room = floor.at(x, y);
    Value rooms = Value::map();
    // Neighbours are listed just through open sides, each with its own open sides, so the client
    // can draw the adjoining rooms without learning what they hold.
    for (const Step& step : kSteps) {
        const int nx = x + step.dx, ny = y + step.dy;
        if ((room.sides & step.side) && floor.contains(nx, ny))
            rooms.set(Key(std::to_string(step.direction)),
                      std::string(1, kDigits[static_cast<std::size_t>(floor.at(nx, ny).sides)]));
    }
    Value reply = {{"room_info", Value{{"dir", sideFlags(room.sides)}, {"rooms", rooms}}}};
    const std::string code = roomCode(call, floor, x, y);
    if (const Value monster = monsterIn(call, floor, x, y); monster.isPresent())
        reply.set("monster", monster);
    if (code == "B")
        reply.set("is_boss", true);
    if (const Value chest = chestOf(call, floor, x, y); chest.isPresent())
        reply.set("chest", chest);
    if (code == "O")
        reply.set("exit", exitKind(call, floor));
    return reply;
}

// The combat note is a table while a fight lasts. Writing false there closes it.
bool fightOpen(const Call& call) {
    return run(call)["combat"].isTable();
}

Value updateRoom(Call& call) {
    require(inRun(call), "dungeon_not_in_dungeon");
    // An expired run is reported but left in place. Its notes and records stay until a handler
    // that calls endRun closes it.
    if (isExpired(call))
        return {{"expired", true}};
    const Value hero = heroRecord(call);
    const int x = hero["room_x"].integer(), y = hero["room_y"].integer();
    // The client moves from where it believes the hero stands; anything else is a stale screen.
    if (call.integer("room_x", x) != x || call.integer("room_y", y) != y)
        return {{"error", "out_of_sync"}, {"force_leave", "dungeon_out_of_sync"}};
    // Without a direction the request changes nothing and just describes the room again.
    const int direction = call.integer("direction", kStop);
    if (direction != kStop) {
        const Step* step = stepOf(direction);
        require(step != nullptr, "dungeon_invalid_direction");
        const Floor floor = currentFloor(call);
        // An open side is proof enough that the neighbour exists, since generateFloor opens walls
        // only towards rooms inside the floor.
        require(floor.at(x, y).sides & step->side, "dungeon_no_passage");
        // A whole move is needed: a hero with 0.5 left stays where he is. Retreating costs a move
        // like any other step.
        require(heroMoves(call) >= 1, "dungeon_no_move");
        // A fight is left only the way the hero came, which counts as a retreat.
        if (fightOpen(call)) {
            // The hero's "previous" is the direction of the last step, so the way back is its
            // opposite: a hero who came in going east can leave only to the west. This is checked
            // before anything is written, so a refused retreat leaves the fight as it was.
            require(direction == (hero["previous"].integer() == kEast    ? kWest
                                  : hero["previous"].integer() == kWest  ? kEast
                                  : hero["previous"].integer() == kNorth ? kSouth
                                                                         : kNorth),
                    "dungeon_in_combat");
            run(call).set("combat", false);
            call.player.set(kHeroClass, kOnlyKey, {{"combat_id", 0}});
        }
        // A boost found and not used at once is left behind in its room.
        run(call).set("found_boost", false);
        setHeroMoves(call, heroMoves(call) - 1);
        // The count of steps taken is the clock for boosts, whose expiry addBoost sets against it,
        // so each step must raise it by one.
        call.player.set(kHeroClass, kOnlyKey,
                        {{"accumulated_moves_taken", hero["accumulated_moves_taken"].number() + 1}});
        // The direction is stored with the position because the next retreat is judged by it.
        placeHero(call, x + step->dx, y + step->dy, direction);
        reveal(call, floor, x + step->dx, y + step->dy);
    }
    // roomReply reads the hero record afresh, so after a step it describes the room just entered.
    return roomReply(call);
}

Value chestType(const Call& call, const std::string& uid) {
    return call.findRow("DungeonChestType", "uid", uid);
}

/// The chest's draw, the same however often it is asked: by the run's seed and the room.
std::string chestDrop(const Call& call, const Value& chest, const std::string& room) {
    const Value contents = chest["contents"];
    if (!contents.isTable() || contents.empty())
        return {};
    // Forking the dice by room gives each chest its own draw, whatever order the chests are opened
    // in. A chest that stayed shut because the bag was full therefore offers the same item again.
    Dice dice = Dice(static_cast<std::uint64_t>(run(call)["seed"].number())).fork("chest." + room);
    double total = 0;
    for (const Value& each : contents.items())
        total += each["weight"].number(1);
    // Weights are taken off the pick until it reaches zero or less. With weights 1 and 3 and a
    // draw of 0.5, the pick starts at 2, falls to 1 after the first entry and to -2 after the
    // second, which is chosen. An entry without a weight counts as 1.
    double pick = dice.number() * total;
    for (const Value& each : contents.items()) {
        pick -= each["weight"].number(1);
        if (pick <= 0)
            return each["item_uid"].text();
    }
    // Rounding can leave a tiny rest above zero after the last entry, which then takes the draw.
    return contents.at(contents.size() - 1)["item_uid"].text();
}

// A negative count spends from the pack, as usePotion does with -1. The stored count is held at
// zero or above.
void addConsumable(Call& call, const Value& item, double count) {
    const std::string key = item["id"].text();
    const double held = call.player.record(kConsumableClass, key)["count"].number();
    call.player.set(kConsumableClass, key, {{"count", std::max(held + count, 0.0)}});
}

double inventoryCapacity(const Call& call) {
    return constant(call, "HERO_INVENTORY", 5);
}

// Works in two stages for boosts: a first request opens the chest and notes the boost, and a
// second with forced_index 1 uses it. Other drops are settled in the first request.
Value openChest(Call& call) {
    require(inRun(call), "dungeon_not_in_dungeon");
    if (isExpired(call))
        return {{"expired", true}};
    const Floor floor = currentFloor(call);
    const Value hero = heroRecord(call);
    const int x = hero["room_x"].integer(), y = hero["room_y"].integer();
    Value state = roomState(call, floor, x, y);
    const int forced = call.integer("forced_index", 0);

    // This comes before the search for a chest because the chest that held the boost is already
    // marked opened and would no longer be found.
    if (forced == 1) {
        // The boost found in the last chest, used now.
        const std::string boost = run(call)["found_boost"].text();
        require(!boost.empty(), "dungeon_no_boost");
        // Cleared as it is used, so one found boost cannot be applied twice.
        run(call).set("found_boost", false);
        addBoost(call, boost, constant(call, "BOOST_MOVES", 10));
        return {{"drop", boost}, {"awarded", true}};
    }

    const Value chest = chestOf(call, floor, x, y);
    require(chest.isPresent(), "dungeon_no_chest");
    const Value type = chestType(call, chest["chest_uid"].text());
    // The floor id is part of the room's name because indexes repeat on each floor: room 4 of
    // floor 2 draws as "2.4", apart from "3.4".
    const std::string drop = chestDrop(call, type, std::to_string(floor.id) + "." + roomKey(floor, x, y));
    const Value item = drop.empty() ? Value() : call.findRow("FavorItem", "uid", drop);
    bool awarded = false;
    // Stays true when the chest draws nothing or an item with no row, so such a chest still counts
    // as opened, with nothing awarded.
    bool emptied = true;
    if (item.isPresent()) {
        const std::string itemType = item["type"].text();
        if (itemType == "DungeonConsumableReplenish" || itemType == "DungeonConsumableItem") {
            addConsumable(call, item, 1);
            awarded = true;
        } else if (itemType == "DungeonBoostPotion" || itemType == "DungeonMovesPotion") {
            // Kept for the player's choice in the popup: used at once, or left behind.
            run(call).set("found_boost", drop);
        } else {
            Value items = call.player.record(kInventoryClass, kOnlyKey)["items"];
            Value list = Value::list();
            for (const Value& each : items.items())
                list.push(each);
            // Each find takes a slot of its own, even when the bag already holds the same item, so
            // the capacity counts entries and not kinds.
            if (static_cast<double>(list.size()) < inventoryCapacity(call)) {
                list.push(Value{{"item_uid", drop}, {"count", 1}});
                call.player.set(kInventoryClass, kOnlyKey, {{"items", list}});
                awarded = true;
            } else {
                // With no slot left the chest keeps its item, and the player can discard something
                // and ask again.
                emptied = false;
            }
        }
    }
    if (emptied) {
        // Must be set before reveal, which reads the notes through roomCode: the room then shows
        // as explored and empty instead of as a chest.
        state.set("opened", true);
        Value summaryState = run(call);
        summaryState.set("chests_opened", summaryState["chests_opened"].integer() + 1);
        reveal(call, floor, x, y);
    }
    return {{"drop", drop}, {"awarded", awarded}, {"item_count", 1}};
}

// Spends one potion from the pack to restore health or mana. The client names it by sub type, and
// the two known potions are searched for a match.
Value usePotion(Call& call) {
    require(inRun(call), "dungeon_not_in_dungeon");
    if (isExpired(call))
        return {{"expired", true}};
    const std::string subType = call.text("favor_sub_type");
    Value potion;
    for (std::string_view uid : {kHealthPotion, kManaPotion}) {
        const Value item = call.findRow("FavorItem", "uid", uid);
        if (item.isPresent() && item["sub_type"].text() == subType)
            potion = item;
    }
    require(potion.isPresent(), "dungeon_unknown_potion");
    const double held = call.player.record(kConsumableClass, potion["id"].text())["count"].number();
    require(held >= 1, "dungeon_no_potion");
    const Value hero = heroRecord(call);
    const Value stats = hero["stats"];
    // A value of zero or less, or none at all, means a full refill. With 80 of 100 health, a
    // potion of 50 stops at 100, and one of 0 also gives 100.
    const double amount = potion["value"].number(0);
    if (potion["uid"].text() == kHealthPotion) {
        const double top = stats["max_hp"].number();
        call.player.set(kHeroClass, kOnlyKey,
                        {{"hp", std::min(top, hero["hp"].number() + (amount > 0 ? amount : top))}});
    } else {
        const double top = stats["max_mp"].number();
        call.player.set(kHeroClass, kOnlyKey,
                        {{"mp", std::min(top, hero["mp"].number() + (amount > 0 ? amount : top))}});
    }
    addConsumable(call, potion, -1);
    return Value::map();
}

Value goToNextFloor(Call& call) {
    require(inRun(call), "dungeon_not_in_dungeon");
    if (isExpired(call))
        return {{"expired", true}};
    const Floor floor = currentFloor(call);
    const Value hero = heroRecord(call);
    const int x = hero["room_x"].integer(), y = hero["room_y"].integer();
    require(roomCode(call, floor, x, y) == "O", "dungeon_not_at_exit");
    // A way point passes here like a plain exit: the player may go on from it as well as leave.
    require(exitKind(call, floor) != "finish", "dungeon_last_floor");
    startFloor(call, floor.id + 1);
    Value data = floorData(call);
    // The floor is read again because startFloor has changed the floor id in the notes, and the
    // floor held above is still the old one.
    const Floor next = currentFloor(call);
    // Replaces the plain direction that floorData puts under "dir" with the entrance room's open
    // sides.
    data.set("dir", sideFlags(next.at(next.entranceX, next.entranceY).sides));
    return data;
}

Value finishDungeon(Call& call) {
    require(inRun(call), "dungeon_not_in_dungeon");
    // The summary has to be taken before endRun, which clears the notes and removes the hero
    // record it is built from.
    Value data = summary(call, isExpired(call));
    endRun(call);
    return data;
}

// Items are named by their place in the bag, so the ones after the discarded item move down:
// without entry 1 of three, the former entry 2 becomes entry 1.
Value discardItem(Call& call) {
    require(inRun(call), "dungeon_not_in_dungeon");
    if (isExpired(call))
        return {{"expired", true}};
    const int index = call.integer("index");
    const Value items = call.player.record(kInventoryClass, kOnlyKey)["items"];
    require(index >= 0 && static_cast<std::size_t>(index) < items.size(), "dungeon_no_item");
    Value kept = Value::list();
    std::size_t at = 0;
    for (const Value& each : items.items())
        if (at++ != static_cast<std::size_t>(index))
            kept.push(each);
    call.player.set(kInventoryClass, kOnlyKey, {{"items", kept}});
    return Value::map();
}

// Settles the choice over a newly won pet. Keeping it makes it the current pet in place of the one
// before, refusing it clears just the pending mark. No run is needed.
Value resolvePendingPet(Call& call) {
    const Value pets = call.player.record(kPetClass, kOnlyKey);
    const double pending = pets["pending_pet_type_id"].number();
    require(pending > 0, "dungeon_no_pending_pet");
    if (call.flag("keep_pending")) {
        Pets::keep(call, static_cast<int>(pending));
        call.player.set(kPetClass, kOnlyKey, {{"current_pet_type_id", pending}, {"pending_pet_type_id", 0}});
    } else
        call.player.set(kPetClass, kOnlyKey, {{"pending_pet_type_id", 0}});
    return Value::map();
}

// Zero stands for no pet, as in the record that a new player is given.
Value releaseCurrentPet(Call& call) {
    call.player.set(kPetClass, kOnlyKey, {{"current_pet_type_id", 0}});
    return Value::map();
}

/// A treasure of dungeon consumables puts what it holds in the hero's pack for the runs to come.
Value openConsumableTreasure(Call& call) {
    const Value treasure = consumeItems(call, {"Treasures"});
    const std::string subType = treasure["sub_type"].text("");
    // The same list serves twice, for the treasure's sub type here and for the type of each item
    // inside it below.
    require(std::ranges::find(kConsumableTreasures, subType) != std::end(kConsumableTreasures), "store_invalid_item");
    for (const auto& [uid, count] : treasure["contents"].fields()) {
        const Value item = call.row("FavorItem", "uid", Value(std::string(uid)));
        require(std::ranges::find(kConsumableTreasures, item["type"].text("")) != std::end(kConsumableTreasures),
                "store_invalid_item");
        addConsumable(call, item, count.number());
    }
    return {{"item_id", treasure["id"]}, {"item_count", 1}};
}

} // namespace

// Adds potions of the refill's sub type to the pack, with the refill's value as the number in
// each: a count of 2 with a value of 3 gives 6 potions.
void refillPotions(Call& call, const Value& refill, double count) {
    Value potion;
    for (std::string_view uid : {kHealthPotion, kManaPotion}) {
        const Value item = call.findRow("FavorItem", "uid", uid);
        if (item.isPresent() && item["sub_type"] == refill["sub_type"])
            potion = item;
    }
    require(potion.isPresent(), "dungeon_unknown_potion");
    addConsumable(call, potion, count * refill["value"].number(1));
}

void addBoost(Call& call, const std::string& uid, double moves) {
    // Expiry is a step count and not a time: a boost of 10 moves used after 7 steps runs out at
    // 17.
    const double expires = heroRecord(call)["accumulated_moves_taken"].number() + moves;
    // At least one boost must fit, or the loop below would clear the list and still add the new
    // one above the limit.
    const int limit = std::max(1, static_cast<int>(constant(call, "DUNGEON_BOOST_LIMIT", 1)));
    std::vector<Value> list;
    for (const Value& each : call.player.record(kBoostsClass, kOnlyKey)["boosts"].items())
        list.push_back(each);
    // At the limit, the new boost takes the place of the one used last.
    while (static_cast<int>(list.size()) >= limit && !list.empty())
        list.pop_back();
    Value kept = Value::list();
    for (const Value& each : list)
        kept.push(each);
    kept.push(Value{{"item_uid", uid}, {"expire_move", expires}});
    call.player.set(kBoostsClass, kOnlyKey, {{"boosts", kept}});
}

} // namespace veldrane::sandbox::dungeon

namespace veldrane::sandbox {

void addDungeonExploreRules(Rules& rules) {
    using namespace dungeon;
    rules.actions["dungeon/update_room"] = updateRoom;
    rules.actions["dungeon/open_chest"] = openChest;
    rules.actions["dungeon/use_potion"] = usePotion;
    rules.actions["dungeon/go_to_next_floor"] = goToNextFloor;
    rules.actions["dungeon/finish_dungeon"] = finishDungeon;
    rules.actions["dungeon/discard_item"] = discardItem;
    rules.actions["dungeon/resolve_pending_pet"] = resolvePendingPet;
    rules.actions["dungeon/release_current_pet"] = releaseCurrentPet;
    rules.actions["inventory/use_dungeon_consumable_treasure"] = openConsumableTreasure;
}

} // namespace veldrane::sandbox
