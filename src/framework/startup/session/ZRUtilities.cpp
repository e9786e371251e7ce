/*
 * Small lookups, of which the client token has a fallback: the secure store is asked first, and
 * the iOS backup only when the store has no token.
 */
#include "framework/startup/session/ZRUtilities.h"

#include "framework/startup/session/IOSClientTokenBackup.h"
#include "platform/device/Device.h"
#include "platform/storage/SecureStores.h"

namespace veldrane {

std::string getClientToken() {
    const std::optional<std::string> token = platform::IdentifierStore::GetInstance().getPersistentUID();
    return token ? *token : IOSClientTokenBackup::Get();
}

std::string_view getOpcode() {
    return platform::Device::GetInstance().description().is64Bit ? "op3" : "op2";
}

std::string getBasePathName(std::string_view path) {
    // Without a "/" rfind gives npos, and npos + 1 wraps round to 0, so the whole path is
    // returned. A path that ends in "/" gives an empty string.
    return std::string(path.substr(path.rfind('/') + 1));
}

} // namespace veldrane
