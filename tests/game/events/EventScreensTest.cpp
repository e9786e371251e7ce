/*
 * Drives the event screens through the player's path, from the HUD entry to lists, points, prizes,
 * leaderboards and history, with the server's answers scripted. A test usually shows the city,
 * syncs a record or pushes an event, taps or opens a page, answers the request that follows and
 * runs frames before reading the screen. Several tests depend on time, so they advance the
 * client's clock to just before and just after a limit. Payouts and banners compete with popups,
 * other pages and lessons, and the order in which those open and close decides what is seen.
 */
#include "game/events/screens/EventScreens.h"
#include "../city/CityFixture.h"
#include "framework/engine/Localizator.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/settings/GameSettings.h"
#include "framework/ui/widgets/Popup.h"
#include "game/app/loading/LoadingScreenManager.h"
#include "game/events/GameEventSolo.h"
#include "game/events/GameEvents.h"
#include "game/events/GameEventsDetailsController.h"
#include "game/events/GameEventsHelper.h"
#include "game/events/GameEventsV2Util.h"
#include "game/events/LeaderboardCategory.h"
#include "game/hud/GameAppDelegate.h"
#include "game/hud/HudIcon.h"
#include "game/modes/attractions/EmpireCas.h"
#include "game/modes/caves/model/EmpireDungeon.h"
#include "game/modes/caves/scene/PrizeCaveSceneFactory.h"
#include "game/social/announcements/Announcements.h"
#include "game/store/PromotionController.h"
#include "game/tutorial/TutorialManager.h"
#include "platform/app/ServerTime.h"

namespace veldrane {
namespace {

constexpr std::string_view kAskCategory = "gameevents/get_category_per_expert_event";

class EventScreensTest : public CityFixture {
protected:
    // Calls the app delegate before the scenes are set up, then shows the default scene and lets
    // 1.1 seconds pass, so that checks start from a city that has settled.
    void showCity() {
        g_appDelegate();
        SceneManager::GetInstance().initializeManagedScenes();
        SceneManager::ShowDefaultScene();
        client.advance(1.1);
    }

    // Brings a solo event to the point where it can be shown. The record says when it began and
    // ends, in seconds around kNow, but its category has to be asked of the server. Listing the
    // events sends that question, so the listing must come before the answer. The answer
    // "kill_elite_3" is what makes the event a kill event by name.
    Ref<GameEventSolo> matchedSolo(int id, double since = 10, double lasting = 3600) {
        syncRecord("GameEventSolo", std::to_string(id),
                   {{"event_type", GameEvents::kIsSoloEvent},
                    {"province_ids", Value::list({1})},
                    {"visible_ts", kNow - since},
                    {"start_ts", kNow - since},
                    {"end_ts", kNow + lasting}});
        GameEventSolo::GetAllSorted();
        client.frame();
        client.server().next(kAskCategory).answer("kill_elite_3");
        client.frames(2);
        return GameEventSolo::Get(std::to_string(id));
    }

    // The payout names event 7, so a test that wants the event's name on the popup first makes
    // that event with matchedSolo(7). The rank of 2 gives the line about place 2.
    void pushPayout() {
        client.server().pushEvent("GAME_EVENT_PAYOUT",
                                  {{"event_id", 7},
                                   {"events_version", 2},
                                   {"rank", 2},
                                   {"prizes", Value::list({{{"uid", "pi_food_1k"}, {"count", 2}}})}});
        client.frames(2);
    }

    // Gives null when no icon with the events' id is visible, which lets tests use the result as a
    // yes or no.
    static Ref<rml::Document> eventIcon() { return HudIcon::GetVisibleHudIconById(GameEventsHelper::kIconId); }
};

TEST_F(EventScreensTest, AFoundSoloEventShowsOnTheHudAndItsPointsPageAsksForTheScore) {
    showCity();
    const Ref<UIDocument> entry = g_appDelegate().documentOf(HudPiece::GameEvent);
    // The entry's document may not exist yet or may exist hidden. Either is right before an event
    // is found, so only a shown one fails.
    EXPECT_FALSE(entry && entry->IsShown());
    matchedSolo(7);
    ASSERT_TRUE(g_appDelegate().documentOf(HudPiece::GameEvent));
    EXPECT_TRUE(g_appDelegate().documentOf(HudPiece::GameEvent)->IsShown());

    screen.tap("gameevent_hud_btn");
    client.frames(3);
    ASSERT_TRUE(screen.isOpen(EventScreens::kEventList));
    EXPECT_EQ(screen.text("top_title"), "Events");
    screen.tap("event_7");
    client.frames(2);
    // The details request is still unanswered here, and the loading screen stays up until the
    // answer has been handled.
    EXPECT_TRUE(LoadingScreenManager::IsLoaded() && LoadingScreenManager::GetDoc()->IsShown());
    client.server()
        .next("gameevents/get_solo_details")
        .answer({{"score", 40},
                 {"score_per_action", {{"kill_creature", 30}}},
                 {"highest_tier_unlocked", 3},
                 {"actions", Value::list({{{"rule", "kill_creature"}, {"points", 50}}})},
                 {"prizes",
                  Value::list({Value::list({50, Value::list({Value::list({"pi_food_1k", 1})}), Value()}),
                               Value::list({150, Value::list(), Value()}), Value::list({400, Value::list(), Value()}),
                               Value::list({800, Value::list(), Value()})})}});
    client.frames(3);
    ASSERT_TRUE(screen.isOpen(GameEventsDetailsController::kPointsDocument));
    EXPECT_FALSE(LoadingScreenManager::GetDoc()->IsShown());
    EXPECT_EQ(screen.text("event_score"), "40");
    // The rows add up to the points: what no scoring action gave, a lesson's head start, has a row of its own.
    const std::string rows = screen.text("action_list");
    // The row's text runs together without gaps: the action's name, "50 pts" for one action and
    // the 30 points gained so far.
    EXPECT_NE(rows.find(Localizator::Localize("event_action_kill_creature") + "50 pts30"), std::string::npos) << rows;
    EXPECT_NE(rows.find(Localizator::Localize("event_action_other") + "10"), std::string::npos) << rows;
    EXPECT_TRUE(screen.find("tier_3"));
    EXPECT_FALSE(screen.find("tier_4"));
    EXPECT_EQ(screen.text("event_name"), "Solo Kill Event");
    EXPECT_EQ(screen.text("top_title"), "Event");

    // The page asks for the score again by itself. Nothing has gone out after 4.5 seconds, and
    // exactly one request has after 6.5.
    client.advance(4.5);
    EXPECT_EQ(client.server().count("gameevents/get_solo_score"), 0);
    client.advance(2);
    ASSERT_EQ(client.server().count("gameevents/get_solo_score"), 1);
    client.server().next("gameevents/get_solo_score").answer({{"score", 900}, {"highest_tier_unlocked", 4}});
    client.frames(2);
    EXPECT_EQ(screen.text("event_score"), "900");
    // The poll alone has to add the fourth tier, since the details are not fetched again. The new
    // score of 900 is past that tier's 800 points, so it also counts as reached.
    EXPECT_TRUE(screen.find("tier_4"));
    EXPECT_TRUE(screen.hasClass("tier_4", "reached"));
}

TEST_F(EventScreensTest, TheHudEntryMovesToTheNextEventAsARoundEndsAndGoesWithTheLast) {
    showCity();
    // Event 7 has 30 seconds left and event 8 only 5. The one made second therefore ends first and
    // must lead the entry.
    matchedSolo(7, 10, 30);
    matchedSolo(8, 20, 5);
    const Ref<UIDocument> entry = g_appDelegate().documentOf(HudPiece::GameEvent);
    ASSERT_TRUE(entry && entry->IsShown());
    EXPECT_EQ(screen.text("gameevent_hud_count"), "2");
    // The round that ends first leads: under ten seconds are left of it, some thirty of the other.
    EXPECT_EQ(screen.text("gameevent_hud_time").substr(0, 12), "Ends in 00:0");

    // No word from the server comes as a round ends: the entry sees it go by itself.
    client.advance(6);
    EXPECT_TRUE(entry->IsShown());
    EXPECT_FALSE(screen.isVisible("gameevent_hud_count"));
    // Comparing only the first twelve characters leaves the last digit open, so the few frames run
    // so far do not matter. Some 24 of the 30 seconds remain, which gives a time beginning 00:2.
    // With one event left the count is hidden instead of showing 1.
    EXPECT_EQ(screen.text("gameevent_hud_time").substr(0, 12), "Ends in 00:2");

    // Together with the 6 seconds before, this makes 31 and passes the end of the 30-second event.
    client.advance(25);
    EXPECT_FALSE(entry->IsShown());
}

TEST_F(EventScreensTest, AFailedFetchTakesTheLoadingScreenDownAndSaysSo) {
    client.allowLog("error_request_failed");
    const Ref<GameEventSolo> event = matchedSolo(7);
    const Ref<UIDocument> from = screen.openMarkup("<body/>");
    auto details = make<GameEventsDetailsController>(event, "solo", Value::map());
    bool shown = false;
    // The callback runs only when the details have arrived. After a failure it must stay silent,
    // the loading screen must go, and the error popup tells the player.
    details->initialize(from.get(), [&] { shown = true; });
    client.server().next("gameevents/get_solo_details").fail("error_request_failed");
    client.frames(3);
    EXPECT_FALSE(shown);
    EXPECT_FALSE(LoadingScreenManager::IsLoaded() && LoadingScreenManager::GetDoc()->IsShown());
    EXPECT_TRUE(screen.isOpen("error_popup.rml"));
}

TEST_F(EventScreensTest, APayoutOpensItsPrizesUnlessTheOptionIsOffAndWaitsForTheCasinosSpin) {
    matchedSolo(7);
    pushPayout();
    ASSERT_TRUE(screen.isOpen(GameEvents::kPrizesPopup));
    EXPECT_EQ(screen.text("prize_rank"), "You finished in place 2.");
    EXPECT_EQ(screen.text("prize_event_name"), "Solo Kill Event");
    screen.shoot("event_prizes");
    screen.tap("ok");
    client.frames(2);
    EXPECT_FALSE(screen.isOpen(GameEvents::kPrizesPopup));

    // With the option at 0 the payout opens nothing. It is set back to 1 at once, because the
    // cases that follow would otherwise pass for the wrong reason.
    GameSettings::SetOption("gameevent_prize_popup", 0);
    pushPayout();
    EXPECT_FALSE(screen.isOpen(GameEvents::kPrizesPopup));
    GameSettings::SetOption("gameevent_prize_popup", 1);

    struct Tutorial final : TutorialHooks {
        bool isActive() const override { return true; }
    };
    // Stands in for a running lesson. The plain hooks are installed again afterwards, so that the
    // casino's spin is the only thing left to hold the next payout.
    Runtime::install<TutorialHooks, Tutorial>();
    pushPayout();
    EXPECT_FALSE(screen.isOpen(GameEvents::kPrizesPopup));
    Runtime::install<TutorialHooks>();

    EmpireCas::enabled() = true;
    setFeature("CasFeature");
    syncRecord("EmpireCas", "1", {{"spins", 0}});
    EmpireCas::StartSpinning();
    pushPayout();
    EXPECT_FALSE(screen.isOpen(GameEvents::kPrizesPopup));
    // The prizes do not open the moment the spin stops. They are still held after 0.5 seconds and
    // are open after 1.1, so the popup follows the stop by a short delay.
    EmpireCas::StopSpinning();
    client.advance(0.5);
    EXPECT_FALSE(screen.isOpen(GameEvents::kPrizesPopup));
    client.advance(0.6);
    EXPECT_TRUE(screen.isOpen(GameEvents::kPrizesPopup));
}

TEST_F(EventScreensTest, APayoutWaitsForNoLoginSale) {
    showCity();
    matchedSolo(7);
    // The sale has to qualify for the login page: it started 10 seconds ago, runs for another 100,
    // can be bought, has one remaining and names "login" among its pages.
    syncRecord("empireinappsale", "31",
               {{"fp_id", 31},
                {"status", 1},
                {"remaining", 1},
                {"starts", serverTime() - 10},
                {"expires", serverTime() + 100},
                {"allowed_formats", "1"},
                {"store_id", 1001},
                {"can_buy", true},
                {"contextual_pages", "login"}});
    client.frames(2);
    PromotionController::launchLoginSale();
    client.frames(3);
    // Without this check the next one could pass merely because no sale had opened.
    ASSERT_TRUE(PromotionController::isLoginSaleActive());
    pushPayout();
    EXPECT_FALSE(screen.isOpen(GameEvents::kPrizesPopup)) << "not over the login sale";

    SceneManager::ShowDefaultScene();
    client.frames(3);
    ASSERT_FALSE(PromotionController::isLoginSaleActive());
    // A fresh payout is pushed once the sale is gone, which shows that it was the sale that kept
    // the popup away and not the state of the event.
    pushPayout();
    EXPECT_TRUE(screen.isOpen(GameEvents::kPrizesPopup));
}

TEST_F(EventScreensTest, APayoutThatComesWhileAPageIsOpenShowsOnceThePagesHaveGone) {
    showCity();
    matchedSolo(7);
    // Over the events' own pages the prizes come at once.
    pushDocument(EventScreens::kLeaderboards);
    client.frames(3);
    // Open pages put the game into the scene "UINav", and it is not that scene as such that holds
    // a payout back: the events' own pages let it through, the items page below does not.
    ASSERT_EQ(SceneManager::GetInstance().getActiveSceneName(), "UINav");
    pushPayout();
    EXPECT_TRUE(screen.isOpen(GameEvents::kPrizesPopup)) << "over the leaderboards";
    Popup::CloseAll();

    pushDocument("favor_tableview_popup.rml", {{"title", "items"}});
    client.frames(3);
    pushPayout();
    // Waiting alone must not release the prizes; they come only when the default scene is shown
    // again.
    client.advance(3);
    EXPECT_FALSE(screen.isOpen(GameEvents::kPrizesPopup)) << "not over the items";
    SceneManager::ShowDefaultScene();
    client.frames(3);
    EXPECT_TRUE(screen.isOpen(GameEvents::kPrizesPopup));
    // The held payout keeps its contents, so the popup shows the same rank as one that opens at
    // once.
    EXPECT_EQ(screen.text("prize_rank"), "You finished in place 2.");
    Popup::CloseAll();

    // Held prizes are weighed again when the pages go, as prizes held for the casino's spin are: a lesson that has
    // begun meanwhile keeps them away.
    pushDocument("favor_tableview_popup.rml", {{"title", "items"}});
    client.frames(3);
    // The payout arrives before the lesson begins, so it is the open page that holds it. The
    // lesson is met only at the second look, when the page closes.
    pushPayout();
    struct Tutorial final : TutorialHooks {
        bool isActive() const override { return true; }
    };
    Runtime::install<TutorialHooks, Tutorial>();
    SceneManager::ShowDefaultScene();
    client.frames(3);
    EXPECT_FALSE(screen.isOpen(GameEvents::kPrizesPopup)) << "over a lesson";
    Runtime::install<TutorialHooks>();
}

TEST_F(EventScreensTest, AKingdomEventPostsEachStatusOnceShowsItsIconWhileItRunsAndClosesItsPage) {
    showCity();
    std::vector<int> statuses;
    // The connection is kept in a local for the length of the test, so that the observer goes on
    // collecting statuses until the final comparison.
    const Connection listening = ZRNotificationCenter::GetInstance().addObserver(
        GameEvents::kGameEventsStatusNotification, [&](const Notification& notification) {
            statuses.push_back(notification.userInfo["event_status"_k].integer());
        });
    // The three times lie 10, 20 and 60 seconds ahead, which lets the test cross each of them in
    // turn. Provinces 1 and 2 are put in different teams, and that is what sets them against each
    // other once the event runs.
    syncRecord("gameevents", "5",
               {{"event_id", 5},
                {"event_type", GameEvents::kIsProvinceEvent},
                {"province_teams", {{"1", 1}, {"2", 2}}},
                {"first_visible", serverTime() + 10},
                {"start_time", serverTime() + 20},
                {"end_time", serverTime() + 60}});
    client.advance(10.5);
    // At 10.5 seconds the event is visible but has not started, so there is no icon yet. It
    // appears after another 10 seconds, when the start at 20 has passed.
    EXPECT_FALSE(eventIcon());
    client.advance(10);
    EXPECT_TRUE(GameEvents::isAgainst(1, 2));
    ASSERT_TRUE(eventIcon());
    EXPECT_TRUE(eventIcon()->GetSourceURL().ends_with("gameeventsv2_kvk_icon.rml"));

    screen.tap("event_icon_btn");
    client.frames(2);
    ASSERT_TRUE(screen.isOpen("gameeventsv2_kvk_info_popup.rml"));
    screen.tap("kvk_details");
    client.frames(2);
    client.server()
        .next("gameevents/get_event_info")
        .answer({{"empire_score", 12}, {"solo_tiers", {{"payouts", Value::list({{{"points", 10}}})}}}});
    client.frames(3);
    ASSERT_TRUE(screen.isOpen(GameEventsDetailsController::kKingdomPointsDocument));
    EXPECT_EQ(screen.text("event_score"), "12");
    // The empire's score of 12 is above the tier's 10 points, so the tier is marked as reached.
    EXPECT_TRUE(screen.hasClass("tier_1", "reached"));

    // This brings the clock to at least 60.5 seconds, past the end at 60. The page closes and the
    // icon goes without any word from the server.
    client.advance(40);
    client.frames(3);
    EXPECT_FALSE(screen.isOpen(GameEventsDetailsController::kKingdomPointsDocument));
    EXPECT_FALSE(eventIcon());
    // One status for each step: 0 on becoming visible, 1 at the start and 2 at the end. A repeated
    // post would lengthen the list and fail the comparison.
    EXPECT_EQ(statuses, (std::vector<int>{0, 1, 2}));
}

TEST_F(EventScreensTest, AnExpiryClosesOnlyItsOwnPage) {
    showCity();
    syncRecord("gameevents", "6",
               {{"event_id", 6},
                {"event_type", GameEvents::kIsAllianceEvent},
                {"province_teams", {{"1", 0}}},
                {"first_visible", kNow - 10},
                {"start_time", kNow - 10},
                {"end_time", kNow + 30}});
    const Ref<UIDocument> from = screen.openMarkup("<body/>");
    auto details = make<GameEventsDetailsController>(GameEvents::Get("6"), "alliance", Value::map());
    // The callback refers to the local controller, which therefore has to live until the answer
    // has been handled.
    details->initialize(from.get(), [&] { details->display(); });
    client.server().next("gameevents/get_event_info").answer(Value::map());
    client.frames(3);
    ASSERT_TRUE(screen.isOpen(GameEventsDetailsController::kPointsDocument));
    // Another page now lies over the points page when the event runs out 30 seconds after kNow.
    // Closing the top page at that moment would take away the leaderboards, so both pages are
    // expected to remain.
    pushDocument(EventScreens::kLeaderboards);
    client.frames(2);
    client.advance(31);
    client.frames(2);
    EXPECT_TRUE(screen.isOpen(EventScreens::kLeaderboards));
    EXPECT_TRUE(screen.isOpen(GameEventsDetailsController::kPointsDocument));
}

TEST_F(EventScreensTest, PrizeCellsNameTheirItemAndQuantity) {
    // Quantities up to 9,999 are written in full with separators, and 10,000 is the first to be
    // shortened, as x10K.
    const Value whole = GameEventsV2Util::GetPrizeData(Value::list({"pi_food_1k", 9999}));
    EXPECT_EQ(whole["quantity_strings"_k], "x9,999");
    EXPECT_EQ(whole["item_name"_k], "1,000 Food");
    // This helper takes prizes as tables with a uid and a count, while the one above takes a list
    // of uid and count. Both reach the same item name.
    EXPECT_EQ(GameEventsHelper::GetPrizeData(Value::list({{{"uid", "pi_food_1k"}, {"count", 2}}}), {}).at(0)["name"_k],
              "1,000 Food");
    EXPECT_EQ(GameEventsV2Util::GetPrizeData(Value::list({"pi_food_1k", 10000}))["quantity_strings"_k], "x10K");
    // The longer form is for a prize without an item: the uid is empty, the third entry is the
    // text key of the name and the fourth is whom it is for.
    const Value linked = GameEventsV2Util::GetPrizeData(Value::list({"", 1, "item_name_pi_food_1k", "Ostrava"}));
    EXPECT_EQ(linked["item_uid"_k], "");
    EXPECT_TRUE(linked["item_name"_k].text().ends_with("for Ostrava"));
    // An unknown item is reported in the log and gives an absent value instead of a half-filled
    // cell.
    client.expectLog("Missing (feature gated?) favor item with id: pi_nothing");
    EXPECT_FALSE(GameEventsV2Util::GetPrizeData(Value::list({"pi_nothing", 1})).isPresent());

    // A range whose two ends are the same is written as a single place, and otherwise both ends
    // are shown.
    EXPECT_EQ(GameEvents::formatPlacementTitle("solo", 1, 1, "gameevents_placement_title", 1, false), "Place 1");
    EXPECT_EQ(GameEvents::formatPlacementTitle("solo", 2, 100, "gameevents_placement_title", 2, false),
              "Place [2 -- 100]");
    // The heading's text key is the event's key without the ending "_solo".
    EXPECT_EQ(GameEventsDetailsController::HeadingTextKey("treasure_kingdom_inferno_solo"), "treasure_kingdom_inferno");
    EXPECT_EQ(GameEventsDetailsController::PointsDocument("market"), GameEventsDetailsController::kPointsDocument);
}

/// The event's news banner leaves the HUD that the player reads uncovered, and steps aside while a popup is open.
TEST_F(EventScreensTest, TheEventsBannerCoversNoHudAndWaitsBehindPopups) {
    UlvAnnouncements::Initialize();
    showCity();
    matchedSolo(7);
    client.server().pushEvent(std::string(UlvAnnouncements::kGameEventAnnouncement),
                              {{"title", "gameevents_default_solo"}});
    client.frames(2);
    ASSERT_TRUE(screen.isVisible("announcement"));
    EXPECT_EQ(screen.text("announcement_title"), "Solo Event");
    // Parts of the HUD that are not visible are skipped, so this loop could pass without comparing
    // anything. The two checks after it make sure that the timers and the event entry were really
    // on screen.
    for (const char* hud : {"timer_column", "gameevent_hud_btn", "city_resource_bar", "chat_bar", "quest_bar"}) {
        if (screen.isVisible(hud))
            EXPECT_FALSE(screen.overlap("announcement", hud)) << hud;
    }
    EXPECT_TRUE(screen.isVisible("timer_column"));
    EXPECT_TRUE(screen.isVisible("gameevent_hud_btn"));
    screen.shoot("event_banner_city");

    Popup::LoadModal("ok_popup.rml");
    client.frame();
    // The banner is hidden here and its document stays, which is why it can come back when the
    // popup closes. Only the end of its shown time closes the document.
    EXPECT_FALSE(screen.document(UlvAnnouncements::kGameEventDocument)->IsShown()) << "no banner over a popup";
    Popup::Close("ok_popup.rml");
    client.frame();
    EXPECT_TRUE(screen.isVisible("announcement")) << "back while its time lasts";
    client.advance(Announcements::kShownSeconds + 1);
    EXPECT_FALSE(screen.isOpen(UlvAnnouncements::kGameEventDocument));

    // One that comes while a popup is open waits for it to close.
    Popup::LoadModal("ok_popup.rml");
    client.server().pushEvent(std::string(UlvAnnouncements::kGameEventAnnouncement),
                              {{"title", "gameevents_default_solo"}});
    client.frames(2);
    // A banner that comes during a popup is not even opened, in contrast to the one above that was
    // already showing and was only hidden.
    EXPECT_FALSE(screen.isOpen(UlvAnnouncements::kGameEventDocument));
    Popup::Close("ok_popup.rml");
    client.frame();
    EXPECT_TRUE(screen.isVisible("announcement"));
}

/// A cave shows its own panels and the bottom bar only: the city's display and its event entry stay away while
/// the player is inside, also when the city's buildings change meanwhile, and are back once the player has left.
TEST_F(EventScreensTest, TheCitysDisplayStaysOutOfTheCaveAndComesBackAfterIt) {
    showCity();
    matchedSolo(7);
    syncBuilding(8, "building_u_dungeon", 1);
    client.frames(2);
    constexpr HudPiece kCityPieces[] = {HudPiece::Timers, HudPiece::GameEvent, HudPiece::ChatBar};
    // A missing document and a hidden one both count as not shown, since leaving the city may do
    // either to a piece.
    const auto shown = [](HudPiece piece) {
        const Ref<UIDocument> document = g_appDelegate().documentOf(piece);
        return document && document->IsShown();
    };
    // Each piece must be on screen beforehand, or its absence in the cave would prove nothing.
    for (const HudPiece piece : kCityPieces)
        ASSERT_TRUE(shown(piece)) << "piece " << static_cast<int>(piece);

    syncRecord("empire_dungeon", "1", {{"dark_energy_count", 20}});
    EmpireDungeon::current()->enterCave(1);
    client.server()
        .next("prize_cave/enter_cave_v2")
        .answer({{"cave_id", 1},
                 {"monster_uid", "pcm_goblin"},
                 {"monster_count", 0},
                 {"hit_count", 0},
                 {"delay_time", 0.5},
                 {"chest_uid", ""},
                 {"rewards", Value::list()},
                 {"reward_index", 0}});
    client.frames(2);
    ASSERT_EQ(SceneManager::GetInstance().getActiveSceneName(), PrizeCaveSceneFactory::GetSceneName());
    const auto nothingOfTheCity = [&](const char* when) {
        for (const HudPiece piece : kCityPieces)
            EXPECT_FALSE(shown(piece)) << "piece " << static_cast<int>(piece) << " " << when;
    };
    nothingOfTheCity("in the cave");
    // Syncing a new building and then its second level gives the city a reason to refresh its
    // display while the player is away. None of its pieces may come back because of that.
    syncBuilding(21, "building_c_rural_farm", 1);
    syncBuilding(21, "building_c_rural_farm", 2);
    client.frames(2);
    nothingOfTheCity("after a building changed");

    SceneManager::GetInstance().setActiveScene("City", true);
    client.frames(2);
    for (const HudPiece piece : kCityPieces)
        EXPECT_TRUE(shown(piece)) << "piece " << static_cast<int>(piece) << " back in the city";
}

/// The overview lists a group's categories in the order of their key ids, each with its leader as the server ranks
/// it, and a category opens its full ranking, asked of the server by its key and group.
TEST_F(EventScreensTest, TheLeaderboardsOverviewShowsEachCategorysLeaderAndOpensItsRanking) {
    showCity();
    std::vector<ScriptedRequest*> asked;
    // Collects the requests without answering them, so that the test can choose the order of the
    // answers. The pointers are used later, so the requests must stay with the server until then.
    client.server().on("leaderboard/get_leaderboard", [&](ScriptedRequest& request) { asked.push_back(&request); });
    pushDocument(EventScreens::kLeaderboards);
    client.frames(2);
    ASSERT_TRUE(screen.isOpen(EventScreens::kLeaderboards));
    EXPECT_FALSE(screen.isVisible("leaderboard_ranking"));
    EXPECT_TRUE(screen.find("lb_group_0")->IsClassSet("selected"));
    const std::vector<const LeaderboardCategory*> players = LeaderboardCategory::GetBy({.group_id = 0});
    ASSERT_GE(players.size(), 2u);
    EXPECT_EQ(players[0]->leaderboard_key_id(), LeaderboardCategory::EMPIRE_POWER_LEADERBOARD_CATEGORY_ID);
    EXPECT_EQ(players[1]->leaderboard_key_id(), LeaderboardCategory::EMPIRE_TOTAL_KILLS_LEADERBOARD_CATEGORY_ID);
    // Opening the overview asks once for each category of the group, in the order in which GetBy
    // lists them. The loop below relies on this to pair a request with its row.
    ASSERT_EQ(asked.size(), players.size());
    // The answers may come in any order; each fills its own row. A leader's name is shown as text, and one who holds
    // no place in an alliance wears no crown.
    for (std::size_t index = players.size(); index-- > 0;) {
        // The index runs from the last request down to the first, the reverse of the order asked.
        // Rows filled by order of arrival would end up with the wrong leaders.
        ScriptedRequest& request = *asked[index];
        const LeaderboardCategory* category = LeaderboardCategory::GetByKeyUid(0, players[index]->uid());
        ASSERT_TRUE(category);
        EXPECT_EQ(request.params["leaderboard_key"_k].text(), category->leaderboard_key());
        EXPECT_EQ(request.params["group_id"_k].integer(), 0);
        // Only the first category's leader has a tag and an alliance rank. The others lack both,
        // which sets up the check for a hidden crown.
        const Value leader = index == 0 ? Value{{"rank", 1},
                                                {"name", "<b>Morven</b>"},
                                                {"tag", "WOLF"},
                                                {"alliance_rank", 4},
                                                {"value", 1234567}}
                                        : Value{{"rank", 1}, {"name", "Wren"}, {"value", 7}};
        request.answer({{"rows", Value::list({leader})}, {"me", Value::map()}});
    }
    client.frames(2);
    const Ref<rml::Element> first = screen.find("lb_category_0");
    ASSERT_TRUE(first);
    EXPECT_NE(screen.text("lb_category_0").find("[WOLF]<b>Morven</b>"), std::string::npos)
        << screen.text("lb_category_0");
    // The expected text comes from the category's own formatting, so the check holds whichever way
    // that category shows its values.
    EXPECT_NE(screen.text("lb_category_0").find(players[0]->formatValue(1234567).text()), std::string::npos);
    const std::vector<Ref<rml::Element>> crowns = first->GetElementsByClassName("name_icon");
    ASSERT_EQ(crowns.size(), 1u);
    EXPECT_EQ(crowns[0]->GetAttribute("src"), "alliance_crownrank4_icon.png");
    EXPECT_FALSE(crowns[0]->IsClassSet("hide"));
    // The crown element is there even for a leader without an alliance rank, and the class "hide"
    // keeps it out of sight.
    EXPECT_TRUE(screen.find("lb_category_1")->GetElementsByClassName("name_icon")[0]->IsClassSet("hide"));
    // Spacers stand only between rows, so there is one fewer than there are categories.
    EXPECT_EQ(screen.find("leaderboard_overview")->GetElementsByClassName("spacer").size(), players.size() - 1);
    screen.shoot("leaderboards_overview");

    // The alliances' tab asks for its own categories, and a row opens the ranking of its category.
    client.server().on("leaderboard/get_leaderboard", [](ScriptedRequest&) {});
    client.server().clear();
    screen.tap("lb_group_1");
    client.frames(1);
    const std::vector<const LeaderboardCategory*> alliances = LeaderboardCategory::GetBy({.group_id = 1});
    ASSERT_EQ(client.server().count("leaderboard/get_leaderboard"), static_cast<int>(alliances.size()));
    EXPECT_EQ(client.server().next("leaderboard/get_leaderboard").params["group_id"_k].integer(), 1);
    EXPECT_TRUE(screen.find("lb_group_1")->IsClassSet("selected"));
    ASSERT_GE(alliances.size(), 2u);
    // Without this the next request found would be one left over from the overview, and not the
    // one for the ranking.
    client.server().clear();
    // The tap goes to the row's first child, so it has to work its way up to the row that opens
    // the ranking.
    screen.tap(screen.find("lb_category_1")->GetFirstChild());
    client.frames(2);
    ASSERT_TRUE(screen.isVisible("leaderboard_ranking"));
    EXPECT_FALSE(screen.isVisible("leaderboard_tabs"));
    EXPECT_FALSE(screen.isVisible("leaderboard_overview"));
    EXPECT_EQ(screen.text("leaderboard_title"), localize(alliances[1]->text("name"_k)));
    ScriptedRequest& ranking = client.server().next("leaderboard/get_leaderboard");
    EXPECT_EQ(ranking.params["leaderboard_key"_k].text(), alliances[1]->leaderboard_key());
    EXPECT_EQ(ranking.params["group_id"_k].integer(), 1);
    ranking.answer(
        {{"rows", Value::list({{{"rank", 1}, {"alliance_id", 3}, {"tag", "WOLF"}, {"name", "Pack"}, {"value", 40}},
                               {{"rank", 2}, {"alliance_id", 4}, {"tag", "OWL"}, {"name", "Roost"}, {"value", 9}}})},
         {"me", {{"rank", 2}, {"value", 9}}}});
    client.frames(2);
    EXPECT_EQ(screen.text("my_rank"), "2");
    EXPECT_NE(screen.text("leaderboard_list").find("[OWL] Roost"), std::string::npos);
    // Exactly one row is marked as the player's own, that of Roost in place 2, which agrees with
    // the rank in "me".
    const std::vector<Ref<rml::Element>> mine = screen.find("leaderboard_list")->GetElementsByClassName("mine");
    ASSERT_EQ(mine.size(), 1u);
    EXPECT_NE(mine[0]->GetInnerRML().str().find("Roost"), std::string::npos);
}

/// A category that the sheets do not hold shows that there is no such leaderboard, and asks nothing.
TEST_F(EventScreensTest, ALeaderboardOfAnUnknownCategoryAsksNothing) {
    showCity();
    // Given a category, the page goes straight to its ranking and skips the overview. Here the uid
    // is looked up and not found, so the message stands where the rows would be.
    pushDocument(EventScreens::kLeaderboards, {{"group_id", 0}, {"category", "lb_nowhere"}});
    client.frames(2);
    EXPECT_EQ(screen.text("no_rows"), localize("leaderboard_error_unknown"));
    EXPECT_EQ(client.server().count("leaderboard/get_leaderboard"), 0);
}

/// A leaderboard says that its places are on the way until they come, and then lists them.
TEST_F(EventScreensTest, ALeaderboardSaysItIsCountingUntilItsPlacesCome) {
    showCity();
    const LeaderboardCategory* power = LeaderboardCategory::GetByKeyId(0, 0);
    ASSERT_TRUE(power);
    EXPECT_FALSE(LeaderboardCategory::GetByKeyId(0, "0")) << "a key id of another kind matches nothing";
    pushDocument(EventScreens::kLeaderboards, {{"group_id", 0}, {"category", power->uid()}});
    client.frames(2);
    ASSERT_TRUE(screen.isOpen(EventScreens::kLeaderboards));
    // The same element serves for waiting and for an unknown category, so its text is checked as
    // well as its being visible. The player's own rank is a dash until the answer comes.
    EXPECT_TRUE(screen.isVisible("no_rows"));
    EXPECT_EQ(screen.text("no_rows"), "Counting the places…");
    EXPECT_EQ(screen.text("my_rank"), "-");
    client.server()
        .next("leaderboard/get_leaderboard")
        .answer({{"rows", Value::list({{{"rank", 1}, {"user_id", 125}, {"name", "Morven"}, {"value", 900}},
                                       {{"rank", 2}, {"user_id", 1}, {"name", "Wren"}, {"value", 50}}})},
                 {"me", {{"rank", 2}, {"value", 50}}}});
    client.frames(2);
    EXPECT_FALSE(screen.isVisible("no_rows"));
    EXPECT_EQ(screen.text("my_rank"), "2");
    EXPECT_NE(screen.text("leaderboard_list").find("Morven"), std::string::npos);
    screen.shoot("event_leaderboard_rows");
}

/// Places and values of the wrong kind show as a dash or as nothing, never as an internal form of the value.
TEST_F(EventScreensTest, ALeaderboardShowsNoInternalFormOfAValue) {
    showCity();
    const LeaderboardCategory* kills = LeaderboardCategory::GetByKeyId(0, 1);
    ASSERT_TRUE(kills);
    pushDocument(EventScreens::kLeaderboards, {{"group_id", 0}, {"category", kills->uid()}});
    client.frames(2);
    ASSERT_TRUE(screen.isOpen(EventScreens::kLeaderboards));
    // A table stands where a plain value belongs. Turned into text carelessly, it would show the
    // traces looked for at the end of the loop.
    const Value odd{{"x", 1}};
    struct Case {
        const char* name;
        Value me;
        const char* rank;
    };
    // Of all these ranks only the text "7" can be shown as a place; a table, a list or nothing
    // gives a dash. None of the values is a number, so the player's value stays empty in each
    // case.
    const Case cases[] = {
        {"a table", {{"rank", odd}, {"value", odd}}, "-"},
        {"nothing", Value::map(), "-"},
        {"a list and a flag", {{"rank", Value::list({3})}, {"value", true}}, "-"},
        {"text", {{"rank", "7"}, {"value", "many"}}, "7"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        // The page asks once each time it opens.
        if (&each != &cases[0]) {
            // The first case uses the page opened above the loop. Later ones have to close it and
            // open it anew, since otherwise there would be no request waiting to be answered.
            popDocument();
            client.frames(1);
            pushDocument(EventScreens::kLeaderboards, {{"group_id", 0}, {"category", kills->uid()}});
            client.frames(1);
        }
        client.server()
            .next("leaderboard/get_leaderboard")
            .answer({{"rows", Value::list({{{"rank", odd}, {"user_id", 125}, {"name", odd}, {"value", odd}},
                                           {{"user_id", 126}, {"name", "Wren"}}})},
                     {"me", each.me}});
        client.frames(2);
        EXPECT_EQ(screen.text("my_rank"), each.rank);
        EXPECT_EQ(screen.text("my_value"), "");
        const std::string list = screen.text("leaderboard_list");
        // The second row has a name but neither rank nor value. It must still be listed, which
        // also shows that the odd row before it did not stop the list from being built.
        EXPECT_NE(list.find("Wren"), std::string::npos) << list;
        for (const char* internal : {"nil", "table", "0x", "true"})
            EXPECT_EQ(list.find(internal), std::string::npos) << internal << " in " << list;
    }
}

/// The history says when a type has no past run, and a past run's leader opens the prizes that the run paid by place.
TEST_F(EventScreensTest, AHistoryRowsRewardsButtonShowsTheRunsPrizes) {
    showCity();
    pushDocument(EventScreens::kHistory, {{"event_type", GameEvents::kIsSoloEvent}});
    client.frames(2);
    ASSERT_TRUE(screen.isOpen(EventScreens::kHistory));
    // The page sends two requests on opening, one for the counts by category and one for the runs
    // themselves. Both are answered as empty, which brings up the notice.
    client.server().next("gameevents/get_histories_count_for_categories").answer(Value::map());
    client.server().next("gameevents/get_event_histories").answer({{"histories", Value::list()}});
    client.frames(3);
    EXPECT_TRUE(screen.isUncovered("no_history"));

    // Tapping the type's tab asks for the histories again, so this time the server can answer with
    // a run.
    screen.tap("tab_type");
    // Neither leader has a prize tier, so the buttons are numbered by place, and Wren in second
    // place has view_reward_btn_2.
    const Value leaders = Value::list({{{"name", "Morven"}, {"user_id", 125}}, {{"name", "Wren"}, {"user_id", 1}}});
    client.server()
        .next("gameevents/get_event_histories")
        .answer(
            {{"histories", Value::list({{{"event_info",
                                          {{"event_id", 41},
                                           {"start_time", "12/30/2026 15:00"},
                                           {"end_time", "12/30/2026 19:00"},
                                           {"version", 2},
                                           {"is_global_event", 0}}},
                                         {"leaders_info", {{"1", {{"leader_count", 2}, {"leaders", leaders}}}}}}})}});
    client.frames(3);
    EXPECT_FALSE(screen.isVisible("no_history"));
    // Each leader's button takes a tap where it stands, below the list's first row.
    ASSERT_TRUE(screen.isUncovered("view_reward_btn_2"));
    screen.tap("view_reward_btn_2");
    ASSERT_EQ(client.server().count("gameevents/get_all_event_lb_payouts"), 1);
    ScriptedRequest& payouts = client.server().next("gameevents/get_all_event_lb_payouts");
    EXPECT_EQ(payouts.params["event_id"_k].integer(), 41);
    payouts.answer(
        {{"payouts",
          Value::list({{{"low", 1}, {"high", 1}, {"prizes", Value::list({{{"uid", "pi_food_1k"}, {"count", 2}}})}}})}});
    client.frames(3);
    ASSERT_TRUE(screen.isOpen(EventScreens::kHistoryRewards));
    // The popup names the leader whose button was tapped. The only payout sent is for place 1 and
    // Wren stands second, yet the list is not expected to be empty.
    EXPECT_EQ(screen.text("rewards_leader"), "Wren");
    EXPECT_FALSE(screen.text("rewards_list").empty());
    screen.shoot("event_history_rewards");
}

} // namespace
} // namespace veldrane
