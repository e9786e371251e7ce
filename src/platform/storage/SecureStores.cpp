#include "platform/storage/SecureStores.h"

#include "base/Json.h"
#include "base/Log.h"
#include "platform/app/Application.h"
#include "platform/app/Process.h"
#include "platform/device/Digest.h"
#include "platform/storage/Files.h"

#include <algorithm>

namespace veldrane::platform {
namespace {

constexpr const char* kCredentialFile = "credential";
constexpr const char* kClientTokenFile = "client_token";
constexpr const char* kInstallationFile = "installation_id";

/// Each of these files is small; a larger one is damaged, and is never read whole into memory, nor sent.
constexpr std::uint64_t kIdentifierLimit = 256;
constexpr std::uint64_t kCredentialLimit = 16 * 1024;
/// How many damaged copies of one file are kept before the oldest is given up.
constexpr int kDamagedCopies = 10;

std::string privateDirectory() {
    return Process::Current().directories.data + "/private";
}

std::string privatePath(const char* name) {
    return privateDirectory() + "/" + name;
}

bool writePrivate(const char* name, std::string_view contents) {
    FileResult result = files::createDirectory(privateDirectory(), FileAccess::OwnerOnly);
    if (result)
        result = files::write(privatePath(name), contents, FileAccess::OwnerOnly);
    if (!result)
        log::error("Cannot store the %s: %s", name, result.error);
    return static_cast<bool>(result);
}

/// Moves a damaged file out of the way, so that what it held can still be recovered by hand and nothing is written
/// over it. The file's contents are secret and never logged. Returns the name of the copy.
std::optional<std::string> setAside(const char* name, std::string_view reason) {
    const std::string path = privatePath(name);
    std::string aside = path + ".damaged";
    for (int copy = 1; files::isFile(aside) && copy < kDamagedCopies; ++copy)
        aside = path + ".damaged." + std::to_string(copy);
    if (const FileResult moved = files::move(path, aside); !moved) {
        log::error("The stored %s is damaged (%s) and cannot be set aside: %s", name, reason, moved.error);
        return std::nullopt;
    }
    std::string copy = aside.substr(aside.rfind('/') + 1);
    log::warning("The stored %s is damaged (%s) and counts as none; it is kept as %s", name, reason, copy);
    return copy;
}

/// An identifier is a short text of visible characters, so that it can travel in a form and a log line names it
/// unambiguously.
std::optional<std::string_view> identifierFault(std::string_view text) {
    if (text.empty())
        return "it is empty";
    if (std::ranges::any_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }))
        return "it holds a control character";
    return std::nullopt;
}

/// The file's contents, or nothing when it is missing. A file that is too large, cannot be read or does not pass
/// `fault` is set aside, under the name that `aside` then holds, and counts as missing.
std::optional<std::string> readPrivate(const char* name, std::uint64_t limit,
                                       std::optional<std::string_view> (*fault)(std::string_view),
                                       std::optional<std::string>* aside = nullptr) {
    const auto damaged = [&](std::string_view reason) {
        std::optional<std::string> copy = setAside(name, reason);
        if (aside && copy)
            *aside = std::move(copy);
        return std::nullopt;
    };
    const std::string path = privatePath(name);
    if (!files::isFile(path)) {
        if (files::isDirectory(path))
            damaged("it is a directory");
        return std::nullopt;
    }
    if (files::size(path).value_or(0) > limit)
        return damaged("it is larger than " + std::to_string(limit) + " bytes");
    std::string error;
    std::optional<std::string> contents = files::read(path, &error);
    if (!contents)
        return damaged("it cannot be read: " + error);
    if (const std::optional<std::string_view> reason = fault(*contents))
        return damaged(*reason);
    return contents;
}

std::optional<std::string_view> credentialFault(std::string_view text) {
    if (!Credential::FromValue(json::decode(text).value_or(Value())))
        return "it holds no credential";
    return std::nullopt;
}

} // namespace

std::optional<Credential> Credential::FromValue(const Value& record) {
    if (!record["token"_k].isText())
        return std::nullopt;
    return Credential{.ctype = record["ctype"_k].text(),
                      .token = record["token"_k].text(),
                      .emailAddress = record["email_address"_k].text()};
}

Value Credential::toValue() const {
    return {{"ctype", ctype}, {"token", token}, {"email_address", emailAddress}};
}

void CredentialStore::load() {
    Application::GetInstance().callNextFrame([this] { loaded.emit(get()); });
}

std::optional<Credential> CredentialStore::get() const {
    const std::optional<std::string> text = readPrivate(kCredentialFile, kCredentialLimit, credentialFault);
    return text ? Credential::FromValue(json::decode(*text).value_or(Value())) : std::nullopt;
}

bool CredentialStore::save(const Credential& credential) {
    return writePrivate(kCredentialFile, json::encode(credential.toValue()));
}

bool CredentialStore::logout() {
    const std::string path = privatePath(kCredentialFile);
    return !files::isFile(path) || static_cast<bool>(files::remove(path));
}

std::optional<std::string> IdentifierStore::getPersistentUID() const {
    return readPrivate(kClientTokenFile, kIdentifierLimit, identifierFault, &_damagedTokenCopy);
}

std::optional<std::string> IdentifierStore::setAsidePersistentUID(std::string_view reason) {
    if (!files::isFile(privatePath(kClientTokenFile)))
        return std::nullopt;
    if (std::optional<std::string> copy = setAside(kClientTokenFile, reason))
        _damagedTokenCopy = std::move(copy);
    return _damagedTokenCopy;
}

std::string IdentifierStore::folder() const {
    return privateDirectory();
}

bool IdentifierStore::setPersistentUID(std::string_view uid) {
    if (const std::optional<std::string_view> fault = identifierFault(uid); fault || uid.size() > kIdentifierLimit) {
        log::error("The server handed out a client token that cannot be kept (%s)", fault.value_or("it is too long"));
        return false;
    }
    return writePrivate(kClientTokenFile, uid);
}

const std::string& IdentifierStore::getInstallationId() {
    if (_installationId.empty())
        _installationId = readPrivate(kInstallationFile, kIdentifierLimit, identifierFault).value_or("");
    if (_installationId.empty()) {
        _installationId = makeUuid();
        writePrivate(kInstallationFile, _installationId);
    }
    return _installationId;
}

} // namespace veldrane::platform
