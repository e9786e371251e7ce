/*
 * Turns progress reports into a bar, a status text and a phase label on the splash. Direct phase
 * calls and two notifications meet in updateProgress, which picks the text by phase name and
 * drives the trouble timer; once "start" has been seen, other phases no longer move the bar.
 * Separately, each sync operation finishes its group on completion, and the listeners run when no
 * group is pending or the player confirms a skip. start() binds the splash and the observers, so
 * it comes first; "stream" reports are dropped until setCurrentSyncOperation has made a speed
 * meter.
 */
#include "framework/startup/splash/ContentLoader.h"

#include "base/Log.h"
#include "framework/engine/Localizator.h"
#include "framework/engine/ZRConfig.h"
#include "framework/startup/SelfUpdateProfile.h"
#include "framework/startup/StartupNotifications.h"
#include "framework/startup/splash/StartupDocuments.h"
#include "framework/ui/documents/UIDocument.h"
#include "platform/app/ApplicationInfo.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/content/ContentEngine.h"
#include "platform/device/NativeCrashHandler.h"
#include "platform/gfx/Window.h"
#include "platform/rml/Context.h"

#include <algorithm>
#include <cmath>

namespace veldrane {

using namespace platform;
using StartupDocuments::kHidden;

namespace {

constexpr std::string_view kBar = "loading_bar";
constexpr std::string_view kStatus = "loading_message";

/// Rounded up, but not for a mere error of the arithmetic: 0.79 is 79.
int wholePercent(double fraction) {
    // 0.07 * 100 comes out a hair above 7, which ceil alone would turn into 8; with the
    // subtraction it is 7, while 0.071 still gives 8. Fractions above 1 are held at 100.
    return std::min(100, toInt(std::ceil(fraction * 100 - 1e-6)));
}

} // namespace

void ContentLoader::start(const Ref<rml::Document>& splashDocument) {
    _splash = Subtree(splashDocument);
    _started = false;
    _trouble.start(_splash);
    // Dropped before the new observers are added, so that a second start() does not handle each
    // report twice.
    _notifications.clear();
    ZRNotificationCenter& center = ZRNotificationCenter::GetInstance();
    _notifications += center.addObserver(kContentSyncProgressNotification,
                                         [this](const Notification& note) { onSyncProgressUpdate(note.userInfo); });
    _notifications += center.addObserver(kStartGameProgressNotification,
                                         [this](const Notification& note) { onGameLoadProgressUpdate(note.userInfo); });
    _segments.initializeProgressSegment();
    if (const Ref<rml::Element> bar = _splash.find(kBar)) {
        // Stretched to the full so that the offset width read next stands for 100%. The call at
        // the end of this function sets the bar back to 0.
        bar->SetProperty("width", "100%");
        _progressFullWidth = bar->GetOffsetWidth();
    }
    setProgressBarPercent(0, 0);
}

void ContentLoader::cleanup() {
    _trouble.cleanup();
    _notifications.clear();
    if (const Ref<rml::Document> document = splashDocument())
        document->Close();
    // Emptied last, because splashDocument() reads the document from it. From here on
    // updateProgress returns at once, and handleError only logs.
    _splash = {};
}

Ref<rml::Document> ContentLoader::splashDocument() const {
    return _splash.root().as<rml::Document>();
}

void ContentLoader::progressPhaseConnect() {
    // The target is the end of the phase's segment, so the bar creeps towards it over the
    // configured seconds while the work is still going on.
    const auto [end, seconds] = ProgressSegments::Configured().Connect;
    updateProgress({.fraction = end, .phase = "connect", .duration = seconds});
    setProgressLabel("CONNECT");
}

void ContentLoader::progressPhaseScan() {
    const auto [end, seconds] = ProgressSegments::Configured().Scan;
    updateProgress({.fraction = end, .phase = "scan", .duration = seconds});
    setProgressLabel("MANIFEST_CHECK");
}

void ContentLoader::onSyncProgressUpdate(const Value& report) {
    const Value wireBytes = report["wire_bytes"_k];
    gfx::Window::GetInstance().setPayloadSize(wireBytes.number());
    updateProgress({.fraction = _segments.fractionAt(report["progress"_k].number()),
                    .phase = report["phase"_k].text(),
                    .syncedBytes = report["synced_bytes"_k].number(),
                    .totalBytes = report["total_bytes"_k].number()});
    SelfUpdateProfile::GetInstance().contentSyncPayloadSize = wireBytes.integer64();
}

void ContentLoader::onGameLoadProgressUpdate(const Value& report) {
    // The start phase fills what lies beyond the end of the sync. If Sync were 0.8, a progress of
    // 0.5 would give 0.8 + 0.2 * 0.5 = 0.9.
    const double start = ProgressSegments::Configured().Sync;
    updateProgress({.fraction = start + (1 - start) * report["progress"_k].number(),
                    .phase = "start",
                    .duration = report["duration"_k].number()});
    setProgressLabel(report["label"_k].text());
    // A report with "render" set has the document updated and a frame drawn before this handler
    // returns, rather than at some later frame.
    if (report["render"_k]) {
        StartupDocuments::context()->Update(0);
        gfx::Window::GetInstance().drawFrame();
    }
}

void ContentLoader::updateProgress(const Progress& progress) {
    if (!splashDocument())
        return;
    // Set ahead of the next check, so the crash data names the latest phase even when the bar
    // ignores the report.
    NativeCrashHandler::GetInstance().set(CrashSlot::SyncPhase, progress.phase);
    // A late "stream" report would otherwise pull the bar back and schedule again the timer that
    // the start phase has cleaned up.
    if (_started && progress.phase != "start")
        return;

    const int percent = wholePercent(progress.fraction);
    const auto showStatus = [&](const char* key) { setStatusMessage(localizeMarkup(key, {{"percent", percent}})); };
    if (progress.phase == "connect") {
        showStatus("selfupdate_connecting");
        _trouble.scheduleTroubleTimer(kFailTimeConnect);
    } else if (progress.phase == "scan") {
        showStatus("selfupdate_initializing");
        _trouble.scheduleTroubleTimer(kFailTimeInitialize);
    } else if (progress.phase == "stream") {
        if (!_speedMeter)
            return;
        showDownload(progress, percent);
        _trouble.scheduleTroubleTimer(kFailTimeLoading);
    } else if (progress.phase == "start") {
        _started = true;
        _trouble.cleanupTroubleTimer();
        showStatus("selfupdate_starting");
    }
    // A phase with none of the four names also gets here: it moves the bar and leaves the text and
    // the timer alone.
    setProgressBarPercent(progress.fraction * 100, progress.duration);
}

void ContentLoader::showDownload(const Progress& progress, int percent) {
    setProgressLabel(_groupLabel);
    // Fed before rate() and isSlowerThan() are asked, so that both take this report into account.
    _speedMeter->feed(progress.syncedBytes);
    const Value values{{"synced_bytes", formatFilesize(progress.syncedBytes)},
                       {"total_bytes", formatFilesize(progress.totalBytes)},
                       {"rate_bytes", formatFilesize(_speedMeter->rate())},
                       {"percent", percent}};
    const bool slow = _speedMeter->isSlowerThan(kDownloadSpeedThreshold);
    _splash.setClass("slow_message", kHidden, !slow);
    if (slow)
        _splash.setMarkup("slow_message", localizeMarkup("selfupdate_slow_connection", values));
    setStatusMessage(localizeMarkup("selfupdate_updating", values));
}

void ContentLoader::setProgressBarPercent(double percent, double duration) {
    // The new target is stored even when the splash has no bar, so getProgressPercent() still
    // follows it.
    const double previous = std::exchange(_progressPercent, percent);
    const Ref<rml::Element> bar = _splash.find(kBar);
    if (!bar)
        return;
    // Chooses where the animation begins. Without a duration it begins at the target, which makes
    // a jump. Otherwise it begins at the width now on screen, so 150 of 600 pixels gives 25%, and
    // an animation cut short goes on from where it was. With the setting off, or a full width of
    // 0, which could not be divided by, it begins at the previous target, which the bar may not
    // have reached yet.
    const bool fromHere = ZRConfig::isOn("ProgressAnimateFromHere"_k, true) && _progressFullWidth > 0;
    const double from = duration <= 0 ? percent
                        : fromHere    ? bar->GetOffsetWidth() / _progressFullWidth * 100
                                      : previous;
    // Even a jump is an animation, because it has to replace the one that is running.
    bar->AnimateKeyframes("progress", formatText("from {width: %f%%;} to {width: %f%%;}", from, percent), duration,
                          "linear", false);
    bar->SetProperty("width", formatText("%f%%", from));
}

void ContentLoader::setStatusMessage(const Markup& text) const {
    if (!_error)
        _splash.setMarkup(kStatus, text);
}

void ContentLoader::setProgressLabel(std::string_view label) const {
    // The phases' own names are for the developer who turned the developer tools on, not for a player.
    if (label.empty() || ApplicationInfo::GetInstance().submissionBuild || !ZRConfig::isOn("debug_commands"_k))
        return;
    _splash.setClass("phase_label", kHidden, false);
    _splash.setText("phase_label", label);
}

std::string ContentLoader::formatFilesize(double bytes) {
    constexpr double kKilobyte = 1024;
    constexpr double kMegabyte = kKilobyte * kKilobyte;
    // Both bounds are exclusive: exactly 1024 still counts as bytes, while 1536 becomes "1.50 KB".
    if (bytes > kMegabyte)
        return formatText("%.2f MB", bytes / kMegabyte);
    return bytes > kKilobyte ? formatText("%.2f KB", bytes / kKilobyte) : formatText("%d bytes", bytes);
}

void ContentLoader::setCurrentSyncOperation(SyncOperation& operation, int group) {
    _segments.beginGroup(group);
    // Replaces the meter of the previous operation, so that its samples do not colour the rate of
    // this one.
    _speedMeter.emplace();
    _groupLabel = formatText("GROUP_%s", group);
    setProgressLabel(_groupLabel);
    _operations += operation.onComplete.connectOnce([this] {
        // Has to come before completeIfDone(), which would otherwise still find this group
        // pending.
        _segments.finishGroup();
        completeIfDone();
    });
    // A stream error is only logged here; the group stays pending until the operation's
    // onComplete.
    _operations += operation.onContentStreamError.connect([&operation] {
        log::error("ContentStreamError. operation status %s - %s", syncResultName(operation.getResult()),
                   operation.getErrorMessage());
    });
}

void ContentLoader::completeIfDone() {
    // An open skip question holds the completion back. If the last group finishes in the meantime,
    // onSkipResult makes up for it when the player answers.
    if (!_segments.hasPendingGroups() && !_waitForPopup)
        onComplete();
}

void ContentLoader::onComplete() {
    callScript(splashDocument(), "showSkipButton", false);
    // The list is emptied before the calls, so a listener runs once even if this is reached again,
    // as when the player skips and the syncs finish later. A listener added during the loop waits
    // for the next completion.
    for (const std::function<void()>& listener : std::exchange(_completeListeners, {}))
        listener();
}

void ContentLoader::allowSkip(bool allow) const {
    if (_skipPopup)
        callScript(splashDocument(), "showSkipButton", allow);
    else
        log::error("ContentLoader: setSkipPopup must be called before allowSkip");
}

void ContentLoader::onSkipRequest() {
    if (!_skipPopup)
        return;
    // Set before the popup is called: if the popup answered at once, setting the flag afterwards
    // would leave it on and block completeIfDone() for good.
    _waitForPopup = true;
    _skipPopup([this] { onSkipResult(true); }, [this] { onSkipResult(false); });
}

void ContentLoader::onSkipResult(bool confirmed) {
    _waitForPopup = false;
    // Confirming completes even with groups still pending. Cancelling completes only if the syncs
    // finished while the question was open.
    if (confirmed)
        onComplete();
    else
        completeIfDone();
}

void ContentLoader::handleError(const std::string& message, std::string_view code, const std::string& displayText) {
    log::error("ContentLoader:handleError: (%s) %s", code, message);
    if (_error || !splashDocument())
        return;
    // Goes straight to the element, because setStatusMessage is for ordinary texts and is silenced
    // once _error is set below.
    _splash.setText(kStatus, formatText("%s (%s)", displayText, code));
    _splash.setClass(kStatus, "loading_error");
    // Every start-up error may pass: starting again is always worth a try.
    _splash.setClass("retry_button", kHidden, false);
    if (!_trouble.isTicketInProgress())
        _trouble.showTroubleMessage(true);
    _errorMessage = message;
    _errorCode = code;
    _error = true;
}

void ContentLoader::clearError() {
    if (!_error)
        return;
    _splash.setClass("retry_button", kHidden, true);
    // Logging also empties both strings, so after a recovery getErrorMessage() and getErrorCode()
    // no longer return the old error.
    if (std::exchange(_error, false))
        log::info("ContentLoader:clearError recovered from: (%s) %s", std::exchange(_errorCode, {}),
                  std::exchange(_errorMessage, {}));
}

} // namespace veldrane
