#include "framework/engine/audio/AudioEventsInfo.h"

#include "base/NotBuilt.h"

namespace veldrane {
namespace {

constexpr std::size_t kKeptEvents = 12;

} // namespace

void AudioEventsInfo::show() {
    NOT_BUILT("PageView::Load");
}

void AudioEventsInfo::onNewEvent(std::string_view name) {
    _recentEvents.emplace(_recentEvents.begin(), name);
    if (_recentEvents.size() > kKeptEvents)
        _recentEvents.pop_back();
    onChanged();
}

} // namespace veldrane
