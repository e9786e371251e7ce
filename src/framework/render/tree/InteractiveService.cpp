/*
 * Turns a cursor press into calls on the interactive renderables that it hits, tested in window
 * coordinates.
 */
#include "framework/render/tree/InteractiveService.h"

#include "framework/engine/ZRGraphics.h"
#include "platform/input/Events.h"

namespace veldrane {

void InteractiveService::cleanup() {
    _camera.reset();
    _interactives.clear();
}

void InteractiveService::onCursorPress(const input::Cursor& cursor) {
    const Ref<InteractiveService> self = this;
    const PointF point = ZRGraphics::deviceToWindow(cursor.changedLocation);
    // A target may run cleanup; the set is then empty, so forEach skips the rest and the reset
    // camera is not used.
    _interactives.forEach([&](BasicRenderable&, CursorInteractive& target) {
        if (target.isCursorInteractiveEnabled() && target.hitTest(*_camera, point))
            target.onCursorPress();
    });
}

} // namespace veldrane
