/*
 * Forwards account calls to one QDAccountManager, which is made together with the singleton and
 * held by it. Callers use the forwarding methods or take the manager itself through the static
 * `Get`; both reach the same object.
 */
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
    std::optional<platform::Credential> getCachedCredential() const { return _manager->getCachedCredential(); }
    bool saveEmailCredential(const std::string& email_address, const std::string& token) {
        return _manager->saveEmailCredential(email_address, token);
    }
    bool logout() { return _manager->logout(); }

private:
    Ref<QDAccountManager> _manager;
};

} // namespace veldrane
