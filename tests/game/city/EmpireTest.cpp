/*
 * Feeds server records, sheet rows and pushed events into a game client and checks what the empire
 * model reports back: home province, level, power, bonuses, titles, notices, action counters and
 * VIP. Tests write with syncRecord and defineRow, move time with client.advance or client.skip,
 * then read the model or the notification names gathered in posted. A later sync of a key may
 * carry just the fields that change, and the earlier ones still count, so the order of syncs is
 * part of what a test checks. Times are set relative to kNow, which makes each expiry easy to
 * trace.
 */
#include "CityFixture.h"
#include "framework/core/hooks/DiagnosticsHooks.h"
#include "framework/data/GameFeatureCohort.h"
#include "framework/scene/SceneManager.h"
#include "framework/ui/widgets/LazyEventManager.h"
#include "framework/ui/widgets/Popup.h"
#include "game/alliance/AllianceUtils.h"
#include "game/buildings/model/Building.h"
#include "game/city/empire/ActionCount.h"
#include "game/city/empire/EventReceipt.h"
#include "game/city/empire/SyncedUserVip.h"
#include "game/city/empire/UlvCharacter.h"
#include "game/tutorial/TutorialManager.h"

namespace veldrane {
namespace {

using EmpireTest = CityFixture;

// The cohort record belongs to Province.7, so Local stays off while home is 1 and turns on once
// home is 7. The id comes first as text and then as a number, and both forms must be understood.
TEST_F(EmpireTest, ANewHomeProvinceSwitchesTheGatesAndTheCrashKey) {
    struct CrashData final : DiagnosticsHooks {
        void setCrashData(std::string_view key, std::string_view value) override { data[std::string(key)] = value; }
        std::map<std::string, std::string> data;
    };
    // Installed before the first sync, so that the crash key written when the home province
    // changes lands in this map.
    CrashData& crash = Runtime::install<DiagnosticsHooks, CrashData>();
    syncRecord("GameFeatureCohort", "Province.7", {{"Local", 1}});
    syncRecord("empire", "1", {{"home_province_id", "1"}});
    EXPECT_EQ(client.countLogged("Home province changed"), 1);
    EXPECT_FALSE(GameFeatureCohort::isActive("Local"));

    syncRecord("empire", "1", {{"home_province_id", 7}});
    EXPECT_TRUE(GameFeatureCohort::isActive("Local"));
    EXPECT_EQ(crash.data["home_province"], "7");
}

TEST_F(EmpireTest, AnnouncesANewNameAndTheEndOfATitle) {
    observe({ICharacterDelegate::CHARACTER_NAME_CHANGED, Empire::TournamentTitleEnded});
    syncRecord("empire", "1", {{"name", "Wren"}, {"tournament_title_end_ts", kNow + 1}});
    // The new end replaces the old one. Two seconds on, the clock is past kNow + 1 but short of
    // kNow + 3, so no end may be announced yet; two seconds later, at kNow + 4, it must be. Two
    // names arrive, yet one announcement is expected.
    syncRecord("empire", "1", {{"name", "Lark"}, {"tournament_title_end_ts", kNow + 3}});
    client.advance(2);
    EXPECT_EQ(posted, Texts{"CHARACTER_NAME_CHANGED"});
    client.advance(2);
    EXPECT_EQ(posted, (Texts{"CHARACTER_NAME_CHANGED", "EVENT_TOURNAMENT_TITLE_ENDED"}));
}

TEST_F(EmpireTest, LevelAndPowerFollowTheRecords) {
    // Declared before the connection and therefore destroyed after it, since the listener writes
    // here by reference.
    std::vector<double> powers;
    const Connection listener = Empire::current()->addPowerListener([&](double power) { powers.push_back(power); });
    EXPECT_EQ(Empire::getLevel(), 0);
    syncBuilding(1, Building::kStrongholdUid, 3);
    syncRecord("beast_unit", "1.1", {{"power", 7}});
    EXPECT_EQ(Empire::getLevel(), 3);
    const double stronghold = Empire::getStrongholdLevelData().number("power");
    EXPECT_GT(stronghold, 0);
    // The listener gets the new total, not the difference: first the stronghold's power alone,
    // then the same plus the beast's 7.
    EXPECT_THAT(powers, testing::ElementsAre(stronghold, stronghold + 7));
}

// Bonus b adds up over its sources: 1 from the empire, and 10 more once home is province 4, which
// gives 11. Bonus c stays at 5 in both cases, neither 3 nor 8, so the province's own 3 is not
// added to the empire's home province value.
TEST_F(EmpireTest, TheHomeProvinceBonusCountsOnlyForAKnownProvince) {
    syncRecord("empire", "1", {{"home_province_id", 0}});
    syncRecords(R"({"homeprovincebonus": {"4": {"b": 10, "c": 3}}, "empirehomeprovincebonus": {"1": {"c": 5}},
                    "empirebonus": {"1": {"b": 1}}})");
    const Ref<Empire> empire = Empire::current();
    EXPECT_EQ(empire->getBonus("b"), 1) << "0 names no province";
    EXPECT_EQ(empire->getBonus("c"), 5);

    // A province that has not synced yet stands in by its id.
    syncRecord("empire", "1", {{"home_province_id", 4}});
    EXPECT_EQ(empire->getBonus("b"), 11);
    EXPECT_EQ(empire->getBonus("c"), 5);
}

TEST_F(EmpireTest, ReadsSkillPointsSlotsAndTitles) {
    const Ref<Empire> empire = Empire::current();
    // This row ties type 2 to the _war fields, which leaves 5 - 1 = 4 points. Type 3 has no row
    // and falls back on the general total of 9.
    defineRow("PlayerSkillCategory", {{"id", 1}, {"type_id", 2}, {"type", "War"}});
    syncRecord(
        "empire", "1",
        {{"total_skill_points", 9}, {"total_skill_points_war", 5}, {"used_skill_points_war", 1}, {"craft_slots", 3}});
    // The craft item's key names the slot it fills. With three slots counted from 1 and slot 2
    // taken, 1 and 3 are free.
    syncRecord("craftitem", "2", {{"item_id", 1}});
    EXPECT_EQ(empire->getAvailSkillPoints(2), 4);
    EXPECT_EQ(empire->getAvailSkillPoints(3), 9);
    EXPECT_THAT(empire->getFreeInventorySlots(), testing::ElementsAre(1, 3));

    defineRow("WonderBuff", {{"id", 5}, {"ruler", 1}, {"category", "treasure_kingdom"}});
    // The key joins province 8 to buff row 5, whose ruler flag makes the empire ruler there. Being
    // king also depends on the feature: the answer changes below with no new title record.
    syncRecord("provincetitle", "8.5", {{"rank", 1}});
    EXPECT_TRUE(empire->isRulerOf(8));
    EXPECT_FALSE(empire->isKing());
    setFeature("TreasureKingdomCategoryFeature");
    EXPECT_TRUE(empire->isKing());
}

// The receipt must be signed even while the tutorial holds the popup back; showing the notice and
// signing for it are separate steps.
TEST_F(EmpireTest, ANoticeIsSignedForAndWaitsForTheTutorial) {
    struct Tutorial final : TutorialHooks {
        bool isActive() const override { return true; }
    };
    Runtime::install<TutorialHooks, Tutorial>();
    observe({"nav_bar_open_store"});
    client.server().always("EventReceipt/sign_in");
    client.server().pushEvent("EVENT_EMPIRE_RECEIVED_NOTICE", {{"id", 31}, {"reason", "1"}});
    client.frames(3);
    EXPECT_EQ(client.server().last("EventReceipt/sign_in").params["receipt_id"], "31");
    EXPECT_FALSE(screen.isOpen("confirm_popup.rml"));

    // The hooks are swapped before the end is announced, so a handler that asks isActive() again
    // no longer gets true from the struct above.
    Runtime::install<TutorialHooks>();
    ZRNotificationCenter::GetInstance().post(TutorialManager::kNotificationTutorialEnded);
    client.frame();
    screen.tap("ok");
    // Just nav_bar_open_store is observed, so a single entry means that ok on a notice with reason
    // 1 led to the store exactly once.
    EXPECT_EQ(posted.size(), 1u);
}

TEST_F(EmpireTest, ANoticeOfTheKingdomWaitsForThePagesToGo) {
    const Ref<SceneBase> before = SceneManager::GetInstance().getActiveScene();
    SceneManager::GetInstance().setActiveScene(make<SceneBase>("UINav"));
    client.server().always("EventReceipt/sign_in");
    // One event carries a reason and the other an empty map, so two separate handlers have to wait
    // for the scene to change.
    for (const auto& [name, payload] : {std::pair<std::string, Value>{"EVENT_EMPIRE_RECEIVED_NOTICE", {{"reason", 4}}},
                                        {"EVENT_RELOCATED", Value::map()}})
        client.server().pushEvent(name, payload);
    client.advance(3);
    EXPECT_EQ(Popup::Count(), 0) << "not over the page";
    // The scene from before may be null, in which case a new one named City takes its place.
    SceneManager::GetInstance().setActiveScene(before ? before : make<SceneBase>("City"));
    client.advance(3);
    // Both popups must turn up: waiting may neither drop a notice nor let one replace the other.
    EXPECT_EQ(Popup::Count(), 2);
}

TEST_F(EmpireTest, MissedNoticesTakeTurnsAndNoneHoldsUpTheRest) {
    // Runs one turn for each of the four missed events, with a frame after each update so that a
    // popup can come up before the next turn.
    const auto runQueue = [&] {
        for (int turn = 0; turn < 4; ++turn) {
            LazyEventManager::update();
            client.frame();
        }
    };
    EventReceipt::login_callback({{"missed_events", {{"2", 1}, {"4", 1}, {"5", 1}, {"1", 1}}}});
    // An update while popups are disabled must not use up the queue; the turns that follow still
    // have to show the notices.
    Popup::SetAllPopupsDisabled(true);
    LazyEventManager::update();
    Popup::SetAllPopupsDisabled(false);
    runQueue();
    // Four turns have passed and one popup is open, so the others wait until it is closed.
    EXPECT_EQ(Popup::Count(), 1);
    EXPECT_EQ(screen.text("title"), "Notice");
    screen.tap("ok");
    runQueue();
    EXPECT_EQ(screen.text("title"), "Warrant Expired");
}

// Windows of 100 seconds are counted from start_time in both directions. The start lies 1000
// seconds ahead, exactly ten windows, so one window begins at kNow and the next at kNow + 100.
TEST_F(EmpireTest, ANewWindowResetsCountAndCooldown) {
    defineRow("ActionCount", {{"id", 93},
                              {"uid", "act"},
                              {"limit", "tries"},
                              {"start_time", kNow + 1000},
                              {"duration", 100},
                              {"cooldown", 60}});
    syncRecord("EmpireActionCount", "93", {{"actions_done", 1}, {"last_action_time", kNow}});
    syncCityBonuses({{"tries", 3}});
    const Ref<EmpireActionCount> counter = EmpireActionCount::GetByActionUID("act");
    EXPECT_EQ(counter->getRemainingCooldown(), 60);
    EXPECT_FALSE(counter->canUse());
    client.skip(70);
    EXPECT_EQ(counter->getActionCount()->getRemainingDuration(), 30);
    // One of three tries is used, so two more fit and three do not. The 60 second cooldown ended
    // ten seconds ago.
    EXPECT_TRUE(counter->canUse(2));
    EXPECT_FALSE(counter->canUse(3));

    syncRecord("EmpireActionCount", "93", {{"actions_done", 3}, {"last_action_time", kNow + 70}});
    // Now at kNow + 100. The cooldown from the last action would run until kNow + 130 and all
    // three tries were used, but the new window clears both.
    client.skip(30);
    EXPECT_TRUE(counter->canUse(3));
    defineRow("ActionCount", {{"uid", "act"}, {"limit", "unlimited"}, {"duration", 0}, {"cooldown", 0}});
    EXPECT_TRUE(counter->canUse(99));
}

TEST_F(EmpireTest, VipRunsOutLaterUnderAnExtension) {
    observe({SyncedUserVip::VIP_LEVEL_UP_NOTIFICATION});
    EXPECT_FALSE(SyncedUserVip::isActive());
    syncRecord("UserVip", "1", {{"vip_level", 2}, {"vip_subscription_expires", kNow + 10}});
    EXPECT_EQ(SyncedUserVip::GetNextVipPointItemType(), "VipPoints");
    // The extension adds its 5 seconds to the subscription, moving the end from kNow + 10 to kNow
    // + 15. VIP is therefore still active at 14 and over at 16, where even the level already
    // reached counts as locked.
    syncRecord("Province", "1", {{"buff_ext_start_ts", kNow}, {"buff_ext_end_ts", kNow + 5}, {"buff_ext_duration", 5}});
    syncRecord("UserVip", "1", {{"vip_level", 3}});
    // Two syncs set a level, but only one level-up is announced.
    EXPECT_EQ(posted.size(), 1u);
    EXPECT_TRUE(SyncedUserVip::current()->isMaxLevel());
    client.skip(14);
    EXPECT_TRUE(SyncedUserVip::isActive());
    client.skip(2);
    EXPECT_TRUE(SyncedUserVip::IsLocked(3));
}

TEST_F(EmpireTest, VipHelpsByItselfOnlyWhileActiveAndWithItsBonus) {
    syncRecord("empirebonus", "1", {{"alliance_auto_help", 1}});
    EXPECT_FALSE(AllianceUtils::canVipHelp());
    syncRecord("UserVip", "1", {{"vip_level", 1}, {"vip_subscription_expires", kNow + 10}});
    EXPECT_TRUE(AllianceUtils::canVipHelp());
    syncRecord("empirebonus", "1", {{"alliance_auto_help", 0}});
    EXPECT_FALSE(AllianceUtils::canVipHelp());
    syncRecord("empirebonus", "1", {{"alliance_auto_help", 1}});
    // Passes the expiry at kNow + 10 while the bonus is still there, so the refusal comes from VIP
    // having run out.
    client.skip(11);
    EXPECT_FALSE(AllianceUtils::canVipHelp());
}

} // namespace
} // namespace veldrane
