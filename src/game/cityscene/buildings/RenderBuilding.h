#pragma once

#include "base/NotBuilt.h"
#include "base/Ref.h"
#include "base/Signal.h"

namespace veldrane {

/// What the city scene draws in one slot.
class RenderBuilding : public Object {
public:
    Connection addTouchListener(std::function<void()> listener) { return _onTouch.connect(std::move(listener)); }
    void notifyTouchListeners() const { _onTouch(); }
    void setArrowVisible(bool /*visible*/) { NOT_BUILT("RenderBuilding::setArrowVisible"); }

private:
    Signal<> _onTouch;
};

} // namespace veldrane
