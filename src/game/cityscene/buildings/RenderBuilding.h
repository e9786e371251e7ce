#pragma once

#include "base/NotBuilt.h"
#include "base/Ref.h"
#include "base/Signal.h"
#include "base/math/Rect.h"

namespace veldrane {

/// What the city scene draws in one slot.
class RenderBuilding : public Object {
public:
    int getSlotId() const {
        NOT_BUILT("RenderBuilding::getSlotId");
        return 0;
    }
    std::optional<RectF> getScreenRect() const {
        NOT_BUILT("RenderBuilding::getScreenRect");
        return std::nullopt;
    }
    std::optional<PointF> getBuildingContextMenuScreenPosition() const {
        NOT_BUILT("RenderBuilding::getBuildingContextMenuScreenPosition");
        return std::nullopt;
    }
    std::optional<PointF> getBuildingContextMenuTopScreenPosition() const {
        NOT_BUILT("RenderBuilding::getBuildingContextMenuTopScreenPosition");
        return std::nullopt;
    }
    Connection addTouchListener(std::function<void()> listener) { return _onTouch.connect(std::move(listener)); }
    void notifyTouchListeners() const { _onTouch(); }
    void setArrowVisible(bool /*visible*/) { NOT_BUILT("RenderBuilding::setArrowVisible"); }

private:
    Signal<> _onTouch;
};

} // namespace veldrane
