/*
 * Turns touches on the corridor into moves, chest openings, exits and map drags, and keeps the
 * four direction arrows placed, shown and pulsing. A cursor down records the start point, moves
 * either drag the open map or leave that point alone, and the cursor up measures the swipe from
 * it; a press is handled apart, as a tap. Swipes and arrow taps both end in onNavigationSelected,
 * which closes navigation before it starts the move. Navigation opens again through
 * updateNavigationUI(true), which refuses while the room holds a monster. buildArrows has to run
 * before any arrow can be shown or tapped.
 */
#include "game/modes/dungeon/scene/DungeonNavigation.h"

#include "framework/engine/DeviceConfig.h"
#include "framework/engine/ZRGraphics.h"
#include "game/app/PlayerContext.h"
#include "game/modes/dungeon/scene/DungeonGeometry.h"
#include "game/modes/dungeon/scene/DungeonScene.h"
#include "platform/input/Events.h"
#include "platform/scenegraph/graph/SpriteNode.h"

#include <cmath>
#include <numbers>

namespace veldrane {
namespace {

constexpr double kArrowPulseDuration = 2.5;

// Indexed by the direction number itself, from 1 to 4, so slot 0 is only a filler.
constexpr std::array<std::string_view, 5> kDirectionNames{"", "east", "west", "south", "north"};

const DungeonGeometry& geometry() {
    return DungeonGeometry::Get();
}

// The offsets are shares of the whole screen, not of the corridor; textureScale turns them into
// world units and pc_center lifts them to the corridor's height.
PointF arrowPosition(int index) {
    const DungeonSceneVariant::ArrowPlace& place = DungeonSceneVariant::ArrowOffset[index];
    const DungeonGeometry& g = geometry();
    return {place.x * g.screenWidth * g.textureScale, place.y * g.screenHeight * g.textureScale + g.pc_center};
}

/// The north arrow moves aside for a chest or the exit.
int arrowIndex(int direction, bool chestShown, bool exitShown) {
    if (direction != MOVING_STAT_NORTH)
        return direction;
    // A chest wins over an exit when the room shows both.
    return chestShown ? MOVING_STAT_NORTH_CHEST : exitShown ? MOVING_STAT_NORTH_EXIT : MOVING_STAT_NORTH;
}

// Measured in window points, the unit that onCursorUp compares it with.
double minimumSwipe() {
    return DeviceConfig::isTablet() ? 100 : 80;
}

} // namespace

// Direction 3 gives "ed_direction_south.png"; a number outside 1 to 4 gives an empty name instead
// of reading past the table.
std::string DungeonNavigation::GetNavigationImageName(int direction) {
    if (direction < 1 || direction > 4)
        return {};
    return "ed_direction_" + std::string(kDirectionNames[direction]) + ".png";
}

void DungeonNavigation::onNavigationSelected(int direction) {
    if (_scene.isInCombat() || PlayerContext::tutorialLeads())
        return;
    if (!canSwipe || DungeonRunState::Get().request_lock || !arrowsVisible)
        return;
    // Neighbour rooms are keyed by the direction number written as text, so direction 2 looks up
    // "2".
    if (!_scene.roomInfo().rooms[Key(std::to_string(direction))].isPresent())
        return;
    // Cleared before the move starts, so that a second swipe or tap during it is dropped. Hiding
    // the arrows does not clear it: updateNavigationUI(false) leaves canSwipe alone.
    canSwipe = false;
    updateNavigationUI(false);
    _scene.moveToRoom(direction);
    _scene.startMoveLableUpAnimation();
}

void DungeonNavigation::buildArrows() {
    const DungeonGeometry& g = geometry();
    const double scale = 0.8 * g.adjusted_scale * g.textureScale;
    for (int direction = 1; direction <= 4; ++direction) {
        const auto sprite = make<scenegraph::Sprite>(GetNavigationImageName(direction));
        sprite->setScale({scale, scale, 1});
        const auto node = make<scenegraph::SpriteNode>(sprite);
        node->setName("arrow_" + std::string(kDirectionNames[direction]));
        node->setSortOrder(1002);
        // Each arrow starts at its plain place; placeArrow shifts the north one once it is shown
        // in a room with a chest or an exit.
        const PointF place = arrowPosition(direction);
        node->setPosition({place.x, place.y, 0});
        _scene.getHudLayer()->addChild(node);
        navigationImages[direction] = node;
    }
    arrowsVisible = true;
    arrowPulseTime = 0;
}

void DungeonNavigation::placeArrow(int direction, bool visible) {
    const Ref<scenegraph::SpriteNode>& arrow = navigationImages[direction];
    if (!arrow)
        return;
    arrow->setVisible(visible);
    if (!visible)
        return;
    // Worked out again at each showing, because the chest or the exit may have come or gone since
    // the last one. A hidden arrow keeps its old place.
    const PointF place =
        arrowPosition(arrowIndex(direction, _scene.isChestShown(), _scene.roomInfo().exit.has_value()));
    arrow->setPosition({place.x, place.y, 0});
}

void DungeonNavigation::updateNavigationUI(bool show) {
    if (show) {
        // With a monster in the room a call to show only forbids swiping and returns: the arrows
        // and arrowsVisible stay as they were, so hiding them takes a call with false.
        if (_scene.roomInfo().monster.truthy()) {
            canSwipe = false;
            return;
        }
        canSwipe = true;
    }
    arrowsVisible = show;
    if (!show)
        arrowPulseTime = 0;
    for (int direction = 1; direction <= 4; ++direction)
        placeArrow(direction, show && _scene.hasNavigationArrow(direction));
}

// The index is not checked here, so callers keep direction within 0 to 4; slot 0 is never filled
// and reads as not shown.
bool DungeonNavigation::isArrowShown(int direction) const {
    const Ref<scenegraph::SpriteNode>& arrow = navigationImages[direction];
    return arrow && arrow->isVisible();
}

std::optional<PointF> DungeonNavigation::arrowScreenPoint(int direction) const {
    // The range test stands first because isArrowShown indexes the array directly.
    if (direction < 1 || direction > 4 || !isArrowShown(direction))
        return std::nullopt;
    return navigationImages[direction]->getScreenPosition(*_scene.getCamera());
}

void DungeonNavigation::updateArrowPulse(double dt) {
    if (!arrowsVisible)
        return;
    // Wrapping keeps the time within one period however long the arrows stay up.
    arrowPulseTime = std::fmod(arrowPulseTime + dt, kArrowPulseDuration);
    const double half = kArrowPulseDuration / 2;
    // A triangle wave: phase climbs from 0 to 1 in the first half of the period and falls back in
    // the second. At 0 s alpha is 102, at 1.25 s it peaks at 229.5, and at 1.875 s phase is 0.5
    // and alpha 165.75.
    const double phase = arrowPulseTime < half ? arrowPulseTime / half : 1 - (arrowPulseTime - half) / half;
    const double alpha = 255 * (0.9 * phase + 0.4 * (1 - phase));
    for (const Ref<scenegraph::SpriteNode>& arrow : navigationImages)
        if (arrow && arrow->isVisible())
            setSpriteNodeAlpha(arrow, alpha);
}

bool DungeonNavigation::onClaimCursor(const input::Cursor&) {
    return true;
}

void DungeonNavigation::onCursorDown(const input::Cursor& cursor) {
    lastCursorPos = ZRGraphics::deviceToWindow(cursor.changedLocation);
    // A touch that lifts without a move in between is thereby no swipe, whatever the distance.
    movingCursor = false;
}

void DungeonNavigation::onCursorMove(const input::Cursor& cursor) {
    movingCursor = true;
    const PointF at = ZRGraphics::deviceToWindow(cursor.changedLocation);
    if (!lastCursorPos) {
        lastCursorPos = at;
        return;
    }
    // With no map open drag returns false and the start point stays, so that onCursorUp sees the
    // whole length of the swipe. With the map open the point advances, so that each move passes on
    // only its own step.
    if (!_scene.fullMap().drag(PointF{at.x - lastCursorPos->x, at.y - lastCursorPos->y}))
        return;
    lastCursorPos = at;
}

void DungeonNavigation::onCursorUp(const input::Cursor& cursor) {
    if (!lastCursorPos)
        return;
    const PointF at = ZRGraphics::deviceToWindow(cursor.changedLocation);
    const double dx = at.x - lastCursorPos->x;
    const double dy = at.y - lastCursorPos->y;
    // Dropped before the tests below, so that a gesture that comes to nothing leaves no start
    // point for the next one.
    lastCursorPos.reset();
    if (_scene.isFullMapShown() || !movingCursor)
        return;
    // One axis reaching the minimum is enough. On a phone, dx 90 and dy -30 pass the minimum of 80
    // and select west; on a tablet, with 100, the same drag does nothing. Equal lengths count as
    // vertical.
    if (std::abs(dx) < minimumSwipe() && std::abs(dy) < minimumSwipe())
        return;
    // The player drags the corridor: a drag to the right looks west.
    if (std::abs(dx) > std::abs(dy))
        onNavigationSelected(dx > 0 ? MOVING_STAT_WEST : MOVING_STAT_EAST);
    else
        onNavigationSelected(dy > 0 ? MOVING_STAT_SOUTH : MOVING_STAT_NORTH);
}

void DungeonNavigation::onCursorPress(const input::Cursor& cursor) {
    // Tested before the request lock, so that a tap can close the map even while a request is
    // under way.
    if (_scene.isFullMapShown()) {
        _scene.hideFullMap();
        return;
    }
    if (DungeonRunState::Get().request_lock)
        return;
    const PointF at = ZRGraphics::deviceToWindow(cursor.changedLocation);
    if (_scene.isChestShown() && DungeonRooms::PositionInRect(at, DungeonRunState::Get().chestRect)) {
        _scene.showChestAnimation();
        DungeonRequests::requestOpenChest();
        return;
    }
    for (int direction = 1; direction <= 4; ++direction) {
        const Ref<scenegraph::SpriteNode>& arrow = navigationImages[direction];
        if (!arrow || !arrow->isVisible())
            continue;
        // The index is chosen just as in placeArrow, so that the touch area matches the place
        // where the arrow now stands.
        const DungeonSceneVariant::ArrowPlace& place = DungeonSceneVariant::ArrowOffset[arrowIndex(
            direction, _scene.isChestShown(), _scene.roomInfo().exit.has_value())];
        const DungeonGeometry& g = geometry();
        // The area is a share of the corridor's size; dividing by textureScale brings world units
        // back to window points. A width share of 0.2 on a screen 400 points wide gives 80 points.
        if (touchedInRect(arrow, at, g.pc_width * place.width / g.textureScale,
                          g.pc_height * place.height / g.textureScale)) {
            // The tap is used up even if onNavigationSelected refuses the move, so it never falls
            // through to the exit behind the arrow.
            onNavigationSelected(direction);
            return;
        }
    }
    if (_scene.rooms().exitNode() && canSwipe) {
        const DungeonSceneVariant::ExitPlace& place = _scene.hasNavigationArrow(MOVING_STAT_NORTH)
                                                          ? DungeonSceneVariant::Exit.with_up
                                                          : DungeonSceneVariant::Exit.defaultPlace;
        const double scale = geometry().textureScale;
        if (touchedInRect(_scene.rooms().exitNode()->getChildByName("exit"), at, place.width * scale,
                          place.height * scale))
            _scene.showExitFloorPopup();
    }
}

// The node's screen position is taken as the rectangle's centre, and the edges count as hits. A
// null node is never touched, which lets callers pass a looked-up child unchecked.
bool DungeonNavigation::touchedInRect(const Ref<scenegraph::Node>& node, PointF location, double width,
                                      double height) const {
    if (!node)
        return false;
    const PointF center = node->getScreenPosition(*_scene.getCamera());
    return location.x >= center.x - width / 2 && location.x <= center.x + width / 2 &&
           location.y >= center.y - height / 2 && location.y <= center.y + height / 2;
}

bool DungeonNavigation::touchedInRadius(const Ref<scenegraph::Node>& node, PointF location, double radius) const {
    if (!node)
        return false;
    const PointF center = node->getScreenPosition(*_scene.getCamera());
    return std::hypot(location.x - center.x, location.y - center.y) <= radius;
}

// Takes the nodes out of the scene but keeps the references in navigationImages; buildArrows
// replaces them.
void DungeonNavigation::removeArrows() {
    for (Ref<scenegraph::SpriteNode>& arrow : navigationImages)
        if (arrow)
            arrow->removeFromParent();
}

} // namespace veldrane
