/*
 * Keeps the e-mail credential in memory in front of the platform's credential store: reads fill
 * the cache, and saving or logging out updates both.
 */
#include "game/app/accounts/AccountManagerBase.h"

namespace veldrane {

namespace {

constexpr std::string_view kEmailCredential = "email";

} // namespace

std::optional<platform::Credential> AccountManagerBase::getCachedCredential() const {
    // The outer optional tells whether the store was asked, the inner one whether it had a
    // credential, so a missing one is remembered too.
    if (!cachedCredential)
        cachedCredential = platform::CredentialStore::GetInstance().get();
    return *cachedCredential;
}

void AccountManagerBase::cacheCredential(std::optional<platform::Credential> credential) {
    cachedCredential = std::move(credential);
}

bool AccountManagerBase::saveEmailCredential(const std::string& email_address, const std::string& token) {
    const platform::Credential credential{
        .ctype = std::string(kEmailCredential), .token = token, .emailAddress = email_address};
    cacheCredential(credential);
    return platform::CredentialStore::GetInstance().save(credential);
}

bool AccountManagerBase::logout() {
    // Caches "no credential" instead of clearing the cache, so the next read doesn't ask the store
    // again.
    cacheCredential(std::nullopt);
    credentialState = CredentialState::STATE_NONE;
    return platform::CredentialStore::GetInstance().logout();
}

bool AccountManagerBase::isAccountActive() const {
    const auto credential = getCachedCredential();
    return credential && !credential->emailAddress.empty();
}

} // namespace veldrane
