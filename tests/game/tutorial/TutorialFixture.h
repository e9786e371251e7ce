#pragma once

#include "base/Json.h"
#include "base/Value.h"
#include "framework/scene/SceneBase.h"
#include "framework/scene/SceneManager.h"
#include "game/app/flow/GameFlowController.h"
#include "game/tutorial/ITargetControl.h"
#include "game/tutorial/TutorialManager.h"
#include "platform/app/SystemTime.h"
#include "platform/app/ZRNotificationCenter.h"
#include "support/Screen.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace veldrane {

/// A scene whose targets are whatever keys it is given, ready when the test says so.
class TargetScene final : public SceneBase, public ITargetControl {
public:
    explicit TargetScene(std::string name) : SceneBase(std::move(name)) {}

    bool highlightTarget(const Value& target, std::function<void()> onClick, std::optional<double>, std::optional<bool>,
                         std::function<void()> onArrive) override {
        highlighted.push_back(json::encode(target));
        tap = std::move(onClick);
        arrive = std::move(onArrive);
        return true;
    }
    void cancelTargetHighlight(const Value& target) override { cancelled.push_back(json::encode(target)); }
    bool clickTarget(const Value& target) override {
        clicked.push_back(json::encode(target));
        return clickable;
    }
    std::optional<RectF> getTarget2DRect(const Value&) override { return rect; }
    bool isReady() const override { return ready; }
    void setupArrowForSlot(int, bool) override {}

    bool ready = true;
    bool clickable = true;
    std::optional<RectF> rect = RectF(100, 200, 50, 40);
    std::vector<std::string> highlighted;
    std::vector<std::string> cancelled;
    std::vector<std::string> clicked;
    std::function<void()> tap;
    std::function<void()> arrive;
};

/// A step record as the server sends it.
inline Value tutorialStep(int id, int number, const char* document = "FTE_box.rml", const char* action = nullptr,
                          const char* params = nullptr) {
    Value step{{"step_id", id},
               {"step_num", number},
               {"rml_template", document},
               {"popup_header", "tutorial_welcome_title"},
               {"popup_text", "tutorial_welcome_text"}};
    if (action)
        step.set("action_name", action);
    if (params)
        step.set("action_params", params);
    return step;
}

inline Value tutorialSlice(int id, int type, Value steps, Value extra = Value::map()) {
    Value slice{{"slice_id", id},
                {"slice_type", type},
                {"name", "slice " + std::to_string(id)},
                {"numSteps", static_cast<int>(steps.size())},
                {"steps", steps}};
    for (const auto& [key, value] : extra.fields())
        slice.set(key, value);
    return slice;
}

/// A client with the game's features, whose flow has passed its age-consent step, so that slices may start.
class TutorialTest : public testing::Test {
protected:
    TutorialTest() {
        GameFlowController::getInstance().needShowCoppa = false;
        // The tutorial runs from the active scene's frames.
        SceneManager::GetInstance().addScene(city);
        SceneManager::GetInstance().setActiveScene(city);
    }

    static TutorialManager& tutorial() { return TutorialManager::getInstance(); }

    /// The tutorial's requests so far, in order, without the "tutorial/" of their names.
    std::vector<std::string> reports() {
        std::vector<std::string> names;
        for (const std::string& name : client.server().names()) {
            if (name.starts_with("tutorial/"))
                names.push_back(name.substr(9));
        }
        return names;
    }

    /// The city's begin, and the end of a tutorial, hold the triggers for half a second; then the tutorial starts what
    /// it has queued.
    bool startAfterTheSceneHold() {
        client.advance(1);
        return tutorial().isActive() || tutorial().startTutorial();
    }

    /// Answers the open start of a slice.
    void answerStart() {
        client.server().next("tutorial/start_slice").answer();
        client.frame();
    }

    /// Records the tutorial's notifications in the order they come, with the time of each.
    void listenToNotifications() {
        for (const std::string_view name :
             {TutorialManager::kNotificationTutorialStarted, TutorialManager::kNotificationTutorialEnding,
              TutorialManager::kNotificationTutorialEnded})
            observers += ZRNotificationCenter::GetInstance().addObserver(
                name, [this, name] { notifications.emplace_back(name.substr(name.find(".k") + 2), systemTimeNow()); });
    }

    static double systemTimeNow() { return systemTime(); }

    TestClient client{{.game = true}};
    Ref<SceneBase> city = make<SceneBase>("City");
    Screen screen{client};
    std::vector<std::pair<std::string, double>> notifications;
    Connections observers;
};

} // namespace veldrane
