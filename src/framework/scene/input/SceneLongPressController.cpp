/*
 * Keeps one press as a start time and a location, and compares the clock with a duration that is
 * read once, at construction.
 */
#include "framework/scene/input/SceneLongPressController.h"

#include "framework/engine/ZRGraphics.h"
#include "framework/scene/SceneManager.h"
#include "platform/app/SystemTime.h"
#include "platform/input/Events.h"

namespace veldrane {

SceneLongPressController::SceneLongPressController()
    : _duration(SceneManager::GetInstance().getUIContext()->GetLongPressDuration()) {}

void SceneLongPressController::startTracking(const input::Cursor& cursor) {
    _press = Press{systemTime(), cursor.changedLocation};
}

bool SceneLongPressController::isLongPressing() const {
    // Once the duration is over, this stays true until tracking ends or restarts.
    return _press && systemTime() >= _press->startTime + _duration;
}

std::optional<PointF> SceneLongPressController::getPressedLoc() const {
    return _press ? std::optional(ZRGraphics::deviceToWindow(_press->location)) : std::nullopt;
}

} // namespace veldrane
