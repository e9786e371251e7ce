#pragma once

#include "base/Value.h"

#include <array>
#include <optional>
#include <string>

namespace veldrane {

/// The directions of a move, as the server takes them and gives them back.
enum : int {
    MOVING_STAT_STOP = 0,
    MOVING_STAT_EAST = 1,
    MOVING_STAT_WEST = 2,
    MOVING_STAT_SOUTH = 3,
    MOVING_STAT_NORTH = 4,
    MOVING_STAT_UP = 5,
    /// The way down to the next floor; never sent.
    MOVING_STAT_DOWN = 6,
    /// The north arrow's places beside a chest and beside the exit.
    MOVING_STAT_NORTH_CHEST = 5,
    MOVING_STAT_NORTH_EXIT = 6,
};

/// What a room waits for before it is refreshed: the end of its transition and the server's answer.
enum : int {
    ROOM_STAT_IDLE = 0,
    ROOM_STAT_TRANSITION = 1,
    ROOM_STAT_RESPONSE = 2,
    ROOM_STAT_READY = 3,
};

/// Open sides of a room by direction code, 1 east to 4 north.
using RoomSides = std::array<bool, 5>;

/// What the scene knows of the room that the hero is in or is moving to.
struct DungeonRoomInfo {
    std::optional<RoomSides> dir;
    /// Connection digits of the neighbours, by direction code as text; a move needs one.
    Value rooms;
    /// False once the monster is beaten.
    Value monster;
    Value chest;
    std::optional<std::string> exit;
    Value is_boss;
    /// The next floor's data while descending.
    Value next_floor;
};

} // namespace veldrane
