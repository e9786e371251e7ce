#pragma once

#include "base/Signal.h"
#include "framework/core/controllers/BaseController.h"

#include <functional>
#include <map>
#include <string>

namespace veldrane {

class SceneBase;
class Task;
namespace platform {
class ZRTimer;
}

/// Puts in order what competes for the screen when the game comes up or back: the tutorials, the age-consent step, the
/// sales and the chest fetches. It follows the begins of the City scene, the end of a tutorial, the sales arriving and
/// the application's background, foreground and active moments.
class GameFlowController final : public LegacyBaseController<GameFlowController> {
public:
    enum class ShowSalesReason { OTHER = 0, TUTORIAL_COMPLETE = 1, SALES_RECEIVED = 2 };

    /// The age-consent step is still due: until it has run, no contextual tutorial starts and no sale shows.
    bool needShowCoppa = true;
    /// Sales have arrived since the last suspend or the last sale shown.
    bool salesSynced = false;
    /// A login sale is still to be offered in this foreground period.
    bool needShowSales = true;
    /// The player is in the first-time tutorial; the tutorial writes it.
    bool isNewUser = false;
    /// The sales fetch of a resume is running; the sales side clears it.
    bool inResumeSync = false;
    /// Gone to the background, and the matching active moment is not handled yet.
    bool isSuspended = false;

    void resetData();

    /// Every begin of a full-screen scene; only the City scene has steps.
    void onBeginScene(SceneBase& scene);
    void onEndScene(SceneBase& scene);

    static void OnSuspend();
    static void OnResume();
    static void OnActive();

    void onTutorialEnd();
    /// For the sales side, once the sales have been fetched.
    void onSalesUpdated();
    /// Whether a login sale opened.
    bool showSales(ShowSalesReason reason);
    /// Whether the step ran; it opens nothing itself, but lets the contextual tutorials and the sales run from then on.
    bool showCoppa();
    bool canRunContextualTutorial() const { return !needShowCoppa; }
    bool canShowSale() const { return !needShowCoppa && needShowSales; }
    static void showStreakPopup();
    void clearTutorialTask();

private:
    struct SceneSteps {
        std::function<void()> firstBegin;
        std::function<void()> laterBegin;
        std::function<void()> end;
        bool isLaterBegin = false;
    };

    void init() override;
    void onFirstBeginCityScene();
    void onBeginCityScene();
    void onEndCityScene();
    void suspend();
    void resume();
    void becomeActive();

    Ref<platform::ZRTimer> _timer;
    Ref<Task> _tutorialTask;
    std::map<std::string, SceneSteps, std::less<>> _sceneEventFunc;
    Connections _listeners;
};

} // namespace veldrane
