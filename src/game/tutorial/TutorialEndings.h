#pragma once

#include "base/Ref.h"
#include "base/Signal.h"
#include "framework/diagnostics/ClientLogRecorder.h"

#include <string>
#include <string_view>

namespace veldrane {

class TutorialManager;
class TutorialSlice;
class ViewModel;

namespace platform {
class ZRTimer;
}

/// How a tutorial ends: its close once no slice follows, aborts and skips, the tutorial error with its popup, and the
/// tutorial's own diagnostics (its log of the run, the entries it adds to the player's action log, the player's A/B
/// group).
class TutorialEndings {
public:
    /// Why a slice ended; the values are the server's.
    enum class ErrorCode {
        TUTORIAL_SLICE_COMPLETED_NORMAL = 0,
        TUTORIAL_SLICE_SKIPPED = 1,
        TUTORIAL_SLICE_ABORTED = 2,
        TUTORIAL_SLICE_ERROR = 3,
        TUTORIAL_SLICE_NETWORK_ERROR = 5,
        TUTORIAL_SLICE_CONTEXTUAL_SKIP = 6,
        TUTORIAL_REQUIREMENT_ERROR = 9,
        TUTORIAL_SLICE_COMPLETED_ON_STEP = 10,
    };
    /// Seconds from the tutorial's end to the notice that it has ended.
    static constexpr double kEndedDelay = 0.2;

    explicit TutorialEndings(TutorialManager& manager);

    void onTutorialEnd(bool closed);
    void abortCurrentSlice(ErrorCode reason);
    void abortTutorial(ErrorCode reason, bool closed = false);
    void skipTutorial(bool skipAll);
    void abortContextual();
    void showError(std::string_view message, ErrorCode errorType, std::string textKey);
    static void RemoveSliceFromHandler(const Ref<TutorialSlice>& slice);
    /// The player's stable A/B group, from 1 to the count; 1 for a count below 1.
    static int GetGroupIdFromUserId(int groupCount);
    void tutorialLogEvent(std::string_view event, std::string_view message, int errorType);
    void logWeirdPopup(std::string_view message);
    /// Tells an automated run that the first-time tutorial is done.
    void showAutomationComplete();

    ClientLogRecorder& logRecorder() { return log_recorder; }
    void setShowErrorPopups(bool show) { _showErrorPopups = show; }
    void setVerbose(bool verbose) { _verbose = verbose; }
    bool isVerbose() const { return _verbose; }

    /// While the tutorial error's popup is open: no trigger, queued start or next slice runs meanwhile.
    bool showingErrorPopup = false;

private:
    /// The error's popup has closed, whichever way.
    void errorPopupGone();

    TutorialManager& _manager;
    Lifetime _lifetime;
    bool _showErrorPopups = true;
    bool _verbose = false;
    /// Keeps the tutorial's log lines from its begin to its end, for the upload that follows an error.
    ClientLogRecorder log_recorder{"tutorial"};
    /// The view that tells an automated run that the first-time tutorial is done.
    Ref<ViewModel> completePopup;
    /// The notice that the tutorial has ended, a short while after it ends.
    Ref<platform::ZRTimer> _endedTimer;
    /// Hears the error's popup close.
    Connection _errorPopupClosed;
};

} // namespace veldrane
