#include "framework/scene/SceneManager.h"
#include "framework/ui/widgets/Popup.h"
#include "support/Journey.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace veldrane {
namespace {

/// The calls of a game session that the client sends by itself: none of the start-up's, and no content file.
std::map<std::string, int> callsOf(const SandboxProcess& sandbox) {
    static const std::set<std::string> kStartUp{"login/login", "game_session/start", "asset/manifest", "sync/get"};
    std::map<std::string, int> counts;
    for (const std::string& name : sandbox.requests()) {
        if (!name.starts_with("/") && !kStartUp.contains(name))
            ++counts[name];
    }
    return counts;
}

constexpr int kTries = 10;

/// A minute in the city and one on the map, with nothing tapped but the way between them.
void idle(Journey& journey) {
    journey.client.advance(60);
    // What opened by itself meanwhile, such as the day's login reward, is put aside as a player would.
    Popup::CloseAll();
    journey.client.frames(2);
    journey.screen.tap("nav_scene");
    ASSERT_TRUE(journey.client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "Field"; }));
    journey.client.advance(60);
}

TEST(IdleRequestsJourney, NoCallThatTheClientSendsByItselfRepeatsOnAnAnswerItDoesNotLike) {
    std::map<std::string, int> own;
    {
        Journey journey;
        ASSERT_TRUE(journey.reachGame());
        idle(journey);
        own = callsOf(journey.sandbox);
    }
    ASSERT_FALSE(own.empty());

    // Each of them refused, or answered with nothing at all, as a server of its own may answer what it does not keep.
    const std::map<std::string, std::string> answers{
        {"refused", R"([{"type":"error","content":{"error":"not_kept_here"}}])"},
        {"empty", R"([{"type":"response","content":{"data":{}}}])"},
    };
    for (const auto& [label, body] : answers) {
        Journey journey;
        for (const auto& [name, count] : own)
            journey.sandbox.fail({.match = name, .status = 200, .body = body});
        ASSERT_TRUE(journey.reachGame()) << label;
        journey.client.allowLog("failed");
        idle(journey);
        for (const auto& [name, count] : callsOf(journey.sandbox)) {
            // The sandbox's own answers set the pace: a call may go as often as it went then, and the few more times
            // that a refusal's bounded tries allow (ten at the most), but never in a loop.
            const int before = own.contains(name) ? own.at(name) : 0;
            EXPECT_LE(count, before + kTries)
                << name << " " << label << ", " << before << " with the sandbox's answers";
        }
    }
}

} // namespace
} // namespace veldrane
