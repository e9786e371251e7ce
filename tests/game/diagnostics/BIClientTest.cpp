/*
 * Sends BI and user action events and checks the parameters that reach the test client's scripted
 * server. Most checks run a frame first and then read the last request of a given name, so earlier
 * sends in the same test do not disturb them. The referrer is kept between events, so the order of
 * sends matters: the event that expects none goes out before one is set.
 */
#include "game/diagnostics/BIClientController.h"
#include "game/tutorial/UlvUserActionController.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

using BI = BIClientController;

struct BIClientTest : testing::Test {
    TestClient client{{.game = true}};

    // Runs one frame before looking, so that the event just sent is among the server's requests.
    Value sent(std::string_view name) {
        client.frame();
        return client.server().last(name).params;
    }
};

TEST_F(BIClientTest, AnEventCarriesOnlyWhatItWasGivenAndTheLastReferrer) {
    BI::SendEvent(BI::kTypeGoldStoreShown);
    Value params = sent("biclient/send_event");
    EXPECT_EQ(params["type"], "309");
    for (const char* missing : {"referrer", "fp_id", "format", "custom_data"})
        EXPECT_TRUE(params[missing].isAbsent()) << missing;
    // Extras travel as JSON text within the parameters, so they are parsed before their fields are
    // counted. One field in all, the client, shows that nothing else was slipped in.
    const Value bare = client.server().last("biclient/send_event").json("extras");
    int fields = 0;
    for ([[maybe_unused]] const auto& field : bare.fields())
        ++fields;
    EXPECT_TRUE(bare["client"].isText() && fields == 1);

    BI::SetReferrer();
    // A referrer given among the extras is dropped, here the 5, while other extras pass. The
    // referrer goes out as a parameter of its own.
    BI::SendGameEvent(BI::kTypeGoldStoreEmptyContextualSearch,
                      {.extras = {{"referrer", 5}, {"kept", 1}}, .customData = {{"search_uid", "item_1"}}});
    params = sent("biclient/send_event");
    EXPECT_EQ(params["referrer"], std::to_string(BI::kReferrerNone));
    // Joining the two texts checks both defaults in one comparison: "0" and "0" give "00".
    EXPECT_EQ(params["fp_id"].text() + params["format"].text(), "00");
    const Value extras = client.server().last("biclient/send_event").json("extras");
    EXPECT_TRUE(extras["referrer"].isAbsent() && extras["kept"] == 1);
    EXPECT_EQ(client.server().last("biclient/send_event").json("custom_data")["search_uid"], "item_1");

    // A referrer given with the event wins over the one set before. Custom data that is not a
    // table is left out altogether.
    BI::SendEvent(BI::kTypeGoldStoreShown, {}, {}, {.referrer = BI::kReferrerPrizeCave, .customData = "not a table"});
    params = sent("biclient/send_event");
    EXPECT_EQ(params["referrer"], std::to_string(BI::kReferrerPrizeCave));
    EXPECT_TRUE(params["custom_data"].isAbsent());
}

TEST_F(BIClientTest, TheSmallerEventsFillTheirDefaults) {
    BI::SendAlliancePopupEvent(BI::kAlliancePopupChat, BI::kAllianceActionJoin);
    const Value popup = sent("biclient/send_alliance_popup_event");
    EXPECT_EQ(popup["popup_cause"], "");
    for (const char* zero : {"popup_alliance_id", "popup_alliance_size", "popup_alliance_rank"})
        EXPECT_EQ(popup[zero], "0") << zero;

    BI::SendClickCityTimerBarEvent("build", {"research", "train"});
    EXPECT_EQ(sent("biclient/click_city_timer_bar_event")["user_actions_idle"], R"(["research","train"])");
    EXPECT_EQ(BI::GetReferrerEmbeddedUpgradeBI("no_such_uid"), BI::kReferrerEmbeddedUpgradeGeneral);

    UlvUserActionController::UploadInfoLog("step 3");
    // No frame is run before this lookup, unlike after the upload below.
    const ScriptedRequest& info = client.server().last("user/log_actions");
    EXPECT_EQ(info.params["type"], "7");
    EXPECT_EQ(info.json("json_data")["message"], "step 3");

    UlvUserActionController::Upload(UlvUserActionController::kTypeStuck);
    client.frame();
    const Value extra = client.server().last("user/log_actions").json("json_data")["extra"];
    EXPECT_TRUE(extra.isTable() && extra["user_id"].isAbsent());
}

} // namespace
} // namespace veldrane
