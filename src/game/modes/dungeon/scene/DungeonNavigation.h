#pragma once

#include "base/Ref.h"
#include "base/math/Vector.h"

#include <array>
#include <optional>
#include <string>

namespace veldrane {

class DungeonScene;

namespace input {
struct Cursor;
} // namespace input

namespace scenegraph {
class Node;
class SpriteNode;
} // namespace scenegraph

/// The four arrows to the neighbour rooms, and what a touch on the corridor does: a swipe or a tap on an arrow moves
/// the hero, a tap opens the chest or the exit, and a drag moves the open full map.
class DungeonNavigation {
public:
    explicit DungeonNavigation(DungeonScene& scene) : _scene(scene) {}

    void onNavigationSelected(int direction);
    void buildArrows();
    void updateNavigationUI(bool show);
    bool isArrowShown(int direction) const;
    /// Where a shown arrow stands on the screen, in window points: the spot that a tap on it hits.
    std::optional<PointF> arrowScreenPoint(int direction) const;
    void updateArrowPulse(double dt);
    bool onClaimCursor(const input::Cursor& cursor);
    void onCursorDown(const input::Cursor& cursor);
    void onCursorMove(const input::Cursor& cursor);
    void onCursorUp(const input::Cursor& cursor);
    void onCursorPress(const input::Cursor& cursor);
    bool touchedInRect(const Ref<scenegraph::Node>& node, PointF location, double width, double height) const;
    bool touchedInRadius(const Ref<scenegraph::Node>& node, PointF location, double radius) const;
    static std::string GetNavigationImageName(int direction);
    void removeArrows();
    bool areArrowsVisible() const { return arrowsVisible; }
    /// Whether a swipe or an arrow may move the hero now.
    bool isSwipeAllowed() const { return canSwipe; }
    void setCanSwipe(bool allowed) { canSwipe = allowed; }

private:
    void placeArrow(int direction, bool visible);

    DungeonScene& _scene;
    bool canSwipe = true;
    std::array<Ref<scenegraph::SpriteNode>, 5> navigationImages;
    double arrowPulseTime = 0;
    bool arrowsVisible = true;
    std::optional<PointF> lastCursorPos;
    bool movingCursor = false;
};

} // namespace veldrane
