/*
 * Runs queued launchers one at a time, with busy holding update back until onEnd clears it.
 */
#include "framework/ui/widgets/LazyEventManager.h"

#include "base/Errors.h"
#include "base/Runtime.h"

namespace veldrane::LazyEventManager {

namespace {

struct Queue {
    std::vector<std::function<void()>> launchers;
    bool busy = false;
};

} // namespace

void add(std::function<void()> launcher) {
    Runtime::get<Queue>().launchers.push_back(std::move(launcher));
}

void update() {
    Queue& queue = Runtime::get<Queue>();
    if (queue.busy || queue.launchers.empty())
        return;
    // Taken out of the queue before it runs, since a launcher may call add and so reallocate the
    // vector.
    const std::function<void()> launcher = std::move(queue.launchers.back());
    queue.launchers.pop_back();
    // Set before the call, because a launcher that shows nothing may call onEnd at once; set
    // afterwards, it would stay true.
    queue.busy = true;
    if (!protect(launcher))
        onEnd();
}

void onEnd() {
    Runtime::get<Queue>().busy = false;
}

} // namespace veldrane::LazyEventManager
