#pragma once

#include "base/Ref.h"
#include "base/Value.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace veldrane {

class MapScene;
class SceneBase;

/// One beat of a slice: the message that the player reads, and the action that decides what ends it.
class TutorialStep final : public Object {
public:
    using Action = std::function<void(const std::string& params)>;

    /// The steps whose action taps a building rather than an element, and the scripts that do.
    static bool IsBuildingClickName(std::string_view name);

    explicit TutorialStep(const Value& record);

    /// Registers an action for the steps made from now on; a name is registered once.
    static bool AddAction(const std::string& name, Action action);
    static const Action* FindAction(std::string_view name);

    /// The record under the names that the message documents read (`popupHeader`, `rmlTemplate` and the rest).
    const Value& data() const { return _data; }

    std::optional<double> step_id() const { return _data["step_id"_k].optionalNumber(); }
    double step_num() const { return _data["step_num"_k].number(); }
    std::string rmlTemplate() const { return _data["rmlTemplate"_k].text(); }
    std::string popupHeader() const { return _data["popupHeader"_k].text(); }
    std::string popupText() const { return _data["popupText"_k].text(); }
    std::string popupPos() const { return _data["popupPos"_k].text(); }
    std::string popupDimm() const { return _data["popupDimm"_k].text(); }
    std::string arrowPos() const { return _data["arrowPos"_k].text(); }
    std::string arrowDimm() const { return _data["arrowDimm"_k].text(); }
    std::optional<double> overlayAmount() const { return _data["overlayAmount"_k].optionalNumber(); }
    std::string highlightColor() const { return _data["highlightColor"_k].text(); }
    std::string resources() const { return _data["resources"_k].text(); }
    std::string highlight() const { return _data["highlight"_k].text(); }
    bool no_tint() const { return _data["no_tint"_k].number() == 1; }
    bool full_screen_clickable() const { return _data["full_screen_clickable"_k].number() == 1; }
    Value requirements() const { return _data["requirements"_k]; }
    std::string animation_name() const { return _data["animation_name"_k].text(); }
    /// Absent unless the action is registered.
    std::optional<std::string> actionName() const { return _data["actionName"_k].optionalText(); }
    std::string callbackData() const { return _data["callbackData"_k].text(); }

    bool isBuildingClickStep() const;
    /// Runs the action; a step without a registered one only shows its message.
    void run() const;

    /// Unlocks the tutorial and moves the slice on: what the click chain and the camera's arrival run.
    static void AdvanceSliceCallback(Ref<MapScene> cityScene = nullptr);
    /// Shows the slice's scene, forcing the switch.
    static Ref<SceneBase> ForceCityScene();
    /// Holds the advance until the server has prepared the slice, then shows the message or moves on.
    static void PrepopulateCallback();

    /// What a step's parameters give as a slice script: its name, and the arguments after it.
    static std::pair<std::string, std::string> SplitScript(std::string_view params);

private:
    Value _data;
    std::string _requestedAction;
    Action _action;
};

} // namespace veldrane
