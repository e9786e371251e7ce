#pragma once

#include "base/Runtime.h"
#include "framework/startup/splash/SpeedMeter.h"
#include "framework/startup/splash/SyncSegments.h"
#include "framework/startup/splash/TroubleDesk.h"

namespace veldrane {

namespace platform {
class SyncOperation;
}

/// Drives the bar and the messages of the splash, and waits for the content syncs behind them. Without a splash it
/// shows nothing, and still counts the syncs.
class ContentLoader final : public Singleton<ContentLoader> {
public:
    /// Seconds without progress after which the trouble message shows.
    static constexpr double kFailTimeConnect = 20;
    static constexpr double kFailTimeInitialize = 20;
    static constexpr double kFailTimeLoading = 20;

    /// Asks the player whether to go on without the rest of the content, and calls one of the two.
    using SkipPopup = std::function<void(std::function<void()> confirm, std::function<void()> cancel)>;

    void start(const Ref<rml::Document>& splashDocument);
    /// Closes the splash.
    void cleanup();
    Ref<rml::Document> splashDocument() const;

    void progressPhaseConnect();
    void progressPhaseScan();
    /// The bar's latest target.
    double getProgressPercent() const { return _progressPercent; }
    /// Ignored while an error is shown.
    void setStatusMessage(const Markup& text) const;
    static std::string formatFilesize(double bytes);

    // Syncs

    void setCurrentSyncOperation(platform::SyncOperation& operation, int group);
    void addSyncGroups(const std::vector<int>& groups) { _segments.addSyncGroups(groups); }
    /// Called once, when no group is pending any more or the player has skipped.
    void addCompleteListener(std::function<void()> listener) { _completeListeners.push_back(std::move(listener)); }

    void setSkipPopup(SkipPopup popup) { _skipPopup = std::move(popup); }
    void allowSkip(bool allow) const;
    void onSkipRequest();

    // Errors

    /// The first error stays on screen, and later ones are only logged.
    void handleError(const std::string& message, std::string_view code, const std::string& displayText);
    /// Lets the next status text replace the error.
    void clearError();
    const std::string& getErrorMessage() const { return _errorMessage; }
    const std::string& getErrorCode() const { return _errorCode; }

private:
    static constexpr double kStepDuration = 0.3;

    struct Progress {
        double fraction = 0;
        std::string_view phase;
        double syncedBytes = 0;
        double totalBytes = 0;
        /// Seconds for the bar to get there; 0 for at once.
        double duration = kStepDuration;
    };

    void onSyncProgressUpdate(const Value& report);
    void onGameLoadProgressUpdate(const Value& report);
    void updateProgress(const Progress& progress);
    void showDownload(const Progress& progress, int percent);
    void setProgressBarPercent(double percent, double duration);
    void setProgressLabel(std::string_view label) const;

    void completeIfDone();
    void onSkipResult(bool confirmed);
    void onComplete();

    Subtree _splash;
    TroubleDesk _trouble;
    Connections _notifications;
    double _progressFullWidth = 0;
    double _progressPercent = 0;
    /// Whether the game's own start has begun, after which downloads no longer show.
    bool _started = false;

    SyncSegments _segments;
    std::optional<SpeedMeter> _speedMeter;
    std::string _groupLabel;
    Connections _operations;
    std::vector<std::function<void()>> _completeListeners;
    SkipPopup _skipPopup;
    bool _waitForPopup = false;

    bool _error = false;
    std::string _errorMessage;
    std::string _errorCode;
};

} // namespace veldrane
