#pragma once

#include "sandbox/game/Rules.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

/// The explorer dungeon's run, shared by the files of its rules. A run lives in the player's notes under "dungeon";
/// its floors are generated from the run's seed, so that a floor is the same each time it is asked for. Rooms count
/// x from 0 west to east and y from 0 north to south; a room's sides are bits: 8 north, 4 south, 2 west, 1 east.
namespace veldrane::sandbox::dungeon {

inline const std::string kRecordClass = "empire_explorer_dungeon";
inline const std::string kHeroClass = "DungeonHero";
inline const std::string kFloorClass = "dungeon_party_floor_info";
inline const std::string kMovesClass = "ExplorerDungeonMove";
inline const std::string kBoostsClass = "DungeonBoosts";
inline const std::string kConsumableClass = "DungeonConsumable";
inline const std::string kInventoryClass = "DungeonInventory";
inline const std::string kPetClass = "DungeonPetMonster";
/// The player's one dungeon record, and the one dungeon hero, floor, boosts, inventory and pet record.
inline const std::string kOnlyKey = "1";

/// Directions as the client sends and the hero record keeps them.
enum Direction { kStop = 0, kEast = 1, kWest = 2, kSouth = 3, kNorth = 4 };
inline constexpr int kSideNorth = 8;
inline constexpr int kSideSouth = 4;
inline constexpr int kSideWest = 2;
inline constexpr int kSideEast = 1;

struct Room {
    /// "I" entrance, "O" exit, "M" monster, "B" boss, "C" chest, or empty.
    std::string code;
    int sides = 0;
    /// The monster type of a monster's or the boss's room.
    std::string monster;
};

struct Floor {
    int id = 1;
    std::string uid;
    int width = 0;
    int height = 0;
    int difficulty = 1;
    /// Row after row: room (x, y) at width × y + x.
    std::vector<Room> rooms;
    int entranceX = 0;
    int entranceY = 0;

    const Room& at(int x, int y) const { return rooms[static_cast<std::size_t>(width * y + x)]; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    /// Room (x, y) has index width × y + x + 1 on the wire.
    int index(int x, int y) const { return width * y + x + 1; }
};

/// Constants of the namespace "DUNGEON", read as numbers.
double constant(const Call& call, const std::string& key, double fallback);
/// The row of the dungeon type; refuses the call when there is none.
Value dungeonType(const Call& call, const std::string& uid);
/// The floor of that dungeon for that seed; floors past the dungeon's last are the last one's.
Floor generateFloor(const Value& type, int floorId, std::uint64_t seed);

/// The run's notes: `dungeon_id`, `schedule_id`, `dungeon_uid`, `seed`, `floor_id`, `started`, `expires`, `combat`
/// (open fight, or absent) and `rooms` (room index as text to what changed in it: `cleared`, `monster_hp`,
/// `monster_mp`, `opened`). Absent outside a run.
Value run(const Call& call);
bool inRun(const Call& call);
/// The run's current floor.
Floor currentFloor(const Call& call);
/// Whether the run has passed its end; it stays until it is summed up.
bool isExpired(const Call& call);

/// The pool of moves outside a run, refilled at the bonus rate up to the bonus capacity.
double poolMoves(const Call& call);
double poolCapacity(const Call& call);
double poolRate(const Call& call);
/// Stores the pool at that count from now on.
void setPool(Call& call, double moves);
/// The hero's moves left in the run; the pool stands still at the same count.
double heroMoves(const Call& call);
void setHeroMoves(Call& call, double moves);

/// Writes what the room holds and where it opens into the floor record.
void reveal(Call& call, const Floor& floor, int x, int y);
/// The room's code as it stands now: a beaten monster or an opened chest leaves an empty room.
std::string roomCode(const Call& call, const Floor& floor, int x, int y);
/// The monster of a monster's or the boss's room as the client takes it (`monster_type_uid`, `hp`, `mp`); absent for
/// any other room, or one whose monster is beaten.
Value monsterIn(const Call& call, const Floor& floor, int x, int y);
/// The hero goes into the room by the moving state given.
void placeHero(Call& call, int x, int y, int previous);
/// Starts the floor: a new floor record, the hero at the entrance, the entrance revealed.
void startFloor(Call& call, int floorId);
/// What the client's dungeon scene starts a floor from: the answer of entering, re-entering and the next floor.
Value floorData(const Call& call);
/// The run's summary: what it gave, its end, and `expired` when it ran out.
Value summary(const Call& call, bool expired);
/// Adds the boost of that item for that many moves from the hero's moves so far (from a run's start outside a run);
/// at the boost limit it replaces the boost used last.
void addBoost(Call& call, const std::string& uid, double moves);
/// Puts that many potions of the kind that the refill's sub-type names (health or mana) in the hero's pack, in a run
/// or for the runs to come. Refuses a refill that names no potion.
void refillPotions(Call& call, const Value& refill, double count);
/// Ends the run: the record says no run, the run's records go, the pool runs on from the hero's moves.
void endRun(Call& call);

} // namespace veldrane::sandbox::dungeon
