/*
 * Keeps the client token in a second place, a file in the document directory: Update writes or
 * deletes that file depending on the phase flag, and Get reads it back only outside the backup
 * phase.
 */
#include "framework/startup/session/IOSClientTokenBackup.h"

#include "base/Log.h"
#include "platform/device/Device.h"
#include "platform/storage/FileManager.h"
#include "platform/storage/SecureStores.h"

namespace veldrane::IOSClientTokenBackup {

using namespace platform;

namespace {

std::string backupPath() {
    return FileManager::GetInstance().getDocumentDirectory() + "/client_token_backup";
}

} // namespace

std::string Get(bool inBackupPhase) {
    if (inBackupPhase || !Device::GetInstance().isIos())
        return {};
    return files::read(backupPath()).value_or("");
}

void Update(bool inBackupPhase) {
    const std::optional<std::string> token = IdentifierStore::GetInstance().getPersistentUID();
    // Without a token in the secure store the file stays untouched, so a later build cannot delete
    // the backup before a token has been stored again.
    if (!Device::GetInstance().isIos() || !token)
        return;
    if (!inBackupPhase)
        files::remove(backupPath());
    else if (const FileResult result = files::write(backupPath(), *token, FileAccess::OwnerOnly); !result)
        log::error("Backing up the client token failed: %s", result.error);
}

} // namespace veldrane::IOSClientTokenBackup
