#pragma once

#include "game/modes/dungeon/scene/DungeonRoomInfo.h"

#include <array>
#include <string>

namespace veldrane {

/// The run's state that outlives any one scene: replies may come after the player left.
struct DungeonRunState {
    bool request_lock = false;
    bool is_updating_room = false;
    bool isFinishing = false;
    bool errorOutOfSync = false;
    double cached_dungeon_id = 0;
    struct EndScreenInfo {
        bool dungeonDefeatPending = false;
        double lostMoves = 0;
    } endScreenInfo;
    bool exit_floor_popup_lock = false;

    int g_moving_stat = MOVING_STAT_STOP;
    int backgroundLayerIndex = 1;
    double g_reposition = 1;
    double g_deltaTime = 1;
    double spinnerAngle = 0;
    std::array<std::string, 5> backgroundNames;
    /// Window points; where a tap opens the chest.
    struct Rect {
        double x, y, width, height;
    } chestRect{180, 390, 274, 189};

    /// The one set of the running client.
    static DungeonRunState& Get();
};

} // namespace veldrane
