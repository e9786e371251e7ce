#pragma once

#include "base/Ref.h"
#include "base/Signal.h"
#include "base/Value.h"
#include "game/tutorial/slices/TriggerCondition.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veldrane {

class TutorialManager;

/// The tutorial's time-driven side: the work of each frame while a slice runs, the trigger checks while none runs and
/// the hold that spaces them out, the hooks that feed them (scene begins, documents, popups, touches, bonuses), the
/// idle and play time that trigger conditions read, and going to the background and back.
class TutorialFrame {
public:
    explicit TutorialFrame(TutorialManager& manager);

    void registerObservers();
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
    /// The values and conditions that a trigger condition may read, with the attempt's parameters over them.
    TriggerCondition::Environment gameStateEnvironment(const Value& params = {}) const;
    /// The seconds between periodic trigger checks outside first-time mode.
    double periodicInterval() const;

    /// Seconds between periodic checks in the active scene; absent in a scene that is not polled.
    std::optional<double> periodic_update_interval = 0;
    /// No trigger check runs before this time.
    double prevent_checking_until = 0;
    std::optional<double> idleTime;
    double playTimeSinceLastTutorial = 0;
    /// The time from which play time counts.
    double playTimeSinceStart = 0;

private:
    TutorialManager& _manager;
    Lifetime _lifetime;
    bool wasBackgrounded = false;
    double watcherFlashValue = 0;
    double watcherFlashDir = 1;
    /// The documents announced before they loaded, most recent last.
    std::vector<std::string> _loadedDocuments;
    /// One a document name: a later load of the same name takes its place.
    std::map<std::string, Connection> _unloadListeners;
    Connections _observers;
};

} // namespace veldrane
