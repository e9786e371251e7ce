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
#include "game/tutorial/TutorialGlobals.h"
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

    static constexpr double kEndedDelay = 0.2;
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
    void unlockAndAdvanceSlice(bool skipCurrentSlice = false, std::optional<ErrorCode> reason = std::nullopt,
                               Ref<MapScene> cityScene = nullptr);
    void processAdvanceSlice(bool skipCurrentSlice = false, std::optional<ErrorCode> reason = std::nullopt);
    void endPreviousStep(bool skipped);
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

    // Endings

    void onTutorialEnd(bool closed);
    void clearCurrentSliceData();
    void abortCurrentSlice(ErrorCode reason);
    void abortTutorial(ErrorCode reason, bool closed = false);
    void skipTutorial(bool skipAll);
    void abortContextual();
    void showError(std::string_view message, ErrorCode errorType = ErrorCode::TUTORIAL_SLICE_ERROR,
                   std::string textKey = {});
    static void RemoveSliceFromHandler(const Ref<TutorialSlice>& slice);
    /// The player's stable A/B group, from 1 to the count; 1 for a count below 1.
    static int GetGroupIdFromUserId(int groupCount);
    static void SetShowErrorPopups(bool show) { GetInstance()._showErrorPopups = show; }
    static void SetVerbose(bool verbose) { GetInstance()._verbose = verbose; }
    static bool IsVerbose() { return GetInstance()._verbose; }
    void tutorialLogEvent(std::string_view event, std::string_view message, int errorType = 2);
    void logWeirdPopup(std::string_view message);
    ClientLogRecorder& logRecorder() { return _logRecorder; }

    /// Called whenever no tutorial will run now, so that the start of the game can go on.
    static void setAdvancePastTutorialCallback(std::function<void()> callback) {
        GetInstance()._advancePastTutorial = std::move(callback);
    }
    void onAdvancePastTutorial() const;
    /// Keeps `SKIP_ALL_OPTION` of the settings in step with the skip feature of the player's province.
    static void OnFeatureGateChange();

    // The step's message and what the player clicks

    void pushMessageRML();
    bool loadPopupModal();
    void closePopup();
    void setSkipAllButton(std::string_view id = "tutorial_skip_all");
    void setSkippableButton(bool on);
    std::optional<RectF> getTargetBounds(const Ref<rml::Element>& element = nullptr) const;
    void setHighlightElementById(std::string_view id);
    /// Frames the highlight element in the step's popup that already shows, which the popup, opened before the element
    /// was chosen, could not do itself; the element's taps stay its own.
    void showHighlightElement();
    /// Without an id, whichever element is highlighted.
    void clearHighlightElement(std::string_view elementId = {});
    void setOverlayPosition(const RectF& bounds);
    /// Lays the shade's hole over that building slot of the active scene; a slot that is not on the screen leaves the
    /// shade as it is, with a warning.
    void setOverlayOnTile(int slot);
    void setOverlayClickable(std::optional<RectF> rect, bool fullScreen);
    bool isFullScreenClickable() const;
    bool isDefaultFullScreenClickable() const { return isFullScreenClickable() && !disableFullScreenPath; }
    void disableDefaultFullScreenClickable() { disableFullScreenPath = true; }
    void resetDisableDefaultFullScreenClickable() { disableFullScreenPath = false; }
    void setDefaultFullScreenClickable(std::optional<RectF> rect);
    void simulateClick(const std::optional<Target>& target = std::nullopt);
    void setMessageTimer(double seconds);
    void clearMessageTime();
    void startWaitBuildingSynchronized() { waitBuildingSynchronized = true; }
    /// While the feature asks for it and first-time slices wait, a clear layer keeps taps from the game until the queue
    /// is done.
    void blockUiBesideTutorial();
    /// The tutorial's own documents among the popups, which clearing the screen for the tutorial leaves open.
    std::vector<std::string> ownPopups() const;
    bool isBuildingClickStep() const;
    static void NotifyScenes(bool on, Ref<MapScene> cityScene = nullptr);
    /// Makes the named scene active, or shows the default one for no name; a scene that is not there changes nothing.
    static Ref<SceneBase> ShowScene(const std::string& name);
    // What the first-time documents fill themselves with.
    static int setupTextForPopup(const Ref<rml::Element>& popup, const Ref<rml::Element>& header,
                                 const Ref<rml::Element>& text, const Value& step, bool keepHidden);
    static void setupPositionForPopup(const Ref<rml::Element>& popup, const Value& step);
    static void setupButtonForElement(const Ref<rml::Element>& element, const Value& step);
    static void highlightSelf(const Ref<rml::Document>& document, const Value& step);
    static std::optional<bool> IsRtlLayout(const Ref<rml::Element>& element);
    static void toggleInputAllowed(bool on);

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

    /// The scene manager's update; nothing for a frame without a time.
    static void OnSceneUpdate(std::optional<double> dt);
    void process(double dt);
    void checkTriggers(bool force);
    void disableTriggersFor(std::optional<double> seconds = std::nullopt, std::string_view action = {},
                            std::string_view context = {});
    bool isTriggerEnabled() const;
    void onBeginScene(const std::string& name);
    void onPreLoadDocument(const std::string& name);
    void onDocumentLoaded(const std::string& name);
    void onLoadingPopup();
    void onClosingPopup(const Value& name);
    /// A bonus of the player changed: a condition on it may hold now.
    void onBonusUpdated();
    void resetIdleTime();
    void resetAllTime();
    void onApplicationBackground();
    bool startIfBackgrounded();
    /// Starts again a slice that going to the background broke off; says whether one started.
    bool restartInterruptedTutorial() { return startIfBackgrounded(); }
    bool isInFirstTimeTutorial() const { return isActiveFTE(); }
    /// The values and conditions that a trigger condition may read, with the attempt's parameters over them.
    TriggerCondition::Environment gameStateEnvironment(const Value& params = {}) const;
    /// The clock of the tutorial's play time, which only runs while the tutorial is updated; the scripted sequences
    /// schedule their waits on it.
    InstanceTime& tutorialTime() { return _tutorialTime; }

    /// The seconds between periodic trigger checks outside first-time mode.
    double periodicInterval() const {
        return kTutorialGlobals.PERIODIC_UPDATE_INTERVAL.value_or(PERIODIC_UPDATE_INTERVAL);
    }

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
    bool showingErrorPopup = false;
    bool disableFullScreenPath = false;
    Ref<rml::Element> highlightElement;
    bool shouldHighlight = false;
    Ref<rml::Document> currentPopupDoc;
    Ref<ViewModel> currentPopupView;
    Ref<ViewModel> overlay;
    /// The view that tells an automated run that the first-time tutorial is done.
    Ref<ViewModel> completePopup;
    /// Sets the highlight of a view popup again while it settles, when the settings ask for it.
    Ref<platform::ZRTimer> refreshHighlightTimer;
    int currentHighlightRefreshCounter = 0;
    double messageTime = 0;
    double totalMessageTime = 0;
    bool waitBuildingSynchronized = false;
    std::optional<double> periodic_update_interval = 0;
    double prevent_checking_until = 0;
    std::optional<double> idleTime;
    double playTimeSinceLastTutorial = 0;
    /// The time from which play time counts.
    double playTimeSinceStart = 0;
    bool wasBackgrounded = false;
    double watcherFlashValue = 0;
    double watcherFlashDir = 1;
    /// The documents announced before they loaded, most recent last.
    std::vector<std::string> loadedDocuments;

private:
    struct PendingRequirement {
        double since = 0;
    };
    struct DeferredAdvance {
        bool skipCurrentSlice = false;
        std::optional<ErrorCode> reason;
        bool skippedStep = false;
    };

    void registerObservers();
    void runStepAction();
    void runPendingRequirement();
    void continueAdvance(bool skipCurrentSlice, std::optional<ErrorCode> reason, bool skippedStep);
    void popupAdvance(const Ref<rml::Document>& popup);
    void addAnimation(const Ref<rml::Document>& document, const std::string& uid);
    void addPopupClickListener(const Ref<rml::Document>& popup, const std::string& elementId);
    void showAutomationComplete();
    void startHighlightRefresh();
    void cancelHighlightRefresh();
    void preloadImages();
    void send(std::string_view action, Value params, bool queued = false, NetCallback callback = {});

    std::string tutorialsCompleted;
    double _disableFteSale = 0;
    double sliceTime = 0;
    double stepTime = 0;
    RequestMarker startingSlice;
    /// A prepopulate step waits for the answer to the slice's start; an advance asked for meanwhile waits with it.
    bool waitForPrepopulate = false;
    std::optional<DeferredAdvance> _deferredAdvance;
    std::optional<PendingRequirement> _pendingRequirement;
    ClientLogRecorder _logRecorder{"tutorial"};
    InstanceTime _tutorialTime{"TutorialManager"};
    bool _showErrorPopups = true;
    bool _verbose = TUTORIAL_VERBOSE;
    std::function<void()> _advancePastTutorial;
    /// Every timer of the manager: the next-frame starts, the end notice, the watcher's retries. An end or a new run of
    /// the same kind drops the earlier one.
    Ref<platform::ZRTimer> _endedTimer;
    Ref<platform::ZRTimer> _forcedStartTimer;
    Connections _observers;
    /// The files of the tutorial's own views that opened as popups.
    std::set<std::string, std::less<>> _ownPopupFiles;
    /// One a document name: a later load of the same name takes its place.
    std::map<std::string, Connection> _unloadListeners;
    std::uint64_t _generation = 0;
    /// What the step waits for; it calls back into the manager, so it is made last and goes first.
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
