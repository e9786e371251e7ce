#pragma once

#include "base/math/Vector.h"

#include <vector>

namespace veldrane::input {

enum class CursorPhase {
    /// A gesture runs from `Down` to `Up` or `Cancel`; `Add` and `Remove` are its further fingers.
    Down,
    Add,
    Move,
    Remove,
    Up,
    Cancel,
    /// Follows each `Move` once the gesture has left the touch radius.
    Drag,
    /// Follows the `Up` of one finger that neither dragged nor pressed long.
    Press,
    /// One finger has rested for the long-press duration.
    LongPress,
    /// The last three belong to no gesture. `Hover` is the mouse moving with its button up.
    Hover,
    Scroll,
    Magnify,
};

/// The state of the fingers or the mouse. Locations are device coordinates: points from the top left.
struct Cursor {
    CursorPhase phase = CursorPhase::Down;
    /// Every finger that is down, the first one first. A finger that has just lifted is no longer among them.
    std::vector<PointF> locations;
    PointF changedLocation;
    /// Where the changed finger was before, and where it came down.
    PointF previousLocation;
    PointF startLocation;
    /// System time in seconds.
    double timestamp = 0;
    /// Wheel steps; y is positive away from the user.
    Vector2f wheelDelta;
    /// Positive when zooming in.
    double magnifyDelta = 0;
    double radiusScale = 1;
};

enum class Key { Escape, Enter, Tab, Backspace, Delete, Left, Right, Up, Down, Home, End, SelectAll, Copy, Cut, Paste };

/// A key going down or repeating. Characters arrive as text, not as keys.
struct KeyPress {
    Key key;
    bool shift = false;
};

} // namespace veldrane::input
