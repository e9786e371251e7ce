#pragma once

#include "base/Value.h"
#include "base/math/Rect.h"

#include <functional>
#include <optional>

namespace veldrane {

/// A scene that can point the player at one of its objects. A target is the scene's own key for the object: a slot
/// number, a text, or a record such as a tile's target, type and range; callers pass it through unread.
class ITargetControl {
public:
    virtual ~ITargetControl() = default;

    /// Moves the camera to the target over the duration, zooming when asked, and highlights it; `onArrive` runs when
    /// the camera is there and `onClick` when the player taps the target. False when the scene has no such target.
    virtual bool highlightTarget(const Value& target, std::function<void()> onClick,
                                 std::optional<double> cameraDuration, std::optional<bool> zoom,
                                 std::function<void()> onArrive) = 0;
    virtual void cancelTargetHighlight(const Value& target) = 0;
    /// Taps the target as the player would; false when it cannot be tapped.
    virtual bool clickTarget(const Value& target) = 0;
    /// Where the target stands on the screen, when the scene can tell.
    virtual std::optional<RectF> getTarget2DRect(const Value& target) = 0;
    /// Whether the scene is set up far enough to find its targets.
    virtual bool isReady() const { return true; }
    virtual void setupArrowForSlot(int slot, bool on) = 0;

    /// Where the arrow of the quest bar stands.
    std::optional<int> quest_bar_building_slot;
};

} // namespace veldrane
