/*
 * Runs an end callback at once or hands it to the next frame; an empty one is dropped first.
 */
#include "framework/ui/widgets/timers/TimerEnd.h"

#include "platform/app/Application.h"

namespace veldrane {

void callEnd(std::function<void()> onEnds, EndCall when) {
    if (!onEnds)
        return;
    if (when == EndCall::Now)
        onEnds();
    else
        platform::Application::GetInstance().callNextFrame(std::move(onEnds));
}

} // namespace veldrane
