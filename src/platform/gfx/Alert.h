#pragma once

#include "base/Ref.h"

#include <functional>
#include <string>

namespace veldrane::gfx {

/// The values are the result codes.
enum class AlertResult { Cancel = 0, Confirm = 1, Dismissed = 2 };

struct AlertOptions {
    std::string title;
    std::string message;
    std::string confirmText;
    /// Empty for an alert with one button.
    std::string cancelText;
    /// Whether Escape or a tap beside it closes it.
    bool dismissible = false;
    std::function<void(AlertResult)> onDismissed;
};

/// A native alert: a modal dialog above everything that the client draws. Frames go on while it is shown.
class Alert final : public Object {
public:
    explicit Alert(AlertOptions options) : _options(std::move(options)) {}

    /// The alert lives until it is dismissed, whether or not the result is kept.
    static Ref<Alert> Show(AlertOptions options);
    /// The newest of the alerts that are shown, which is the one that the user sees. Empty when there is none.
    static Ref<Alert> Top();

    const AlertOptions& options() const { return _options; }
    bool isShown() const;
    /// Closes the alert and runs its callback on the next frame. Does nothing when it is closed already.
    void dismiss(AlertResult result = AlertResult::Dismissed);

private:
    AlertOptions _options;
};

struct RestartDialog {
    /// Seconds after which the application restarts without an answer; 0 to wait for one.
    double timeout = 0;
    std::string title;
    std::string body;
    std::string button;
};

/// Tells the user of a fatal error and restarts in-app. Further calls do nothing.
void showRestartDialog(RestartDialog dialog);

} // namespace veldrane::gfx
