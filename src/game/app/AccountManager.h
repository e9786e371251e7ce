#pragma once

#include "base/NotBuilt.h"
#include "base/Runtime.h"

namespace veldrane {

/// The player's registered account.
class AccountManager final : public Singleton<AccountManager> {
public:
    bool isAccountActive() const {
        NOT_BUILT("AccountManager::isAccountActive");
        return false;
    }
};

} // namespace veldrane
