/*
 * Leaves a marker file while the application is active and removes it when the application goes
 * inactive or terminates. A marker found at the start therefore means that the last run ended
 * without either notice.
 */
#include "framework/diagnostics/crashes/UnexpectedTerminationHandler.h"

#include "base/Log.h"
#include "framework/diagnostics/KavrinMetrics.h"
#include "platform/app/NotificationNames.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/device/NativeCrashHandler.h"
#include "platform/storage/FileManager.h"

namespace veldrane::UnexpectedTerminationHandler {

using namespace platform;

void Initialize() {
    const std::string path =
        FileManager::GetInstance().getDocumentDirectory() + "/unexpected_termination_sentinel.json";
    // The path is captured by value because the observers outlive this call.
    const std::function<void()> write = [path] {
        if (!files::write(path, R"({"sentinel":true})"))
            log::warning("Cannot write %s", path);
    };
    const std::function<void()> remove = [path] { files::remove(path); };

    // This must come before the first write, or the run would find its own marker. Runs that
    // crashed are left out.
    if (files::isFile(path) && !NativeCrashHandler::GetInstance().didCrashLastRun())
        KavrinMetrics::push("game_unexpected_termination_id", Value::map());
    write();

    ZRNotificationCenter& center = ZRNotificationCenter::GetInstance();
    center.addObserver(notifications::kApplicationActive, write).keep();
    center.addObserver(notifications::kApplicationInactive, remove).keep();
    center.addObserver(notifications::kApplicationTerminate, remove).keep();
}

} // namespace veldrane::UnexpectedTerminationHandler
