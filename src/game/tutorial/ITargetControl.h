#pragma once

#include <functional>
#include <optional>

namespace veldrane {

/// A scene that can point the player at one of its objects.
class ITargetControl {
public:
    virtual ~ITargetControl() = default;

    virtual bool highlightTarget(int target, std::function<void()> onClick, double cameraDuration, bool zoom,
                                 std::function<void()> onArrive) = 0;
    virtual void cancelTargetHighlight(int target) = 0;
    virtual void setupArrowForSlot(int slot, bool on) = 0;

    /// Where the arrow of the quest bar stands.
    std::optional<int> quest_bar_building_slot;
};

} // namespace veldrane
