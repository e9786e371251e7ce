#pragma once

#include "base/NotBuilt.h"
#include "base/Runtime.h"

namespace veldrane {

class AccountSwitchManager final : public Singleton<AccountSwitchManager> {
public:
    /// Greets an account above the primary tier, once.
    void showCongratulationScreen() { NOT_BUILT("AccountSwitchManager::showCongratulationScreen"); }
};

} // namespace veldrane
