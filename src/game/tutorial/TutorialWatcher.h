#pragma once

#include "base/Ref.h"
#include "base/Value.h"
#include "framework/core/events/CallbackChain.h"
#include "platform/app/ZRTimer.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace veldrane {

class SceneBase;
class TutorialManager;

namespace rml {
class Document;
class Element;
} // namespace rml

/// Watches what the tutorial's step waits for: it searches the element among the documents while the interface builds,
/// or waits for the scene of a scene target to get ready, and runs the step's callback chain when the player clicks it.
class TutorialWatcher {
public:
    /// Seconds between searches for a step's element.
    static constexpr double kSetUIWatcherInterval = 0.1;
    /// Failed searches for a step's element before it gives up: 16 s.
    static constexpr int kMaxFailCountOnSetUIWatcher = 160;
    static constexpr std::string_view kSceneLocation = "scene";

    /// The element or scene target that a step waits for.
    struct Target {
        std::string id;
        std::string location;
        bool highlight = false;
        std::function<void()> callback;
        /// For a target of a scene: the scene's key of it, and the scene. The location is then "scene".
        Value key;
        Weak<SceneBase> scene;

        bool isSceneTarget() const { return location == kSceneLocation; }
    };

    explicit TutorialWatcher(TutorialManager& manager);

    void linkCallbackChainToElement(const std::string& id, const std::string& location, bool highlight,
                                    std::function<void(const Ref<rml::Element>&)> callback, bool hideSpinner,
                                    std::function<void()> targetCallback);
    std::optional<std::string> setUIWatcher(const std::string& id, const std::string& location, bool highlight);
    bool prepareUIChain();
    CallbackChain& getCallbackChainToPopulate();
    void executeUIChainCallback();
    std::optional<std::string> flushUIChainCallback();
    void resetCallbacks();
    /// Both chains start empty and new; a chain that runs now finishes with the callbacks it holds.
    void renewCallbacks();
    void setTutorialCountValue(std::optional<double> count) { countValue = count; }
    bool isCountSatisfied() const;
    void onSpeedupComplete(std::string_view elementId);
    void setOnSpeedUpComplete(bool on) { onSpeedupAdvance = on; }
    bool isSpeedupAdvanceOn() const { return onSpeedupAdvance; }
    void setSceneTarget(const Ref<SceneBase>& scene, const Value& key, std::function<void()> callback);
    void onSceneTargetTapped(const SceneBase& scene, const Value& key);
    void waitForSceneReady(const Ref<SceneBase>& scene, std::function<bool()> ready, std::function<void()> callback);
    void clearWatcherData();
    void setTimeout(double seconds);
    Ref<rml::Element> watchedElement() const;
    Ref<rml::Document> watchedDocument() const;
    /// Whether the last search found something, even without an element.
    bool hasWatcherData() const { return watcherData.has_value(); }
    bool hasAwaitedClick() const { return currCallbackChain->getNumCallbacks() > 0; }

    /// The target that the step waits for, absent when none.
    std::optional<Target> target;
    /// Failed searches (or not-ready checks) in a row; above 0 while a search still runs.
    int failCountOnSetUIWatcher = 0;

private:
    struct WatcherData {
        Ref<rml::Element> element;
        Ref<rml::Document> document;
    };

    void watchElement(const std::string& id, const std::string& location, bool highlight,
                      std::function<void(const Ref<rml::Element>&)> callback, bool hideSpinner,
                      std::function<void()> targetCallback, bool retry);

    TutorialManager& _manager;
    Lifetime _lifetime;
    /// The scene target, kept while its scene gets ready.
    std::optional<Target> target_backup;
    std::optional<WatcherData> watcherData;
    /// The pending retry of a search or a readiness check; a new one cancels it.
    platform::ScopedTimer timerForWatchUI;
    std::shared_ptr<CallbackChain> currCallbackChain;
    std::shared_ptr<CallbackChain> nextCallbackChain;
    bool currentCallbackActive = false;
    std::optional<double> countValue;
    bool onSpeedupAdvance = false;
    int _maxFailCount = kMaxFailCountOnSetUIWatcher;
};

} // namespace veldrane
