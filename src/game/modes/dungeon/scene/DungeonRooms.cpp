/*
 * Takes the hero from room to room and decides what a room shows once it is ready. moveToRoom()
 * works out the target cell and calls loadRoom(), which clears the old room, draws the new walls
 * and asks the server about it. The answer enters through updateRoom() and the end of the slide
 * through transitionFinished(). Both add their bit to room_stat, in either order, and at
 * ROOM_STAT_READY refreshRoom() picks exit, next floor, monster, end of run or free movement. A
 * descent follows the same path with the next floor's data as its answer.
 */
#include "game/modes/dungeon/scene/DungeonRooms.h"

#include "base/Log.h"
#include "framework/data/SheetConstants.h"
#include "framework/engine/audio/AudioEngine.h"
#include "framework/engine/audio/Sounds.h"
#include "framework/ui/documents/RocketAnimate.h"
#include "framework/ui/documents/UIDocument.h"
#include "framework/ui/widgets/Popup.h"
#include "game/modes/dungeon/combat/ExplorerHero.h"
#include "game/modes/dungeon/model/DungeonHero.h"
#include "game/modes/dungeon/model/ExplorerDungeonType.h"
#include "game/modes/dungeon/scene/DungeonGeometry.h"
#include "game/modes/dungeon/scene/DungeonScene.h"
#include "platform/scenegraph/graph/Layer.h"
#include "platform/scenegraph/graph/SpriteNode.h"

#include <cmath>
#include <numbers>

namespace veldrane {
namespace {

constexpr double kWaitingNavigationDelay = 0.05;

// Counted from the end of the slide: an answer that comes sooner shows no spinner.
constexpr double kWaitingSpinnerDelay = 1.0;

// Angle per second; a frame of 0.02 s turns the spinner by 0.06.
constexpr double kSpinnerSpeed = 3.0;

constexpr std::string_view kNavigationTimer = "navigation_timer";

// The name by which hideWaitingSpinner() finds the delayed spinner and cancels it.
constexpr std::string_view kSpinnerTimer = "dungeon_spinner_timer";

const DungeonGeometry& geometry() {
    return DungeonGeometry::Get();
}

} // namespace

// Stop, up and down have no opposite here and come back unchanged.
int DungeonRooms::GetOppositeDirection(int direction) {
    switch (direction) {
    case MOVING_STAT_NORTH: return MOVING_STAT_SOUTH;
    case MOVING_STAT_SOUTH: return MOVING_STAT_NORTH;
    case MOVING_STAT_EAST: return MOVING_STAT_WEST;
    case MOVING_STAT_WEST: return MOVING_STAT_EAST;
    default: return direction;
    }
}

// Reads the first character as a hexadecimal digit with one bit per open side: 8 north, 4 south, 2
// west, 1 east. So "a" is 10 = 8 + 2 and opens north and west. Empty text leaves all sides closed.
RoomSides DungeonRooms::SetRoomDirectionByString(std::string_view digit) {
    RoomSides sides{};
    if (digit.empty())
        return sides;
    const char c = digit.front();
    // Only lower-case letters count as hexadecimal; any other character gives 0, a room with no
    // open side.
    const int bits = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : 0;
    sides[MOVING_STAT_NORTH] = bits & 8;
    sides[MOVING_STAT_SOUTH] = bits & 4;
    sides[MOVING_STAT_WEST] = bits & 2;
    sides[MOVING_STAT_EAST] = bits & 1;
    return sides;
}

// The edges belong to the rectangle: the initial chestRect takes x from 180 to 454 and y from 390
// to 579.
bool DungeonRooms::PositionInRect(PointF point, const DungeonRunState::Rect& rect) {
    return point.x >= rect.x && point.x <= rect.x + rect.width && point.y >= rect.y && point.y <= rect.y + rect.height;
}

// Starts a move, or with MOVING_STAT_STOP reloads the room in place without sound or slide. With
// alreadyMoved the hero's coordinates are taken as the target itself, and the server is asked
// about the room without a further step.
void DungeonRooms::moveToRoom(int direction, bool alreadyMoved) {
    setMovingStat(direction);
    if (direction != MOVING_STAT_STOP)
        AudioEngine::GetInstance().playSound(Sounds::dungeonMovement);
    PointI target = _scene.hero ? PointI(_scene.hero->room_x, _scene.hero->room_y)
                                : PointI(DungeonHero::getRoomX(), DungeonHero::getRoomY());
    if (!alreadyMoved) {
        // y grows to the south: from (2, 3) a move north leads to (2, 2) and a move east to (3,
        // 3).
        switch (direction) {
        case MOVING_STAT_EAST: ++target.x; break;
        case MOVING_STAT_WEST: --target.x; break;
        case MOVING_STAT_SOUTH: ++target.y; break;
        case MOVING_STAT_NORTH: --target.y; break;
        default: break;
        }
    }
    // Set before the mini map's script is told that the hero has moved.
    position = target;
    if (_scene.miniMapDocument() && !_scene.miniMapDocument()->IsUnloaded())
        callScript(_scene.miniMapDocument(), "updateHero", true);
    // Neighbours are keyed "1" to "4". Without an entry, as for a stop, the sides known so far
    // stay.
    const Value digit = room_info.rooms[Key(std::to_string(direction))];
    if (digit.isPresent())
        room_info.dir = SetRoomDirectionByString(digit.text());
    // With no moves left no room is requested. loadRoom() then takes an empty room as the answer,
    // and refreshRoom() ends the run from it.
    loadRoom(direction, alreadyMoved, !hasRemainingMoves());
}

// Clears the shown room and prepares the next one. Does nothing while a room update or another
// request holds its lock.
void DungeonRooms::loadRoom(int direction, bool alreadyMoved, bool alreadyRequested) {
    DungeonRunState& run = DungeonRunState::Get();
    if (run.is_updating_room || run.request_lock)
        return;
    leaveRoom();
    if (room_info.dir) {
        // A real move draws on the other of the two corridor layers, so that the old room keeps
        // its own during the slide. A stop redraws the current layer.
        if (direction != MOVING_STAT_STOP)
            run.backgroundLayerIndex = run.backgroundLayerIndex == 1 ? 2 : 1;
        _scene.createBackground(*room_info.dir, _scene.corridor().backgroundLayer(run.backgroundLayerIndex));
    }
    // A stop has no slide to wait for, so its transition counts as done and the answer alone
    // completes the state.
    room_stat = direction == MOVING_STAT_STOP ? ROOM_STAT_TRANSITION : ROOM_STAT_IDLE;
    if (alreadyRequested) {
        room_info = {};
        room_stat |= ROOM_STAT_RESPONSE;
        if (room_stat == ROOM_STAT_READY)
            refreshRoom();
        return;
    }
    DungeonRequests::requestRoomInfo(alreadyMoved ? MOVING_STAT_STOP : direction);
    _scene.updateBottomHUDState();
}

// Takes the server's answer. Returns false, with nothing changed, when the scene is not open.
bool DungeonRooms::updateRoom(const Value& reply) {
    if (!_scene.opened)
        return false;
    const Value info = reply["room_info"_k];
    DungeonRoomInfo next;
    next.dir = OpenSidesOf(info["dir"_k]);
    next.rooms = info["rooms"_k];
    if (reply["monster"_k].isPresent())
        next.monster = reply["monster"_k];
    if (reply["chest"_k].isTable() && !reply["chest"_k].empty())
        next.chest = reply["chest"_k];
    if (reply["exit"_k].isPresent())
        next.exit = reply["exit"_k].text();
    if (reply["is_boss"_k].isPresent())
        next.is_boss = reply["is_boss"_k];
    // Replaced as a whole, so a monster, chest or exit that the reply leaves out does not linger
    // from the room before.
    room_info = std::move(next);
    // A room whose sides were not known when it was loaded gets its walls now.
    const Ref<scenegraph::Layer>& shown =
        _scene.corridor().backgroundLayer(DungeonRunState::Get().backgroundLayerIndex);
    if (room_info.dir && shown && shown->getChildren().empty())
        _scene.createBackground(*room_info.dir, shown);
    room_stat |= ROOM_STAT_RESPONSE;
    refreshRoom();
    return true;
}

// Without a hero there are no moves.
bool DungeonRooms::hasRemainingMoves() const {
    return _scene.hero && _scene.hero->movesRemaining > 0;
}

// The range is tested before the sides are indexed, since up and down are codes beyond the array's
// last index, 4.
bool DungeonRooms::hasNavigationArrow(int direction) const {
    return room_info.dir && direction >= 1 && direction <= 4 && (*room_info.dir)[direction];
}

void DungeonRooms::updateHero() {
    refreshRoom();
    updateRemainingMoves();
    _scene.updateConsumableBoostIcons();
}

// Shows the room if both bits of room_stat are set, and otherwise does nothing, so callers may try
// it at any time. The order of the branches is the order of precedence: an exit hides a monster,
// and a monster is met even with no moves left.
void DungeonRooms::refreshRoom() {
    if (room_stat != ROOM_STAT_READY)
        return;
    _scene.pushTextureGroup();
    // Cleared first, so that a second call does not show the room again, and so that a load
    // started further down can set its own state.
    room_stat = ROOM_STAT_IDLE;
    hideWaitingSpinner();
    const bool hasMonster = room_info.monster.truthy();
    _scene.showCombatHud(hasMonster);
    updateRemainingMoves();

    if (room_info.exit) {
        showExit();
        showExitFloorPopup();
    } else if (room_info.next_floor.truthy()) {
        // Second half of a descent: the slide down is over, so the floor's data is applied and its
        // first room is requested by a stop. The mark is cleared before that, or the next refresh
        // would load the floor again.
        const Value nextFloor = room_info.next_floor;
        _scene.loadFloorData(nextFloor);
        room_info.next_floor = Value(false);
        moveToRoom(MOVING_STAT_STOP);
        _scene.showMiniMap(true);
    } else if (hasMonster) {
        // A hero that spent its last move on the way in still meets the monster that it walked into: a won fight
        // gives a move back, and a lost one ends the run from the room the hero is thrown back to.
        AudioEngine::GetInstance().playSound(_scene.isInBossRoom() ? Sounds::dungeonBossEncounter
                                                                   : Sounds::dungeonMonsterEncounter);
        _scene.setMonster(room_info.monster);
        _scene.updateAbilityBar();
        // In a boss room the fight starts here only if the hero already has a combat id, that is,
        // one to resume.
        if (!_scene.isInBossRoom() || DungeonHero::getCombatID() != 0)
            _scene.startCombat();
        _scene.updateAttackBar();
    } else if (!hasRemainingMoves()) {
        DungeonRequests::requestFinishDungeon();
    } else {
        showMoveUi();
        if (room_info.chest.truthy())
            _scene.showChest(true);
    }
    _scene.popTextureGroup();
    _scene.updateBottomHUDState();
    _scene.victory().tellFightLeft();
    _scene.checkPendingPetMonsters();
}

void DungeonRooms::setMovingStat(int direction) {
    DungeonRunState::Get().g_moving_stat = direction;
    _scene.updateBottomHUDState();
}

// Called when the slide is over. If the answer is still missing, the spinner is put off by
// kWaitingSpinnerDelay; refreshRoom() cancels it when the room gets ready first.
void DungeonRooms::transitionFinished() {
    setMovingStat(MOVING_STAT_STOP);
    if (_scene.victory().isDefeatPending())
        _scene.completePendingDefeat();
    room_stat |= ROOM_STAT_TRANSITION;
    if (room_stat == ROOM_STAT_READY)
        refreshRoom();
    else
        createOneShotTimer(_scene.oneShotTimerData, std::string(kSpinnerTimer), kWaitingSpinnerDelay,
                           _scene.guard([this] { showSpinnerForWaiting(true); }), true);
}

void DungeonRooms::leaveRoom() {
    _scene.removeMonster();
    // With the boss gone its display goes too, so that a return to its room shows the start controls again.
    _scene.updateAttackBar();
    removeExit();
    _scene.showCombatHud(false);
    _scene.showChest(false);
    _scene.updateNavigationUI(false);
}

void DungeonRooms::showMoveUi() {
    if (const Ref<rml::Element> start = _scene.mainElement("combat_start_hud"))
        start->AddClass(rml::Element::kHideClass);
    _scene.updateNavigationUI(_scene.navigation().isSwipeAllowed());
    // When swiping is not allowed yet the arrows come a moment later. Scene and moves are checked
    // again then, since both may have changed.
    if (!_scene.navigation().isSwipeAllowed())
        createOneShotTimer(_scene.oneShotTimerData, std::string(kNavigationTimer), kWaitingNavigationDelay,
                           _scene.guard([this] {
                               if (_scene.opened && hasRemainingMoves())
                                   _scene.updateNavigationUI(true);
                           }));
    _scene.showMiniMap(true);
    _scene.showPotionIcon(true);
}

// First half of a descent: forgets the room and asks for the next floor. descendTo() goes on when
// the reply comes.
void DungeonRooms::goNextFloor() {
    _scene.updateNavigationUI(false);
    showWaitingSpinner();
    room_stat = ROOM_STAT_IDLE;
    room_info = {};
    room_info.next_floor = Value(false);
    DungeonRequests::requestGoNextFloor();
}

// Starts the slide down. The floor's data counts as the answer, so room_stat goes from 0 to 2, and
// transitionFinished() makes it 3, which brings refreshRoom() to its next-floor branch.
void DungeonRooms::prepareToGoNextFloor() {
    DungeonRunState& run = DungeonRunState::Get();
    run.g_reposition = 1;
    position.reset();
    if (_scene.miniMapDocument() && !_scene.miniMapDocument()->IsUnloaded())
        callScript(_scene.miniMapDocument(), "uninitializeMiniMap");
    _scene.showMiniMap(false);
    _scene.updateNavigationUI(false);
    // Floor data and sides are held across leaveRoom() and put back after it.
    const Value nextFloor = room_info.next_floor;
    const std::optional<RoomSides> sides = room_info.dir;
    leaveRoom();
    room_info.next_floor = nextFloor;
    room_info.dir = sides;
    room_stat |= ROOM_STAT_RESPONSE;
    setMovingStat(MOVING_STAT_DOWN);
    run.backgroundLayerIndex = run.backgroundLayerIndex == 1 ? 2 : 1;
    if (sides)
        _scene.createBackground(*sides, _scene.corridor().backgroundLayer(run.backgroundLayerIndex));
}

// Places the exit picture, elsewhere when a north arrow shares the room with it. An earlier one is
// removed first, so there is one at most.
void DungeonRooms::showExit() {
    removeExit();
    const DungeonGeometry& g = geometry();
    const DungeonSceneVariant::ExitPlace& place = hasNavigationArrow(MOVING_STAT_NORTH)
                                                      ? DungeonSceneVariant::Exit.with_up
                                                      : DungeonSceneVariant::Exit.defaultPlace;
    const auto sprite = make<scenegraph::Sprite>(DungeonSceneVariant::Exit.file);
    const double scale = place.scale * g.adjusted_scale * g.textureScale;
    const auto spriteNode = make<scenegraph::SpriteNode>(sprite);
    spriteNode->setName("exit");
    spriteNode->setScale({scale, scale, 1});
    exitSceneNode = make<scenegraph::Node>();
    exitSceneNode->setSortOrder(1001);
    exitSceneNode->addChild(spriteNode);
    const double height = sprite->getDimensions().h * scale;
    // Half the scaled height lifts the node off the floor line: a picture 200 high at scale 0.5
    // adds 50, before the variant's own offset.
    exitSceneNode->setPosition({0, g.floorY() + height / 2 + g.pc_height * place.y, 0});
    _scene.getHudLayer()->addChild(exitSceneNode);
}

void DungeonRooms::removeExit() {
    if (exitSceneNode)
        exitSceneNode->removeFromParent();
    exitSceneNode.reset();
}

// The lock admits one popup at a time. It lives in the run state, and the scene releases it when
// it begins.
void DungeonRooms::showExitFloorPopup() {
    DungeonRunState& run = DungeonRunState::Get();
    if (run.exit_floor_popup_lock || !room_info.exit)
        return;
    run.exit_floor_popup_lock = true;
    _scene.updateNavigationUI(false);
    const std::string& exit = *room_info.exit;
    if (exit == "finish" || exit == "way_point")
        Popup::LoadModal("checkpoint_floor_popup.rml",
                         Value{{"dungeon", Value(&_scene)}, {"finished", exit == "finish"}});
    else
        Popup::LoadModal("nextfloor_popup.rml", Value{{"dungeon", Value(&_scene)}});
}

void DungeonRooms::showSpinnerForWaiting(bool show) {
    if (show)
        showWaitingSpinner();
    else
        hideWaitingSpinner();
}

void DungeonRooms::showWaitingSpinner() {
    if (spinnerSceneNode)
        return;
    const double scale = geometry().textureScale;
    const auto sprite = make<scenegraph::Sprite>("loading_spinner.png");
    const auto node = make<scenegraph::SpriteNode>(sprite);
    node->setName("spinner");
    node->setScale({scale, scale, 1});
    spinnerSceneNode = make<scenegraph::Node>();
    spinnerSceneNode->setSortOrder(1004);
    spinnerSceneNode->addChild(node);
    spinnerSceneNode->setPosition({0, geometry().pc_center, 0});
    _scene.getHudLayer()->addChild(spinnerSceneNode);
    DungeonRunState::Get().spinnerAngle = 0;
}

// Also cancels a spinner that is still waiting for its delay; otherwise it would appear over a
// room already shown.
void DungeonRooms::hideWaitingSpinner() {
    if (_scene.oneShotTimerData.has(kSpinnerTimer))
        cleanupOneShotTimer(_scene.oneShotTimerData, kSpinnerTimer);
    if (spinnerSceneNode)
        spinnerSceneNode->removeFromParent();
    spinnerSceneNode.reset();
}

void DungeonRooms::updateSpinner(double dt) {
    if (!spinnerSceneNode)
        return;
    double& angle = DungeonRunState::Get().spinnerAngle;
    angle -= dt * kSpinnerSpeed;
    spinnerSceneNode->setRotation(Quaternion({0, 0, 1}, angle));
}

// Writes the move count to the mini map and to the combat HUD, whichever is loaded. At or below
// RED_REMAINING_MOVE it turns red: with a limit of 3, 3 is red and 4 is white.
void DungeonRooms::updateRemainingMoves() {
    const std::string moves = _scene.hero ? std::to_string(static_cast<long long>(_scene.hero->movesRemaining)) : " ";
    const Ref<rml::Element> label = _scene.getMovesRemainingLabel();
    const Ref<rml::Element> labelText = _scene.getMovesRemainingLabelText();
    if (label || labelText) {
        const double red = SheetConstants::GetNumber("DUNGEON", "RED_REMAINING_MOVE", 0);
        const std::string color = _scene.hero && _scene.hero->movesRemaining <= red ? "red_text" : "white_text";
        for (const Ref<rml::Element>& element : {label, labelText})
            if (element) {
                // The class set last time is remembered in move_label_color, so that it can be
                // taken off before the new one goes on.
                element->RemoveClass(move_label_color);
                element->AddClass(color);
            }
        move_label_color = color;
        if (label)
            label->SetInnerText(moves);
    }
    if (const Ref<rml::Element> combatLabel = _scene.mainElement("moves_remaining_label"))
        combatLabel->SetInnerText(moves);
}

// Bounces the label up and back, a quarter of a second each way. A given colour class is worn from
// the top of the bounce until it ends.
void DungeonRooms::startMoveLableUpAnimation(std::string_view colorClass) {
    const Ref<rml::Element> label = _scene.getMovesRemainingLabel();
    if (!label)
        return;
    // Copied, because the callbacks run after the caller's text may be gone.
    const std::string swap(colorClass);
    RocketAnimate::Animate(
        label, "bounce_move_text", "top:-5%", 0.25, "ease-out", _scene.guard([this, swap](rml::Event&) {
            // Looked up again at each stage, since the mini map may have closed meanwhile.
            const Ref<rml::Element> up = _scene.getMovesRemainingLabel();
            if (!up)
                return;
            if (!swap.empty())
                up->SwitchClass(move_label_color, swap);
            RocketAnimate::Animate(
                up, "bounce_move_text", "top:0%", 0.25, "ease-out", _scene.guard([this, swap](rml::Event&) {
                    if (const Ref<rml::Element> down = _scene.getMovesRemainingLabel(); down && !swap.empty())
                        down->SwitchClass(swap, move_label_color);
                }));
        }));
}

void DungeonRooms::updateFloorNumber() {
    const Ref<rml::Element> label = _scene.getFloorNumberLabel();
    if (!label)
        return;
    const ExplorerDungeonType* type = ExplorerDungeonType::GetByUID(_scene.dungeonUid());
    if (!type) {
        log::warning("Dungeon Type not found for %s", _scene.dungeonUid());
        return;
    }
    label->SetInnerText(type->getFloorDisplayText(Value(_scene.floorId())));
}

// The list starts at east: item 0 is direction 1 and item 3 is direction 4, north. True, false,
// false, true opens east and north. Anything but a table gives no answer rather than four closed
// sides.
std::optional<RoomSides> DungeonRooms::OpenSidesOf(const Value& dir) {
    if (!dir.isTable())
        return std::nullopt;
    RoomSides sides{};
    for (int code = 1; code <= 4; ++code)
        sides[code] = dir.at(code - 1).truthy();
    return sides;
}

void DungeonRooms::descendTo(const Value& reply) {
    hideWaitingSpinner();
    room_info.next_floor = reply;
    if (const std::optional<RoomSides> sides = OpenSidesOf(reply["dir"_k]))
        room_info.dir = sides;
    prepareToGoNextFloor();
}

// Sets the state straight to ready, as there is neither slide nor answer to wait for. The room is
// shown at the next refreshRoom(), for instance from updateHero().
void DungeonRooms::monsterBeaten() {
    room_info.monster = Value(false);
    room_stat = ROOM_STAT_READY;
}

} // namespace veldrane
