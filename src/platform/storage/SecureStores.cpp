#include "platform/storage/SecureStores.h"

#include "base/Json.h"
#include "base/Log.h"
#include "platform/app/Application.h"
#include "platform/app/Process.h"
#include "platform/device/Digest.h"
#include "platform/storage/Files.h"

namespace veldrane::platform {
namespace {

constexpr const char* kCredentialFile = "credential";
constexpr const char* kClientTokenFile = "client_token";
constexpr const char* kInstallationFile = "installation_id";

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
    return Credential::FromValue(
        json::decode(files::read(privatePath(kCredentialFile)).value_or("")).value_or(Value()));
}

bool CredentialStore::save(const Credential& credential) {
    return writePrivate(kCredentialFile, json::encode(credential.toValue()));
}

bool CredentialStore::logout() {
    const std::string path = privatePath(kCredentialFile);
    return !files::isFile(path) || static_cast<bool>(files::remove(path));
}

std::optional<std::string> IdentifierStore::getPersistentUID() const {
    return files::read(privatePath(kClientTokenFile));
}

bool IdentifierStore::setPersistentUID(std::string_view uid) {
    return writePrivate(kClientTokenFile, uid);
}

const std::string& IdentifierStore::getInstallationId() {
    if (_installationId.empty())
        _installationId = files::read(privatePath(kInstallationFile)).value_or("");
    if (_installationId.empty()) {
        _installationId = makeUuid();
        writePrivate(kInstallationFile, _installationId);
    }
    return _installationId;
}

} // namespace veldrane::platform
