/*
 * Opens a small portrait document, answers its inventory request from a scripted server and checks
 * which portrait ids reach the page. The fixture registers a handler that starts the portrait
 * lookup when the document opens; its two callbacks write to shown and errors. Each test opens the
 * document, takes the pending request, answers or fails it, and runs frames so that the callbacks
 * can arrive before anything is checked.
 */
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/documents/DocumentController.h"
#include "framework/ui/documents/Documents.h"
#include "game/military/heroes/HeroLevel.h"
#include "game/military/heroes/HeroPortraitHelper.h"
#include "game/military/heroes/UnlockedUserObjects.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"
#include "support/ScriptedServer.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

#include <optional>

namespace veldrane {
namespace {

/// Four portraits: two by default (one flagged by a boolean), two that an item unlocks.
class HeroPortraits : public testing::Test {
protected:
    // The sheet, the scenes, the document's content and its handler must all be in place before
    // open() pushes the document. The default flag appears as 1, 0, true and absent, so that each
    // form is read.
    HeroPortraits() {
        syncPlainPlayer();
        defineSheet("HeroPortrait", R"([
            {"id": 1, "uid": "portrait_a", "default": 1, "order": 1},
            {"id": 2, "uid": "portrait_b", "default": 0, "order": 5},
            {"id": 3, "uid": "portrait_c", "order": 3},
            {"id": 4, "uid": "portrait_d", "default": true, "order": 2}])");
        SceneManager::GetInstance().initializeManagedScenes();
        client.writeContent("portrait_chooser.rml", "<rml><body><div id='portraits'>x</div></body></rml>");
        Documents::Register("portrait_chooser.rml", [this](DocumentController& chooser) {
            HeroPortraitHelper::ProcessUnlockedHeroPortraits(
                chooser,
                [this](const std::vector<const HeroPortrait*>& portraits) {
                    // Starts a fresh list on every call, so a second delivery replaces the first
                    // instead of adding to it.
                    shown.emplace();
                    for (const HeroPortrait* portrait : portraits)
                        shown->push_back(portrait->id());
                },
                [this] { ++errors; });
        });
        client.frames(2);
    }

    void open() {
        ASSERT_TRUE(pushDocument("portrait_chooser.rml"));
        client.frames(2);
    }

    TestClient client{{.game = true}};
    // Empty until the success callback runs, which tells "not called" apart from "called with no
    // portraits".
    std::optional<std::vector<int>> shown;
    int errors = 0;
};

// Portrait 2 is unlocked with order 5, 4 and 1 are defaults with orders 2 and 1, so the result is
// 2, 4, 1. Portrait 3 has order 3 but its value is 2, so it is missing.
TEST_F(HeroPortraits, TheDefaultsAndThoseUnlockedShowByOrderLargestFirst) {
    open();
    ScriptedRequest& request = client.server().next("inventory/get_unlocked_objects");
    EXPECT_EQ(request.params["object_type"], UnlockedUserObjects::TYPE_HERO_IMAGE);
    // A value other than 1 does not unlock; a default portrait shows though the map leaves it out.
    request.answer({{"objects", {{"2", 1}, {"3", 2}}}});
    client.frames(2);
    EXPECT_EQ(shown, std::vector<int>({2, 4, 1}));
}

TEST_F(HeroPortraits, AMalformedAnswerLeavesTheDefaultsAndARefusalReachesTheErrorCallback) {
    open();
    // Text in place of the map unlocks nothing, yet it still counts as a success: the defaults
    // arrive through the normal callback.
    client.server().next("inventory/get_unlocked_objects").answer({{"objects", "all"}});
    client.frames(2);
    EXPECT_EQ(shown, std::vector<int>({4, 1}));

    // Clears the list left by the first answer; otherwise the check that a refusal delivers no
    // portraits could not hold.
    shown.reset();
    client.allowLog("");
    open();
    client.server().next("inventory/get_unlocked_objects").fail("error_request_failed");
    client.frames(3);
    EXPECT_FALSE(shown);
    EXPECT_EQ(errors, 1);
}

// The request goes out while the document is open and is answered only after it has been popped.
// The answer would unlock portrait 2, so an unset shown proves that the callback was dropped
// rather than given an empty list.
TEST_F(HeroPortraits, NothingFollowsOnceTheDocumentHasClosed) {
    open();
    popDocument();
    client.frames(2);
    client.server().next("inventory/get_unlocked_objects").answer({{"objects", {{"2", 1}}}});
    client.frames(2);
    EXPECT_FALSE(shown);
}

} // namespace
} // namespace veldrane
