/*
 * Checks the casino from its shared spin state up to its pages. The first tests drive the state
 * directly: work queued until a spin stops, the daily free spin, prices, popup marks, stronghold
 * ranges and event cells. The later ones open the root and spin pages, hold the server's requests
 * and answer, refuse or drop them, and then check what the page shows and whether queued work ran.
 * Time is advanced by hand, and work queued for after a spin runs a second after the stop, so the
 * length of each advance decides what a check can see.
 */
#include "../../city/CityFixture.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "framework/ui/widgets/Popup.h"
#include "game/buildings/screens/BuildingDocuments.h"
#include "game/items/currency/Currency.h"
#include "game/modes/attractions/CasSpinLayout.h"
#include "game/modes/attractions/CasinoGame.h"
#include "game/modes/attractions/CasinoRootVariant.h"
#include "game/modes/attractions/EmpireCas.h"
#include "game/modes/attractions/screens/CasinoScreens.h"

namespace veldrane {
namespace {

class CasinoTest : public CityFixture {
protected:
    // Both the feature and the enable switch are on at the start; tests that need the casino off
    // turn it off themselves.
    CasinoTest() {
        setFeature("CasFeature");
        EmpireCas::SetEnable(1);
    }

    // By default the last free spin was 100 seconds ago, so the casino exists but no free spin is
    // due. Tests pass their own fields when that matters.
    Ref<EmpireCas> casino(const Value& fields = {{"spin_last_free_ts", kNow - 100}}) {
        syncRecord("EmpireCas", "100", fields);
        return EmpireCas::current();
    }

    std::vector<std::string> ran;
    // Returns a callback that appends its name to the list when it runs, so a test can check both
    // whether queued work ran and in what order. The name is copied into the callback, but the
    // fixture is captured by pointer and must outlive it.
    std::function<void()> note(std::string name) {
        return [this, name] { ran.push_back(name); };
    }
};

TEST_F(CasinoTest, WorkQueuedDuringSpinsRunsASecondAfterTheStopThatFollows) {
    casino();
    // Work queued while nothing spins is not run at once. It waits for the next stop that ends a
    // real spin.
    EmpireCas::RunAfterSpinningStop(note("idle"));
    EmpireCas::StopSpinning();
    client.advance(1.5);
    EXPECT_TRUE(ran.empty()) << "a stop without a spin starts no timer";

    EmpireCas::StartSpinning();
    EXPECT_TRUE(EmpireCas::IsSpinning());
    EmpireCas::RunAfterSpinningStop(note("first"));
    EmpireCas::StopSpinning();
    EmpireCas::StartSpinning();
    EmpireCas::RunAfterSpinningStop(note("second"));
    EmpireCas::StopSpinning();
    // One timer per stop that ended a spin. The stop at the start of the test added none, which is
    // why there are 2 and not 3.
    EXPECT_EQ(EmpireCas::current()->postspin_timer_queue.size(), 2u);
    client.advance(0.9);
    EXPECT_TRUE(ran.empty());
    // The clock is now 1.1 seconds past the stops, just beyond the delay of one second.
    client.advance(0.2);
    EXPECT_EQ(ran, (Texts{"idle", "first", "second"})) << "the first timer takes all that is queued";
    // The second timer finds nothing left to run, so the count stays at 3 and no callback runs
    // twice.
    client.advance(1);
    EXPECT_EQ(ran.size(), 3u);
    EXPECT_TRUE(EmpireCas::current()->postspin_timer_queue.empty());

    EmpireCas::StartSpinning();
    EmpireCas::RunAfterSpinningStop(note("dropped"));
    // A reset discards the waiting work along with the spin. The stop that follows ends no spin,
    // so it starts no timer either.
    EmpireCas::ResetSpinning();
    EXPECT_FALSE(EmpireCas::IsSpinning());
    EmpireCas::StopSpinning();
    client.advance(2);
    EXPECT_EQ(ran.size(), 3u);
}

TEST_F(CasinoTest, ACasinoSwitchedOffMidSpinStillStopsAndRunsWhatWaited) {
    casino();
    EmpireCas::StartSpinning();
    EmpireCas::RunAfterSpinningStop(note("payout"));
    EmpireCas::SetEnable(0);
    EXPECT_FALSE(EmpireCas::IsSpinning()) << "others no longer wait";
    // Once the casino is off, new work is not accepted, but "payout", queued before the switch,
    // still waits for the stop.
    EmpireCas::RunAfterSpinningStop(note("ignored"));
    // The stop must still work while IsSpinning already answers false, or the work queued earlier
    // would never run.
    EmpireCas::StopSpinning();
    client.advance(1.1);
    EXPECT_EQ(ran, Texts{"payout"});
}

TEST_F(CasinoTest, WithoutTheCasinoNothingSpinsOrWaits) {
    EmpireCas::StartSpinning();
    EXPECT_FALSE(EmpireCas::IsSpinning()) << "no record";
    EXPECT_TRUE(EmpireCas::HasFreePlay()) << "no record yet: the first spin is free";
    casino();
    // This bonus switches the casino off although the feature, the enable flag and the record are
    // all in place. The free play offered without a record a moment ago is then gone too.
    syncCityBonuses({{"special_event_override", 1}});
    EXPECT_FALSE(EmpireCas::IsEnabled());
    EXPECT_FALSE(EmpireCas::HasFreePlay());
    EmpireCas::StartSpinning();
    EXPECT_FALSE(EmpireCas::IsSpinning());
}

TEST_F(CasinoTest, TheFreeSpinComesBackAfterADay) {
    // Exactly 86400 seconds is still too early and one second more is enough, so the wait must be
    // longer than a full day. A missing time is synced as false and counts as never having spun
    // for free.
    const Value cases[][2] = {{kNow - 86400, false}, {kNow - 86401, true}, {Value(), true}};
    for (const auto& [last, free] : cases) {
        syncRecord("EmpireCas", "100", {{"spin_last_free_ts", last.isPresent() ? last : Value(false)}});
        EXPECT_EQ(EmpireCas::current()->CanFreeSpin(), free.truthy()) << last.toString();
        // With the casino enabled, the shared check gives the same answer as the record's own.
        EXPECT_EQ(EmpireCas::HasFreePlay(), free.truthy());
    }
}

TEST_F(CasinoTest, TheHighRollerPriceNeedsTheModeTheBonusAndAPrice) {
    // The player has high-roller mode on, but without the unlocking bonus layout 1 keeps its
    // normal price of 20. With the bonus it costs 60.
    casino({{"spin_hr_active", 1}});
    EXPECT_EQ(EmpireCas::GetCost(1), (CountMap{{"cur_favor", 20}})) << "no bonus";
    syncCityBonuses({{"unlock_high_roller_mode", 1}});
    EXPECT_EQ(EmpireCas::GetCost(1), (CountMap{{"cur_favor", 60}}));
    // Layout 3 falls back to its normal price even in high-roller mode, while the unknown layout
    // 99 below gives an empty cost instead of a free spin.
    EXPECT_EQ(EmpireCas::GetCost(3), (CountMap{{"cur_favor", 50}})) << "no high-roller price";
    EXPECT_FALSE(EmpireCas::GetCost(99));
}

TEST_F(CasinoTest, PopupMarksAreByEventTypeAndId) {
    // A type or an id of 0 names no event and is reported as already displayed, so that no popup
    // is due for it.
    EXPECT_TRUE(EmpireCas::WasPopupDisplayedFor(0, 57));
    EXPECT_TRUE(EmpireCas::WasPopupDisplayedFor(2, 0));
    EXPECT_FALSE(EmpireCas::WasPopupDisplayedFor(2, 57));
    EmpireCas::SetPopupDisplayedFor(2, 57);
    EXPECT_TRUE(EmpireCas::WasPopupDisplayedFor(2, 57));
    // The mark belongs to the pair: type 2 with id 57 does not mark type 1 with the same id.
    EXPECT_FALSE(EmpireCas::WasPopupDisplayedFor(1, 57));
}

TEST_F(CasinoTest, APlayerAboveEveryRangeIsOfferedTheTopLayout) {
    defineRow("CasinoGame", {{"id", 9},
                             {"uid", "casino_game_ranges"},
                             {"layouts", {{"cas_layout_fortune_low", true}, {"cas_layout_fortune_high", true}}}});
    const CasinoGame& game = *CasinoGame::GetByUID("casino_game_ranges");
    const CasSpinLayout* low = CasSpinLayout::GetByUID("cas_layout_fortune_low");
    const CasSpinLayout* high = CasSpinLayout::GetByUID("cas_layout_fortune_high");
    // Each case lists a stronghold level and whether the low and the high layout accept it. At 5
    // both do, at 12 only the high one does, and at 35, above both ranges, the high one still
    // does.
    const std::pair<int, std::array<bool, 2>> cases[] = {{5, {true, true}}, {12, {false, true}}, {35, {false, true}}};
    for (const auto& [level, passes] : cases) {
        syncBuilding(1, "building_u_stronghold", level);
        EXPECT_EQ(game.meetStrongholdLevelRequirement(low), passes[0]) << level;
        EXPECT_EQ(game.meetStrongholdLevelRequirement(high), passes[1]) << level;
    }
    // A missing layout is refused, not dereferenced.
    EXPECT_FALSE(game.meetStrongholdLevelRequirement(nullptr));
}

TEST_F(CasinoTest, AnEventCellIsGoldAndCountsDownUntilItsEventEnds) {
    syncBuilding(1, "building_u_stronghold", 1);
    syncRecord("gameevents", "44", {{"event_id", 44}, {"end_time", kNow + 90}, {"start_time", kNow - 10}});
    syncRecord("gameevents", "45", {{"event_id", 45}, {"end_time", kNow - 5}, {"start_time", kNow - 100}});
    // An event that ended 5 seconds ago gives a negative time, so callers must compare with 0 and
    // not treat the result as a duration. An event id of 0 gives plain 0.
    EXPECT_NEAR(EmpireCas::GetEventRemainingTime(45, EmpireCas::kRegularEvent), -5, 0.01);
    EXPECT_EQ(EmpireCas::GetEventRemainingTime(0, EmpireCas::kRegularEvent), 0);
    const CasSpinLayout& relic = *CasSpinLayout::GetByUID("cas_layout_relic");
    const CasinoGame& locked = *CasinoGame::GetByUID("casino_game_relic");

    // At stronghold level 1 this game is locked. The cell still shows its running event's timer,
    // and the lock text appears in place of the way in.
    const std::string running = CasinoRootVariant::GetLayoutRml(relic, locked, 44, 1).str();
    EXPECT_THAT(running, testing::HasSubstr("title_gold"));
    EXPECT_THAT(running, testing::HasSubstr("id='timer_3'"));
    EXPECT_THAT(running, testing::HasSubstr("LockEnterCasinoLayout"));
    EXPECT_THAT(running, testing::Not(testing::HasSubstr("bot_info_l vertical_align hide")));
    const std::string ended = CasinoRootVariant::GetLayoutRml(relic, locked, 45, 1).str();
    EXPECT_THAT(ended, testing::HasSubstr("title_gold"));
    // After the end the cell keeps its gold title and loses only the countdown.
    EXPECT_THAT(ended, testing::Not(testing::HasSubstr("timer_3")));
}

class CasinoPagesTest : public CasinoTest {
protected:
    // The free spin was used just now, so a spin on this page has to be paid for. The page is
    // opened directly, without going through the root.
    void openSpinPage() {
        casino({{"spin_last_free_ts", kNow}});
        syncBuilding(1, "building_u_stronghold", 2);
        screen.open(CasinoScreens::kSpin, {{"layout_id", 1}});
        client.frames(2);
    }

    /// The casino building's page, with its layout request on the way.
    void openRoot() {
        casino();
        syncBuilding(1, "building_u_stronghold", 2);
        SceneManager::GetInstance().initializeManagedScenes();
        SceneManager::ShowDefaultScene();
        client.advance(1.1);
        // The building and its own feature are in place before the page is asked for; the feature
        // set by the base fixture covers the casino itself. The one frame at the end leaves the
        // layout request unanswered, so each test decides its outcome.
        syncBuilding(6, "building_u_casino", 1);
        setFeature("CasBuildingFeature");
        BuildingDocuments::TryShow("building_u_casino");
        client.frame();
    }
};

TEST_F(CasinoPagesTest, TheRootOffersTheServersLayoutsThatFitTheStronghold) {
    openRoot();
    ASSERT_TRUE(screen.isOpen(CasinoScreens::kRoot));
    int offeredToLater = 0;
    // Joins the request that the page has already sent instead of starting another, which the
    // count of 1 further down confirms. The callback writes to a local variable, so the answer has
    // to come before the test ends.
    EmpireCas::RequestValidLayouts([&](const Value& offered) { offeredToLater = int(offered["layouts"_k].size()); });
    client.server()
        .next("cas/get_layout_list")
        .answer({{"layouts", Value::list({{{"layout_id", 1}}, {{"layout_id", 2}}, {{"layout_id", 3}}})}});
    client.frames(2);
    EXPECT_EQ(offeredToLater, 3) << "a caller that asked while the request was out hears its answer";
    EXPECT_TRUE(screen.find("casino_cell_1"));
    EXPECT_TRUE(screen.find("casino_cell_2")) << "the top layout is offered to all";
    EXPECT_TRUE(screen.find("casino_cell_3"));
    EXPECT_THAT(screen.text("casino_cell_1"), testing::HasSubstr("Wheel of Fortune"));
    EXPECT_THAT(screen.text("casino_cell_2"), testing::HasSubstr("Grand Wheel")) << "each board has its own name";
    EXPECT_TRUE(screen.hasClass("casino_cell_3", "menu_themecell"));
    EXPECT_EQ(client.server().count("cas/get_layout_list"), 1);
    // The rewards button keeps off the game's art, and the price and lock lines beside it stay whole.
    EXPECT_FALSE(screen.overlap("casino_rewards_1", "casino_enter_1"));
    EXPECT_TRUE(screen.isUncovered("casino_rewards_1"));
    EXPECT_TRUE(screen.isUncovered("casino_enter_1"));
    screen.shoot("casino_root_cells");

    screen.tap("casino_enter_1");
    client.frames(2);
    EXPECT_TRUE(screen.isOpen(CasinoScreens::kSpin));
}

TEST_F(CasinoPagesTest, AFailedLayoutRequestSaysWhyAndCanBeTriedAgain) {
    openRoot();
    ASSERT_TRUE(screen.isOpen(CasinoScreens::kRoot));
    EXPECT_TRUE(screen.isVisible("casino_loading"));
    client.server().next("cas/get_layout_list").drop();
    client.frames(2);
    EXPECT_FALSE(screen.isVisible("casino_loading")) << "the page does not wait for ever";
    ASSERT_TRUE(screen.isVisible("casino_failed"));
    EXPECT_THAT(screen.text("casino_failed_reason"), testing::HasSubstr("cannot be reached"));
    // The flag must be cleared on failure, or the retry would only wait for a request that is
    // already over.
    EXPECT_FALSE(EmpireCas::current()->requesting_layout);
    ASSERT_TRUE(Popup::GetPopup(CommonPopups::kErrorPopup)) << "the failure is reported as for any request";
    Popup::Close(CommonPopups::kErrorPopup);
    client.frames(2);
    screen.shoot("casino_layouts_failed");

    screen.tap("casino_retry_btn");
    client.frames(2);
    EXPECT_TRUE(screen.isVisible("casino_loading"));
    EXPECT_FALSE(screen.isVisible("casino_failed"));
    client.server().next("cas/get_layout_list").fail("");
    client.frames(2);
    EXPECT_EQ(screen.text("casino_failed_reason"), "That could not be done. Please try again later.")
        << "a refusal without a reason still says something";
    Popup::Close(CommonPopups::kErrorPopup);
    client.frames(2);

    screen.tap("casino_retry_btn");
    client.frames(2);
    client.server().next("cas/get_layout_list").answer({{"layouts", Value::list({{{"layout_id", 1}}})}});
    client.frames(2);
    EXPECT_FALSE(screen.isVisible("casino_loading"));
    EXPECT_FALSE(screen.isVisible("casino_failed"));
    EXPECT_TRUE(screen.find("casino_cell_1"));
    // The first request and the two retries: each retry sends a new request because the one before
    // it had ended.
    EXPECT_EQ(client.server().count("cas/get_layout_list"), 3);
}

TEST_F(CasinoPagesTest, ARootOpenedWhileAnEarlierRequestIsOutHearsThatRequest) {
    // Closes the root and opens it again, leaving the new page in its loading state. A failed
    // ASSERT in here leaves only the lambda, so the test itself goes on after it.
    const auto reopen = [&] {
        screen.document(CasinoScreens::kRoot)->Close();
        client.frame();
        BuildingDocuments::TryShow("building_u_casino");
        client.frames(2);
        ASSERT_TRUE(screen.isOpen(CasinoScreens::kRoot));
        EXPECT_TRUE(screen.isVisible("casino_loading"));
    };
    openRoot();
    reopen();
    EXPECT_EQ(client.server().count("cas/get_layout_list"), 1) << "one request at a time";
    // The request came from a page that is now closed, yet its answer fills the page that replaced
    // it.
    client.server().next("cas/get_layout_list").answer({{"layouts", Value::list({{{"layout_id", 1}}})}});
    client.frames(2);
    EXPECT_FALSE(screen.isVisible("casino_loading"));
    EXPECT_TRUE(screen.find("casino_cell_1"));
    EXPECT_EQ(client.server().count("cas/get_layout_list"), 1);
    // The waiters are emptied once served, including the closed page's, so a later answer is not
    // delivered to them again.
    EXPECT_TRUE(EmpireCas::current()->layout_waiters.empty());

    // A failure reaches the page that came after the one that asked, and the player hears of it once.
    reopen();
    // The first reopening sends request 2, since request 1 was answered. The second reopening
    // finds it still out and joins it, so the count stays at 2.
    reopen();
    EXPECT_EQ(client.server().count("cas/get_layout_list"), 2);
    client.server().next("cas/get_layout_list").drop();
    client.frames(2);
    EXPECT_FALSE(screen.isVisible("casino_loading"));
    EXPECT_TRUE(screen.isVisible("casino_failed"));
    EXPECT_FALSE(EmpireCas::current()->requesting_layout);
    ASSERT_TRUE(Popup::GetPopup(CommonPopups::kErrorPopup));
    Popup::Close(CommonPopups::kErrorPopup);
    client.frames(2);
    // The popup stays away after being closed, although more than one page had waited for the
    // failed request.
    EXPECT_FALSE(Popup::GetPopup(CommonPopups::kErrorPopup));

    screen.tap("casino_retry_btn");
    client.frames(2);
    client.server().next("cas/get_layout_list").answer({{"layouts", Value::list({{{"layout_id", 1}}})}});
    client.frames(2);
    EXPECT_TRUE(screen.find("casino_cell_1"));
    EXPECT_EQ(client.server().count("cas/get_layout_list"), 3);
}

TEST_F(CasinoPagesTest, ASpinShowsTheCellThatTheServerChose) {
    openSpinPage();
    screen.tap("casino_spin_btn");
    client.frame();
    EXPECT_TRUE(EmpireCas::IsSpinning());
    // The request is kept by reference so that it can be answered later, after the lights have run
    // for 3 seconds without it.
    auto& spin = client.server().next("cas/spin");
    EXPECT_EQ(spin.params["layout_id"].integer(), 1);
    client.advance(3);
    EXPECT_FALSE(screen.isVisible("casino_result")) << "the lights run until the answer";
    EXPECT_TRUE(EmpireCas::IsSpinning());

    // The second argument carries the record changes that arrive with the prize: the spin count
    // and the lower favor.
    spin.answer({{"prize_index", 3}, {"uid", "pi_speedup_15m"}, {"amount", 1}},
                {{"EmpireCas", {{"100", {{"spins", 1}}}}}, {"user", {{"100", {{"favor", 980}}}}}});
    // The lights do not stop the moment the answer arrives; they need this time to come to rest on
    // the chosen cell.
    client.advance(2);
    EXPECT_FALSE(EmpireCas::IsSpinning());
    EXPECT_TRUE(screen.isVisible("casino_result"));
    EXPECT_TRUE(screen.hasClass("casino_prize_3", "casino_lit"));
    // Exactly one cell stays lit, so the running lights have left no other cell marked.
    EXPECT_EQ(screen.visibleWithClass("casino_lit").size(), 1u);
}

TEST_F(CasinoPagesTest, ARefusedSpinChangesNothing) {
    openSpinPage();
    const double gold = Currency::GetByUID("cur_favor")->getCount();
    // Queued before the spin, while the second "payout" is queued during it. Both must wait for
    // the stop that follows the refusal, and each must run once.
    EmpireCas::RunAfterSpinningStop(note("payout"));
    screen.tap("casino_spin_btn");
    client.frame();
    EmpireCas::RunAfterSpinningStop(note("payout"));
    client.server().next("cas/spin").fail("not_enough_favor");
    // Half a second is enough for the refusal to end the spin, but too short for the second of
    // delay before queued work runs.
    client.advance(0.5);
    EXPECT_FALSE(EmpireCas::IsSpinning());
    EXPECT_FALSE(screen.isVisible("casino_result"));
    EXPECT_TRUE(screen.visibleWithClass("casino_lit").size() <= 1);
    // The balance equals the one read before the tap, so a refused spin leaves no price deducted.
    EXPECT_EQ(Currency::GetByUID("cur_favor")->getCount(), gold);
    client.advance(1);
    EXPECT_EQ(ran, (Texts{"payout", "payout"}));
}

TEST_F(CasinoPagesTest, AnAnswerThatNamesNoCellEndsTheSpinWithoutAResult) {
    openSpinPage();
    EmpireCas::RunAfterSpinningStop(note("payout"));
    screen.tap("casino_spin_btn");
    client.frame();
    // The answer names a prize and an amount but no prize_index, so there is no cell on which the
    // lights could stop.
    client.server().next("cas/spin").answer({{"uid", "cur_food"}, {"amount", 2000}});
    client.advance(2);
    EXPECT_FALSE(EmpireCas::IsSpinning()) << "the lights do not run on for ever";
    EXPECT_FALSE(screen.isVisible("casino_result"));
    EXPECT_FALSE(screen.hasClass("casino_spin_btn", "disabled")) << "another spin may be tried";
    // Allows for the delay after the stop, so the queued work has run even though no result was
    // shown.
    client.advance(1.1);
    EXPECT_EQ(ran, Texts{"payout"});
}

TEST_F(CasinoPagesTest, LeavingMidSpinLetsTheWaitingWorkRun) {
    openSpinPage();
    screen.tap("casino_spin_btn");
    client.frame();
    EmpireCas::RunAfterSpinningStop(note("payout"));
    // Closing the page has to end the spin itself, because no page is left to run the lights to a
    // stop.
    screen.document(CasinoScreens::kSpin)->Close();
    client.frame();
    EXPECT_FALSE(EmpireCas::IsSpinning());
    // The answer arrives after the page has gone. It must neither start the spin again nor add a
    // second run of the waiting work, which is why the list below holds a single entry.
    client.server().next("cas/spin").answer({{"prize_index", 1}, {"uid", "cur_food"}, {"amount", 2000}});
    client.advance(1.1);
    EXPECT_EQ(ran, Texts{"payout"});
}

} // namespace
} // namespace veldrane
