/*
 * Keeps a short list of event names and signals each addition, for a view that is loaded again
 * only when the earlier one is gone.
 */
#include "framework/engine/audio/AudioEventsInfo.h"

#include "framework/ui/views/PageView.h"

namespace veldrane {
namespace {

constexpr std::size_t kKeptEvents = 12;

} // namespace

void AudioEventsInfo::show() {
    const Ref<ViewModel> view = _view.lock();
    if (view && view->hasImpl())
        view->getImpl()->GetOwnerDocument()->Show();
    else
        _view = PageView::Load(kViewName, {}, kDocument);
}

void AudioEventsInfo::onNewEvent(std::string_view name) {
    _recentEvents.emplace(_recentEvents.begin(), name);
    // A call adds one name, so dropping one is enough: the thirteenth pushes out the oldest.
    if (_recentEvents.size() > kKeptEvents)
        _recentEvents.pop_back();
    onChanged();
}

} // namespace veldrane
