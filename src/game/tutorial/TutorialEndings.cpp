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

void TutorialManager::onTutorialEnd(bool closed) {
    if (!closed)
        send("completed_tutorial", Value::map());
    NotifyScenes(false);
    // The layer that blocks the game is for a running tutorial only: one that ended early, with first-time slices
    // still queued, would leave the player unable to tap anything.
    if (const Ref<ViewModel> layer = std::exchange(overlay, nullptr))
        layer->close();
    // A chain may be running now: emptying the lists leaves the callbacks that run to finish, and no more.
    _watcher.resetCallbacks();
    // So do the scripted sequences of the tutorial, with whatever they wait on.
    TutorialScript::EndTutorialScripts();
    clearCurrentSliceData();
    toggleInputAllowed(true);
    Popup::SetAllowErrorPopups(true);
    ZRNotificationCenter::GetInstance().post(kNotificationTutorialEnding);
    _endedTimer =
        make<platform::ZRTimer>(kEndedDelay, guard([this] {
                                    _endedTimer = nullptr;
                                    ZRNotificationCenter::GetInstance().post(kNotificationTutorialEnded);
                                    onBeginScene(SceneManager::GetInstance().getActiveSceneName().value_or(""));
                                }));
    _logRecorder.stop();
    _logRecorder.clear();
}

void TutorialManager::clearCurrentSliceData() {
    ++_generation;
    if (currentSlice)
        currentSlice->clearDynamicData();
    if (currentSlice)
        previousClearedSlice = currentSlice;
    if (currentStep)
        previousStep = currentStep;
    currentSlice = nullptr;
    currentStep = nullptr;
    currentStepIndex = -1;
    waitForPrepopulate = false;
    _deferredAdvance.reset();
    _pendingRequirement.reset();
    startingSlice = {};
}

void TutorialManager::abortCurrentSlice(ErrorCode reason) {
    if (!currentSlice)
        return;
    closePopup();
    signalEndSlice(reason);
    abortTutorial(reason);
}

void TutorialManager::abortTutorial(ErrorCode /*reason*/, bool closed) {
    locked = false;
    clearWatcherData();
    closePopup();
    NotifyScenes(false);
    const bool forcedScene = currentSlice && currentSlice->isForceCityScene();
    if (currentSlice && isActiveFTE() && isLastFTESlice(currentSlice->slice_id())) {
        setFTE(0);
        showAutomationComplete();
    }
    if (forcedScene)
        collapseInterface();
    onTutorialEnd(closed);
    resetDisableDefaultFullScreenClickable();
    resetAllTime();
    if (!SceneManager::GetInstance().getActiveScene())
        ShowScene({});
}

void TutorialManager::skipTutorial(bool skipAll) {
    signalEndSlice(ErrorCode::TUTORIAL_SLICE_SKIPPED, skipAll);
    abortTutorial(ErrorCode::TUTORIAL_SLICE_SKIPPED);
    if (skipAll) {
        setAllSlicesComplete();
        resetData();
    } else {
        setQueuedSlicesComplete();
        queuedSlices.clear();
    }
}

void TutorialManager::abortContextual() {
    Popup::LoadModal("FTE_abort.rml", {{"title", ""},
                                       {"content", "tutorial_abort_contextual"},
                                       {"cancel_func", Value::function(guard([this] {
                                            AudioEngine::GetInstance().playSound(Sounds::mailDeleteMail);
                                            abortCurrentSlice(ErrorCode::TUTORIAL_SLICE_CONTEXTUAL_SKIP);
                                        }))}});
}

void TutorialManager::showError(std::string_view message, ErrorCode errorType, std::string textKey) {
    if (showingErrorPopup)
        return;
    log::warning("TUTORIAL: %s", message);
    if (!currentSlice)
        return;
    const Value sliceId = currentSlice->slice_id();
    const Value stepId = currentStep ? Value(currentStep->step_id()) : Value();
    tutorialLogEvent("tutorial_error", message, static_cast<int>(errorType));
    abortCurrentSlice(errorType);
    if (!_showErrorPopups)
        return;
    disableDefaultFullScreenClickable();
    const std::string document =
        GameFeatureProvince::isActive("AdvisorSwapFeature") ? "FTE_mereth_show.rml" : "FTE_ilvara_show.rml";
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
                   {"closeCallback", Value::function(guard([this, errorType] {
                        showingErrorPopup = false;
                        resetDisableDefaultFullScreenClickable();
                        unlockAndAdvanceSlice(true, errorType);
                    }))}});
    // A popup that could not open would hold every trigger back for good.
    if (!popup)
        showingErrorPopup = false;
}

void TutorialManager::RemoveSliceFromHandler(const Ref<TutorialSlice>& slice) {
    BuildingLevelSliceHandler::GetInstance().removeSlice(slice);
    ClickSliceHandler::GetInstance().removeSlice(slice);
    RmlSliceHandler::GetInstance().removeSlice(slice);
    LuaSliceHandler::GetInstance().removeSlice(slice);
    TapSliceHandler::GetInstance().removeSlice(slice);
}

int TutorialManager::GetGroupIdFromUserId(int groupCount) {
    if (groupCount < 1)
        return 1;
    const Ref<Empire> empire = Empire::current();
    const std::int64_t userId = empire ? empire->user_id() : 0;
    const std::uint64_t hash = seededHash({userId, groupCount, 100289, 6});
    return 1 + static_cast<int>(hash % static_cast<std::uint64_t>(groupCount));
}

void TutorialManager::tutorialLogEvent(std::string_view event, std::string_view message, int errorType) {
    const Ref<TutorialSlice> slice = currentSlice ? currentSlice : previousClearedSlice;
    const Ref<TutorialStep> step = currentStep ? currentStep : previousStep;
    UserActions::GetInstance().addData({{"event", event},
                                        {"message", message},
                                        {"errorType", errorType},
                                        {"slice_id", slice ? slice->slice_id() : std::nullopt},
                                        {"step_id", step ? step->step_id() : std::nullopt},
                                        {"sequence_id", sequence_id}});
}

void TutorialManager::logWeirdPopup(std::string_view message) {
    const Ref<Empire> empire = Empire::current();
    const std::string line =
        fmt::format("{}: user_id: {}, sequence_id: {}, slice_id: {}", message, empire ? empire->user_id() : 0,
                    sequence_id.toString(), currentSlice ? Value(currentSlice->slice_id()).toString() : "nil");
    tutorial_print("%s", line);
    UlvUserActionController::UploadInfoLog(line);
}

void TutorialManager::showAutomationComplete() {
#if VELDRANE_STORE_BUILD
    // The store build has no automation service to tell.
#else
    const platform::AutomationServer* automation = platform::AutomationServer::Existing();
    if (!automation || !automation->isRunning())
        return;
    if (completePopup && completePopup->hasImpl() && !completePopup->isCleanedUp())
        return;
    completePopup = PageView::Load("tutorial_complete");
#endif
}

} // namespace veldrane
