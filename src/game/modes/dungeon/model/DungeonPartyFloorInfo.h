#pragma once

#include "framework/data/SyncedData.h"

#include <optional>
#include <string>
#include <string_view>

namespace veldrane {

/// The floor the hero walks: a grid of rooms, x from 0 west to east, y from 0 north to south, room index
/// width × y + x + 1. Explored rooms name what they hold ("B" boss, "M" monster, "C" chest, "I" entrance, "O" exit)
/// and the sides they open to as one hexadecimal digit (8 north, 4 south, 2 west, 1 east); the floor plan covers the
/// rooms not yet explored.
class DungeonPartyFloorInfo final : public SyncedRecord<DungeonPartyFloorInfo> {
public:
    /// The most rooms a side that a floor may have. A floor that the server makes larger is shown as one without a
    /// size: no room of it is drawn or counted, and the log says so.
    static constexpr int kLongestSide = 100;

    struct Exit {
        bool found = false;
        int x = 0;
        int y = 0;
    };
    struct Remaining {
        int chest_remaining = 0;
        int enemy_remaining = 0;
    };

    std::optional<int> width() const { return side("width"_k); }
    std::optional<int> height() const { return side("height"_k); }

    /// Wide enough for any width and position that the server may send.
    std::int64_t getIndex(int x, int y) const;
    /// Nothing outside the grid, or for a room the server has not described.
    std::optional<std::string> getRoom(int x, int y) const;
    bool hasRoom(int x, int y) const;
    std::optional<std::string> getConnection(int x, int y) const;
    /// North, south, west and east as "0" and "1"; "0000" for a digit that is missing or no lower-case hex digit.
    std::string getConnectionHex(int x, int y) const;
    std::string getRoomConnectionImage(int x, int y) const;
    std::optional<std::string> getRoomEntityImage(int x, int y) const;
    /// The map image of what a room of that code holds, or nothing when the map shows nothing of it.
    static std::string_view EntityImageOf(std::string_view room);
    bool isBossRoom(int x, int y) const;
    /// `dir` is "N", "S", "W" or "E".
    bool hasConnection(int x, int y, std::string_view dir) const;
    Exit getExit() const;
    /// Over the whole floor plan, explored or not.
    Remaining getRemaining(bool enemyCountsAsChest) const;

private:
    void init() override { setCurrent(this); }
    bool _update(const Delta& what) override;
    std::optional<int> side(Key key) const;
    const Value& decodedMap() const;

    mutable std::string _decodedFrom;
    mutable Value _decoded;
    mutable bool _isDecoded = false;
};

/// The level the player has unlocked in one dungeon for one city, keyed "city_id.dungeon_data_id".
class CityExplorerDungeonLevel final : public SyncedRecord<CityExplorerDungeonLevel> {
public:
    static constexpr int DEFAULTLEVEL = 1;

    int city_id() const { return keyInteger(0); }
    int dungeon_data_id() const { return keyInteger(1); }
    int level() const { return integer("level"_k); }

    static int GetUnlockedLevel(int cityId, int dungeonDataId);
    /// True until a record of the current city has come.
    static bool forceSync();

private:
    void init() override;
};

} // namespace veldrane
