#pragma once

#include "base/Signal.h"
#include "game/app/accounts/AccountManagerBase.h"

namespace veldrane {

/// This game's account manager: registration by e-mail address, its confirmation, and the account screens.
class QDAccountManager final : public AccountManagerBase {
public:
    void registerWithEmail(const std::string& email_address, const std::string& password,
                           RegisterCallback callback) override;
    void onRegisterWithEmail(const std::string& email_address, const Value& reply, const RegisterCallback& callback);
    void confirmEmailRegistration(ConfirmCallback callback) override;
    /// Stores the confirmed credential and, once no tutorial runs, tells the player.
    void onConfirmEmailRegistration(const std::optional<platform::Credential>& credential) override;
    void loadAccount() override;

    /// The record `{ctype, token, email_address}`; absent without a credential.
    static Value credentialToTable(const std::optional<platform::Credential>& credential);

private:
    void init() override;
    void showConfirmation(bool firstRegistration, const std::string& email_address);
    /// Asks whether the address that waits for its confirmation has been confirmed meanwhile.
    void askAgain();

    Connection _tutorialEnded;
    Connection _foreground;
    Connection _resumed;
};

} // namespace veldrane
