#include "game/boot/AppStartupManager.h"

#include "base/Log.h"
#include "base/Strings.h"
#include "framework/core/controllers/BaseController.h"
#include "framework/data/SyncedRegistry.h"
#include "framework/data/User.h"
#include "framework/diagnostics/Diagnostics.h"
#include "framework/diagnostics/crashes/CrashHandler.h"
#include "framework/engine/Localizator.h"
#include "framework/engine/audio/AudioEngine.h"
#include "framework/net/NetSession.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/audio/SceneMusicManager.h"
#include "framework/startup/AppDelegate.h"
#include "framework/startup/AppStartPrefabPreloader.h"
#include "framework/startup/SelfUpdateProfile.h"
#include "framework/startup/StartupErrors.h"
#include "framework/startup/splash/LoadingBarManager.h"
#include "framework/ui/widgets/Popup.h"
#include "game/app/flow/AppFlow.h"
#include "game/app/flow/ComponentManager.h"
#include "game/app/flow/FlowHandlers.h"
#include "game/app/flow/ResumeController.h"
#include "game/app/push/PushNotificationHandler.h"
#include "game/boot/DeeplinkManager.h"
#include "game/boot/Features.h"
#include "game/boot/UlvConfig.h"
#include "game/city/City.h"
#include "game/city/Empire.h"
#include "game/city/defense/CityInvasionPopupManager.h"
#if !VELDRANE_STORE_BUILD
#include "game/devtools/Register.h"
#endif
#include "game/city/empire/EventReceipt.h"
#include "game/social/announcements/Announcements.h"
#include "game/social/blog/EmpireBadge.h"
#include "game/tutorial/TutorialFlowHandler.h"
#include "game/tutorial/TutorialManager.h"
#include "platform/app/Application.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/app/ZRTimer.h"

#include <algorithm>

namespace veldrane::AppStartupManager {
namespace {

using LoadingBarManager::NextPhase;
namespace phase = LoadingBarManager::phase;

/// A refused fetch of the records that the game runs without is asked again after this long, each further refusal in
/// a row waiting twice as long, up to the longest wait.
constexpr double kDelayedSyncRetry = 10;
constexpr double kDelayedSyncLongest = 300;

struct Progress final : Singleton<Progress> {
    /// The two chains of fetches that the first scene waits for.
    int fetchesPending = 2;
    bool sceneShown = false;
    /// The moments at which a flow handler may have become ready.
    Connections flowTriggers;
    Connection launchNote;
};

void showFailure(const NetError& error) {
    using namespace StartupErrors;
    LoadingBarManager::CancelAutoProgress();
    const std::string code = makeCode(kCSContextGameStart, error.code != 0 ? error.code : kCSErrorRejected);
    // The popups' texts of the network's failures end with their code; the start-up display names the code after
    // whatever text it shows, so it takes the same words without it.
    const bool namesItsCode =
        error.error == "error_network_failure_client" || error.error == "error_network_failure_server";
    handleError(localize(namesItsCode ? error.error + "_startup" : error.error), code);
}

/// Without a city there is nothing to show, and a server that sent none may send one at the next try. Without an
/// empire the city works, but the player's name and power stay blank.
bool hasThePlayersRecords() {
    std::vector<std::string> missing;
    if (!User::current())
        missing.emplace_back("user");
    if (!City::current())
        missing.emplace_back("city");
    if (!missing.empty()) {
        showFailure({.error = "The server sent no " + strings::join(missing, " or ") + " record for this player",
                     .code = StartupErrors::kCSErrorResponseInsufficient});
        return false;
    }
    if (!Empire::current())
        log::warning("The server sent no empire record: the player's name and power stay blank");
    return true;
}

void fetch(SyncMode mode, std::function<void()> onApplied, NetErrorCallback onError = showFailure) {
    NetSession::GetCurrent().fetchClasses(SyncedRegistry::GetInstance().classKeys(mode), std::move(onApplied),
                                          std::move(onError));
}

void fetchDelayedRecords(double wait = kDelayedSyncRetry) {
    fetch(SyncMode::SyncDelayed, {}, [wait](const NetError&) {
        if (NetSession::IsLoggedIn())
            make<ZRTimer>(wait, [wait] { fetchDelayedRecords(std::min(wait * 2, kDelayedSyncLongest)); });
    });
}

void finishIfReleased() {
    if (!Progress::GetInstance().sceneShown || progress::isHeld() || !progress::markFullyStarted())
        return;
    NextPhase(phase::FINISH_UPDATE);
    getDelegate().finishUpdate();
    SelfUpdateProfile::GetInstance().startup.stampEnd();
    log::info("The game has started. Scene: %s", SceneManager::GetInstance().getActiveSceneName().value_or("none"));
    ZRNotificationCenter::GetInstance().post(GAME_FULLY_STARTED_NOTIFICATION);
    fetchDelayedRecords();
    // What the start freed lies in holes below what it keeps, most of all after an in-app restart, whose heap the last
    // run has already spread out: it goes back to the system rather than staying with the process.
    platform::Application::GetInstance().giveBackFreedMemory();
}

/// A popup that has closed, or a scene left, may free the screen for a handler that waits.
void transitionOnNextFrame() {
    platform::Application::GetInstance().callNextFrame(AppFlow::Transition);
}

void startFlow() {
    AppFlow::SetHandlers({make<TouFlowHandler>(), make<DownloadPopupFlowHandler>(), make<TutorialFlowHandler>(),
                          make<CityInvasionFlowHandler>(), make<DefaultFlowHandler>()});
    ZRNotificationCenter& center = ZRNotificationCenter::GetInstance();
    Connections& triggers = Progress::GetInstance().flowTriggers;
    triggers += center.addObserver(Popup::kClosingNotification, transitionOnNextFrame);
    triggers += center.addObserver(SceneManager::kSceneChanged, transitionOnNextFrame);
    // A resume brings the player's records anew, and popups are refused until it has: a handler may be due now.
    triggers += center.addObserver(ResumeController::kSyncCompleteNotif, transitionOnNextFrame);
    AppFlow::Start();
    // The splash covers every popup and scene, so a handler that holds the screen from the first pass could never be
    // answered while the tutorial's hold kept the splash up: the consent popup, say, or the default handler, which
    // holds it while a popup that opened before is open or while the first scene is busy or not the city. The
    // tutorial gets its turn once the screen is free again.
    if (!AppFlow::GetHandlersInControl(true).empty())
        make<ZRTimer>([] { TryFinishUpdate(std::string(TutorialFlowHandler::kFinishKey)); });
    if (const Value& offer = getLoginResponse()["download_popup"_k])
        DownloadPopupFlowHandler::ProcessResponse(offer);
}

void showInitialScene() {
    NextPhase(phase::INITIAL_SCENE);
    if (SceneManager::GetDefaultSceneName())
        SceneManager::ShowAnyScene();
    startFlow();
    Progress::GetInstance().sceneShown = true;
    finishIfReleased();
}

/// The empire exists by now, which the deep link's per-player store needs. The note that launched the game is taken
/// once the splash has gone, so that the page it leads to does not open beneath it.
void startPushAndDeepLinks() {
    PushNotificationHandler::GetInstance().handleEmpireLogin();
    DeeplinkManager::SetupKochavaCallback();
    Progress::GetInstance().launchNote =
        ZRNotificationCenter::GetInstance().addObserver(GAME_FULLY_STARTED_NOTIFICATION, [] {
            Progress::GetInstance().launchNote.disconnect();
            PushNotificationHandler::GetInstance().handleLaunchOptions();
        });
}

void onRecordsFetched() {
    if (--Progress::GetInstance().fetchesPending > 0 || !hasThePlayersRecords())
        return;
    NextPhase(phase::SYNCED_DATA_END);
    NextPhase(phase::DELEGATE_START);
    Controllers::InitializeAll();
    startPushAndDeepLinks();
    SceneMusicManager::GetInstance().adoptStartupMusic(AudioEngine::MakeSoundFromFilename(SelfUpdate::kSplashMusic));
    SceneManager::GetInstance().initializeManagedScenes();
    AppStartPrefabPreloader::Start(showInitialScene);
}

void onLoggedIn(const Value& response) {
    NextPhase(phase::PROCESS_LOGIN_RESPONSE);
    SelfUpdateProfile::GetInstance().login.stampEnd();
    progress::setLoginResponse(response);
    CrashHandler::setUserId(NetSession::GetCurrent().getUserId());
    EventReceipt::login_callback(response);
    EmpireBadge::initialize(response);
    TutorialManager::getInstance().configure(response["tutorial"_k]);
    UlvAnnouncements::Initialize();
    NextPhase(phase::SYNCED_DATA_BEGIN);
    fetch(SyncMode::SyncRequired, [] { fetch(SyncMode::SyncPostLogin, onRecordsFetched); });
}

void logIn() {
    NextPhase(phase::PRE_LOGIN);
    SelfUpdateProfile::GetInstance().login.stampStart();
    AppSessionData& session = AppSessionData::GetInstance();
    platform::CredentialStore& credentials = platform::CredentialStore::GetInstance();
    if (const auto credential = session.getCredential(); credential && credential != credentials.get())
        credentials.save(*credential);
    NetSession::GetCurrent().adopt(*session.popApiSession());
    NetSession::GetCurrent().login(onLoggedIn, showFailure);
    fetch(SyncMode::SyncParallelToLogin, onRecordsFetched);
}

} // namespace

void Start() {
    SelfUpdateProfile::GetInstance().startup.stampStart();
    NextPhase(phase::CONTENT_SYNC_DONE);
    Localizator::LoadLocale();
    Localizator::VerifyLocalization();
    progress::onRelease(finishIfReleased);
    Features::Register();
#if !VELDRANE_STORE_BUILD
    DevTools::Start();
#endif
    Diagnostics::Start();
    Features::LoadSheets();
    UlvConfig::SetupConfig();
    ComponentManager::InitAllComponents();
    logIn();
}

} // namespace veldrane::AppStartupManager
