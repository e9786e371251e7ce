/*
 * Holds the state of the start in one singleton behind free functions. The shell stores the
 * login's answer and a finish callback, while features add and release keys.
 */
#include "game/app/StartupProgress.h"

#include "base/Runtime.h"

#include <set>

namespace veldrane::AppStartupManager {
namespace {

struct Progress final : Singleton<Progress> {
    Value loginResponse;
    std::set<std::string> holds;
    bool fullyStarted = false;
    std::function<void()> finish;
};

} // namespace

bool getGameFullyStarted() {
    return Progress::GetInstance().fullyStarted;
}

const Value& getLoginResponse() {
    return Progress::GetInstance().loginResponse;
}

void AddFinishUpdateKey(const std::string& key) {
    Progress::GetInstance().holds.insert(key);
}

void TryFinishUpdate(const std::string& key) {
    Progress& progress = Progress::GetInstance();
    progress.holds.erase(key);
    // Runs on every release, even of an unknown key or while other keys remain, so the callback
    // has to ask isHeld() itself.
    if (progress.finish)
        progress.finish();
}

namespace progress {

void setLoginResponse(const Value& response) {
    Progress::GetInstance().loginResponse = response;
}

bool isHeld() {
    return !Progress::GetInstance().holds.empty();
}

bool markFullyStarted() {
    // The exchange hands back the old flag, so the first call returns true and later ones false.
    return !std::exchange(Progress::GetInstance().fullyStarted, true);
}

void onRelease(std::function<void()> finish) {
    Progress::GetInstance().finish = std::move(finish);
}

} // namespace progress

} // namespace veldrane::AppStartupManager
