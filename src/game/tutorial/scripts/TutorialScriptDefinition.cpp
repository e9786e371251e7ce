/*
 * Implements the operations that a sequence reaches by name through TutorialScript::call, in a
 * table built on first use. An operation that waits takes a completion from the runner, passes it
 * to a popup, timer, observer, element search or child sequence, and returns BLOCKING. Failures go
 * through AbortSlice, which kills the runner, so the sequence stops when the operation returns or
 * resumes it. The runners share one Definition, which holds the table, the modules, the open popup
 * and the highlighted element.
 */
#include "game/tutorial/scripts/TutorialScriptDefinition.h"

#include "base/Json.h"
#include "base/Log.h"
#include "base/Runtime.h"
#include "framework/core/tasks/InstanceTime.h"
#include "framework/scene/SceneManager.h"
#include "framework/ui/views/PageView.h"
#include "game/app/loading/LoadingScreenManager.h"
#include "game/tutorial/TutorialManager.h"
#include "game/tutorial/scripts/ScriptElementSearch.h"
#include "game/tutorial/scripts/TutorialScriptUtils.h"
#include "game/tutorial/slices/TutorialSlice.h"
#include "game/tutorial/slices/TutorialStep.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/rml/Element.h"

#include <memory>

namespace veldrane {
namespace {

using Result = TutorialScript::OperationResult;
using Operation = TutorialScriptDefinition::Operation;

constexpr std::string_view kPopupView = "tutorial_popup";
constexpr std::string_view kPopupFailed = "Document tutorial_popup was not loaded properly";

TutorialManager& manager() {
    return TutorialManager::getInstance();
}

struct Definition final {
    TutorialScriptDefinition::Table tutorial;
    std::map<std::string, Value, std::less<>> modules;
    /// One popup and one target for all sequences together.
    Ref<ViewModel> popup;
    Ref<rml::Element> target;
};

Definition& definition() {
    return Runtime::get<Definition>();
}

// A missing argument reads as an absent value and not as an error, so operations can have optional
// trailing arguments.
Value argument(const ScriptValues& arguments, std::size_t index) {
    return index < arguments.size() ? arguments[index] : Value();
}

Result values(ScriptValues results = {}) {
    return {false, std::move(results)};
}

// Drops the references without closing the view. The popup operations begin with it, so that
// closePopup does not act on a popup left from an earlier operation.
void forgetPopup() {
    definition().popup = nullptr;
    definition().target = nullptr;
}

void closePopup() {
    // Taken out of the shared slot first, so that a nested call finds nothing to close.
    const Ref<ViewModel> popup = std::exchange(definition().popup, nullptr);
    if (!popup)
        return;
    // The handler holds the runner and its completion; clearing it drops the view's hold on them
    // and keeps a tap during closing from reaching them.
    popup->set("clickHandler"_k, Value());
    popup->close();
}

/// The keys of the popup info that a recorded event carries.
Value recordedInfo(const Value& info) {
    // Only the eight keys below are copied, so callbacks and other extra fields of the info stay
    // out of the event, which RecordEvent encodes as JSON.
    Value recorded = Value::map();
    for (const char* key :
         {"rmlTemplate", "step_id", "popupHeader", "popupText", "overlayAmount", "arrowPos", "popupPos", "popupDimm"})
        recorded.set(Key(key), info[Key(key)]);
    return recorded;
}

/// Opens the sequences' popup over the scene; nothing when the view does not open.
Ref<ViewModel> openPopup(TutorialScript& script, const Value& rawInfo, const std::optional<RectF>& highlight,
                         std::function<void()> onClick) {
    // Works on a completed copy, so scriptInst reaches the view but not the caller's info or the
    // recorded event. Completing an info that is already complete changes nothing, so callers may
    // pass either kind.
    Value info = TutorialScriptDefinition::CompletePopupInfo(rawInfo);
    info.set("scriptInst"_k, Ref<TutorialScript>(&script));
    SceneManager::ShowAnyScene();
    const Ref<ViewModel> popup = PageView::LoadModal(kPopupView, info, info["rmlTemplate"_k].text());
    // A view without its implementation counts as a failure too. The shared popup is set only
    // after this check, so CurrentPopup does not give out a view that failed to load.
    if (!popup || !popup->getImpl())
        return nullptr;
    definition().popup = popup;
    if (highlight)
        popup->call("setupHighlight"_k, highlight->left(), highlight->top(), highlight->size.w, highlight->size.h);
    // The view calls it for a tap anywhere on the popup.
    popup->set("clickHandler"_k, Value::function(std::move(onClick)));
    return popup;
}

Result require(TutorialScript&, const ScriptValues& arguments) {
    const std::string name = argument(arguments, 0).text();
    const auto& modules = definition().modules;
    const auto found = modules.find(name);
    // A name that was not registered answers true and does not stop the sequence.
    return values({found != modules.end() ? found->second : Value(true)});
}

Result recordEvent(TutorialScript& script, const ScriptValues& arguments) {
    TutorialScriptDefinition::RecordEvent(script, argument(arguments, 0).text(), argument(arguments, 1));
    return values({true});
}

Result startTutorialBattle(TutorialScript& script, const ScriptValues& arguments) {
    const std::string uid = argument(arguments, 0).text();
    // The answer is passed on unchanged, so PlayTutorialGame decides whether the sequence waits.
    // The event is recorded as soon as that call returns, even when the answer is BLOCKING.
    Result started = TutorialScriptUtils::PlayTutorialGame(script, uid);
    TutorialScriptDefinition::RecordEvent(script, "startTutorialBattle", Value(uid));
    return started;
}

// Takes an event name, the data to record and a starter function, which receives the done
// callback. The sequence is blocked before the starter runs, because the starter may call done at
// once. With the name "login" and no data, done records "waitFor-login" with "none". A missing
// starter is treated as one that answered false.
Result waitFor(TutorialScript& script, const ScriptValues& arguments) {
    const std::string name = argument(arguments, 0).text();
    const Value data = argument(arguments, 1);
    const Value starter = argument(arguments, 2);
    // Shared by done and the early way out below, so a starter that calls done and then answers
    // false resumes once, and a done that arrives after a refused start records nothing.
    auto settled = std::make_shared<bool>(false);
    const std::function<void()> resume = script.returnAsync();
    const Value done = Value::function([runner = Ref<TutorialScript>(&script), name, data, settled, resume] {
        if (std::exchange(*settled, true))
            return;
        // Recorded before the resume, because resuming can run the sequence on into its next
        // operation, whose event would then take the lower step index.
        TutorialScriptDefinition::RecordEvent(*runner, name.empty() ? "waitFor" : "waitFor-" + name,
                                              data.isPresent() ? data : Value("none"));
        resume();
    });
    const Value started = starter.isFunction() ? starter(done) : Value(false);
    // A starter that cannot start lets the sequence go on at once, with nothing recorded.
    if (started.isBool() && !started.truthy() && !std::exchange(*settled, true))
        resume();
    return TutorialScript::BLOCKING;
}

Result waitForSeconds(TutorialScript& script, const ScriptValues& arguments) {
    const double seconds = argument(arguments, 0).number();
    LoadingScreenManager::ShowLoadingScreen({.persist = true, .opacity = 0, .hide_spinner = true});
    const std::function<void()> resume = script.returnAsync();
    manager().tutorialTime().scheduleTimer(InstanceTime::makeSceneTimer(
        [runner = Ref<TutorialScript>(&script), seconds, resume] {
            // The timer is not handed to hold, so it can fire after the run has ended; it must
            // then leave the loading screen alone, as another sequence may be showing it.
            if (runner->hasEnded())
                return;
            // Hidden before the resume, since the next operation may show the screen again for its
            // own wait.
            LoadingScreenManager::HideLoadingScreen(true);
            TutorialScriptDefinition::RecordEvent(*runner, "waitForSeconds", Value(seconds));
            // One wait records two events, so step_index rises by two: as the first operation of a
            // sequence it uses 1 and 2.
            TutorialScriptDefinition::RecordEvent(*runner, "waitFor-WaitForSeconds", Value(seconds));
            resume();
        },
        seconds));
    return TutorialScript::BLOCKING;
}

Result abortSlice(TutorialScript& script, const ScriptValues& arguments) {
    TutorialScriptDefinition::AbortSlice(script, argument(arguments, 0).text());
    // AbortSlice has killed the runner, so the empty answer does not reach the sequence: call
    // stops it instead.
    return values();
}

Result skipSlice(TutorialScript& script, const ScriptValues&) {
    manager().setLock(false);
    manager().advanceSlice(true, TutorialManager::ErrorCode::TUTORIAL_SLICE_COMPLETED_NORMAL);
    LoadingScreenManager::HideLoadingScreen(true);
    // The slice is advanced here, so the sequence must not run to its end as well: once killed, it
    // leaves through Stopped and its onFinish is not called.
    script.kill();
    return values();
}

// Takes the event name, its data and a text that goes only to the log. The sequence ends without
// its finish callback and, unlike with skipSlice, the slice is not advanced here.
Result skipStep(TutorialScript& script, const ScriptValues& arguments) {
    TutorialScriptDefinition::RecordEvent(script, argument(arguments, 0).text(), argument(arguments, 1));
    tutorial_print("skipStep: %s", argument(arguments, 2).text());
    script.kill();
    return values();
}

Result talkingHead(TutorialScript& script, const ScriptValues& arguments) {
    forgetPopup();
    // Completed here and not only in openPopup, so that the recorded event carries the defaults
    // that the popup showed.
    const Value info = TutorialScriptDefinition::CompletePopupInfo(argument(arguments, 0));
    const std::function<void()> resume = script.returnAsync();
    const Ref<TutorialScript> runner(&script);
    const auto clicked = [runner, info, resume] {
        closePopup();
        TutorialScriptDefinition::RecordEvent(*runner, "talkingHead", recordedInfo(info));
        resume();
    };
    if (!openPopup(script, info, std::nullopt, clicked)) {
        TutorialScriptDefinition::AbortSlice(script, kPopupFailed);
        // Needed although the runner is killed, because call would otherwise suspend a sequence
        // that nothing resumes. As the fiber is still running, the resume only leaves its values
        // for call, which then sees the kill and stops.
        resume();
    }
    return TutorialScript::BLOCKING;
}

/// The popup with a highlight over the rectangle; a click runs `onClick` first. A popup that does not open still
/// releases the sequence, as if it had been clicked, once the slice is aborted.
void clickWait(TutorialScript& script, const Value& popupInfo, const RectF& bounds, std::function<void()> onClick,
               std::string_view event, Value recorded, std::function<void()> resume) {
    const Ref<TutorialScript> runner(&script);
    // The handler outlives this call, so it copies the event name out of its view and holds a
    // reference to the runner.
    const auto clicked = [runner, onClick, event = std::string(event), recorded, resume] {
        if (onClick)
            onClick();
        closePopup();
        TutorialScriptDefinition::RecordEvent(*runner, event, recorded);
        resume();
    };
    if (!openPopup(script, popupInfo, bounds, clicked)) {
        TutorialScriptDefinition::AbortSlice(script, kPopupFailed);
        // The runner is already killed here, so onClick and the event still happen but the
        // sequence does not go on.
        clicked();
    }
}

// Empty when the record gives no function: uiClick then falls back to clicking the element, while
// click just closes the popup and goes on.
std::function<void()> onClickOf(const Value& record) {
    const Value onClick = record["onClick"_k];
    if (!onClick.isFunction())
        return {};
    return [onClick] { onClick(); };
}

// Waits twice under one completion: first for the element to be found, then for the tap on the
// popup over it. The search callback must pass the completion on in both its branches, or the
// sequence would stay suspended.
Result uiClick(TutorialScript& script, const ScriptValues& arguments) {
    forgetPopup();
    const Value record = argument(arguments, 0);
    const std::string id = record["rml_id"_k].text();
    const std::function<void()> resume = script.returnAsync();
    const Ref<TutorialScript> runner(&script);
    ScriptElementSearch::Start(
        script, id, record["hide_spinner"_k].truthy(), [runner, record, id, resume](const Ref<rml::Element>& element) {
            if (!element) {
                TutorialScriptDefinition::AbortSlice(*runner, fmt::format("could not find element {}", id));
                return resume();
            }
            definition().target = element;
            std::function<void()> onClick = onClickOf(record);
            // Weak, so that the handler itself does not keep the element alive. If the element has
            // gone by the time of the tap, the click is dropped and the sequence still goes on.
            if (!onClick)
                onClick = [weak = Weak<rml::Element>(element)] {
                    if (const Ref<rml::Element> target = weak.lock())
                        target->Click();
                };
            const RectF bounds = manager().getTargetBounds(element).value_or(element->GetRenderedBounds());
            clickWait(*runner, record["popup_info"_k], bounds, onClick, "uiClick", Value{{"rml_id", id}}, resume);
        });
    return TutorialScript::BLOCKING;
}

Result click(TutorialScript& script, const ScriptValues& arguments) {
    forgetPopup();
    const Value record = argument(arguments, 0);
    const Value bounds = record["bounds"_k];
    const RectF rect(bounds.at(0).number(), bounds.at(1).number(), bounds.at(2).number(), bounds.at(3).number());
    const Value info = TutorialScriptDefinition::CompletePopupInfo(record["popup_info"_k]);
    // returnAsync is evaluated as an argument, so the sequence is already blocked when clickWait
    // opens the popup or fails to.
    clickWait(script, info, rect, onClickOf(record), "click", recordedInfo(info), script.returnAsync());
    return TutorialScript::BLOCKING;
}

Result waitForNotification(TutorialScript& script, const ScriptValues& arguments) {
    const Value record = argument(arguments, 0);
    const std::string name = record["name"_k].text();
    if (name.empty()) {
        TutorialScriptDefinition::AbortSlice(script, "missing parameters in waitForNotification");
        return values();
    }
    const bool skipBi = record["skipBi"_k].truthy();
    LoadingScreenManager::ShowLoadingScreen({.persist = true, .opacity = 0, .hide_spinner = true});
    const std::function<void()> resume = script.returnAsync();
    // The observer stays until the run ends and not just until the first notification, so later
    // ones of the same name must be ignored.
    auto heard = std::make_shared<bool>(false);
    // The observer holds the runner and the runner holds its connection; ended breaks that ring by
    // clearing the waits.
    script.hold(ZRNotificationCenter::GetInstance().addObserver(
        name, [runner = Ref<TutorialScript>(&script), name, skipBi, heard, resume] {
            if (std::exchange(*heard, true))
                return;
            LoadingScreenManager::HideLoadingScreen(true);
            // skipBi leaves out the event only; the sequence resumes either way.
            if (!skipBi)
                TutorialScriptDefinition::RecordEvent(*runner, "waitForNotification", Value{{"event_name", name}});
            resume();
        }));
    return TutorialScript::BLOCKING;
}

Result runScript(TutorialScript& script, const ScriptValues& arguments) {
    const std::string name = argument(arguments, 0).text();
    std::optional<TutorialScript::Body> child = TutorialScriptLoader::GetScript(name);
    if (!child) {
        TutorialScriptDefinition::AbortSlice(
            script, "script <" + name +
                        "> could not be loaded.\nPlease make sure the script exists or it compiles "
                        "properly");
        return values();
    }
    // Blocked before the child starts, because a child that does not wait finishes inside Run and
    // calls this completion there. Its results become what the parent's call returns.
    const std::function<void(ScriptValues)> resume = script.returnAsyncParams();
    const Ref<TutorialStep>& step = manager().currentStep;
    // Plain, so the end of the child does not advance the slice. It gets the manager's current
    // slice and so passes the slice check in start. The arguments after the name go to it:
    // {"intro", 3} starts it with {3}.
    TutorialScript::Run(TutorialScript::Kind::Plain,
                        {.slice = manager().currentSlice,
                         .step_id = step ? step->step_id().value_or(0) : 0,
                         .script = std::move(*child),
                         .finish_callback = [resume](const ScriptValues& results) { resume(results); }},
                        ScriptValues(arguments.begin() + 1, arguments.end()));
    return TutorialScript::BLOCKING;
}

void fill(TutorialScriptDefinition::Table& table) {
    if (!table.empty()) {
        log::critical("Already set tutorial env table");
        return;
    }
    table = {
        {"require", require},
        {"recordEvent", recordEvent},
        {"startTutorialBattle", startTutorialBattle},
        {"waitFor", waitFor},
        {"waitForSeconds", waitForSeconds},
        {"abortSlice", abortSlice},
        {"skipSlice", skipSlice},
        {"skipStep", skipStep},
        {"talkingHead", talkingHead},
        {"uiClick", uiClick},
        {"click", click},
        {"waitForNotification", waitForNotification},
        {"runScript", runScript},
    };
    if (table.empty())
        log::critical("tutorial table setup failed");
}

} // namespace

const TutorialScriptDefinition::Table& TutorialScriptDefinition::GetDefinition() {
    TutorialScriptDefinition::Table& table = definition().tutorial;
    if (table.empty())
        fill(table);
    return table;
}

const TutorialScriptDefinition::Operation* TutorialScriptDefinition::Find(std::string_view name) {
    const Table& table = GetDefinition();
    const auto found = table.find(name);
    // The pointer leads into the shared table, which is left unchanged once filled, so it holds
    // while other sequences look up theirs.
    return found == table.end() ? nullptr : &found->second;
}

void TutorialScriptDefinition::RegisterModule(std::string name, Value module) {
    definition().modules[std::move(name)] = std::move(module);
}

// Copies the fields first, so the caller's record is not written to and extra keys are kept. For a
// record with popupText false and popupPos "3,4", the position stays, the text becomes "Default
// Text", the other defaults are filled in and there is no arrow.
Value TutorialScriptDefinition::CompletePopupInfo(const Value& info) {
    const Value given = info.isTable() ? info : Value::map();
    Value complete = Value::map();
    for (const auto& [key, value] : given.fields())
        complete.set(key, value);
    const std::pair<const char*, Value> defaults[] = {
        {"rmlTemplate", Value(kDefaultTemplate)},
        {"step_id", Value(1)},
        {"popupHeader", Value(kDefaultHeader)},
        {"popupText", Value(kDefaultText)},
        {"overlayAmount", 0},
        {"popupPos", "0,0"},
        {"popupDimm", "0,0"},
    };
    for (const auto& [key, value] : defaults) {
        if (!complete[Key(key)].truthy())
            complete.set(Key(key), value);
    }
    // No arrow unless one is given.
    if (!complete["arrowPos"_k].truthy())
        complete.set("arrowPos"_k, Value());
    return complete;
}

void TutorialScriptDefinition::RecordEvent(TutorialScript& script, std::string_view name, const Value& data) {
    // Counted before it is sent, so the first event of a run has index 1. A runner without a slice
    // still counts and restarts the step timer, but sends nothing.
    ++script.step_index;
    if (const Ref<TutorialSlice>& slice = script.getSlice()) {
        const Value scriptData{
            {"script_step_index", script.step_index}, {"script_step_name", name}, {"script_step_data", data}};
        manager().signalEndScriptStep(json::encode(scriptData), slice->slice_id().value_or(0), script.step_id());
    }
    manager().startStepTimer();
}

// Throws nothing and returns to its caller. An operation that has already taken a completion must
// still call it afterwards, while one that has not can answer with empty values.
void TutorialScriptDefinition::AbortSlice(TutorialScript& script, std::string_view reason) {
    manager().abortCurrentSlice(TutorialManager::ErrorCode::TUTORIAL_SLICE_ERROR);
    manager().tutorialLogEvent("tutorial_error", reason, 3);
    LoadingScreenManager::HideLoadingScreen(true);
    script.kill();
}

Ref<ViewModel> TutorialScriptDefinition::CurrentPopup() {
    return definition().popup;
}

} // namespace veldrane
