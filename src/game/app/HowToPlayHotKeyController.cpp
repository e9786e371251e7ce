/*
 * Stores the dismissal as a marker file in the document directory. Only the file's existence is
 * checked, not its content.
 */
#include "game/app/HowToPlayHotKeyController.h"

#include "platform/storage/FileManager.h"

namespace veldrane::HowToPlayHotKeyController {
namespace {

using platform::FileManager;

std::string markerPath() {
    return FileManager::GetInstance().getDocumentDirectory() + "/h2p_hotkey_status.dat";
}

} // namespace

void markHowToPlayHotkeyAsHidden() {
    // A marker that exists is left alone, so repeated dismissals write nothing.
    if (!isHowToPlayHotKeyHidden())
        FileManager::GetInstance().write(markerPath(), "1");
}

bool isHowToPlayHotKeyHidden() {
    return FileManager::GetInstance().fileExistsAtPath(markerPath());
}

} // namespace veldrane::HowToPlayHotKeyController
