#pragma once

#include "base/Log.h"
#include "base/NotBuilt.h"
#include "base/Runtime.h"
#include "framework/core/hooks/TutorialHooks.h"

namespace veldrane {

/// Runs the tutorial's slices.
class TutorialManager final : public Singleton<TutorialManager> {
public:
    static constexpr std::string_view kNotificationTutorialEnded = "TutorialManager.kNotificationTutorialEnded";

    enum class ErrorCode { TUTORIAL_SLICE_ABORTED = 2 };

    static TutorialManager& getInstance() { return GetInstance(); }
    bool isActive() const { return TutorialHooks::GetInstance().isActive(); }
    /// Without an id, whichever element is highlighted.
    void clearHighlightElement(std::string_view /*elementId*/ = {}) {
        NOT_BUILT("TutorialManager::clearHighlightElement");
    }
    /// Starts a slice that fits what the player has just done, if one may start.
    void startContextual() { NOT_BUILT("TutorialManager::startContextual"); }
    void abortCurrentSlice(ErrorCode) { NOT_BUILT("TutorialManager::abortCurrentSlice"); }

    /// These three are about the current step.
    bool isFullScreenClickable() const {
        NOT_BUILT("TutorialManager::isFullScreenClickable");
        return false;
    }
    bool isBuildingClickStep() const {
        NOT_BUILT("TutorialManager::isBuildingClickStep");
        return false;
    }
    void resetDisableDefaultFullScreenClickable() {
        NOT_BUILT("TutorialManager::resetDisableDefaultFullScreenClickable");
    }
};

inline void tutorial_print(std::string_view line) {
    log::debug("%s", line);
}

} // namespace veldrane
