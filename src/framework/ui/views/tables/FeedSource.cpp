/*
 * Runs the producer of a feed source, one pull at a time: the busy flag is set before the producer
 * starts, and cleared before the end callback, which may therefore start the next pull.
 */
#include "framework/ui/views/tables/FeedSource.h"

#include "base/Log.h"

namespace veldrane {

void FeedSource::pull(const std::function<void()>& onPullBegin, std::function<void()> onPullEnd) {
    // A copy, so that a callback that sets another pull function does not destroy the running one.
    const PullFunc produce = _pull_func;
    if (!produce)
        return log::info("pull function was not setup, ignore Feed pulling");
    if (std::exchange(_is_busy, true))
        return;
    const Ref<FeedSource> alive(this);
    if (onPullBegin)
        onPullBegin();
    produce([source = Weak<FeedSource>(this), onPullEnd = std::move(onPullEnd)] {
        if (const Ref<FeedSource> pulled = source.lock())
            pulled->_is_busy = false;
        if (onPullEnd)
            onPullEnd();
    });
}

} // namespace veldrane
