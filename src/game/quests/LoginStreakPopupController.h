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
};

} // namespace veldrane
