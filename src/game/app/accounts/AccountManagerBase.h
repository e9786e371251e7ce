#pragma once

#include "base/Ref.h"
#include "base/Value.h"
#include "platform/storage/SecureStores.h"

#include <functional>
#include <optional>
#include <string>

namespace veldrane {

/// The account that the player registered with an e-mail address: the credential with which later sessions start, and
/// how far its registration has come. A game's own account manager supplies the requests.
class AccountManagerBase : public Object {
public:
    enum class CredentialState { STATE_NONE, STATE_UNCONFIRMED, STATE_CONFIRMED };
    static constexpr CredentialState STATE_UNCONFIRMED = CredentialState::STATE_UNCONFIRMED;
    static constexpr CredentialState STATE_CONFIRMED = CredentialState::STATE_CONFIRMED;

    /// Gets the record `{email_address}` once the server has taken the registration, or nothing when it refused.
    using RegisterCallback = std::function<void(const std::optional<std::string>& email_address)>;
    /// Gets the credential once the address is confirmed, or nothing while it is not.
    using ConfirmCallback = std::function<void(const std::optional<platform::Credential>& credential)>;

    /// The credential store's, read once.
    std::optional<platform::Credential> getCachedCredential() const;
    void cacheCredential(std::optional<platform::Credential> credential);
    /// Stores it in the platform's credential store, and caches it.
    bool saveEmailCredential(const std::string& email_address, const std::string& token);
    /// Whether the player has registered an e-mail address on this device.
    bool isAccountActive() const;
    /// Forgets the stored credential, so that the next start plays as this installation's own player.
    bool logout();

    CredentialState credentialState = CredentialState::STATE_NONE;

    virtual void registerWithEmail(const std::string& email_address, const std::string& password,
                                   RegisterCallback callback) = 0;
    virtual void confirmEmailRegistration(ConfirmCallback callback) = 0;
    virtual void onConfirmEmailRegistration(const std::optional<platform::Credential>& credential) = 0;
    /// Opens the account screens.
    virtual void loadAccount() = 0;

protected:
    mutable std::optional<std::optional<platform::Credential>> cachedCredential;
};

} // namespace veldrane
