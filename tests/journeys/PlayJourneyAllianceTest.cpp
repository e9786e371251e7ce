#include "support/PlayJourney.h"

// The play of a new player by taps alone: the alliance and its rallies.

namespace veldrane {
namespace {

/// Turns of the kingdom's bots, taken one after another, within which those of the player's alliance have each had one.
constexpr int kBotTurns = 100;

/// A player joins an alliance by its tag, opens the gifts that its members send, asks it for help and talks in its
/// chat.
TEST_F(PlayJourney, ThePlayerJoinsAnAllianceByItsTagOpensItsGiftsAsksForHelpAndChats) {
    joinIronWardens();
    for (const char* tab : {"tab_members", "tab_helps", "tab_wars"}) {
        press(tab);
        client.advance(1);
        screen.shoot(std::string("play_alliance_") + tab);
        EXPECT_FALSE(showsPlaceholder()) << tab;
    }
    // The members' gifts come as the alliance's bots take their turns, each sending one to every other member. The
    // turns are taken here one after another: a clock made to race for them outran the gifts' day on a busy machine,
    // where the bots take few turns a second, so that the first gift had gone before a second came.
    press("tab_gifts");
    const auto giftsShown = [&] { return screen.childTexts("gift_list").size(); };
    for (int turn = 0; turn < kBotTurns && giftsShown() < 2; ++turn) {
        const Value acts = journey.sandbox.kingdom({{"act", 0}, {"move", "send_gifts"}})["acts"];
        if (!acts.at(acts.size() - 1)["refused"].truthy())
            (void)client.runUntil([&] { return giftsShown() >= 2; }, 1);
    }
    ASSERT_TRUE(client.runUntil([&] { return giftsShown() >= 2; }))
        << "gifts held " << EmpireAllianceGift::GetAllNonInactive().size() << ", shown "
        << screen.childTexts("gift_list").size() << ", gifts tab chosen " << screen.hasClass("tab_gifts", "selected")
        << ", over " << strings::join(screen.documents(), ", ");
    client.advance(1);
    screen.shoot("play_alliance_gifts");
    // One gift opened shows what it held; the rest open in batches.
    const Ref<EmpireGift> gift = EmpireAllianceGift::GetAllNonInactive().begin()->second;
    press(fmt::format("gift_{}_{}/open", gift->getGroupId().text(), gift->getAwardedGiftId().text()));
    ASSERT_TRUE(reaches("random_chest_popup.rml"));
    EXPECT_FALSE(screen.childTexts("rows").empty()) << "the opened gift shows nothing received";
    screen.shoot("play_alliance_gift_opened");
    press("ok");
    // Another is discarded unopened, and its row goes.
    ASSERT_FALSE(EmpireAllianceGift::GetAllNonInactive().empty());
    {
        const Ref<EmpireGift> discarded = EmpireAllianceGift::GetAllNonInactive().begin()->second;
        const std::string row =
            fmt::format("gift_{}_{}", discarded->getGroupId().text(), discarded->getAwardedGiftId().text());
        // A discard that the server fails keeps the gift and its row, for another try.
        journey.sandbox.fail({.match = "gift/clear_alliance_gift", .count = 1});
        press(row + "/clear");
        ASSERT_TRUE(reaches("error_popup.rml"));
        Popup::Close("error_popup.rml");
        ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("error_popup.rml"); }));
        EXPECT_TRUE(EmpireAllianceGift::GetAllNonInactive().contains(discarded->key()));
        ASSERT_TRUE(client.runUntil([&] { return screen.isUncovered(row + "/clear"); }));
        press(row + "/clear");
        ASSERT_TRUE(client.runUntil([&] { return screen.find(row) == nullptr; }));
        EXPECT_EQ(asked("gift/clear_alliance_gift"), 2);
    }
    if (!screen.isVisible("gifts_empty")) {
        press("gifts_open_all");
        ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("gifts_empty"); }));
        EXPECT_GE(asked("gift/open_all_alliance_gifts"), 1) << "the gifts open in batches";
        // What they held shows in one popup.
        ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("random_chest_popup.rml"); }));
        screen.tap("ok");
        ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("random_chest_popup.rml"); }));
    }
    leave("alliance.rml");

    // A member's building work asks the alliance for help from the timer bar.
    startBarracks();
    ASSERT_TRUE(client.runUntil([] { return at(kPlot) && at(kPlot)->isInProgress() && isIdle(kPlot); }));
    lengthenWork(kPlot, 3600);
    ASSERT_EQ(screen.text("timer_button_1"), localize("timer_help_button"));
    ASSERT_TRUE(screen.hasClass("timer_button_1", "gold_btn"));
    press("timer_button_1");
    // Once asked, the button speeds the work up instead.
    ASSERT_TRUE(client.runUntil([&] { return !screen.hasClass("timer_button_1", "gold_btn"); }));
    EXPECT_EQ(asked("alliance/help_request"), 1);
    screen.shoot("play_help_asked");

    press("chat_bar");
    ASSERT_TRUE(client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "Chat"; }));
    // A tab's count of unread messages stands clear of its name.
    if (screen.isVisible("badge_alliance"))
        EXPECT_FALSE(screen.overlap("badge_alliance", "tab_label_alliance"));
    press("tab_alliance");
    client.advance(1);
    screen.type("input", "Hello, wardens");
    press("send_button");
    ASSERT_TRUE(client.runUntil([&] { return screen.text("chat_msgs").find("Hello, wardens") != std::string::npos; }));
    screen.shoot("play_chat");
}

/// A player who joins an alliance of bots sees one of them ask for help with its work, helps from the helps tab, and
/// the ally's work ends a minute sooner, the help counted and paid in loyalty.
TEST_F(PlayJourney, TheNewMemberHelpsWithAnAllysWorkFromTheHelpsTab) {
    joinIronWardens();
    press("tab_helps");
    const double now = journey.sandbox.holdClock();
    const auto offered = [] {
        const Value helps = AllianceController::GetInstance().record()["help_requests"_k];
        return helps.isTable() && !helps.empty();
    };
    for (int turn = 0; turn < kBotTurns && !offered(); ++turn) {
        journey.sandbox.kingdom({{"act", 0}, {"move", "upgrade"}});
        (void)client.runUntil(offered, 0.2);
    }
    ASSERT_TRUE(client.runUntil(offered)) << "no ally asked for help";
    Value help;
    for (const auto& [helpId, entry] : AllianceController::GetInstance().record()["help_requests"_k].fields())
        help = help.isPresent() ? help : entry;
    const std::string row = "help_" + help["help_id"_k].text();
    ASSERT_TRUE(client.runUntil([&] { return screen.isUncovered(row); })) << "the ally's ask is not on the tab";
    EXPECT_EQ(help["help_type"_k], 1) << "an ally's upgrade";
    screen.shoot("play_alliance_ally_asks");

    const std::int64_t self = User::current()->id();
    // A help's id names its owner, its type and its item: "user_type_item".
    const std::string helpId = help["help_id"_k].text();
    const std::int64_t ally = Value(helpId.substr(0, helpId.find('_'))).integer64();
    const std::string slot = "1." + help["item_id"_k].text();
    const Key work(slot);
    const double ends = journey.sandbox.savedPlayer(ally)["records"]["building"][work]["ends"].number();
    ASSERT_GT(ends, now) << "the ally's work has ended";
    press("help_all");
    ASSERT_TRUE(client.runUntil([&] { return screen.find(row) == nullptr; })) << "a help given is offered still";
    EXPECT_EQ(asked("alliance/help_all"), 1);
    EXPECT_EQ(journey.sandbox.savedPlayer(ally)["records"]["building"][work]["ends"].number(), std::max(now, ends - 60))
        << "the help took a minute off the ally's work";
    EXPECT_EQ(journey.sandbox.savedPlayer(self)["records"]["empire"]["1"]["loyalty"].number(), 10)
        << "the help is paid in loyalty";
    screen.shoot("play_alliance_ally_helped");
    journey.sandbox.holdClock(false);
}

/// A member leads a rally of its alliance on a rival's city: the rally forms at the player's city, stands among the
/// alliance's wars, sets out once its time is up, fights and reports its battle.
TEST_F(PlayJourney, ThePlayerLeadsARallyOnARivalCityAndReadsItsReport) {
    joinIronWardens();
    leave("alliance.rml");
    enterWorld();
    // The back key leaves the rally's formation for the map without declaring anything.
    tapOnMap(nearestTile(isRivalCity));
    tapRadial("Rally");
    ASSERT_TRUE(reaches("march_v2.rml"));
    leave("march_v2.rml");
    ASSERT_TRUE(client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "Field"; }));
    EXPECT_FALSE(marching("war"));
    client.advance(0.5);
    tapOnMap(nearestTile(isRivalCity));
    tapRadial("Rally");
    ASSERT_TRUE(reaches("march_v2.rml"));
    press("max_btn");
    screen.shoot("play_rally_formation");
    // The rally's time is chosen among the options, the last tab, the first one that the player may take to begin
    // with.
    press("tab_" + std::to_string(MarchDeploy::Tabs().size()));
    EXPECT_TRUE(screen.isVisible("rally_time_block"));
    EXPECT_TRUE(screen.hasClass("rally_time_1", "selected"));
    // A tap on another time moves the choice there, and one on the first brings it back.
    press("rally_time_2");
    EXPECT_TRUE(screen.hasClass("rally_time_2", "selected"));
    EXPECT_FALSE(screen.hasClass("rally_time_1", "selected"));
    press("rally_time_1");
    EXPECT_TRUE(screen.hasClass("rally_time_1", "selected"));
    EXPECT_FALSE(screen.hasClass("rally_time_2", "selected"));
    screen.shoot("play_rally_time");
    sendMarch();
    ASSERT_TRUE(client.runUntil([&] { return marching("war") && !screen.isOpen("march_v2.rml"); }))
        << "the formation closes on the news of the leader's march";
    EXPECT_FALSE(screen.isOpen("error_popup.rml"));
    client.advance(1);
    screen.shoot("play_rally_forming");

    // The rally's march is the city's war on a rival city, not on a creature's city or a tile's expansion: while it
    // gathers, a peace shield from the bag says why it can't be raised, stays in the bag and asks nothing of the
    // kingdom.
    {
        const double shields = owned("pi_truce_8h");
        ASSERT_GE(shields, 1);
        press("nav_items");
        press("my_items_tab");
        press("combat_tab");
        for (int drag = 0; drag < 20 && !screen.find("use_btn_pi_truce_8h"); ++drag) {
            screen.drag("store_table", {0, drag < 5 ? 300.0f : -300.0f});
            client.advance(0.5);
        }
        press("use_btn_pi_truce_8h");
        ASSERT_TRUE(reaches("ok_popup.rml"));
        EXPECT_EQ(screen.text("description"), localize("buff_offensive_armies_out"));
        screen.shoot("play_shield_refused_during_rally");
        press("ok");
        ASSERT_TRUE(client.settle());
        EXPECT_EQ(owned("pi_truce_8h"), shields);
        EXPECT_EQ(asked("inventory/use_buff_item"), 0);
        EXPECT_TRUE(marching("war")) << "the rally still gathers";
        leave("item_store2.rml");
    }

    press("nav_alliance");
    ASSERT_TRUE(reaches("alliance.rml"));
    // The wars tab counts the rally as the server does.
    EXPECT_TRUE(client.runUntil([&] { return screen.isVisible("wars_badge") && screen.text("wars_badge") == "1"; }))
        << screen.text("wars_badge");
    press("tab_wars");
    ASSERT_TRUE(client.runUntil([&] { return ledRally() != nullptr; }));
    const std::string row = fmt::format("war_{}_{}", ledRally()->getAllianceId(), ledRally()->war_id());
    // The list is fetched again behind its spinner.
    ASSERT_TRUE(client.runUntil([&] { return screen.isUncovered(row); }));
    client.advance(0.5);
    screen.shoot("play_alliance_rallies");
    press(row);
    ASSERT_TRUE(reaches("alliance_war.rml"));
    client.advance(1);
    screen.shoot("play_rally");
    EXPECT_TRUE(screen.isVisible("attack_now"));
    EXPECT_FALSE(screen.isVisible("join_rally")) << "the leader is in its own rally";
    EXPECT_EQ(screen.text("war_places"), localize("alliance_war_places", {{"count", 1}, {"open", 1}}));
    // The next place of the rally opens for the commission that the player holds from the start.
    const FavorItem* commission = FavorItem::GetByUID("pi_rally_commission");
    ASSERT_NE(commission, nullptr);
    EXPECT_EQ(screen.text("war_next_place"),
              localize("alliance_war_next_place",
                       {{"count", 1}, {"item", localize(commission->getName())}, {"held", commission->getCount()}}));
    // Without a bonus that shortens the gathering, attack-now waits for the rally's time, as the page says; the tap
    // sends nothing, and tells of the march research that would shorten it, whose button leads to the academy, which
    // this city has yet to build.
    {
        // The page counts down once a second, so it may be a second behind the war.
        const double wait = ledRally()->attackNowAvailableIn();
        const auto says = [&](double seconds) {
            return screen.text("war_attack_wait") ==
                   localize("alliance_war_attack_now_in", {{"time", NumberFormatter::formatTimer(seconds)}});
        };
        EXPECT_TRUE(wait > 0 && (says(wait) || says(wait + 1))) << screen.text("war_attack_wait");
    }
    press("attack_now");
    ASSERT_TRUE(reaches("confirm_popup.rml"));
    EXPECT_EQ(screen.text("description"),
              localize("alliancewar_attack_now_need_research",
                       {{"research_name", localize("research_c_rallytimereduction_research_name")}}));
    EXPECT_EQ(screen.text("ok"), localize("go_research_btn"));
    client.advance(0.5);
    screen.shoot("play_rally_attack_now_research");
    press("ok");
    ASSERT_TRUE(reaches("error_popup.rml"));
    EXPECT_EQ(screen.text("title"), localize("more_requirement_academy_title"));
    leave("error_popup.rml");
    EXPECT_EQ(asked("alliance_war/attack_now"), 0);
    EXPECT_TRUE(screen.isOpen("alliance_war.rml"));

    // Once its time is up it sets out, and the page follows it to the battle, after which the page closes.
    journey.sandbox.advanceClock(ledRally()->getRemainingTime() + 1);
    ASSERT_TRUE(client.runUntil([&] { return screen.text("war_status") == localize("rallypoint_marching"); }));
    EXPECT_FALSE(screen.isVisible("attack_now"));
    client.advance(1);
    screen.shoot("play_rally_marching");
    journey.sandbox.advanceClock(ledRally()->getRemainingTime() + 1);
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("alliance_war.rml"); }));
    ASSERT_TRUE(client.runUntil([] {
        return std::ranges::any_of(Army::GetAll(), [](const Ref<Army>& march) {
            return march->isWarType() && march->isReturning() && Army::IsBattleOutcome(march->text("outcome"_k));
        });
    })) << "the rally fought and turns home";
    leave("alliance.rml");

    readNewestReport("battle_report.rml", "play_rally");
    EXPECT_FALSE(screen.text("attacker_troops").empty());
    leave("battle_report.rml");
    expectSettledOnceAnswered();
}

/// The leader calls off a rally from its page while it gathers: the page asks first and closes once the kingdom has
/// ended the rally, whose troops are home again.
TEST_F(PlayJourney, TheLeaderCallsOffARallyFromItsPageWhileItGathers) {
    joinIronWardens();
    leave("alliance.rml");
    ASSERT_NO_FATAL_FAILURE(sendRallyAndOpenItsPage());
    tapWhenShown("cancel_rally");
    ASSERT_TRUE(reaches("confirm_popup.rml"));
    EXPECT_EQ(screen.text("description"), localize("armies_cancel_popup_description"));
    client.advance(0.5);
    screen.shoot("play_rally_call_off");
    press("ok");
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("alliance_war.rml") && !ledRally() && !marching("war"); }))
        << "the page closes with the rally";
    EXPECT_EQ(asked("alliancewar/cancel_war"), 1);
    EXPECT_FALSE(screen.isVisible("wars_badge")) << "no rally is left to count";
    leave("alliance.rml");
    expectSettledOnceAnswered();
}

/// Once the player's research shortens the gathering of its rallies, the leader sends a rally before its time is up:
/// attack-now opens when the shortened time has passed, asks first, and the rally sets out.
TEST_F(PlayJourney, TheLeaderSendsARallyEarlyOnceItsResearchShortensTheGathering) {
    joinIronWardens();
    leave("alliance.rml");
    // The research that halves the gathering ends.
    journey.sandbox.setRecords(User::current()->id(),
                               {{"research", {{"2008", {{"level", 1}, {"starts", 1}, {"ends", 2}}}}}});
    ASSERT_TRUE(client.runUntil([] { return EmpireResearch::GetLevel("research_c_rallytimereduction") == 1; }));
    ASSERT_TRUE(client.runUntil([] { return City::current()->getCityBonus("time_reduction_rally") == 0.5; }));
    ASSERT_NO_FATAL_FAILURE(sendRallyAndOpenItsPage());
    const std::string row = fmt::format("war_{}_{}", ledRally()->getAllianceId(), ledRally()->war_id());
    // The page counts down to half the gathering.
    const double length = ledRally()->timer_end() - ledRally()->timer_start();
    ASSERT_GT(length, 0);
    EXPECT_NEAR(ledRally()->attackNowAvailableIn(), ledRally()->getRemainingTime() - length / 2, 1);
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("war_attack_wait"); }));
    // Once half of it has passed the wait is over, though the rally still gathers.
    {
        const double wait = ledRally()->attackNowAvailableIn() + 1;
        journey.sandbox.advanceClock(wait);
    }
    // The client learns the kingdom's time from its next answer: the page, opened again, asks for the rally.
    leave("alliance_war.rml");
    ASSERT_TRUE(client.runUntil([&] { return screen.isUncovered(row); }));
    press(row);
    ASSERT_TRUE(reaches("alliance_war.rml"));
    ASSERT_TRUE(client.runUntil([&] { return !screen.isVisible("war_attack_wait"); }, 10))
        << screen.text("war_attack_wait") << " in " << ledRally()->attackNowAvailableIn() << " of "
        << ledRally()->getRemainingTime() << " s left, bonus " << ledRally()->attackNowBonus();
    ASSERT_TRUE(ledRally()->inRallyState());
    EXPECT_GT(ledRally()->getRemainingTime(), 0);
    tapWhenShown("attack_now");
    ASSERT_TRUE(reaches("confirm_popup.rml"));
    EXPECT_EQ(screen.text("description"), localize("alliancewar_attack_now_confirm"));
    EXPECT_EQ(asked("alliance_war/attack_now"), 0) << "nothing is sent before the player confirms";
    client.advance(0.5);
    screen.shoot("play_rally_attack_now");
    press("ok");
    ASSERT_TRUE(client.runUntil([&] { return screen.text("war_status") == localize("rallypoint_marching"); }));
    EXPECT_EQ(asked("alliance_war/attack_now"), 1);
    EXPECT_FALSE(screen.isVisible("attack_now"));
    EXPECT_FALSE(screen.isOpen("error_popup.rml"));
    journey.sandbox.advanceClock(ledRally()->getRemainingTime() + 1);
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("alliance_war.rml"); }));
    leave("alliance.rml");
    expectSettledOnceAnswered();
}

} // namespace
} // namespace veldrane
