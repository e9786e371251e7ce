#pragma once

#include "framework/ui/widgets/keyboard/KeyboardControl.h"

namespace veldrane {

/// A row of buttons that comes and goes with the keyboard of an input elsewhere.
class KeyboardWithButtons final : public KeyboardControl {
public:
    using KeyboardControl::KeyboardControl;

    /// Without a control, this waits for the next one.
    void setOkayStatus(bool enabled);
    void createControl() override;

private:
    void handleKeyboard(const Notification& notification) override;

    std::optional<bool> _queuedOkayStatus;
};

} // namespace veldrane
