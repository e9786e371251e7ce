#pragma once

#include "base/Runtime.h"
#include "base/Signal.h"
#include "base/Value.h"
#include "platform/app/ZRTimer.h"

#include <functional>
#include <string>
#include <vector>

namespace veldrane {

namespace rml {
class Document;
}

/// The switch screen and the restart into the other city, the watch over the second city's trial, and the greeting on
/// the first visit of the second city. Made when the city is first shown, and fixed in its trial mode from then on.
class AccountSwitchManager final : public Object, public Singleton<AccountSwitchManager> {
public:
    /// The trial duration that never ends.
    static constexpr int Permanent = -1;
    static constexpr double kSwitchScreenSeconds = 5;
    static constexpr double kRetrySeconds = 0.5;
    static constexpr double kCongratulationSeconds = 10;

    ~AccountSwitchManager() override;

    /// Shows the screen and restarts 5 seconds later. A second call while it shows changes nothing.
    void showAccountSwitchScreen(std::string_view text_key);
    /// Waits for the second city's art first.
    void hideAccountSwitchScreen();
    /// At every begin of the city scene: greets a second city once per player.
    void showCongratulationScreen();
    /// The greeting's own close.
    void closeCongratulationScreen();
    void setupCongratulation(bool flag) { needShowCongratulation = flag; }

    void scheduleKick();
    void onPrestigeTrialUpdate();
    void showTrialActivePopup();
    void showTrialInactivePopup();
    bool cityAssetFullyStreamed();
    void scheduleClose(Ref<ZRTimer>& timer, std::function<void()> function);
    void setupSHCongratualtionState();

    bool isSwitchScreenShown() const { return bool(accountSwitchScreen); }

private:
    void init() override;
    void watchTrial();
    /// A popup that opened under the splash would hold up the start, so it waits until the game has fully started.
    void whenStarted(std::function<void()> show);
    bool isSecondCity() const;

    Value localDataCache = Value::map();
    Ref<rml::Document> accountSwitchScreen;
    Ref<rml::Document> congratulationScreen;
    bool hasTrialBonus = false;
    bool needShowCongratulation = false;
    Ref<ZRTimer> portingTimer;
    Ref<ZRTimer> hideSwitchScreenTimer;
    Ref<ZRTimer> streamValidationTimer;
    Ref<ZRTimer> congratulationTimer;
    Ref<ZRTimer> previewTrialEndTimer;
    std::vector<std::string> streamedFiles;
    Connection _bonusUpdates;
    Connection _started;
    std::vector<std::function<void()>> _afterStart;
};

} // namespace veldrane
