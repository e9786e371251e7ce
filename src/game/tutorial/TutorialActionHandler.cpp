/*
 * Reads and adds to the stream of recorded user actions on the tutorial's behalf. Parsers
 * installed by init complete records with the current slice and step, and a handler answers a
 * tutorial error by uploading the log. The static methods look back over the same records for a
 * run of touches: on suspend the result picks the report to send, and after a touch it can push
 * the step forward. They share one singleton, which holds the connections and the one recovery
 * task that may be waiting.
 */
#include "game/tutorial/TutorialActionHandler.h"

#include "base/Strings.h"
#include "framework/core/tasks/TaskScheduler.h"
#include "framework/diagnostics/UserActions.h"
#include "framework/scene/SceneManager.h"
#include "game/tutorial/TutorialManager.h"
#include "game/tutorial/TutorialUtils.h"
#include "game/tutorial/UlvUserActionController.h"
#include "game/tutorial/slices/TutorialSlice.h"
#include "game/tutorial/slices/TutorialStep.h"

#include <array>

namespace veldrane {
namespace {

constexpr std::array<std::string_view, 3> kSliceRequests = {"tutorial:start_slice", "tutorial:start_slice_dev",
                                                            "tutorial:completed_slice_by_type"};
constexpr std::string_view kStepRequest = "tutorial:completed_step";

/// Words that mark a line that may carry a secret; such a line does not leave the device.
constexpr std::array<std::string_view, 6> kSecretWords = {"credential", "token",   "password",
                                                          "secret",     "session", "authorization"};

// Writes a missing id as "nil", so that the record's text keeps the same form with or without a
// slice.
std::string idText(const Value& id) {
    return id.isPresent() ? id.toString() : "nil";
}

// Compares in lower case and looks for parts of words, so "SessionId=7" is left out because of
// "session". The whole line is replaced rather than the word, and the list keeps its length and
// order.
Value scrubbed(std::deque<std::string> lines) {
    Value list = Value::list();
    for (const std::string& line : lines) {
        const std::string lowered = strings::lower(line);
        bool secret = false;
        for (const std::string_view word : kSecretWords)
            secret = secret || lowered.find(word) != std::string::npos;
        list.push(secret ? std::string("[a line that may hold a credential was left out]") : line);
    }
    return list;
}

} // namespace

void TutorialActionHandler::init() {
    UserActions& actions = UserActions::GetInstance();
    _connections += actions.addActionParser("request", [](Value record) {
        const TutorialManager& manager = TutorialManager::getInstance();
        // A copy taken before any change: the comparisons below see the original message even
        // after the record has been rewritten.
        const std::string message = record["message"_k].text();
        for (const std::string_view request : kSliceRequests) {
            if (message == request)
                record.set("message"_k,
                           message + ":slice_id=" +
                               idText(manager.currentSlice ? Value(manager.currentSlice->slice_id()) : Value()));
        }
        if (message == kStepRequest)
            record.set("message"_k, message + ":step_id=" +
                                        idText(manager.currentStep ? Value(manager.currentStep->step_id()) : Value()));
    });
    _connections += actions.addActionParser("suspend", [](Value) {
        TutorialManager& manager = TutorialManager::getInstance();
        // Past this test the slice is read without a check of its own, so an active tutorial has
        // to have a current slice. The step may still be missing and is written as "nil".
        if (!manager.isActive())
            return;
        manager.tutorialLogEvent(
            "tutorial_pause",
            "Game suspended at  slice_id=" + idText(Value(manager.currentSlice->slice_id())) +
                " step_id=" + idText(manager.currentStep ? Value(manager.currentStep->step_id()) : Value()));
    });
    _connections += actions.addActionHandler("tutorial_error", [](Value) {
        ClientLogRecorder& recorder = TutorialManager::getInstance().logRecorder();
        // The lines are scrubbed here, before the upload, and popped from the recorder rather than
        // just read.
        UlvUserActionController::Upload(UlvUserActionController::kTutorialError,
                                        {{"game_logs", scrubbed(recorder.popLogs())}});
    });
}

// Walks from the newest record to the oldest. With count 5 and skip 2 it passes over the two
// newest records of whatever kind, then needs five touches or clicks; log lines between them are
// ignored, and any other event ends the search with false. Too few records also give false.
bool TutorialActionHandler::IsStuck(int count, int skip) {
    const std::deque<Value>& actions = UserActions::GetInstance().actions();
    int touches = 0;
    // Limited to the number of records, since a larger skip would move the iterator past the end.
    for (auto record = actions.rbegin() + std::min<std::ptrdiff_t>(skip, static_cast<std::ptrdiff_t>(actions.size()));
         record != actions.rend(); ++record) {
        const std::string event = (*record)["event"_k].text();
        if (event == "log")
            continue;
        if (event != "touch" && event != "click")
            return false;
        if (++touches >= count)
            return true;
    }
    return false;
}

void TutorialActionHandler::OnSuspend() {
    // Has the handler in place even if nothing has asked for it before the first suspend.
    GetInstance();
    const TutorialManager& manager = TutorialManager::getInstance();
    if (manager.isActive() && manager.currentStep) {
        // In a step, leaving is reported either way, and five touches decide whether it counts as
        // stuck. Outside one, only a run of eight touches is reported. The newest two records are
        // skipped in both cases.
        const bool stuck = IsStuck(kNumTutorialStuckCount, kSuspendSkipCount);
        UlvUserActionController::Upload(
            stuck ? UlvUserActionController::kTypeStuckInTutorial : UlvUserActionController::kTypeExitGameInTutorial,
            {{"slice_id", manager.currentSlice->slice_id()}, {"step_id", manager.currentStep->step_id()}});
        return;
    }
    if (IsStuck(kNumNonTutorialStuckCount, kSuspendSkipCount))
        UlvUserActionController::Upload(UlvUserActionController::kTypeStuck);
}

void TutorialActionHandler::advanceTutorialIfStuck() {
    TutorialActionHandler& handler = GetInstance();
    const TutorialManager& manager = TutorialManager::getInstance();
    if (!manager.isActive())
        return;
    // Zero stands for no step or a step without an id; neither can be recognised again later, so
    // neither is recovered.
    const double stepId = manager.currentStep ? manager.currentStep->step_id().value_or(0) : 0;
    // One recovery at a time: further touches before the task has run would otherwise each start
    // another and advance several steps.
    if (stepId <= 0 || handler._pendingRecovery || !IsStuck(kNumTutorialStuckCount, 0))
        return;
    handler._pendingRecovery = TaskScheduler::GetInstance().spawn([stepId] {
        TutorialActionHandler& self = GetInstance();
        // Cleared first, ahead of the early returns, or the handler would never start a recovery
        // again.
        self._pendingRecovery = nullptr;
        TutorialManager& tutorial = TutorialManager::getInstance();
        // The player may have moved on between the touch and this task; only the step that was
        // stuck may be pushed.
        if (!tutorial.isActive() || !tutorial.currentStep || tutorial.currentStep->step_id().value_or(0) != stepId)
            return;
        // Where the step cannot be advanced by imitation, the tutorial is ended, so that the
        // player is not held in it.
        if (!TutorialUtils::simulateAdvanceStep())
            tutorial.abortTutorial(TutorialManager::ErrorCode::TUTORIAL_SLICE_ABORTED);
        const double sliceId = tutorial.currentSlice ? tutorial.currentSlice->slice_id().value_or(0) : 0;
        UserActions::GetInstance().action_log("Player stuck. Unlocked and advanced slice:%d step:%d",
                                              static_cast<int>(sliceId), static_cast<int>(stepId));
    });
}

} // namespace veldrane
