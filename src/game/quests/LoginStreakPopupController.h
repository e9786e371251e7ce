#pragma once

#include "base/NotBuilt.h"
#include "base/Runtime.h"

namespace veldrane {

class LoginStreakPopupController final : public Singleton<LoginStreakPopupController> {
public:
    /// Whether its popup is open.
    bool isActive() const {
        NOT_BUILT("LoginStreakPopupController::isActive");
        return false;
    }
    /// Opens the waiting login-streak popup, unless a tutorial or a sale holds the screen or it opened already.
    void legacyLaunch() { NOT_BUILT("LoginStreakPopupController::legacyLaunch"); }
};

} // namespace veldrane
