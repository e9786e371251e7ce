/*
 * Checks who may join a rally and how three rally screens behave: the war list, the rally time
 * popup and the slot commission popup. The join checks are called directly on wars built in the
 * test, with synced provinces and events deciding the outcome, and a refusal is read from the
 * error popup it opens. The popups are opened with their parameters and report back through script
 * callbacks, which write to local variables of the test.
 */
#include "framework/engine/Localizator.h"
#include "framework/scene/SceneManager.h"
#include "framework/ui/documents/DocumentController.h"
#include "framework/ui/documents/scripts/ScriptFunction.h"
#include "framework/ui/widgets/Popup.h"
#include "game/alliance/war/AllianceWar.h"
#include "game/events/GameEvents.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/military/marches/RallyVariant.h"
#include "game/military/marches/rallies/RallyChecks.h"
#include "platform/app/ServerTime.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"
#include "support/Screen.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

// Signs in a plain player but doesn't start the managed scenes; the test that opens a whole page
// does that itself.
class RallyScreens : public testing::Test {
protected:
    RallyScreens() { syncPlainPlayer(); }

    TestClient client{{.game = true}};
    Screen screen{client};
};

// The wars differ in one value at a time, so each result can be traced to the leader's home, the
// province's status or the war type.
TEST_F(RallyScreens, JoiningIsRefusedForForeignWondersAndNewcomersOfATeleportEvent) {
    // Province 7 has status 0 and counts as a regular wonder, while province 8 has status 6 and
    // passes as a super wonder.
    syncRecord("Province", "7", {{"status", 0}});
    syncRecord("Province", "8", {{"status", 6}});
    // The first argument is the leader's home province and the second the province under attack,
    // so war(2, 7) is a leader from province 2 attacking in province 7.
    const auto war = [](int leaderHome, int defended, int type = AllianceWar::kAllianceWarTypeWonder) {
        return make<AllianceWar>(Value{{"war_id", 1},
                                       {"alliance_id", 9},
                                       {"war_type", type},
                                       {"attacker", {{"home_province_id", leaderHome}}},
                                       {"defender", {{"province_id", defended}}}});
    };
    EXPECT_FALSE(MarchUtil::ValidateJoinRally(*war(2, 7))) << "a regular wonder of another kingdom";
    // The popup needs frames to come up before its text can be read.
    client.frames(2);
    EXPECT_EQ(screen.text("description"), localize("alliancewar_cannot_rally_desc"));
    // Refusals leave their popup open. It is closed here so that the later check for no error
    // popup speaks for the permitted wars alone.
    Popup::CloseAll();
    EXPECT_FALSE(MarchUtil::ValidateJoinRally(*war(2, 7, AllianceWar::kAllianceWarTypeLineupWonder)));
    Popup::CloseAll();
    EXPECT_TRUE(MarchUtil::ValidateJoinRally(*war(2, 8))) << "a super wonder";
    EXPECT_TRUE(MarchUtil::ValidateJoinRally(*war(2, 7, AllianceWar::kAllianceWarTypeCity)))
        << "a city in a wonder's province of another kingdom";
    client.frames(2);
    EXPECT_FALSE(screen.isOpen("error_popup.rml"));
    // Same province 7 as the first refusal, but the leader's home is now 1, and that alone permits
    // it.
    EXPECT_TRUE(MarchUtil::ValidateJoinRally(*war(1, 7)));

    // The player moved in at now - 50, inside an event running from now - 100 to now + 100, and so
    // counts as a newcomer. The war is the one just permitted, so the refusal comes from the
    // event.
    const double now = serverTime();
    syncRecord("empire", "1", {{"home_province_ts", now - 50}});
    syncRecord("gameevents", "31",
               {{"event_type", GameEvents::kIsProvinceEvent},
                {"province_teams", {{"1", 1}}},
                {"is_teleport_event", 1},
                {"start_time", now - 100},
                {"end_time", now + 100}});
    EXPECT_FALSE(MarchUtil::ValidateJoinRally(*war(1, 7)));
    client.frames(2);
    EXPECT_EQ(screen.text("description"), localize("alliancewar_cannot_rally_desc_beginner"));

    EXPECT_TRUE(MarchUtil::ValidateProvinceStatus(1));
    EXPECT_FALSE(MarchUtil::ValidateProvinceStatus(4, true));
}

// The player has no war academy, yet the page still receives the building's name and a level of 1.
// The role is the one passed in, and the war group stays absent.
TEST_F(RallyScreens, TheWarListOpensWithTheWarAcademysDataAlsoWithoutOne) {
    // The page needs running scenes to open in, and this fixture doesn't start them.
    SceneManager::GetInstance().initializeManagedScenes();
    client.frames(2);
    RallyVariant::OpenWarPage(AllianceWar::kAllianceWarRoleDefender);
    client.frames(3);
    const Ref<DocumentController> page = DocumentController::Of(Screen(client).document(RallyVariant::kWarListPage));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->param("role"_k).integer(), AllianceWar::kAllianceWarRoleDefender);
    EXPECT_EQ(page->param("category"_k).integer(), AllianceWar::kAllianceWarCategoryAll);
    EXPECT_EQ(page->param("name"_k), "building_c_urban_waracademy");
    EXPECT_EQ(page->param("level"_k).integer(), 1);
    EXPECT_TRUE(page->param("fromAlliance"_k).truthy());
    EXPECT_FALSE(page->param("war_group_type"_k).isPresent());
}

// The options are listed in a different order from their index values, so that position and index
// can't be mistaken for one another.
TEST_F(RallyScreens, TheRallyTimePopupSetsTheChosenOption) {
    // The callback holds a reference to this variable, so it is declared before the popup opens.
    Value chosen;
    screen.open("rally_time_popup.rml",
                {{"options", Value::list({Value{{"index", 6}, {"seconds", 60}}, Value{{"index", 1}, {"seconds", 300}},
                                          Value{{"index", 2}, {"seconds", 900}, {"locked", true}}})},
                 {"selected", 1},
                 {"onSet", scriptFunction([&chosen](const Value& index) { chosen = index; })}});
    client.frames(2);
    EXPECT_FALSE(screen.isVisible("close_btn"));
    EXPECT_FALSE(screen.isVisible("set_btn_brusk"));
    ASSERT_TRUE(screen.isVisible("set_btn"));
    // The locked option still gets its row, which makes three.
    EXPECT_EQ(screen.childTexts("times").size(), 3u);
    // The first row carries index 6. The callback must therefore receive 6, not the row's position
    // 0 or the preselected 1.
    screen.tap(screen.find("times")->GetChild(0));
    screen.tap("set_btn");
    EXPECT_EQ(chosen, Value(6));
    EXPECT_FALSE(screen.isOpen("rally_time_popup.rml"));
}

// The player owns one of three required items, so a claim first has to buy two. The claim itself
// must run once, after the purchase.
TEST_F(RallyScreens, TheCommissionClaimsAtOnceWithTheItemAndAfterItsPurchase) {
    int claims = 0;
    const Value item(FavorItem::GetByUID("pi_speedup_1m"));
    screen.open("alliance_war_commission_popup.rml",
                {{"item", item},
                 {"item_count", 0},
                 {"num_required", 3},
                 {"main_text_table", Value::list({"alliancewarcontrollerpopup_slot_already_claimed"})},
                 {"unlock_after_purchase", true},
                 {"claimCallback", scriptFunction([&claims] { ++claims; })}});
    // The popup was opened with an item_count of 0, but the text shows 1 / 3: the amount follows
    // the inventory, not the opening parameter.
    syncRecord("EmpireInventory", "101", {{"item_count", 1}});
    client.frames(2);
    EXPECT_EQ(screen.text("item_amount"), "1 / 3");
    screen.tap("claim_btn");
    client.frames(2);
    EXPECT_EQ(claims, 0) << "without the item nothing is claimed";
    // The two missing are bought into the bag, not bought and used.
    ScriptedRequest& bought = client.server().next("inventory/purchase_item");
    EXPECT_EQ(bought.params["item_id"].integer(), 101);
    // Just the shortfall is bought: 3 required less 1 owned makes 2.
    EXPECT_EQ(bought.params["item_count"].integer(), 2);
    bought.answer({{"item_id", 101}, {"item_count", 2}});
    // The new stock arrives as a separate record, 1 + 2 = 3. With unlock_after_purchase set, the
    // claim then follows without another tap.
    syncRecord("EmpireInventory", "101", {{"item_count", 3}});
    client.frames(2);
    EXPECT_EQ(claims, 1) << "bought, the place is claimed at once";
    EXPECT_FALSE(screen.isOpen("alliance_war_commission_popup.rml"));
}

} // namespace
} // namespace veldrane
