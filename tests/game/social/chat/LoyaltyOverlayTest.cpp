/*
 * Exercises the alliance chat's loyalty overlay and its input hint inside a real chat scene fed by
 * a scripted server. The fixture logs a player in, defines the daily action and opens a page; the
 * tests then call AllianceLoyaltyChatUtils, let the client run frames, and read the outcome from
 * the screen, the input element and the heap probe. Whether a message still counts rests on two
 * inputs: the ActionCount sheet holds the limit and period, the EmpireActionCount record holds
 * what was done.
 */
#include "framework/scene/SceneManager.h"
#include "framework/ui/views/ViewModel.h"
#include "game/social/chat/AllianceLoyaltyChatUtils.h"
#include "game/social/chat/screens/ChatScene.h"
#include "platform/app/ServerTime.h"
#include "platform/diagnostics/HeapProbe.h"
#include "platform/gfx/Window.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"
#include "support/Screen.h"
#include "support/ScriptedServer.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace veldrane {
namespace {

class LoyaltyOverlayTest : public testing::Test {
protected:
    LoyaltyOverlayTest() {
        client.server().logIn();
        syncPlainPlayer();
        client.server().pushMessage("alliance", {{"alliance_id", 4}, {"name", "Iron Wardens"}, {"member_rank", 2}});
        // The period started 100 seconds ago, so 86300 of its 86400 seconds remain. The reset
        // check in the first test depends on this offset.
        defineSheet("ActionCount", R"([{"id": 1, "uid": "alliance_increase_loyalty_chat_action", "limit": 1,
            "duration": 86400, "start_time": )" +
                                       std::to_string(std::floor(serverTime()) - 100) + "}]");
        client.frames(2);
        setFeature("AllianceLoyaltyChat");
        SceneManager::GetInstance().initializeManagedScenes();
        scene = ChatScene::GetChatScene();
        scene->pushRootDocument("chat_noalliance.rml");
        client.frames(2);
    }

    Ref<rml::Element> input() const { return scene->chat_input->GetElementById("input"); }

    // Declaration order matters: screen is built from client, and members are destroyed in
    // reverse, so the scene reference is dropped before the client goes.
    TestClient client{{.game = true}};
    Screen screen{client};
    Ref<ChatScene> scene;
};

TEST_F(LoyaltyOverlayTest, TheOverlayAndTheHintFollowTheDailyCountAndTheInput) {
    EXPECT_TRUE(AllianceLoyaltyChatUtils::CanIncreaseLoyaltyChatStash()) << "no message counted yet";
    AllianceLoyaltyChatUtils::AttachToAllianceTab();
    client.frames(2);
    ASSERT_TRUE(screen.isOpen("v_loyalty_chat_overlay.rml"));
    EXPECT_EQ(screen.text("loyalty_text"), "Say hello to your alliance today to raise its loyalty.");
    const Ref<ViewModel> hint = AllianceLoyaltyChatUtils::GetPlaceholderView();
    // An assertion rather than an expectation, because the lines below dereference the element.
    ASSERT_TRUE(hint && hint->getImpl());
    EXPECT_FALSE(hint->getImpl()->IsClassSet("hide"));
    EXPECT_EQ(input()->GetAttribute("placeholder"), "") << "the input's own hint gives way";
    // Writes a picture only when the variable names a folder; the test's result does not depend on
    // it.
    if (const char* folder = std::getenv("VELDRANE_SCREENSHOTS"))
        gfx::Window::GetInstance().saveScreenshot(std::string(folder) + "/loyalty_chat.png");

    scene->setText("hello");
    EXPECT_TRUE(hint->getImpl()->IsClassSet("hide")) << "the hint hides while the input holds text";
    scene->setText("");
    EXPECT_FALSE(hint->getImpl()->IsClassSet("hide"));

    client.expectLog("already have element and view model for placeholder");
    // Creating a hint while one exists logs a message and must still leave exactly one element in
    // the container.
    AllianceLoyaltyChatUtils::CreatePlaceholder();
    EXPECT_EQ(scene->chat_input->GetElementById("input_container")->GetElementsByClassName("input_placeholder").size(),
              1u)
        << "the new hint replaces the old";

    // The second call finds nothing left to clear and must change nothing.
    AllianceLoyaltyChatUtils::ClearPlaceholder();
    AllianceLoyaltyChatUtils::ClearPlaceholder();
    EXPECT_FALSE(AllianceLoyaltyChatUtils::GetPlaceholderView());
    EXPECT_EQ(input()->GetAttribute("placeholder"), "chat_input_hint") << "the input's hint comes back";

    // One action done reaches the limit of 1, and its time falls inside the current period, so no
    // further message counts.
    syncRecord("EmpireActionCount", "1", {{"actions_done", 1}, {"last_action_time", serverTime()}});
    EXPECT_FALSE(AllianceLoyaltyChatUtils::CanIncreaseLoyaltyChatStash()) << "the day's message has counted";
    // The tolerance of 2 covers the fraction cut off by the floor in the fixture and the time the
    // test itself takes.
    EXPECT_NEAR(AllianceLoyaltyChatUtils::GetTimeTillReset(), 86400 - 100, 2);
}

TEST_F(LoyaltyOverlayTest, EachVisitToTheAllianceTabFreesTheOverlayOfTheLastOne) {
    const auto overlaysAlive = [] {
        const std::vector<std::string> unloaded = platform::HeapProbe::GetInstance().getUnloadedDocuments();
        return std::ranges::count_if(
            unloaded, [](const std::string& name) { return name.ends_with("v_loyalty_chat_overlay.rml"); });
    };
    // A baseline instead of zero, so documents already held when the test starts do not affect the
    // result.
    const long before = overlaysAlive();
    // Repeating the visit makes a leak add up: one overlay kept per visit would end at before + 5.
    for (int visit = 0; visit < 5; ++visit) {
        AllianceLoyaltyChatUtils::AttachToAllianceTab();
        client.frames(2);
        ASSERT_TRUE(screen.isOpen("v_loyalty_chat_overlay.rml")) << "visit " << visit;
        // Another tab's page takes the alliance room's place, and the overlay closes with it.
        scene->pushRootDocument("chat_noalliance.rml");
        client.frames(2);
        EXPECT_FALSE(screen.isOpen("v_loyalty_chat_overlay.rml")) << "visit " << visit;
    }
    EXPECT_EQ(overlaysAlive(), before) << "a closed overlay is still held";

    AllianceLoyaltyChatUtils::AttachToAllianceTab();
    client.frames(2);
    scene->raiseBars();
    scene->closeNavScene();
    client.frames(2);
    EXPECT_FALSE(screen.isOpen("v_loyalty_chat_overlay.rml")) << "leaving the chat closes the overlay";
    EXPECT_EQ(overlaysAlive(), before);
}

TEST_F(LoyaltyOverlayTest, WithoutTheDailyCountNothingCountsAndTheResetIsFarAway) {
    // Replaces the fixture's sheet with an empty one, so the action's uid can no longer be found.
    defineSheet("ActionCount", "[]");
    client.expectLog("no action count, missing ActionCount data with uid alliance_increase_loyalty_chat_action");
    EXPECT_FALSE(AllianceLoyaltyChatUtils::CanIncreaseLoyaltyChatStash());
    client.expectLog("Attempting to get time till reset when there is no action");
    // The fallback of 100000 is longer than the 86400-second period, so it cannot be confused with
    // a real remaining time.
    EXPECT_EQ(AllianceLoyaltyChatUtils::GetTimeTillReset(), 100000);
}

} // namespace
} // namespace veldrane
