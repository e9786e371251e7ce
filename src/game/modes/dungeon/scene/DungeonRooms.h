#pragma once

#include "base/Value.h"
#include "base/math/Vector.h"
#include "game/modes/dungeon/scene/DungeonRunState.h"

#include <optional>
#include <string>
#include <string_view>

namespace veldrane {

class DungeonScene;

namespace scenegraph {
class Node;
} // namespace scenegraph

/// The room that the hero stands in and the moves between rooms: the room-move protocol with the server, what entering
/// a room leads to, the descent to the next floor, the exit and its popups, the waiting spinner and the moves left.
class DungeonRooms {
public:
    explicit DungeonRooms(DungeonScene& scene) : _scene(scene) {}

    void moveToRoom(int direction, bool alreadyMoved = false);
    void loadRoom(int direction, bool alreadyMoved, bool alreadyRequested);
    bool updateRoom(const Value& reply);
    void refreshRoom();
    /// A new move count came: the room may be ready now.
    void updateHero();
    bool hasRemainingMoves() const;
    bool hasNavigationArrow(int direction) const;
    void setMovingStat(int direction);
    void transitionFinished();
    void leaveRoom();
    void showMoveUi();
    void goNextFloor();
    void prepareToGoNextFloor();
    void showExit();
    void removeExit();
    void showExitFloorPopup();
    void showSpinnerForWaiting(bool show);
    void showWaitingSpinner();
    void hideWaitingSpinner();
    void updateSpinner(double dt);
    void updateRemainingMoves();
    void startMoveLableUpAnimation(std::string_view colorClass = {});
    void updateFloorNumber();
    static int GetOppositeDirection(int direction);
    static RoomSides SetRoomDirectionByString(std::string_view digit);
    static bool PositionInRect(PointF point, const DungeonRunState::Rect& rect);
    /// The open sides that a reply's `dir` gives, when it gives them.
    static std::optional<RoomSides> OpenSidesOf(const Value& dir);
    /// The next floor's answer came: the descent starts.
    void descendTo(const Value& reply);
    /// A floor's data gave the sides of the room that the hero stands in.
    void setOpenSides(const RoomSides& sides) { room_info.dir = sides; }
    /// The fight is won: the room is ready to be shown again without its monster.
    void monsterBeaten();
    /// The room's chest is taken.
    void clearChest() { room_info.chest = {}; }
    void setPosition(std::optional<PointI> at) { position = at; }
    const DungeonRoomInfo& roomInfo() const { return room_info; }
    int roomStat() const { return room_stat; }
    std::optional<PointI> heroPosition() const { return position; }
    const Ref<scenegraph::Node>& exitNode() const { return exitSceneNode; }

private:
    DungeonScene& _scene;
    DungeonRoomInfo room_info;
    int room_stat = ROOM_STAT_IDLE;
    std::optional<PointI> position;
    Ref<scenegraph::Node> spinnerSceneNode;
    Ref<scenegraph::Node> exitSceneNode;
    std::string move_label_color = "white_text";
};

} // namespace veldrane
