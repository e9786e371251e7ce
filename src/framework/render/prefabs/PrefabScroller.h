#pragma once

#include "base/Ref.h"
#include "base/math/Vector.h"

#include <functional>
#include <optional>
#include <string>

namespace veldrane {

namespace input {
struct Cursor;
}
namespace scenegraph {
class PrefabComponent;
}

struct PrefabScrollerOptions {
    /// Drags along y, else along x.
    bool vertical = true;
    /// How far past either end, as a share of the range, a drag may pull before it springs back; 0 stops at the ends.
    double bounceThreshold = 0;
    /// Where it starts, as a share of the range from its lowest end.
    double resetPos = 0;
    /// Moves the key the other way for the same drag.
    bool reverseScrollDirection = false;
    /// The key's lowest and highest value that it may reach; by default the key's own range.
    std::optional<Vector2f> drivenKeyRange = {};
    /// Points of drag that move the key by one unit; by default it measures how far the key moves the prefab on screen.
    std::optional<double> pointsPerUnit = {};
};

/// Scrolls a prefab by one of its driven keys: a drag moves the key within its range as if it dragged the prefab, and a
/// fling coasts to a stop. The owner feeds it the cursor events and the frame's update.
class PrefabScroller final : public Object {
public:
    static constexpr double kFriction = 4;

    PrefabScroller(Ref<scenegraph::PrefabComponent> component, std::string driven_key,
                   PrefabScrollerOptions options = {});

    void onUpdate(double dt);
    void onCursorAdd(const input::Cursor& cursor) { onCursorDown(cursor); }
    void onCursorRemove(const input::Cursor& cursor) { onCursorUp(cursor); }
    void onCursorDown(const input::Cursor& cursor);
    void onCursorMove(const input::Cursor& cursor);
    void onCursorUp(const input::Cursor& cursor);

    /// Moves at once to that share of the range, 0 at its lowest end.
    void setScrollPositionTo(double fraction);
    /// Moves there in `seconds`, easing out, then calls `on_arrival`.
    void startScrollToPos(double fraction, double seconds, std::function<void()> on_arrival = {});

    /// The share of the range at which it stands.
    double getScrollPosition() const;
    double getKeyTime() const { return _time; }
    const Vector2f& getRange() const { return _range; }

private:
    struct Animation {
        double from;
        double to;
        double seconds;
        double elapsed = 0;
        std::function<void()> onArrival;
    };

    double along(const input::Cursor& cursor) const;
    /// Points of drag for one unit of key time, with the sign that makes the prefab follow the finger.
    double pointsPerUnit();
    void moveTo(double time);
    double clampToRange(double time) const;

    Weak<scenegraph::PrefabComponent> _component;
    std::string _key;
    PrefabScrollerOptions _options;
    Vector2f _range;
    double _time = 0;
    std::optional<double> _pointsPerUnit;
    bool _dragging = false;
    double _lastAlong = 0;
    double _lastTimestamp = 0;
    /// In key units a second.
    double _velocity = 0;
    std::optional<Animation> _animation;
};

} // namespace veldrane
