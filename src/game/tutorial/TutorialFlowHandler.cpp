/*
 * Starts or resumes the tutorial when the application's flow reaches it, and keeps the startup
 * update from finishing until then. initFlow registers a finish key; transition releases it, and
 * so does hasControl whenever it answers yes. The release goes through a timer, so it happens
 * outside the call that asked for it.
 */
#include "game/tutorial/TutorialFlowHandler.h"

#include "game/app/StartupProgress.h"
#include "game/tutorial/TutorialDownloadManager.h"
#include "game/tutorial/TutorialManager.h"
#include "platform/app/ZRTimer.h"

namespace veldrane {

void TutorialFlowHandler::initFlow() {
    AppStartupManager::AddFinishUpdateKey(std::string(kFinishKey));
}

void TutorialFlowHandler::releaseFinishKey() const {
    make<ZRTimer>([] { AppStartupManager::TryFinishUpdate(std::string(kFinishKey)); });
}

bool TutorialFlowHandler::hasControl() const {
    TutorialManager& tutorial = TutorialManager::getInstance();
    const bool inControl = tutorial.isActive() || (_transitioned && tutorial.isInFirstTimeTutorial());
    if (inControl) {
        tutorial_log(std::string(name()) + " has AppFlow control");
        releaseFinishKey();
    }
    return inControl;
}

bool TutorialFlowHandler::transition() {
    releaseFinishKey();
    TutorialManager& tutorial = TutorialManager::getInstance();
    // exchange sets the flag and yields its old value, so the first call alone goes on to
    // startTutorial.
    if (std::exchange(_transitioned, true)) {
        tutorial_log("transitioning flow to " + std::string(name()));
        return tutorial.restartInterruptedTutorial();
    }
    tutorial_log("transitioning flow to " + std::string(name()) + " (First transition)");
    TutorialDownloadManager::getInstance().syncContextual();
    return tutorial.startTutorial();
}

} // namespace veldrane
