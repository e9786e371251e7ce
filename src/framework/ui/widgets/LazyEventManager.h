#pragma once

#include <functional>

/// Shows queued popups one after another, the last one added first.
namespace veldrane::LazyEventManager {

/// The launcher must see to it that `onEnd` is called: when its popup is finished, or at once if it shows none.
void add(std::function<void()> launcher);
/// The game's scenes call this in every frame.
void update();
void onEnd();

} // namespace veldrane::LazyEventManager
