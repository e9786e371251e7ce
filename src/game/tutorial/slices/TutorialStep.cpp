/*
 * Turns a step record from the server into the fields that the message documents read, and runs
 * the action that the record names. Actions sit in one registry held by Runtime and filled through
 * AddAction. The constructor looks the name up once and keeps a copy of the action, so an action
 * has to be registered before the steps that use it are made. The static callbacks keep no state
 * of their own and go through TutorialManager.
 */
#include "game/tutorial/slices/TutorialStep.h"

#include "base/Log.h"
#include "base/Runtime.h"
#include "framework/scene/SceneManager.h"
#include "game/cityscene/map/MapScene.h"
#include "game/tutorial/TutorialManager.h"
#include "game/tutorial/slices/TutorialSlice.h"

#include <array>
#include <cctype>

namespace veldrane {
namespace {

struct ActionRegistry final {
    // The transparent comparison lets a string_view be looked up without building a string first.
    std::map<std::string, TutorialStep::Action, std::less<>> actions;
};

constexpr std::array<std::string_view, 6> kBuildingClickNames = {
    "waitForBuildingClick",      "waitForBuildingClickAutoSlot",      "waitForUnlockablePlotClickAuto",
    "waitForBuildingClickByUID", "waitForBuildingClickByTutorialTag", "BuildingClick"};

/// The server's field names, and the names under which the documents read them.
constexpr std::array<std::pair<std::string_view, std::string_view>, 18> kFields = {{
    {"step_id", "step_id"},
    {"step_num", "step_num"},
    {"rml_template", "rmlTemplate"},
    {"popup_header", "popupHeader"},
    {"popup_text", "popupText"},
    {"popup_pos", "popupPos"},
    {"popup_dimm", "popupDimm"},
    {"arrow_pos", "arrowPos"},
    {"arrow_dimm", "arrowDimm"},
    {"overlay_amount", "overlayAmount"},
    {"highlight_color", "highlightColor"},
    {"resources", "resources"},
    {"highlight", "highlight"},
    {"no_tint", "no_tint"},
    {"full_screen_clickable", "full_screen_clickable"},
    {"requirements", "requirements"},
    {"animation_name", "animation_name"},
    {"action_name", "action_name"},
}};

} // namespace

bool TutorialStep::IsBuildingClickName(std::string_view name) {
    for (const std::string_view known : kBuildingClickNames) {
        if (known == name)
            return true;
    }
    return false;
}

TutorialStep::TutorialStep(const Value& record) : _data(Value::map()) {
    // A field that the record lacks stays unset instead of being stored empty, so the optional
    // getters can report it as absent.
    for (const auto& [wire, field] : kFields) {
        if (const Value value = record[Key(wire)]; value.isPresent())
            _data.set(Key(field), value);
    }
    _data.set("name"_k, record["step_id"_k]);
    // Kept even when no action is registered under the name, since isBuildingClickStep tests the
    // name itself.
    _requestedAction = record["action_name"_k].text();
    if (const Action* action = FindAction(_requestedAction)) {
        _action = *action;
        _data.set("actionName"_k, _requestedAction);
        _data.set("callbackData"_k, record["action_params"_k].text());
    } else {
        log::debug("no configuration for action %s, will use defaultCallback", _requestedAction);
    }
}

bool TutorialStep::AddAction(const std::string& name, Action action) {
    auto& actions = Runtime::get<ActionRegistry>().actions;
    if (actions.contains(name)) {
        log::error("already defined %s", name);
        return false;
    }
    actions.emplace(name, std::move(action));
    return true;
}

// The pointer leads into a std::map node, so registering further actions does not invalidate it.
const TutorialStep::Action* TutorialStep::FindAction(std::string_view name) {
    const auto& actions = Runtime::get<ActionRegistry>().actions;
    const auto found = actions.find(name);
    return found == actions.end() ? nullptr : &found->second;
}

// Cuts at the first character that is neither alphanumeric nor an underscore: "BuildingClick(3)"
// gives "BuildingClick" and "(3)". The cut character stays in the second part, and a text that
// opens with one gives an empty name.
std::pair<std::string, std::string> TutorialStep::SplitScript(std::string_view params) {
    std::size_t end = 0;
    // The cast matters because isalnum is undefined for negative values, which a plain char can
    // hold for bytes above 127.
    while (end < params.size() && (std::isalnum(static_cast<unsigned char>(params[end])) || params[end] == '_'))
        ++end;
    return {std::string(params.substr(0, end)), std::string(params.substr(end))};
}

bool TutorialStep::isBuildingClickStep() const {
    if (IsBuildingClickName(_requestedAction))
        return true;
    // A slice script hides the click in its parameters, so the script's name is tested too. This
    // path needs SliceScript to be registered, as actionName is absent otherwise.
    return actionName() == "SliceScript" && IsBuildingClickName(SplitScript(callbackData()).first);
}

void TutorialStep::AdvanceSliceCallback(Ref<MapScene> cityScene) {
    TutorialManager::getInstance().unlockAndAdvanceSlice(false, std::nullopt, std::move(cityScene));
}

Ref<SceneBase> TutorialStep::ForceCityScene() {
    const TutorialManager& manager = TutorialManager::getInstance();
    const std::string scene = manager.currentSlice ? manager.currentSlice->scene_name() : std::string();
    return TutorialManager::ShowScene(scene);
}

void TutorialStep::PrepopulateCallback() {
    TutorialManager& manager = TutorialManager::getInstance();
    // Set ahead of both branches, so that the wait is already in place when advanceSlice is
    // called.
    manager.setWaitForPrepopulate();
    if (manager.currentStep && !manager.currentStep->rmlTemplate().empty())
        manager.pushMessageRML();
    else
        manager.advanceSlice();
}

void TutorialStep::run() const {
    // Calling an empty std::function would throw, so a step without an action takes the message
    // path.
    if (_action)
        _action(callbackData());
    else
        TutorialManager::getInstance().pushMessageRML();
}

} // namespace veldrane
