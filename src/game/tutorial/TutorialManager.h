#pragma once

#include "base/NotBuilt.h"
#include "base/Runtime.h"
#include "framework/core/hooks/TutorialHooks.h"

namespace veldrane {

/// Runs the tutorial's slices.
class TutorialManager final : public Singleton<TutorialManager> {
public:
    static constexpr std::string_view kNotificationTutorialEnded = "TutorialManager.kNotificationTutorialEnded";

    static TutorialManager& getInstance() { return GetInstance(); }
    bool isActive() const { return TutorialHooks::GetInstance().isActive(); }
    /// Without an id, whichever element is highlighted.
    void clearHighlightElement(std::string_view /*elementId*/ = {}) {
        NOT_BUILT("TutorialManager::clearHighlightElement");
    }
};

} // namespace veldrane
