#pragma once

#include "base/Runtime.h"
#include "base/Signal.h"

#include <string>
#include <string_view>
#include <vector>

namespace veldrane {

class ViewModel;

/// What the developer view of posted game events shows. It exists from the first time that the view is opened.
class AudioEventsInfo final : public Singleton<AudioEventsInfo> {
public:
    static constexpr std::string_view kViewName = "audio_events_info";
    static constexpr std::string_view kDocument = "v_audio_events_info.rml";

    /// Opens the view the first time, and shows the same one again after that.
    void show();
    void onNewEvent(std::string_view name);

    /// The newest first.
    const std::vector<std::string>& recentEvents() const { return _recentEvents; }
    Signal<> onChanged;

private:
    std::vector<std::string> _recentEvents;
    Weak<ViewModel> _view;
};

} // namespace veldrane
