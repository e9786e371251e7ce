#pragma once

#include "framework/core/controllers/BaseController.h"
#include "platform/app/ZRTimer.h"

#include <map>
#include <string>

namespace veldrane {

/// Counts launches, and opens the popups that no action of the player asks for.
///
/// The constants name a popup as `document[*json][@condition]`; a document that begins with "v_" is a view.
class PopupController final : public LegacyBaseController<PopupController> {
public:
    void loadPreset();
    /// The controller runs both itself when the screen is free. A popup gets one chance in a run, however often they
    /// are called.
    void checkByLaunchPopups();
    void checkScheduledPopups();
    void loadWithCondition(std::string_view spec);

    /// 1 in the first run.
    int launch_count() const { return _launch_count; }

    /// Asks for an unseen blog post and shows it when it comes. Always false, so that nothing else opens for it.
    static bool c_has_miniblog();
    /// Opens the age and terms popup if the player owes an answer. When this is false, the caller runs the callback.
    static bool showCoppa(std::function<void()> callback, bool ignore_attack = false);

private:
    void init() override;
    void startChecking();

    /// From a popup to its divisor.
    std::map<std::string, double> _byLaunch;
    /// From a delay to the popup that is still to come.
    std::map<double, std::string> _bySchedule;
    int _launch_count = 0;
    double _login_timestamp = 0;
    ScopedTimer _by_launch_timer, _schedule_timer;
    bool _by_launch_popups_processed = false;
};

} // namespace veldrane
