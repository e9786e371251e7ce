#pragma once

#include "base/Log.h"
#include "base/NotBuilt.h"
#include "base/Runtime.h"
#include "framework/core/hooks/TutorialHooks.h"

#include <optional>

namespace veldrane {

/// Runs the tutorial's slices.
class TutorialManager final : public Singleton<TutorialManager> {
public:
    static constexpr std::string_view kNotificationTutorialEnded = "TutorialManager.kNotificationTutorialEnded";
    /// Posted as a tutorial is ending, before `kNotificationTutorialEnded`.
    static constexpr std::string_view kNotificationTutorialEnding = "TutorialManager.kNotificationTutorialEnding";

    enum class ErrorCode { TUTORIAL_SLICE_ABORTED = 2 };

    static TutorialManager& getInstance() { return GetInstance(); }
    bool isActive() const { return TutorialHooks::GetInstance().isActive(); }
    /// Without an id, whichever element is highlighted.
    void clearHighlightElement(std::string_view /*elementId*/ = {}) {
        NOT_BUILT("TutorialManager::clearHighlightElement");
    }
    /// Starts a slice that fits what the player has just done, if one may start; says whether one did.
    bool startContextual() {
        NOT_BUILT("TutorialManager::startContextual");
        return false;
    }
    /// Absent when tutorials are switched off; otherwise whether a queued or triggered slice started.
    std::optional<bool> startTutorial() {
        NOT_BUILT("TutorialManager::startTutorial");
        return false;
    }
    /// Whether the player is still in the first-time tutorial.
    bool isInFirstTimeTutorial() const {
        NOT_BUILT("TutorialManager::isInFirstTimeTutorial");
        return false;
    }
    /// Starts again a slice that going to the background broke off; says whether there was one.
    bool restartInterruptedTutorial() {
        NOT_BUILT("TutorialManager::restartInterruptedTutorial");
        return false;
    }
    /// Clears the highlight and, unless slices may finish in the background, aborts the running slice.
    void onApplicationBackground() { NOT_BUILT("TutorialManager::onApplicationBackground"); }
    /// Starts the play and idle times over.
    void resetAllTime() { NOT_BUILT("TutorialManager::resetAllTime"); }
    /// Above 0: no new-player sale follows the first-time tutorial.
    double disable_fte_sale() const {
        NOT_BUILT("TutorialManager::disable_fte_sale");
        return 0;
    }
    /// The time from which play time counts.
    double playTimeSinceStart = 0;
    void abortCurrentSlice(ErrorCode) { NOT_BUILT("TutorialManager::abortCurrentSlice"); }
    /// Whether the hold on trigger checks has run out and no tutorial error shows.
    bool isTriggerEnabled() const {
        NOT_BUILT("TutorialManager::isTriggerEnabled");
        return false;
    }
    /// Holds trigger checks for that long; without a time, for one periodic interval.
    void disableTriggersFor(std::optional<double> /*seconds*/ = {}, std::string_view /*action*/ = {},
                            std::string_view /*context*/ = {}) {
        NOT_BUILT("TutorialManager::disableTriggersFor");
    }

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
