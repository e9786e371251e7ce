#pragma once

#include "base/Runtime.h"
#include "game/app/accounts/QDAccountManager.h"

namespace veldrane {

/// Hands out this game's account manager.
class AccountManager final : public Singleton<AccountManager> {
public:
    AccountManager() : _manager(make<QDAccountManager>()) {}

    static QDAccountManager& Get() { return *GetInstance()._manager; }
    bool isAccountActive() const { return _manager->isAccountActive(); }

private:
    Ref<QDAccountManager> _manager;
};

} // namespace veldrane
