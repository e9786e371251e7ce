#pragma once

#include <functional>

namespace veldrane {

/// When a countdown tells of its end. Its own tick tells at once; a call that made or restarted it with no time left
/// tells in the next frame, since nothing ends inside the call that began it, and a callback that starts the countdown
/// again from its end would otherwise never return.
enum class EndCall { Now, NextFrame };

void callEnd(std::function<void()> onEnds, EndCall when);

} // namespace veldrane
