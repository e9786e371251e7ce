/*
 * Brings the tutorial to its end, whether it was completed, skipped, aborted or broken by an
 * error. The ways out meet in abortTutorial, which closes what the step had open and passes on to
 * onTutorialEnd for the shared cleaning up. The state belongs to the manager, and the cleaning up
 * clears the current slice, so whatever needs the slice or step has to read or report it before
 * that. The rest of the code here logs events, picks a test group and shows the mark of
 * completion.
 */
#include "game/tutorial/TutorialEndings.h"

#include "base/Random.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/diagnostics/UserActions.h"
#include "framework/engine/audio/AudioEngine.h"
#include "framework/engine/audio/Sounds.h"
#include "framework/scene/SceneManager.h"
#include "framework/ui/views/PageView.h"
#include "framework/ui/views/ViewModel.h"
#include "framework/ui/widgets/Popup.h"
#include "game/city/Empire.h"
#include "game/tutorial/TutorialManager.h"
#include "game/tutorial/UlvUserActionController.h"
#include "game/tutorial/scripts/TutorialScript.h"
#include "game/tutorial/slices/BuildingLevelSliceHandler.h"
#include "game/tutorial/slices/ClickSliceHandler.h"
#include "game/tutorial/slices/LuaSliceHandler.h"
#include "game/tutorial/slices/RmlSliceHandler.h"
#include "game/tutorial/slices/TapSliceHandler.h"
#include "game/tutorial/slices/TutorialSlice.h"
#include "game/tutorial/slices/TutorialStep.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/app/ZRTimer.h"
#if !VELDRANE_STORE_BUILD
#include "platform/devtools/AutomationServer.h"
#endif

namespace veldrane {

TutorialEndings::TutorialEndings(TutorialManager& manager)
    : _manager(manager), _verbose(TutorialManager::TUTORIAL_VERBOSE) {}

// The closed flag decides only whether the server is told that the tutorial is complete; the
// cleaning up is the same either way.
void TutorialEndings::onTutorialEnd(bool closed) {
    if (!closed)
        _manager.send("completed_tutorial", Value::map());
    TutorialPresentation::NotifyScenes(false);
    // The layer that blocks the game is for a running tutorial only: one that ended early, with first-time slices
    // still queued, would leave the player unable to tap anything.
    _manager.presentation().closeOverlay();
    // A chain may be running now: emptying the lists leaves the callbacks that run to finish, and no more.
    _manager.watcher().resetCallbacks();
    // So do the scripted sequences of the tutorial, with whatever they wait on.
    TutorialScript::EndTutorialScripts();
    _manager.clearCurrentSliceData();
    TutorialPresentation::toggleInputAllowed(true);
    Popup::SetAllowErrorPopups(true);
    ZRNotificationCenter::GetInstance().post(TutorialManager::kNotificationTutorialEnding);
    // The end is announced twice: at once as ending, and after the delay as ended. Only then is
    // the active scene begun again, with an empty name if there is none. The guard drops the
    // callback if this object has gone by then.
    _endedTimer = make<platform::ZRTimer>(kEndedDelay, _lifetime.guard([this] {
        _endedTimer = nullptr;
        ZRNotificationCenter::GetInstance().post(TutorialManager::kNotificationTutorialEnded);
        _manager.frame().onBeginScene(SceneManager::GetInstance().getActiveSceneName().value_or(""));
    }));
    // Stopped before it is cleared, so that no new line lands in the emptied recorder.
    log_recorder.stop();
    log_recorder.clear();
}

void TutorialEndings::abortCurrentSlice(ErrorCode reason) {
    if (!_manager.currentSlice)
        return;
    _manager.presentation().closePopup();
    // The end is signalled while the slice is still current; abortTutorial clears it.
    _manager.signalEndSlice(reason);
    abortTutorial(reason);
}

void TutorialEndings::abortTutorial(ErrorCode /*reason*/, bool closed) {
    _manager.setLock(false);
    _manager.watcher().clearWatcherData();
    _manager.presentation().closePopup();
    TutorialPresentation::NotifyScenes(false);
    // Read now, because onTutorialEnd clears the current slice, while the interface is to be
    // collapsed only further down.
    const bool forcedScene = _manager.currentSlice && _manager.currentSlice->isForceCityScene();
    // Ending the last first-time slice, by whatever way, also ends the first-time tutorial as a
    // whole.
    if (_manager.currentSlice && _manager.isActiveFTE() && _manager.isLastFTESlice(_manager.currentSlice->slice_id())) {
        _manager.setFTE(0);
        showAutomationComplete();
    }
    if (forcedScene)
        _manager.collapseInterface();
    onTutorialEnd(closed);
    _manager.presentation().resetDisableDefaultFullScreenClickable();
    _manager.frame().resetAllTime();
    // With no scene on display the player would be left with an empty screen, so one is asked for.
    if (!SceneManager::GetInstance().getActiveScene())
        TutorialManager::ShowScene({});
}

void TutorialEndings::skipTutorial(bool skipAll) {
    // Comes first, since the abort on the next line clears the slice that the signal is about.
    _manager.signalEndSlice(ErrorCode::TUTORIAL_SLICE_SKIPPED, skipAll);
    abortTutorial(ErrorCode::TUTORIAL_SLICE_SKIPPED);
    if (skipAll) {
        // All slices are marked before the reset takes away the manager's data; in the other
        // branch, likewise, the queue is marked before it is emptied.
        _manager.setAllSlicesComplete();
        _manager.resetData();
    } else {
        _manager.setQueuedSlicesComplete();
        _manager.queuedSlices.clear();
    }
}

// Asks before it gives up a contextual slice. The slice is ended by the popup's cancel function,
// so nothing happens to it until the player chooses that.
void TutorialEndings::abortContextual() {
    Popup::LoadModal("FTE_abort.rml", {{"title", ""},
                                       {"content", "tutorial_abort_contextual"},
                                       {"cancel_func", Value::function(_lifetime.guard([this] {
                                            AudioEngine::GetInstance().playSound(Sounds::mailDeleteMail);
                                            abortCurrentSlice(ErrorCode::TUTORIAL_SLICE_CONTEXTUAL_SKIP);
                                        }))}});
}

// Logs the error, ends the slice and, if popups are allowed, tells the player. Without a current
// slice it only writes a warning, and while an error popup is open it does nothing, so a row of
// errors shows one popup.
void TutorialEndings::showError(std::string_view message, ErrorCode errorType, std::string textKey) {
    if (showingErrorPopup)
        return;
    log::warning("TUTORIAL: %s", message);
    if (!_manager.currentSlice)
        return;
    // Both ids are copied here for the popup's text: after the abort the manager no longer has
    // them.
    const Value sliceId = _manager.currentSlice->slice_id();
    const Value stepId = _manager.currentStep ? Value(_manager.currentStep->step_id()) : Value();
    // Has to precede the abort: the upload made for this event takes its lines from the recorder,
    // which the abort stops and clears.
    tutorialLogEvent("tutorial_error", message, static_cast<int>(errorType));
    abortCurrentSlice(errorType);
    if (!_showErrorPopups)
        return;
    // Comes after the abort, which resets this same setting and would undo it.
    _manager.presentation().disableDefaultFullScreenClickable();
    const std::string document =
        GameFeatureProvince::isActive("AdvisorSwapFeature") ? "FTE_mereth_show.rml" : "FTE_ilvara_show.rml";
    // Raised before the popup loads, so that an error reported during loading does not open a
    // second one.
    showingErrorPopup = true;
    const Ref<rml::Document> popup = Popup::LoadModal(
        document, {{"popupDimm", "60,30"},
                   {"popupHeader", "tutorial_error_title"},
                   {"popupText", textKey.empty() ? "tutorial_error_message" : textKey},
                   {"errorMessage", fmt::format("\n{}\nslice_id: {}, step_id: {}", message, sliceId.toString(),
                                                stepId.isPresent() ? stepId.toString() : "nil")},
                   {"popupPos", "20,25"},
                   {"overlayAmount", 0.3},
                   {"isError", true},
                   {"closeCallback", Value::function(_lifetime.guard([this, errorType] {
                        // The flag is lowered before the tutorial advances, so that an error in
                        // the next slice can be shown in its turn.
                        errorPopupGone();
                        _manager.unlockAndAdvanceSlice(true, errorType);
                    }))}});
    // The popup may go without its Continue, with all the others or with its scene: the lessons wait for it only as
    // long as it is there. One that could not open at all would hold them back for good.
    if (!popup || popup->IsUnloaded()) {
        errorPopupGone();
        return;
    }
    // After Continue the unload calls errorPopupGone a second time, which then does nothing.
    _errorPopupClosed = popup->AddUnloadListener([this] { errorPopupGone(); });
}

// May be called more than once for a popup; the flag lets only the first call reset the click
// setting, so a later one cannot disturb what has been set since.
void TutorialEndings::errorPopupGone() {
    if (!showingErrorPopup)
        return;
    showingErrorPopup = false;
    _manager.presentation().resetDisableDefaultFullScreenClickable();
}

// Takes the slice from all five handlers without asking which of them holds it.
void TutorialEndings::RemoveSliceFromHandler(const Ref<TutorialSlice>& slice) {
    BuildingLevelSliceHandler::GetInstance().removeSlice(slice);
    ClickSliceHandler::GetInstance().removeSlice(slice);
    RmlSliceHandler::GetInstance().removeSlice(slice);
    LuaSliceHandler::GetInstance().removeSlice(slice);
    TapSliceHandler::GetInstance().removeSlice(slice);
}

// Picks a group from 1 to groupCount by the user's id, so that a user stays in the same group from
// run to run. With 4 groups, a hash of 10 gives 1 + 10 % 4 = 3. The count is part of the hash, so
// changing it can move users to other groups. Without an empire the id counts as 0.
int TutorialEndings::GetGroupIdFromUserId(int groupCount) {
    // Also keeps the remainder below from dividing by zero.
    if (groupCount < 1)
        return 1;
    const Ref<Empire> empire = Empire::current();
    const std::int64_t userId = empire ? empire->user_id() : 0;
    const std::uint64_t hash = seededHash({userId, groupCount, 100289, 6});
    return 1 + static_cast<int>(hash % static_cast<std::uint64_t>(groupCount));
}

void TutorialEndings::tutorialLogEvent(std::string_view event, std::string_view message, int errorType) {
    // Events logged just after a slice or step has been cleared are still put down to it; the
    // slice and the step fall back separately.
    const Ref<TutorialSlice> slice = _manager.currentSlice ? _manager.currentSlice : _manager.previousClearedSlice;
    const Ref<TutorialStep> step = _manager.currentStep ? _manager.currentStep : _manager.previousStep;
    UserActions::GetInstance().addData({{"event", event},
                                        {"message", message},
                                        {"errorType", errorType},
                                        {"slice_id", slice ? slice->slice_id() : std::nullopt},
                                        {"step_id", step ? step->step_id() : std::nullopt},
                                        {"sequence_id", _manager.sequence_id}});
}

// Writes one line with the ids needed to trace the popup, to the tutorial's own log and to the
// server. Missing objects appear as 0 or "nil".
void TutorialEndings::logWeirdPopup(std::string_view message) {
    const Ref<Empire> empire = Empire::current();
    const std::string line =
        fmt::format("{}: user_id: {}, sequence_id: {}, slice_id: {}", message, empire ? empire->user_id() : 0,
                    _manager.sequence_id.toString(),
                    _manager.currentSlice ? Value(_manager.currentSlice->slice_id()).toString() : "nil");
    tutorial_print("%s", line);
    UlvUserActionController::UploadInfoLog(line);
}

// Opens a page that shows an automated run that the tutorial is over. Without a running automation
// server nothing opens, and in the store build the body is empty.
void TutorialEndings::showAutomationComplete() {
#if VELDRANE_STORE_BUILD
    // The store build has no automation service to tell.
#else
    const platform::AutomationServer* automation = platform::AutomationServer::Existing();
    if (!automation || !automation->isRunning())
        return;
    // A page that is still loaded is kept; one that has been cleaned up is replaced.
    if (completePopup && completePopup->hasImpl() && !completePopup->isCleanedUp())
        return;
    completePopup = PageView::Load("tutorial_complete");
#endif
}

} // namespace veldrane
