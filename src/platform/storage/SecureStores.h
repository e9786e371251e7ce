#pragma once

#include "base/Runtime.h"
#include "base/Signal.h"
#include "base/Value.h"

#include <optional>
#include <string>
#include <string_view>

namespace veldrane::platform {

struct Credential {
    std::string ctype;
    std::string token;
    std::string emailAddress;

    /// The record `{ctype, token, email_address}`. One without a token is no credential.
    static std::optional<Credential> FromValue(const Value& record);
    Value toValue() const;

    bool operator==(const Credential&) const = default;
};

/// The account that this device is signed in to, in a file that only its owner can read.
class CredentialStore final : public Singleton<CredentialStore> {
public:
    /// Emits `loaded` on the next frame.
    void load();
    /// The stored credential. A damaged file is set aside, logged, and counts as none.
    std::optional<Credential> get() const;
    bool save(const Credential& credential);
    /// Returns whether no credential is stored any more.
    bool logout();

    Signal<const std::optional<Credential>&> loaded;
};

/// The identifiers of this installation, in files that only their owner can read. Each is at most 256 bytes with no
/// control character; a stored one that is not is damaged: it is set aside beside its file, logged, and counts as none,
/// so that a new one never silently takes its place.
class IdentifierStore final : public Singleton<IdentifierStore> {
public:
    /// The client token that the server handed out.
    std::optional<std::string> getPersistentUID() const;
    /// Refuses, and logs, a token that could not be read back.
    bool setPersistentUID(std::string_view uid);
    /// Moves the stored client token aside as a damaged one, for a reason found elsewhere: the server did not know
    /// it. Returns the name of the copy; nothing when there was no token or it could not be moved.
    std::optional<std::string> setAsidePersistentUID(std::string_view reason);
    /// The name of the copy that the client token was last set aside as in this run, if it was.
    const std::optional<std::string>& damagedTokenCopy() const { return _damagedTokenCopy; }
    /// Where the identifiers and their damaged copies are kept.
    std::string folder() const;

    /// A random identifier, made on first use.
    const std::string& getInstallationId();

private:
    std::string _installationId;
    mutable std::optional<std::string> _damagedTokenCopy;
};

} // namespace veldrane::platform
