#pragma once

#include "base/Log.h"
#include "base/Runtime.h"
#include "base/Signal.h"
#include "base/Value.h"
#include "base/math/Rect.h"
#include "framework/core/events/CallbackChain.h"
#include "framework/core/hooks/TutorialHooks.h"
#include "framework/core/tasks/InstanceTime.h"
#include "framework/diagnostics/ClientLogRecorder.h"
#include "framework/net/NetRequest.h"
#include "game/app/PlayerContext.h"
#include "game/tutorial/TutorialEndings.h"
#include "game/tutorial/TutorialFrame.h"
#include "game/tutorial/TutorialGlobals.h"
#include "game/tutorial/TutorialPresentation.h"
#include "game/tutorial/TutorialWatcher.h"
#include "game/tutorial/slices/TriggerCondition.h"
#include "platform/app/ZRTimer.h"

#include <array>
#include <fmt/core.h>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace veldrane {

class MapScene;
class SceneBase;
class TutorialSlice;
class TutorialStep;
class ViewModel;

namespace platform {
class ZRTimer;
}
namespace rml {
class Document;
class Element;
} // namespace rml

/// Runs the tutorial: keeps the slices that the server sends and the slice types the player has completed, queues the
/// first-time slices, runs one slice at a time step by step, and reports every start and end to the server.
class TutorialManager final : public Singleton<TutorialManager>, public Object {
public:
    static constexpr std::string_view kNotificationTutorialStarted = PlayerContext::kTutorialStartedNotification;
    /// Posted as a tutorial is ending, once its slice is cleared.
    static constexpr std::string_view kNotificationTutorialEnding = "TutorialManager.kNotificationTutorialEnding";
    /// A short while after `kNotificationTutorialEnding`.
    static constexpr std::string_view kNotificationTutorialEnded = PlayerContext::kTutorialEndedNotification;
    static constexpr std::string_view kNotificationResetIdleTime = "TutorialManager.kNotificationResetIdleTime";

    using ErrorCode = TutorialEndings::ErrorCode;

    static constexpr double kEndedDelay = TutorialEndings::kEndedDelay;
    /// Percent by which a popup in the lower half of the screen moves down, and any other up.
    static constexpr double POPUP_DRIFT_AMOUNT = 5;
    /// Seconds that a document's load holds the triggers back, and in first-time mode.
    static constexpr double TUTORIAL_TRIGGER_DELAY = 2;
    static constexpr double FTE_TRIGGER_DELAY = 0;
    /// Seconds between periodic trigger checks, and in first-time mode.
    static constexpr double PERIODIC_UPDATE_INTERVAL = 4;
    static constexpr double FTE_PERIODIC_UPDATE_INTERVAL = 0.1;
    /// Seconds that a step waits for its requirements.
    static constexpr double REQUIREMENT_TIMEOUT = 20;
    /// Scenes whose begin lets the next periodic check come after half a second.
    static constexpr std::array<std::string_view, 3> BLACKLISTED_SCENES = {"PrizeCaveScene", "City", "World"};
    static constexpr bool TUTORIAL_VERBOSE = false;
    static constexpr double kSetUIWatcherInterval = TutorialWatcher::kSetUIWatcherInterval;
    static constexpr int kMaxFailCountOnSetUIWatcher = TutorialWatcher::kMaxFailCountOnSetUIWatcher;

    using Target = TutorialWatcher::Target;
    static constexpr std::string_view kSceneLocation = TutorialWatcher::kSceneLocation;

    static TutorialManager& getInstance() { return GetInstance(); }

    void init() override;

    // Configuration and the slice list

    void configure(const Value& data);
    void loadTutorialData(const Value& slices);
    void setSlices(const Value& slices);
    void addSlice(const Value& record);
    void refreshSlices();
    void resetData();

    // Queries

    /// While a slice is current. It asks the framework's hook, which the game answers from here and a test may fake.
    bool isActive() const { return TutorialHooks::GetInstance().isActive(); }
    bool hasCurrentSlice() const { return currentSlice != nullptr; }
    bool isActiveFTE() const { return isFTE > 0; }
    void setFTE(double value) { isFTE = value; }
    bool hasQueuedSlices() const { return !queuedSlices.empty(); }
    bool isLastQueuedSlice() const { return queuedSlices.size() == 1; }
    bool isSliceCompletedByType(std::optional<int> type) const;
    bool isLastFTESlice(std::optional<double> sliceId) const;
    int findSliceIndex(std::optional<int> type) const;
    Ref<TutorialSlice> findSliceBySliceId(std::optional<double> sliceId) const;
    Ref<TutorialSlice> findSliceInAllPlacesById(std::optional<double> sliceId) const;
    bool isSliceSkippable() const;
    bool hasNextStep() const;
    double getSliceTimeTaken() const;
    double getStepTimeTaken() const;
    /// Above 0: no new-player sale follows the first-time tutorial.
    double disable_fte_sale() const { return _disableFteSale; }
    /// The completion bits as the server keeps them: two hexadecimal digits a byte.
    const std::string& completedBits() const { return tutorialsCompleted; }

    // Starting

    bool startTutorial();
    bool startContextual();
    bool startQueuedTutorials();
    void startSlice(bool forced);
    void forceStartSlice(const Value& record);
    bool nextSlice();
    void addSliceToQueue(std::optional<int> type);
    bool isSliceIndexInQueue(int index) const;
    int getNextSliceQueueIndex() const;
    Ref<TutorialSlice> popQueuedSlicebyIndex(int position);
    Ref<TutorialSlice> popQueuedSlice();
    void onTutorialBegin();
    /// Clears the navigation stack and the popups and shows the scene (the default one when none is named).
    void collapseInterface(std::optional<std::string> sceneName = std::nullopt);

    // Progression

    bool popupStep(int position);
    bool checkRequirements() const;
    bool advanceStep();
    void advanceSlice(bool skipCurrentSlice = false, std::optional<ErrorCode> reason = std::nullopt,
                      bool skippedStep = false);
    /// `skippedStep` tells the server that the step ended without the player having done what it asks.
    void unlockAndAdvanceSlice(bool skipCurrentSlice = false, std::optional<ErrorCode> reason = std::nullopt,
                               Ref<MapScene> cityScene = nullptr, bool skippedStep = false);
    void processAdvanceSlice(bool skipCurrentSlice = false, std::optional<ErrorCode> reason = std::nullopt);
    void endPreviousStep(bool skipped);
    /// Runs the step's action once its requirements hold, or gives the step up once it has waited too long for them.
    void runPendingRequirement();
    void setLock(bool on) { locked = on; }
    void setWaitForPrepopulate();

    // Reports

    void signalStartSlice(bool forced);
    void signalBeginStep();
    void signalEndStep(bool skipped);
    void signalEndScriptStep(const std::string& scriptData, double sliceId, double stepId);
    void signalEndSlice(ErrorCode reason, bool skipAll = false);
    void syncEndSlice(const TutorialSlice& slice, double timeSpent, ErrorCode reason);
    void setSliceCompletedByType(std::optional<int> type, std::optional<double> sliceId);
    void setAllSlicesComplete();
    void setQueuedSlicesComplete();
    void startSkippableContextual();
    void startSliceTimer();
    void startStepTimer();
    /// Sends a report to the server's tutorial controller, outside the request queue unless `queued`.
    void send(std::string_view action, Value params, bool queued = false, NetCallback callback = {});

    // Endings

    void onTutorialEnd(bool closed) { _endings.onTutorialEnd(closed); }
    void clearCurrentSliceData();
    void abortCurrentSlice(ErrorCode reason) { _endings.abortCurrentSlice(reason); }
    void abortTutorial(ErrorCode reason, bool closed = false) { _endings.abortTutorial(reason, closed); }
    void skipTutorial(bool skipAll) { _endings.skipTutorial(skipAll); }
    void abortContextual() { _endings.abortContextual(); }
    void showError(std::string_view message, ErrorCode errorType = ErrorCode::TUTORIAL_SLICE_ERROR,
                   std::string textKey = {}) {
        _endings.showError(message, errorType, std::move(textKey));
    }
    bool isShowingErrorPopup() const { return _endings.showingErrorPopup; }
    static void RemoveSliceFromHandler(const Ref<TutorialSlice>& slice) {
        TutorialEndings::RemoveSliceFromHandler(slice);
    }
    /// The player's stable A/B group, from 1 to the count; 1 for a count below 1.
    static int GetGroupIdFromUserId(int groupCount) { return TutorialEndings::GetGroupIdFromUserId(groupCount); }
    static void SetShowErrorPopups(bool show) { GetInstance()._endings.setShowErrorPopups(show); }
    static void SetVerbose(bool verbose) { GetInstance()._endings.setVerbose(verbose); }
    static bool IsVerbose() { return GetInstance()._endings.isVerbose(); }
    void tutorialLogEvent(std::string_view event, std::string_view message, int errorType = 2) {
        _endings.tutorialLogEvent(event, message, errorType);
    }
    void logWeirdPopup(std::string_view message) { _endings.logWeirdPopup(message); }
    ClientLogRecorder& logRecorder() { return _endings.logRecorder(); }
    TutorialEndings& endings() { return _endings; }
    const TutorialEndings& endings() const { return _endings; }

    /// Called whenever no tutorial will run now, so that the start of the game can go on.
    static void setAdvancePastTutorialCallback(std::function<void()> callback) {
        GetInstance()._advancePastTutorial = std::move(callback);
    }
    void onAdvancePastTutorial() const;
    /// Keeps `SKIP_ALL_OPTION` of the settings in step with the skip feature of the player's province.
    static void OnFeatureGateChange();

    // The step's message and what the player clicks

    TutorialPresentation& presentation() { return _presentation; }
    const TutorialPresentation& presentation() const { return _presentation; }
    void pushMessageRML() { _presentation.pushMessageRML(); }
    bool loadPopupModal() { return _presentation.loadPopupModal(); }
    void closePopup() { _presentation.closePopup(); }
    void setSkipAllButton(std::string_view id = "tutorial_skip_all") { _presentation.setSkipAllButton(id); }
    void setSkippableButton(bool on) { _presentation.setSkippableButton(on); }
    std::optional<RectF> getTargetBounds(const Ref<rml::Element>& element = nullptr) const {
        return _presentation.getTargetBounds(element);
    }
    void setHighlightElementById(std::string_view id) { _presentation.setHighlightElementById(id); }
    void clearHighlightElement(std::string_view elementId = {}) { _presentation.clearHighlightElement(elementId); }
    void setOverlayPosition(const RectF& bounds) { _presentation.setOverlayPosition(bounds); }
    void setOverlayOnTile(int slot) { _presentation.setOverlayOnTile(slot); }
    void setOverlayClickable(std::optional<RectF> rect, bool fullScreen) {
        _presentation.setOverlayClickable(rect, fullScreen);
    }
    bool isFullScreenClickable() const { return _presentation.isFullScreenClickable(); }
    bool isDefaultFullScreenClickable() const { return _presentation.isDefaultFullScreenClickable(); }
    void disableDefaultFullScreenClickable() { _presentation.disableDefaultFullScreenClickable(); }
    void resetDisableDefaultFullScreenClickable() { _presentation.resetDisableDefaultFullScreenClickable(); }
    void setDefaultFullScreenClickable(std::optional<RectF> rect) { _presentation.setDefaultFullScreenClickable(rect); }
    void simulateClick(const std::optional<Target>& target = std::nullopt) { _presentation.simulateClick(target); }
    void setMessageTimer(double seconds) { _presentation.setMessageTimer(seconds); }
    void clearMessageTime() { _presentation.clearMessageTime(); }
    void startWaitBuildingSynchronized() { _presentation.startWaitBuildingSynchronized(); }
    bool isBuildingClickStep() const { return _presentation.isBuildingClickStep(); }
    static void NotifyScenes(bool on, Ref<MapScene> cityScene = nullptr) {
        TutorialPresentation::NotifyScenes(on, std::move(cityScene));
    }
    static void toggleInputAllowed(bool on) { TutorialPresentation::toggleInputAllowed(on); }
    static int setupTextForPopup(const Ref<rml::Element>& popup, const Ref<rml::Element>& header,
                                 const Ref<rml::Element>& text, const Value& step, bool keepHidden) {
        return TutorialPresentation::setupTextForPopup(popup, header, text, step, keepHidden);
    }
    static void setupPositionForPopup(const Ref<rml::Element>& popup, const Value& step) {
        TutorialPresentation::setupPositionForPopup(popup, step);
    }
    static void setupButtonForElement(const Ref<rml::Element>& element, const Value& step) {
        TutorialPresentation::setupButtonForElement(element, step);
    }
    static void highlightSelf(const Ref<rml::Document>& document, const Value& step) {
        TutorialPresentation::highlightSelf(document, step);
    }
    static std::optional<bool> IsRtlLayout(const Ref<rml::Element>& element) {
        return TutorialPresentation::IsRtlLayout(element);
    }
    /// Makes the named scene active, or shows the default one for no name; a scene that is not there changes nothing.
    static Ref<SceneBase> ShowScene(const std::string& name);

    // The element that a step waits for

    TutorialWatcher& watcher() { return _watcher; }
    const TutorialWatcher& watcher() const { return _watcher; }
    void linkCallbackChainToElement(const std::string& id, const std::string& location, bool highlight,
                                    std::function<void(const Ref<rml::Element>&)> callback = {},
                                    bool hideSpinner = false, std::function<void()> targetCallback = {}) {
        _watcher.linkCallbackChainToElement(id, location, highlight, std::move(callback), hideSpinner,
                                            std::move(targetCallback));
    }
    std::optional<std::string> setUIWatcher(const std::string& id, const std::string& location, bool highlight) {
        return _watcher.setUIWatcher(id, location, highlight);
    }
    bool prepareUIChain() { return _watcher.prepareUIChain(); }
    CallbackChain& getCallbackChainToPopulate() { return _watcher.getCallbackChainToPopulate(); }
    void executeUIChainCallback() { _watcher.executeUIChainCallback(); }
    std::optional<std::string> flushUIChainCallback() { return _watcher.flushUIChainCallback(); }
    void resetCallbacks() { _watcher.resetCallbacks(); }
    void setTutorialCountValue(std::optional<double> count) { _watcher.setTutorialCountValue(count); }
    bool isCountSatisfied() const { return _watcher.isCountSatisfied(); }
    void onSpeedupComplete(std::string_view elementId) { _watcher.onSpeedupComplete(elementId); }
    void setOnSpeedUpComplete(bool on) { _watcher.setOnSpeedUpComplete(on); }
    /// The step waits for a tap on that target of the scene, which runs the callback.
    void setSceneTarget(const Ref<SceneBase>& scene, const Value& key, std::function<void()> callback) {
        _watcher.setSceneTarget(scene, key, std::move(callback));
    }
    /// The player tapped that target in the scene itself: a step that waits for it moves on, once.
    void onSceneTargetTapped(const SceneBase& scene, const Value& key) { _watcher.onSceneTargetTapped(scene, key); }
    /// Runs the callback on the frame after the scene passes the test, retrying under the loading screen meanwhile.
    void waitForSceneReady(const Ref<SceneBase>& scene, std::function<bool()> ready, std::function<void()> callback) {
        _watcher.waitForSceneReady(scene, std::move(ready), std::move(callback));
    }
    void clearWatcherData() { _watcher.clearWatcherData(); }
    static void SetUIWatcherTimeout(double seconds) { GetInstance()._watcher.setTimeout(seconds); }
    /// The document of the element that the step's highlight stands on, as the highlighter holds it; none while no
    /// highlight is set up (a step that waits without one, a view popup, an element that cannot be highlighted).
    static Ref<rml::Document> GetCurrentUIWatcherDocument();
    Ref<rml::Element> watchedElement() const { return _watcher.watchedElement(); }
    bool hasAwaitedClick() const { return _watcher.hasAwaitedClick(); }
    /// Rises with every new slice data, so that the callbacks of an ended slice find it gone.
    std::uint64_t generation() const { return _generation; }

    // Frame processing, triggers and hooks

    TutorialFrame& frame() { return _frame; }
    const TutorialFrame& frame() const { return _frame; }
    static void OnSceneUpdate(std::optional<double> dt) { TutorialFrame::OnSceneUpdate(dt); }
    void process(double dt) { _frame.process(dt); }
    void checkTriggers(bool force) { _frame.checkTriggers(force); }
    void disableTriggersFor(std::optional<double> seconds = std::nullopt, std::string_view action = {},
                            std::string_view context = {}) {
        _frame.disableTriggersFor(seconds, action, context);
    }
    bool isTriggerEnabled() const { return _frame.isTriggerEnabled(); }
    void onBeginScene(const std::string& name) { _frame.onBeginScene(name); }
    void onPreLoadDocument(const std::string& name) { _frame.onPreLoadDocument(name); }
    void onDocumentLoaded(const std::string& name) { _frame.onDocumentLoaded(name); }
    void onLoadingPopup() { _frame.onLoadingPopup(); }
    void onClosingPopup(const Value& name) { _frame.onClosingPopup(name); }
    void onBonusUpdated() { _frame.onBonusUpdated(); }
    void resetIdleTime() { _frame.resetIdleTime(); }
    void resetAllTime() { _frame.resetAllTime(); }
    void onApplicationBackground() { _frame.onApplicationBackground(); }
    bool startIfBackgrounded() { return _frame.startIfBackgrounded(); }
    /// Starts again a slice that going to the background broke off; says whether one started.
    bool restartInterruptedTutorial() { return startIfBackgrounded(); }
    bool isInFirstTimeTutorial() const { return isActiveFTE(); }
    TriggerCondition::Environment gameStateEnvironment(const Value& params = {}) const {
        return _frame.gameStateEnvironment(params);
    }
    /// The clock of the tutorial's play time, which only runs while the tutorial is updated; the scripted sequences
    /// schedule their waits on it.
    InstanceTime& tutorialTime() { return _tutorialTime; }
    /// The seconds between periodic trigger checks outside first-time mode.
    double periodicInterval() const { return _frame.periodicInterval(); }

    // State, read and written by the handlers and actions

    TutorialGlobals kTutorialGlobals;

    std::vector<Ref<TutorialSlice>> slices;
    struct QueueEntry {
        int index = 0;
        std::optional<int> slice_type;
    };
    std::vector<QueueEntry> queuedSlices;
    Ref<TutorialSlice> currentSlice;
    Ref<TutorialStep> currentStep;
    int currentStepIndex = 0;
    Ref<TutorialSlice> previousClearedSlice;
    Ref<TutorialStep> previousStep;
    double isFTE = 1;
    Value sequence_id;
    std::string arrow_str;
    Value arrow_col;
    Value arrow_glow;
    std::string button_class;
    Value eventSlice;
    bool skip_tutorial = false;
    bool locked = false;

private:
    struct PendingRequirement {
        double since = 0;
    };
    struct DeferredAdvance {
        bool skipCurrentSlice = false;
        std::optional<ErrorCode> reason;
        bool skippedStep = false;
    };

    void runStepAction();
    void continueAdvance(bool skipCurrentSlice, std::optional<ErrorCode> reason, bool skippedStep);
    void preloadImages();

    std::string tutorialsCompleted;
    double _disableFteSale = 0;
    double sliceTime = 0;
    double stepTime = 0;
    RequestMarker startingSlice;
    /// A prepopulate step waits for the answer to the slice's start; an advance asked for meanwhile waits with it.
    bool waitForPrepopulate = false;
    std::optional<DeferredAdvance> _deferredAdvance;
    std::optional<PendingRequirement> _pendingRequirement;
    InstanceTime _tutorialTime{"TutorialManager"};
    std::function<void()> _advancePastTutorial;
    /// The developer start of a slice, on the next frame; a later one drops it.
    Ref<platform::ZRTimer> _forcedStartTimer;
    std::uint64_t _generation = 0;
    // The collaborators call back into the manager, so they are made last and go first; the watcher, which the others
    // call, goes first of all.
    TutorialEndings _endings{*this};
    TutorialPresentation _presentation{*this};
    TutorialFrame _frame{*this};
    TutorialWatcher _watcher{*this};
};

/// The tutorial's own log: info lines while the manager is verbose.
template <class... Params> void tutorial_print(std::string_view format, const Params&... params) {
    if (Runtime::exists() && TutorialManager::IsVerbose())
        log::info("TUTORIAL: %s", formatText(format, params...));
}

/// The same line, also in the player's action log.
void tutorial_log(std::string_view line);

} // namespace veldrane
