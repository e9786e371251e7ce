/*
 * Lets two players write on each other's profiles and checks which comments are taken, how they
 * are stored and how many are kept. Each player has a session of their own under a short name, and
 * the helpers take that name to choose who acts. The clock stands still until the test moves it,
 * which is what makes the limit on pace testable.
 */
#include "platform/app/Process.h"
#include "sandbox/game/GameServer.h"
#include "sandbox/rules/AllRules.h"
#include "support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace veldrane::sandbox {
namespace {

/// Two players of the sample kingdom, without bots, leaving comments on each other's profiles.
class ProfileRulesTest : public testing::Test {
protected:
    // The sessions are started in this order, which makes "one" player 1 and "two" player 2, the
    // numbers that the tests use.
    ProfileRulesTest() {
        server.emplace(state.path(), content, allRules(), "wss://127.0.0.1/realtime");
        server->useClock([this] { return clock; });
        server->controlKingdom({.seed = 1, .botCount = 0, .paused = true});
        for (const char* name : {"one", "two"})
            sessions[name] = server->startSession(name)["session"]["key"].text();
    }

    Value call(const std::string& who, const std::string& action, Value params = Value::map()) {
        // A name without a session would silently get an empty key from the map, so use the names
        // set up in the constructor.
        params.set("_session", sessions[who]);
        return server->call(action, params);
    }
    // Gives the refusal's text, or an empty text when the comment is taken.
    std::string comment(const std::string& who, int userId, const std::string& text) {
        return call(who, "profile/add_comment", {{"user_id", userId}, {"comment", text}})
            .at(0)["content"]["error"]
            .text();
    }
    // The first name is the reader, the number the owner of the profile read; both players can
    // read either profile.
    Value commentsOn(const std::string& who, int userId) {
        return call(who, "profile/get_player_info", {{"user_id", userId}}).at(0)["content"]["data"]["comments"];
    }
    std::string nameOf(int userId) { return server->savedPlayer(userId)["records"]["empire"]["1"]["name"].text(); }

    TemporaryDirectory state;
    ContentServer content{platform::findInstallDirectory() + "/content/game"};
    std::optional<GameServer> server;
    std::map<std::string, std::string> sessions;
    double clock = 1'800'000'000;
};

TEST_F(ProfileRulesTest, ACommentIsKeptOnTheOthersProfileNewestFirstAndBoundedInSizeAndPace) {
    ASSERT_EQ(comment("one", 2, "  Well met.  "), "");
    const Value comments = commentsOn("one", 2);
    ASSERT_EQ(comments.size(), 1u);
    EXPECT_EQ(comments.at(0)["comment"], "Well met.") << "kept trimmed";
    EXPECT_EQ(comments.at(0)["commenter"]["user_id"], 1);
    EXPECT_EQ(comments.at(0)["commenter"]["name"], nameOf(1)) << "named by the server's own record";
    EXPECT_EQ(commentsOn("two", 1).size(), 0u) << "it went on the other's profile alone";

    // The clock has not moved, so the first entry is too soon after the comment above. The others
    // come from a player who has not commented yet, and each breaks one other rule.
    const struct {
        std::string who;
        int on;
        std::string text;
        const char* refusal;
    } refused[] = {
        {"one", 2, "Again so soon", "profile_comment_too_fast"},
        {"two", 2, "My own", "profile_comment_own"},
        {"two", 1, "   ", "profile_comment_empty"},
        {"two", 1, std::string(501, 'a'), "profile_comment_too_long"},
        {"two", 99, "Nobody", "profile_player_not_found"},
    };
    for (const auto& [who, on, text, refusal] : refused)
        EXPECT_EQ(comment(who, on, text), refusal) << who << " on " << on;
    // It is taken at the same moment as that player's four refused tries, so a refusal does not
    // start the wait.
    EXPECT_EQ(comment("two", 1, std::string(500, 'a')), "") << "the longest comment that is kept";

    for (int more = 0; more < 25; ++more) {
        // Ten seconds between comments are enough for every one to be taken.
        clock += 10;
        ASSERT_EQ(comment("one", 2, "Note " + std::to_string(more)), "");
    }
    const Value kept = commentsOn("two", 2);
    // The profile received 1 + 25 = 26 comments and keeps 20. Counting back from Note 24, the
    // twentieth is Note 5; the first comment and Notes 0 to 4 are gone.
    ASSERT_EQ(kept.size(), 20u) << "the oldest go";
    EXPECT_EQ(kept.at(0)["comment"], "Note 24");
    EXPECT_EQ(kept.at(19)["comment"], "Note 5");
}

} // namespace
} // namespace veldrane::sandbox
