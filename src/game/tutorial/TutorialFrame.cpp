/*
 * Drives the tutorial from the scene manager's updates and from notifications. Each update reaches
 * process, which carries a running slice along or, with none running, asks the slice handlers
 * whether one should start. Those checks share one hold, prevent_checking_until: a completed check
 * renews it, and scene, document and popup events set it to lengths of their own. The hooks work
 * once registerObservers has run. The idle and play times kept here reach trigger conditions
 * through gameStateEnvironment.
 */
#include "game/tutorial/TutorialFrame.h"

#include "base/Errors.h"
#include "base/TypeName.h"
#include "framework/data/GameFeatureCohort.h"
#include "framework/scene/SceneManager.h"
#include "framework/ui/documents/Documents.h"
#include "framework/ui/widgets/Popup.h"
#include "game/app/AccountManager.h"
#include "game/rules/bonuses/BonusModel.h"
#include "game/tutorial/ITutorialPeriodicUpdate.h"
#include "game/tutorial/TutorialHighlighter.h"
#include "game/tutorial/TutorialManager.h"
#include "game/tutorial/TutorialUtils.h"
#include "game/tutorial/scripts/TutorialScript.h"
#include "game/tutorial/slices/LuaSliceHandler.h"
#include "game/tutorial/slices/RmlSliceHandler.h"
#include "game/tutorial/slices/TapSliceHandler.h"
#include "game/tutorial/slices/TutorialSlice.h"
#include "game/tutorial/slices/TutorialStep.h"
#include "platform/app/Application.h"
#include "platform/app/SystemTime.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/rml/input/InputNotifications.h"

#include <algorithm>
#include <cmath>

namespace veldrane {
namespace {

constexpr double kBlacklistedSceneDelay = 0.5;
constexpr double kClosingPopupDelay = 0.001;
/// While it is on for the player's province, the whole tutorial may be skipped.
constexpr std::string_view kSkipFeature = "SkipTutorialFeature";

// A scene is polled when it implements ITutorialPeriodicUpdate; a null scene counts as not polled.
bool isPollingScene(const Ref<SceneBase>& scene) {
    return scene && dynamic_cast<ITutorialPeriodicUpdate*>(scene.get()) != nullptr;
}

template <class Bonus> void listenToBonus(Connections& into, const std::function<void()>& listener) {
    // A client without the game's records has no bonuses to hear of.
    if (SyncedData::FindClass(typeName(typeid(Bonus))))
        into += Bonus::_addClassListener(listener);
}

} // namespace

TutorialFrame::TutorialFrame(TutorialManager& manager) : _manager(manager) {
    // The launch made the application active before the lessons were there to hear it: both play times count from
    // now, as they do from each later activation.
    if (platform::Application::GetInstance().getState() == platform::ApplicationState::Active)
        playTimeSinceStart = playTimeSinceLastTutorial = systemTime();
}

double TutorialFrame::periodicInterval() const {
    return _manager.kTutorialGlobals.PERIODIC_UPDATE_INTERVAL.value_or(TutorialManager::PERIODIC_UPDATE_INTERVAL);
}

void TutorialFrame::registerObservers() {
    ZRNotificationCenter& center = ZRNotificationCenter::GetInstance();
    _observers += center.addObserver(Documents::kDocumentLoadedNotification, [this](const Notification& note) {
        onDocumentLoaded(note.userInfo["name"_k].text());
    });
    _observers += center.addObserver(Popup::kLoadingNotification, [this] { onLoadingPopup(); });
    _observers += center.addObserver(Popup::kClosingNotification,
                                     [this](const Notification& note) { onClosingPopup(note.userInfo["name"_k]); });
    _observers += center.addObserver(TutorialManager::kNotificationResetIdleTime, [this] { resetIdleTime(); });
    _observers += center.addObserver("global_touch", [this] { resetIdleTime(); });
    // Script events of other kinds pass by here; just a click counts as the player being active.
    _observers += center.addObserver(rml::kScriptEventWillFire, [this](const Notification& note) {
        if (note.userInfo["event"_k] == "click")
            resetIdleTime();
    });
    _observers += GameFeatureCohort::addActivateListener(kSkipFeature, &TutorialManager::OnFeatureGateChange);
    _observers += GameFeatureCohort::addDeactivateListener(kSkipFeature, &TutorialManager::OnFeatureGateChange);
    const auto bonusChanged = _lifetime.guard([this] { onBonusUpdated(); });
    listenToBonus<EmpireBonus>(_observers, bonusChanged);
    listenToBonus<AllianceBonus>(_observers, bonusChanged);
    listenToBonus<EmpireProvinceBonus>(_observers, bonusChanged);
    listenToBonus<TileBonus>(_observers, bonusChanged);
    listenToBonus<HeroBonus>(_observers, bonusChanged);
    // With the scene hooks disabled, the notification, feature and bonus listeners above stay, but
    // no scene update is registered here, so process is not driven by it, and scene begins and
    // document preloads go unheard.
    if (_manager.kTutorialGlobals.DISABLE_SCENE_HOOKS)
        return;
    SceneManager& scenes = SceneManager::GetInstance();
    _observers += scenes.addSceneUpdateCallback([](double dt) { OnSceneUpdate(dt); });
    _observers += scenes.addDocumentPreLoadCallback(
        _lifetime.guard([this](const std::string& name) { onPreLoadDocument(name); }));
    _observers +=
        scenes.addBeginSceneCallback(_lifetime.guard([this](const std::string& name) { onBeginScene(name); }));
}

// The manager is looked up with Existing, so an update that arrives before there is one does
// nothing.
void TutorialFrame::OnSceneUpdate(std::optional<double> dt) {
    if (TutorialManager* manager = TutorialManager::Existing(); manager && dt)
        manager->frame().process(*dt);
}

void TutorialFrame::onLoadingPopup() {
    // Without a value the idle clock stands still and idleTimeElapse reads 0, until a closing
    // popup, a scene begin or a touch sets it again.
    idleTime.reset();
}

void TutorialFrame::onClosingPopup(const Value& name) {
    // The tutorial's own message and layer go as a slice moves on; holding the triggers then would keep the next
    // queued slice from starting.
    if (name.isText() && _manager.presentation().isOwnPopupFile(name.text()))
        return;
    idleTime = systemTime();
    disableTriggersFor(kClosingPopupDelay, "closing popup");
}

void TutorialFrame::onBonusUpdated() {
    if (!_manager.currentSlice)
        checkTriggers(true);
}

// Scene time advances first, whether or not a slice runs. When the return from the background
// starts a contextual slice, the rest of this frame is left out and the slice gets its first work
// in the next one.
void TutorialFrame::process(double dt) {
    _manager.tutorialTime().advanceSceneTime(dt);
    if (startIfBackgrounded())
        return;
    if (!_manager.currentSlice) {
        checkTriggers(false);
        return;
    }
    if (_manager.currentSlice->slice_type() == 1 && _manager.currentStep && _manager.currentStep->step_num() == 1 &&
        (Popup::Count(_manager.presentation().ownPopups()) > 0 || TutorialUtils::NavigationDepth() > 0)) {
        // The first step of the first slice keeps the screen clear of whatever opens over it.
        _manager.collapseInterface();
        if (_manager.presentation().currentPopupDoc)
            _manager.presentation().currentPopupDoc->PullToFront();
    }
    _manager.runPendingRequirement();
    // Running the requirement may have ended the slice, so it is tested again before the highlight
    // and the waits are updated.
    if (!_manager.currentSlice)
        return;
    // The value swings between 0 and 0.5 and turns at either end, one full pulse a second. At 0.48
    // and rising, a frame of 0.05 s gives 0.53, which is cut to 0.5 and turns the direction; the
    // next such frame gives 0.45. Divided by 0.5 below, that reaches the highlighter as 0.9, so it
    // gets a share from 0 to 1.
    watcherFlashValue += dt * watcherFlashDir;
    if (watcherFlashValue > 0.5) {
        watcherFlashValue = 0.5;
        watcherFlashDir = -1;
    } else if (watcherFlashValue < 0) {
        watcherFlashValue = 0;
        watcherFlashDir = 1;
    }
    // An arrow set up without a target, as on a slider or a popup's own button, pulses all the same, and a frame
    // round an element whose taps the step leaves alone follows it.
    if (_manager.watcher().target || _manager.presentation().isBuildingClickStep() || TutorialHighlighter::HasArrow() ||
        TutorialHighlighter::IsReady())
        TutorialHighlighter::UpdateHighlightAndArrow(_manager.presentation().currentPopupDoc, _manager.currentStep,
                                                     watcherFlashValue / 0.5);
    _manager.presentation().updateWaits(dt);
}

void TutorialFrame::checkTriggers(bool force) {
    // An unforced check needs the hold to have run out and the scene to be polled. The interval is
    // tested for presence, not size: its starting value of 0 counts as polled, and only an absent
    // one stops the check.
    if (!force && (!isTriggerEnabled() || !periodic_update_interval))
        return;
    const Value params = TutorialUtils::QuestBarTriggerParams();
    const std::string document = _loadedDocuments.empty() ? std::string() : _loadedDocuments.back();
    // The handlers are asked in order of precedence, and a later one gets its turn only if the
    // earlier one did not start anything. The Lua handler has three answers: the tap handler
    // follows a plain false, but not an empty result.
    if (RmlSliceHandler::GetInstance().tryToTrigger(document) != true) {
        const std::optional<bool> started = LuaSliceHandler::GetInstance().tryToTrigger(params);
        if (started == false)
            TapSliceHandler::GetInstance().tryToHighLight(params);
    }
    // Renewed whatever the handlers answered, so the next periodic check waits a whole interval.
    disableTriggersFor();
}

void TutorialFrame::disableTriggersFor(std::optional<double> seconds, std::string_view action,
                                       std::string_view context) {
    // The length is the caller's, else the scene's interval, else the general one, which serves
    // forced checks in scenes that are not polled. The new end replaces the old one even when it
    // is earlier: a hold set at 100 s for 0.5 s ends at 100.5, but a call at 100.2 for 0.001 s
    // moves the end to 100.201.
    const double duration = seconds.value_or(periodic_update_interval.value_or(periodicInterval()));
    prevent_checking_until = systemTime() + duration;
    if (!action.empty())
        tutorial_print("delaying triggers for %.0fs for %s %s", duration, action, context);
}

bool TutorialFrame::isTriggerEnabled() const {
    return prevent_checking_until <= systemTime() && !_manager.isShowingErrorPopup();
}

void TutorialFrame::onBeginScene(const std::string& name) {
    // A scene that begins during a slice changes neither the idle time nor the polling interval;
    // both keep their values from before.
    if (_manager.currentSlice)
        return;
    idleTime = systemTime();
    const Ref<SceneBase> scene = SceneManager::GetInstance().getScene(name);
    // The interval has to be chosen before the check below, because that check renews the hold
    // with it.
    if (isPollingScene(scene))
        periodic_update_interval =
            _manager.isActiveFTE() ? TutorialManager::FTE_PERIODIC_UPDATE_INTERVAL : periodicInterval();
    else
        periodic_update_interval.reset();
    checkTriggers(true);
    // This comes after the check, which sets a hold of its own and would overwrite this one. The
    // forced check itself still runs in a blacklisted scene.
    if (std::find(TutorialManager::BLACKLISTED_SCENES.begin(), TutorialManager::BLACKLISTED_SCENES.end(), name) !=
        TutorialManager::BLACKLISTED_SCENES.end())
        disableTriggersFor(kBlacklistedSceneDelay, "begin blacklisted scene", name);
}

void TutorialFrame::onPreLoadDocument(const std::string& name) {
    // The name is recorded before the document exists, and checkTriggers passes the latest one to
    // the RML handler. The document that the current step itself shows is listed too, but sets no
    // hold.
    _loadedDocuments.push_back(name);
    if (!_manager.currentSlice || !_manager.currentStep || _manager.currentStep->rmlTemplate() != name)
        disableTriggersFor(_manager.isActiveFTE() ? TutorialManager::FTE_TRIGGER_DELAY
                                                  : TutorialManager::TUTORIAL_TRIGGER_DELAY,
                           "preloading", name);
}

void TutorialFrame::onDocumentLoaded(const std::string& name) {
    // The work waits for the next frame and finds the document by name again, since it may be gone
    // by then. The lifetime guard covers the case that this object is gone.
    platform::Application::GetInstance().callNextFrame(_lifetime.guard([this, name] {
        const Ref<rml::Document> document = SceneManager::GetInstance().getUIContext()->GetDocument(name);
        if (!document)
            return;
        _unloadListeners[name] = document->AddUnloadListener(_lifetime.guard([this, name] {
            // One entry goes for each unload, so a name announced twice stays listed once after
            // the first. The search runs from the oldest entry.
            if (const auto found = std::find(_loadedDocuments.begin(), _loadedDocuments.end(), name);
                found != _loadedDocuments.end())
                _loadedDocuments.erase(found);
        }));
        // This asks the RML handler directly, past the hold that the lines below set when no slice
        // runs.
        RmlSliceHandler::GetInstance().tryToTrigger(name);
    }));
    if (!_manager.currentSlice)
        disableTriggersFor(_manager.isActiveFTE() ? TutorialManager::FTE_TRIGGER_DELAY
                                                  : TutorialManager::TUTORIAL_TRIGGER_DELAY,
                           "loading", name);
    // A document that loads later could cover the tutorial's popup, so the popup is pulled back to
    // the front unless it is the one that loaded.
    if (_manager.presentation().currentPopupDoc && _manager.presentation().currentPopupDoc->GetSourceURL() != name) {
        tutorial_print("focusing current popup for %s", name);
        _manager.presentation().currentPopupDoc->PullToFront();
    }
}

void TutorialFrame::resetIdleTime() {
    const double now = systemTime();
    tutorial_print("idle time reset after %d seconds", idleTime ? static_cast<int>(now - *idleTime) : 0);
    idleTime = now;
}

// Restarts the play time since the last tutorial and the idle time; playTimeSinceStart keeps
// counting.
void TutorialFrame::resetAllTime() {
    const double now = systemTime();
    tutorial_print("play time reset after %d seconds", static_cast<int>(now - playTimeSinceLastTutorial));
    playTimeSinceLastTutorial = now;
    resetIdleTime();
}

void TutorialFrame::onApplicationBackground() {
    _manager.presentation().clearHighlightElement();
    // Set before the early return, so that coming back still tries a contextual start when slices
    // are kept from completing.
    wasBackgrounded = true;
    if (_manager.kTutorialGlobals.NO_SLICE_COMPLETION)
        return;
    if (_manager.currentSlice) {
        // The script is reached through currentSlice, so it is killed before the slice is aborted.
        // The slice holds it weakly, and it may already be gone.
        if (const Ref<TutorialScript> script = _manager.currentSlice->scriptInst.lock())
            script->kill();
    }
    _manager.abortCurrentSlice(TutorialManager::ErrorCode::TUTORIAL_SLICE_ABORTED);
}

bool TutorialFrame::startIfBackgrounded() {
    // While a slice runs the flag is kept, so the attempt is put off to the first frame without
    // one. It is cleared before the start, which gives one attempt for each trip to the
    // background.
    if (!wasBackgrounded || _manager.currentSlice)
        return false;
    wasBackgrounded = false;
    return _manager.startContextual();
}

TriggerCondition::Environment TutorialFrame::gameStateEnvironment(const Value& params) const {
    TriggerCondition::Environment environment;
    const double now = systemTime();
    // Times are rounded to whole seconds, so 12.6 s reads as 13 and a condition can compare with
    // whole numbers. An absent idle time reads as 0.
    environment.values["idleTimeElapse"] = idleTime ? std::round(now - *idleTime) : 0.0;
    environment.values["playTimeElapse"] = std::round(now - playTimeSinceLastTutorial);
    environment.values["playTimeElapseSinceStart"] =
        playTimeSinceStart > 0 ? std::round(now - playTimeSinceStart) : 0.0;
    environment.values["hasQDAccount"] = AccountManager::GetInstance().isAccountActive();
    environment.values["scene"] = SceneManager::GetInstance().getActiveSceneName();
    // The parameters that only some attempts bring read as absent in the others.
    environment.values["closing"] = Value();
    environment.values["questUID"] = Value();
    environment.conditions["tutorialCompleted"] = [this](const std::vector<Value>& arguments) {
        return Value(!arguments.empty() && _manager.isSliceCompletedByType(arguments[0].optionalInteger()));
    };
    environment.conditions["tutorialSliceCompleted"] = [this](const std::vector<Value>& arguments) {
        // An id that no slice has counts as completed, so a condition on a removed slice does not
        // block others. A missing argument takes the same lookup with no id.
        const Ref<TutorialSlice> slice =
            _manager.findSliceInAllPlacesById(arguments.empty() ? std::nullopt : arguments[0].optionalNumber());
        return Value(!slice || _manager.isSliceCompletedByType(slice->slice_type()));
    };
    environment.conditions["getGroupID"] = [](const std::vector<Value>& arguments) {
        // No player is in one of no groups: such a condition fails rather than divide by nothing.
        const int groups = arguments.empty() ? 0 : arguments[0].integer();
        if (groups < 1)
            throw std::invalid_argument("getGroupID needs at least one group");
        return Value(TutorialManager::GetGroupIdFromUserId(groups));
    };
    environment.conditions["isActiveFTE"] = [this](const std::vector<Value>&) { return Value(_manager.isActiveFTE()); };
    environment.conditions["isGameFeatureActive"] = [](const std::vector<Value>& arguments) {
        return Value(!arguments.empty() && arguments[0].isText() && GameFeatureCohort::isActive(arguments[0].text()));
    };
    // Applied last, so that a parameter such as questUID replaces the empty value set above.
    if (params.isTable()) {
        for (const auto& [name, value] : params.fields())
            environment.setValue(std::string(name), value);
    }
    return environment;
}

} // namespace veldrane
