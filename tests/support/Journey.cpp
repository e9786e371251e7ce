#include "support/Journey.h"

#include "base/Errors.h"
#include "base/Strings.h"
#include "framework/engine/ZRConfig.h"
#include "framework/net/NetController.h"
#include "framework/net/NetSession.h"
#include "framework/scene/SceneManager.h"
#include "framework/startup/StartupNotifications.h"
#include "framework/ui/widgets/Popup.h"
#include "game/app/flow/AppFlow.h"
#include "game/boot/AppStartupManager.h"
#include "game/boot/Entry.h"
#include "platform/app/Process.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/device/NativeCrashHandler.h"
#include "platform/net/ApiSession.h"
#include "platform/storage/SecureStores.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fmt/core.h>

namespace veldrane {
namespace {

/// A first start copies and checks the whole sample content, which on a loaded machine under the sanitizers takes a
/// good part of a minute.
constexpr double kPatience = 2 * TestClient::kPatience;

/// The client reports a prefab that takes more than a few seconds to load, by the clock; a journey's clock keeps step
/// with real time, so on a loaded machine that line measures the machine and not the client.
constexpr std::string_view kSlowPrefab = "Consider using a loading screen";
/// The client's lines for a picture, and for an effect or a prefab, that its content lacks.
constexpr std::string_view kNoPicture = "There is no image";
constexpr std::string_view kNoAsset = "Missing asset";

std::string copySampleContent(const std::string& folder) {
    std::filesystem::copy(platform::findInstallDirectory() + "/content/game", folder,
                          std::filesystem::copy_options::recursive);
    return folder;
}

/// The splash request has two seconds, which a busy machine may not keep.
std::vector<std::string> withoutSplashRequest(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "-uenable_ab_splash_testing=false");
    return arguments;
}

/// Shorter texts would turn up in ordinary lines by chance; the sandbox's secrets are all longer.
constexpr std::size_t kShortestSecret = 8;

std::vector<std::string> secretsOfTheRun() {
    using namespace platform;
    std::vector<std::string> secrets;
    const auto add = [&](std::string_view secret) {
        if (secret.size() >= kShortestSecret)
            secrets.emplace_back(secret);
    };
    add(IdentifierStore::GetInstance().getPersistentUID().value_or(""));
    if (const std::optional<Credential> credential = CredentialStore::GetInstance().get())
        add(credential->token);
    if (NetSession* session = Runtime::find<NetSession>())
        add(session->getApiSession().getSessionKey());
    for (const auto& [key, value] : ZRConfig::table().fields()) {
        if (ZRConfig::isSecret(key) && value.isText())
            add(value.view());
    }
    return secrets;
}

using RealClock = std::chrono::steady_clock;

double secondsSince(RealClock::time_point start) {
    return std::chrono::duration<double>(RealClock::now() - start).count();
}

/// What a start that did not end was doing, and since when: the splash's phase and then the game's own steps, each
/// with the real second at which it began, and how long the longest frame took, which tells a starved client from one
/// that waited on the sandbox.
class StartTimeline {
public:
    StartTimeline()
        : _progress(platform::ZRNotificationCenter::GetInstance().addObserver(
              kStartGameProgressNotification,
              [this](const platform::Notification& note) { _step = note.userInfo["label"_k].text(); })) {}

    void sample() {
        const double now = secondsSince(_start);
        _longestFrame = std::max(_longestFrame, now - _lastSample);
        _lastSample = now;
        const std::string& phase = platform::NativeCrashHandler::GetInstance().get(platform::CrashSlot::SyncPhase);
        std::string stage = (phase.empty() ? "launch" : phase) + (_step.empty() ? "" : " " + _step);
        if (_stages.empty() || _stages.back().second != stage)
            _stages.emplace_back(now, std::move(stage));
    }

    std::string describe() const {
        std::string text = fmt::format("The client had not started after {:.0f} s:", secondsSince(_start));
        for (const auto& [at, stage] : _stages)
            text += fmt::format(" {} from {:.1f} s,", stage, at);
        const NetController* requests = Runtime::find<NetController>();
        text += fmt::format(" {} requests out; its longest frame took {:.1f} s",
                            requests ? requests->pendingCount() : 0, _longestFrame);
        // What the start may still wait for: a popup that wants an answer, a flow handler that holds the screen.
        // Before the first scene the flow has no handlers yet, and asking for them would throw.
        std::string holders = "none, the flow has not started";
        try {
            const std::set<std::string> names = AppFlow::GetHandlersInControl(true);
            holders = strings::join({names.begin(), names.end()}, ", ");
        } catch (const ScriptError&) {
        }
        text += fmt::format("; scene {}, {} popups open, flow handlers in control: {}",
                            SceneManager::GetInstance().getActiveSceneName().value_or("none"), Popup::Count(), holders);
        return text;
    }

private:
    RealClock::time_point _start = RealClock::now();
    double _lastSample = 0;
    double _longestFrame = 0;
    std::string _step;
    std::vector<std::pair<double, std::string>> _stages;
    Connection _progress;
};

} // namespace

Journey::~Journey() {
    client.activate();
    for (const std::string& secret : secretsOfTheRun())
        EXPECT_FALSE(client.logged(secret)) << "A line of the log holds a secret of this run";
    // Whatever the game names in play is drawn from its content, never as the quiet placeholder of missing art.
    for (const std::string_view missing : {kNoPicture, kNoAsset}) {
        for (const std::string& line : client.loggedLines(missing))
            ADD_FAILURE() << line;
    }
}

Journey::Journey(std::vector<std::string> arguments)
    : _ownSandbox(std::in_place, copySampleContent(_content.path())), sandbox(*_ownSandbox),
      client({.arguments = withoutSplashRequest(std::move(arguments)),
              .sampleContent = false,
              .entry = enterClient,
              .sandbox = &sandbox}) {
    client.allowLog(std::string(kSlowPrefab));
}

Journey::Journey(SandboxProcess& shared, std::vector<std::string> arguments)
    : sandbox(shared), client({.arguments = withoutSplashRequest(std::move(arguments)),
                               .sampleContent = false,
                               .entry = enterClient,
                               .sandbox = &sandbox}) {
    client.allowLog(std::string(kSlowPrefab));
}

void Journey::allowGuidanceOffItsWay() {
    for (const char* line : {"No next step for ", "No parement elem for ", "Document is not ready for "})
        client.allowLog(line);
}

bool Journey::reachGame() {
    client.activate();
    StartTimeline timeline;
    const bool started = client.runUntil(
        [&] {
            timeline.sample();
            return AppStartupManager::getGameFullyStarted();
        },
        kPatience);
    if (!started)
        ADD_FAILURE() << timeline.describe() << "\nThe client's last lines:\n" << client.recentLog(60);
    return started;
}

} // namespace veldrane
