#include "support/EventJourney.h"

// Events: a battle's points and place in a solo event, and an event's note.

namespace veldrane {
namespace {

/// The sandbox's solo event matches the player, who gains its points by defeating a creature, and the leaderboard,
/// ranked by the server among the bots, shows the rise on the next look.
TEST(EventJourney, ABattleRaisesThePlayersPointsAndPlaceInASoloEvent) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    // The first end of a kingdom run after the journey began.
    const double firstRunEnd = [&] {
        const double began = journey.sandbox.advanceClock(0);
        return (std::floor((began - kKingdomEnd) / kDay) + 1) * kDay + kKingdomEnd;
    }();
    const auto soloEvent = [] { return GameEventSolo::GetFirstRunningEvent(GameEvents::kIsSoloEvent); };
    ASSERT_TRUE(journey.client.runUntil([&] { return bool(soloEvent()); }));
    const Ref<GameEventSolo> event = soloEvent();
    EXPECT_EQ(event->category(), "kill_elite_3");
    // The event's twin matches nobody and is never listed.
    for (const Ref<GameEventSolo>& each : GameEventSolo::GetAllSorted())
        EXPECT_EQ(each->category().find("not_found"), std::string::npos);

    // The bots build, train and fight too, and score as the player does.
    journey.sandbox.kingdom({{"paused", true}});
    for (int turn = 0; turn < 60; ++turn)
        journey.sandbox.kingdom({{"act", 0}});
    const auto [rankBefore, pointsBefore] = myPlace(journey, event->event_id());
    EXPECT_EQ(pointsBefore, "0");
    EXPECT_GT(std::stoi(rankBefore), 1);

    const std::optional<Value> creature = findCreature(journey);
    ASSERT_TRUE(creature);
    ASSERT_TRUE(strike(journey, *creature));

    const auto [rankAfter, pointsAfter] = myPlace(journey, event->event_id());
    EXPECT_EQ(pointsAfter, "50");
    // A bot's building is worth five points a point of power, so one blow need not pass it; it never costs a place.
    EXPECT_LE(std::stoi(rankAfter), std::stoi(rankBefore));

    // The list shows the event, and its points page the same points.
    GameEvents::openEventListPage({{"province_id", 1}});
    const std::string row = "event_" + std::to_string(event->event_id());
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.find(row) && journey.screen.isVisible(row); }));
    journey.client.frames(3);
    shoot("event_list");
    // A row's arrow is the back icon turned to point on; the other pages' arrows keep their own way.
    const auto arrowTurn = [&](std::string_view holder) {
        const auto arrows = journey.screen.find(holder)->GetElementsByClassName("arrow");
        return arrows.empty() ? std::string("no arrow") : arrows.front()->GetProperty("transform");
    };
    EXPECT_EQ(arrowTurn(row), "rotate(180deg)");
    // Its tabs sort the events by the sample's filter groups: the kingdom's leaves the solo event out.
    ASSERT_TRUE(showsSoon(journey.client, journey.screen, "tab_3"));
    // The solo event's row wears the badge of its one group, the solo tab's.
    const Ref<rml::Element> badges = journey.screen.find("event_badges_" + std::to_string(event->event_id()));
    ASSERT_TRUE(badges);
    ASSERT_EQ(badges->GetNumChildren(), 1u);
    EXPECT_EQ(badges->GetChild(0)->GetAttribute("src"), "event_badge_solo.svg");
    EXPECT_EQ(journey.screen.find("event_tabs")->GetNumChildren(), 4u) << "all, and the three groups";
    journey.screen.tap("tab_3");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.find(row); }));
    EXPECT_TRUE(journey.screen.find("tab_3")->IsClassSet("selected"));
    journey.screen.tap("tab_1");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.find(row) && journey.screen.isVisible(row); }));
    // The kingdom's tab leaves the solo event out again, and the first tab brings every event back.
    journey.screen.tap("tab_3");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.find(row); }));
    journey.screen.tap("tab_all");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.find(row) && journey.screen.isVisible(row); }));
    EXPECT_TRUE(journey.screen.find("tab_all")->IsClassSet("selected"));

    // The list's leaderboards open on an overview: each category of the province's players with its leader. The
    // alliances' tab ranks the kingdom's alliances, and a category opens their ranking, led by the same alliance.
    journey.screen.tap("leaderboards_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen(EventScreens::kLeaderboards); }));
    // A row holds its title alone until the server has ranked its category.
    const auto answered = [&](int group) {
        const std::vector<const LeaderboardCategory*> categories = LeaderboardCategory::GetBy({.group_id = group});
        for (std::size_t index = 0; index < categories.size(); ++index) {
            const std::string id = "lb_category_" + std::to_string(index);
            if (!journey.screen.find(id) || journey.screen.text(id) == localize(categories[index]->text("name"_k)))
                return false;
        }
        return !categories.empty();
    };
    const auto shownCategories = [&] {
        return journey.screen.find("leaderboard_overview")->GetElementsByClassName("menu_cell");
    };
    ASSERT_TRUE(journey.client.runUntil([&] { return answered(0); }));
    EXPECT_EQ(shownCategories().size(), 4u);
    EXPECT_NE(journey.screen.text("lb_category_0").find('['), std::string::npos) << "a bot of an alliance leads";
    journey.client.frames(3);
    shoot("event_leaderboards_overview");
    EXPECT_EQ(arrowTurn("lb_category_0").find("rotate"), std::string::npos) << arrowTurn("lb_category_0");
    journey.screen.tap("lb_group_1");
    ASSERT_TRUE(journey.client.runUntil([&] { return shownCategories().size() == 2u && answered(1); }));
    const std::string leading = journey.screen.text("lb_category_0");
    ASSERT_NE(leading.find(']'), std::string::npos) << leading;
    const std::string tag = leading.substr(leading.find('['), leading.find(']') - leading.find('[') + 1);
    shoot("event_leaderboards_alliances");
    journey.screen.tap(shownCategories().front());
    ASSERT_TRUE(journey.client.runUntil(
        [&] { return journey.screen.isVisible("leaderboard_ranking") && !journey.screen.isVisible("no_rows"); }));
    journey.client.frames(3);
    const std::vector<std::string> places = journey.screen.childTexts("leaderboard_list");
    ASSERT_FALSE(places.empty());
    EXPECT_NE(places.front().find(tag + " "), std::string::npos) << places.front() << " led by " << tag;
    EXPECT_EQ(journey.screen.text("my_rank"), "-") << "the player has no alliance";
    shoot("event_leaderboard_alliance_power");
    popDocument();
    popDocument();
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("quests_btn"); }));

    // The fight also did the daily hunt of the event quests, whose level and then the first milestone of the daily
    // category the player claims from the list's quests. A quest sync that the server fails as the page opens leaves
    // the page as the records stand, the level's claim offered.
    journey.sandbox.fail({.match = "event_quest/sync_quests_status", .count = 1});
    journey.screen.tap("quests_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen(EventScreens::kEventQuests); }));
    ASSERT_TRUE(journey.client.runUntil([] { return NetController::GetInstance().pendingCount() == 0; }));
    EXPECT_FALSE(journey.screen.isOpen("error_popup.rml")) << "the sync is a quiet one";
    ASSERT_TRUE(showsSoon(journey.client, journey.screen, "quest_claim_3_1"));
    journey.client.frames(3);
    shoot("event_quests");
    // A claim that the server fails shows the level claimed only until the failure comes back; then the level offers
    // its claim again, and nothing was paid.
    const double food = EmpireInventory::CountItem("pi_food_1k");
    const auto closeTheError = [&] {
        ASSERT_TRUE(journey.client.runUntil([] { return Popup::GetPopup("error_popup.rml") != nullptr; }));
        Popup::Close("error_popup.rml");
        ASSERT_TRUE(journey.client.runUntil([] { return !Popup::GetPopup("error_popup.rml"); }));
    };
    journey.sandbox.fail({.match = "event_quest/claim_event_quest", .count = 1});
    journey.screen.tap("quest_claim_3_1");
    // On a busy machine the refusal can come back within the tap's own frames; until it does, the level shows claimed.
    EXPECT_TRUE(NetController::GetInstance().pendingCount() == 0 || journey.screen.isVisible("quest_claimed_3_1"))
        << "shown claimed at once";
    closeTheError();
    ASSERT_TRUE(showsSoon(journey.client, journey.screen, "quest_claim_3_1")) << "the refused claim is taken back";
    EXPECT_FALSE(journey.screen.isVisible("quest_claimed_3_1"));
    EXPECT_EQ(EmpireInventory::CountItem("pi_food_1k"), food);
    journey.screen.tap("quest_claim_3_1");
    ASSERT_TRUE(showsSoon(journey.client, journey.screen, "quest_claimed_3_1"));
    EXPECT_TRUE(journey.client.runUntil([&] { return EmpireInventory::CountItem("pi_food_1k") == food + 1; }));
    ASSERT_TRUE(journey.client.runUntil([] {
        return std::ranges::any_of(
            Toasts::getToasts(), [](const Toast& toast) { return toast.unlocalized_title == "quest_reward_received"; });
    }));
    ASSERT_TRUE(showsSoon(journey.client, journey.screen, "milestone_claim_1")) << "the hunt's 20 points reach it";
    // The reward's toast lies over the top of the page for a moment.
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isUncovered("milestone_claim_1"); }));
    // A milestone that the server fails to pay stays to be claimed.
    const double speedups = EmpireInventory::CountItem("pi_speedup_15m");
    journey.sandbox.fail({.match = "event_quest/claim_category_milestone", .count = 1});
    journey.screen.tap("milestone_claim_1");
    closeTheError();
    journey.client.frames(3);
    EXPECT_TRUE(journey.screen.isVisible("milestone_claim_1"));
    EXPECT_EQ(EmpireInventory::CountItem("pi_speedup_15m"), speedups);
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isUncovered("milestone_claim_1"); }));
    journey.screen.tap("milestone_claim_1");
    ASSERT_TRUE(journey.client.runUntil([] {
        return std::ranges::any_of(Toasts::getToasts(), [](const Toast& toast) {
            return toast.unlocalized_title == "milestone_reward_received";
        });
    }));
    EXPECT_TRUE(journey.client.runUntil([&] { return !journey.screen.isVisible("milestone_claim_1"); }))
        << "the next milestone is not reached yet";
    journey.client.frames(3);
    shoot("event_quests_claimed");
    // Every half hour the quests are brought up to date with the server, without the page asking.
    {
        const auto syncs = [&] {
            return std::ranges::count_if(journey.sandbox.requests(), [](const std::string& request) {
                return request.find("event_quest/sync_quests_status") != std::string::npos;
            });
        };
        ASSERT_TRUE(journey.client.runUntil([] { return NetController::GetInstance().pendingCount() == 0; }));
        const auto before = syncs();
        journey.client.skip(EventQuestManager::SYNC_INTERVAL);
        EXPECT_TRUE(journey.client.runUntil([&] { return syncs() > before; })) << "no sync after half an hour";
        ASSERT_TRUE(journey.client.runUntil([] { return NetController::GetInstance().pendingCount() == 0; }));
    }
    // Back to the list by the top bar's arrow: a back press would go to the toasts first.
    journey.screen.tap("nav_back_btn");
    ASSERT_TRUE(journey.client.runUntil([&] {
        return !journey.screen.isOpen(EventScreens::kEventQuests) && journey.screen.isVisible(row);
    })) << strings::join(journey.screen.documents(), ", ");
    journey.screen.tap(row);
    ASSERT_TRUE(journey.client.runUntil(
        [&] { return journey.screen.find("event_score") && journey.screen.text("event_score") == "50"; }));
    journey.client.frames(3);
    shoot("event_points");
    // The open page asks for the points again every few seconds, and so shows a second blow without being reopened.
    const std::optional<Value> second = findCreature(journey);
    ASSERT_TRUE(second);
    ASSERT_TRUE(strike(journey, *second));
    ASSERT_TRUE(journey.client.runUntil(
        [&] { return journey.screen.find("event_score") && journey.screen.text("event_score") == "100"; }));
    EXPECT_EQ(event->getCurrentUserScore(), 100);
    // The page's leaderboard ranks the run's players, the player among them.
    journey.screen.tap("leaderboard_btn");
    ASSERT_TRUE(journey.client.runUntil([&] {
        return journey.screen.isOpen(EventScreens::kLeaderboards) && journey.screen.find("no_rows") &&
               journey.screen.text("no_rows") != localize("leaderboard_loading");
    }));
    EXPECT_FALSE(journey.screen.text("my_rank").empty());
    journey.screen.tap("nav_back_btn");
    ASSERT_TRUE(journey.client.runUntil([&] {
        return !journey.screen.isOpen(EventScreens::kLeaderboards) && journey.screen.isUncovered("history_btn");
    }));
    // The run's whole prize list, every place and its prize, comes on demand; an answer the server fails says so,
    // and the next tap asks again.
    journey.sandbox.fail({.match = "gameevents/get_solo_leaderboard_prizes", .count = 1});
    journey.screen.tap("all_prizes_btn");
    ASSERT_TRUE(showsSoon(journey.client, journey.screen, "all_prizes_failed"));
    EXPECT_FALSE(journey.screen.find("all_prizes_row_1"));
    if (journey.client.runUntil([&] { return journey.screen.isOpen("error_popup.rml"); }, 2))
        journey.screen.tap("ok");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isUncovered("all_prizes_btn"); }));
    journey.screen.tap("all_prizes_btn");
    ASSERT_TRUE(showsSoon(journey.client, journey.screen, "all_prizes_row_3"));
    EXPECT_TRUE(journey.client.runUntil([&] { return journey.screen.isUncovered("all_prizes_row_1"); }))
        << "the list is brought into view";
    EXPECT_FALSE(journey.screen.isVisible("all_prizes_failed"));
    EXPECT_FALSE(journey.screen.isVisible("all_prizes_loading"));
    const std::vector<std::string> allPrizes = journey.screen.childTexts("all_prizes_list");
    ASSERT_EQ(allPrizes.size(), 3u);
    EXPECT_NE(allPrizes[0].find(localize("pi_settlers_chest_name")), std::string::npos) << allPrizes[0];
    EXPECT_NE(allPrizes[2].find(localize("pi_food_1k_name")), std::string::npos) << allPrizes[2];
    journey.client.frames(3);
    shoot("event_all_prizes");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isUncovered("all_prizes_close"); }));
    journey.screen.tap("all_prizes_close");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isVisible("all_prizes_panel"); }));

    // The history lists no run of this type while it goes on. It stays on top as the run ends, so that the points
    // page, which closes when its event expires on top, stays beneath it.
    journey.screen.tap("history_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen(EventScreens::kHistory); }));
    ASSERT_TRUE(showsSoon(journey.client, journey.screen, "no_history"));

    // Once the run is over the sandbox pays its prizes, whose popup comes over the history, and files the run with
    // its leaders in the same tick.
    journey.sandbox.advanceClock(4 * 3600);
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen(GameEvents::kPrizesPopup); }));
    journey.client.frames(3);
    EXPECT_FALSE(journey.screen.text("prize_rank").empty());
    shoot("event_payout");
    journey.screen.tap("ok");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isUncovered("tab_type"); }));
    journey.screen.tap("tab_type");
    ASSERT_TRUE(showsSoon(journey.client, journey.screen, "view_reward_btn_1")) << "the history lists no leader";
    EXPECT_FALSE(journey.screen.isVisible("no_history"));
    EXPECT_FALSE(journey.screen.text("event_startend_time").empty());
    journey.client.frames(3);
    shoot("event_history");

    // The first leader's button shows the prizes that the run paid by place.
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isUncovered("view_reward_btn_1"); }));
    journey.screen.tap("view_reward_btn_1");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen(EventScreens::kHistoryRewards); }));
    ASSERT_TRUE(showsSoon(journey.client, journey.screen, "rewards_list"));
    EXPECT_FALSE(journey.screen.text("rewards_leader").empty());
    // One row for each range of places that the run paid.
    EXPECT_EQ(journey.screen.find("rewards_list")->GetNumChildren(), 3u);
    journey.client.frames(3);
    shoot("event_history_rewards");
    journey.screen.tap("ok");
    EXPECT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen(EventScreens::kHistoryRewards); }));
    leaveTheEventPages(journey);
    ASSERT_FALSE(testing::Test::HasFatalFailure());

    // The kingdom's event of the day runs for six hours between the two provinces; the clock goes on to its next run
    // unless one is under way and the wonders' contention, which takes the city's event icon from six o'clock on, is
    // hours away. A blow scores there too, and the HUD's list leads to the event's points, by the player's own tiers
    // and then the alliance's.
    const double now = journey.sandbox.advanceClock(0);
    const double intoDay = std::fmod(now, kDay);
    if (intoDay < kKingdomStart || intoDay > kKingdomStart + 3 * 3600)
        journey.sandbox.advanceClock(std::fmod(kKingdomStart + 120 - intoDay + kDay, kDay));
    // A run that was under way when the kingdom started has the earlier blows' points already.
    const Value runsBefore = journey.sandbox.savedPlayer(User::current()->id())["records"]["gameeventparticipant"];
    const std::optional<Value> third = findCreature(journey);
    ASSERT_TRUE(third);
    ASSERT_TRUE(strike(journey, *third));
    ASSERT_TRUE(journey.client.runUntil(
        [] { return bool(GameEvents::getFirstActiveEventByType(GameEvents::kEventTypeProvince)); }));
    const Ref<GameEvents> kingdom = GameEvents::getFirstActiveEventByType(GameEvents::kEventTypeProvince);
    const std::string kingdomPoints =
        std::to_string(runsBefore[std::to_string(kingdom->event_id())]["score"].integer() + 50);
    ASSERT_TRUE(journey.client.settle());
    if (journey.screen.isOpen("hero_levelup_popup.rml"))
        journey.screen.tap("ok");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isUncovered("gameevent_hud_btn"); }));
    journey.screen.tap("gameevent_hud_btn");
    const std::string kingdomRow = "event_" + std::to_string(kingdom->event_id());
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isUncovered("tab_3"); }));
    journey.screen.tap("tab_3");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isUncovered(kingdomRow); }));
    EXPECT_EQ(journey.screen.find("event_list")->GetNumChildren(), 1u) << "the kingdom's event alone";
    journey.screen.tap(kingdomRow);
    ASSERT_TRUE(journey.client.runUntil([&] {
        return journey.screen.isOpen(GameEventsDetailsController::kKingdomPointsDocument) &&
               journey.screen.find("tier_1") && journey.screen.text("event_score") == kingdomPoints;
    }));
    EXPECT_EQ(journey.screen.find("kvk_teams")->GetNumChildren(), 2u);
    EXPECT_EQ(journey.screen.text("tier_1"), "50");
    EXPECT_TRUE(journey.screen.find("tier_1")->IsClassSet("reached"));
    journey.client.frames(3);
    shoot("event_kingdom_points");
    journey.screen.tap("tab_alliance_tiers");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.text("tier_1") == "500"; }));
    EXPECT_EQ(journey.screen.text("event_score"), "0") << "the player has no alliance";
    EXPECT_FALSE(journey.screen.find("tier_1")->IsClassSet("reached"));
    journey.screen.tap("tier_1");
    ASSERT_TRUE(showsSoon(journey.client, journey.screen, "tier_rewards_panel"));
    EXPECT_FALSE(journey.screen.text("tier_rewards_title").empty());
    EXPECT_EQ(journey.screen.find("tier_rewards")->GetNumChildren(), 1u);
    shoot("event_kingdom_alliance_tiers");
    // The player's own tiers come back by their tab.
    journey.screen.tap("tab_solo_tiers");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.text("tier_1") == "50"; }));
    EXPECT_EQ(journey.screen.text("event_score"), kingdomPoints);
    // A history that the server fails to send says so, and its tab asks again.
    journey.sandbox.fail({.match = "gameevents/get_event_histories", .count = 1});
    journey.screen.tap("history_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen(EventScreens::kHistory); }));
    ASSERT_TRUE(showsSoon(journey.client, journey.screen, "history_failed"));
    EXPECT_FALSE(journey.screen.isVisible("no_history"));
    if (journey.client.runUntil([&] { return journey.screen.isOpen("error_popup.rml"); }, 2))
        journey.screen.tap("ok");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isUncovered("tab_type"); }));
    journey.screen.tap("tab_type");
    if (journey.sandbox.advanceClock(0) < firstRunEnd)
        EXPECT_TRUE(showsSoon(journey.client, journey.screen, "no_history")) << "no kingdom event has ended yet";
    // The history also has a tab for each category of solo runs that have ended, which lists them.
    ASSERT_TRUE(showsSoon(journey.client, journey.screen, "tab_category_kill"));
    journey.screen.tap("tab_category_kill");
    ASSERT_TRUE(showsSoon(journey.client, journey.screen, "view_reward_btn_1"));
    EXPECT_FALSE(journey.screen.isVisible("no_history"));
    EXPECT_TRUE(journey.screen.find("tab_category_kill")->IsClassSet("selected"));
    shoot("event_history_category");
    leaveTheEventPages(journey);

    // While the kingdom's event runs, the city's event icon tells of it, below the events' button: its popup lists
    // the two kingdoms' teams and leads to the event's points.
    if (SceneManager::GetInstance().getActiveSceneName() != "City")
        journey.screen.tap("nav_scene");
    ASSERT_TRUE(journey.client.runUntil([&] {
        return SceneManager::GetInstance().getActiveSceneName() == "City" &&
               journey.screen.isUncovered("event_icon_btn");
    })) << strings::join(journey.screen.documents(), ", ");
    EXPECT_FALSE(journey.screen.overlap("event_icon_btn", "gameevent_hud_btn"));
    journey.screen.tap("event_icon_btn");
    ASSERT_TRUE(journey.client.runUntil([&] {
        return journey.screen.isOpen("gameeventsv2_kvk_info_popup.rml") && journey.screen.find("kvk_teams") &&
               journey.screen.find("kvk_teams")->GetNumChildren() == 2u;
    })) << strings::join(journey.screen.documents(), ", ");
    journey.client.frames(3);
    shoot("event_kingdom_info");
    journey.screen.tap("kvk_details");
    ASSERT_TRUE(journey.client.runUntil([&] {
        return !journey.screen.isOpen("gameeventsv2_kvk_info_popup.rml") &&
               journey.screen.isOpen(GameEventsDetailsController::kKingdomPointsDocument) &&
               journey.screen.text("event_score") == kingdomPoints;
    }));
    leaveTheEventPages(journey);

    // The prizes came by mail as well: their report lists each by its name.
    ASSERT_TRUE(openInbox(journey.client));
    journey.screen.tap("reports");
    MailData& mail = MailData::GetInstance();
    const auto prizesRow = [&]() -> Ref<rml::Element> {
        for (const Ref<rml::Element>& cell : journey.screen.visibleWithClass("email_cell"))
            if (cell->GetInnerText().find(localize("gameevents_payout_report_subject")) != std::string::npos)
                return cell;
        return nullptr;
    };
    ASSERT_TRUE(journey.client.runUntil([&] {
        return mail.getMailboxName() == "reports" && mail.isMailboxLoaded() && !mail.isMailboxWorking() && prizesRow();
    }));
    // The report names its event, which has ended: its row counts down to nothing and keeps its countdown hidden.
    const Value named = prizeReportPayload(journey.sandbox, Empire::current()->user_id())["event_id"];
    ASSERT_TRUE(named.isText()) << "the kingdom names the event of the prizes";
    const Ref<GameEventSolo> paid = GameEventSolo::Get(named.view());
    ASSERT_TRUE(paid);
    EXPECT_LE(paid->getEndTime(), serverTime());
    const Ref<rml::Element> countdown = prizesRow()->GetElementById("countdown_timer_container");
    ASSERT_TRUE(countdown);
    EXPECT_TRUE(countdown->IsClassSet("hide"));
    EXPECT_FALSE(prizesRow()->getField("event_timer"_k).isPresent()) << "no countdown is left running";
    journey.screen.tap(prizesRow());
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("rewards_report.rml"); }))
        << strings::join(journey.screen.documents(), ", ");
    journey.client.frames(3);
    EXPECT_NE(journey.screen.text("rewards").find(localize("pi_food_1k_name")), std::string::npos)
        << journey.screen.text("rewards");
    shoot("event_rewards_report");
    leaveTheEventPages(journey);

    // Without the beginner's teleport, a tile of the rival team's kingdom is the kingdom event's crossing while the
    // event runs, and the map's menu offers the player's own teleport for it. The player thinks better of it, and
    // keeps the beginner's teleport for the crossing below.
    const std::int64_t player = Empire::current()->user_id();
    const double beginners = EmpireInventory::CountItem("pi_new_epic_teleport");
    ASSERT_GT(beginners, 0);
    journey.sandbox.setRecords(player, {{"EmpireInventory", {{"3403", {{"item_count", 0}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return EmpireInventory::CountItem("pi_new_epic_teleport") == 0; }));
    ASSERT_GT(EmpireInventory::CountItem("pi_advanced_teleport"), 0);
    {
        const TileLocation across = freeLandInTheRivalKingdom(journey);
        ASSERT_EQ(across.province_id, 2);
        const Fields destination(
            {{"province_id", across.province_id}, {"chunk_id", across.chunk_id}, {"id", across.tile_id}});
        EXPECT_EQ(Province::GetTeleportChoice(City::current()->province_id(), destination).choice,
                  Province::kInvadeTeleportChoice)
            << "the event's crossing";
        ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("v_world_tile_popup.rml"); }));
        journey.screen.tap("teleport_btn");
        const auto cancel = [] {
            const Ref<WorldScene> world = WorldScene::GetInstance();
            return WorldRadialMenu::current().as<TeleportMenuRenderer>()
                       ? world->menuLayer()->findNamedSubNode("btn_cancel_radial_Image1")
                       : nullptr;
        };
        ASSERT_TRUE(journey.client.runUntil([&] { return bool(cancel()); }))
            << "the menu opens with no refusal: " << strings::join(journey.screen.documents(), ", ");
        EXPECT_FALSE(journey.screen.isOpen(CommonPopups::kOkPopup));
        journey.client.advance(0.5);
        shoot("event_crossing_by_item");
        input::Input::GetInstance().tap(
            ZRGraphics::windowToDevice(cancel()->getScreenPosition(*WorldScene::GetInstance()->getCamera())));
        ASSERT_TRUE(journey.client.runUntil([] { return !WorldRadialMenu::IsMenuOpen(); }));
        EXPECT_NE(City::current()->map(), across) << "the city stays at home";
    }
    journey.sandbox.setRecords(player, {{"EmpireInventory", {{"3403", {{"item_count", beginners}}}}}});
    ASSERT_TRUE(
        journey.client.runUntil([&] { return EmpireInventory::CountItem("pi_new_epic_teleport") == beginners; }));

    // While the kingdom's event runs, a city that a teleport takes into the other team's kingdom is there on a
    // warrant: when the run ends the city is sent home, and a notice tells the player why. The player holds no
    // advanced teleport here, so the map's menu takes the beginner's, which warns first that the kingdom is at war.
    journey.sandbox.setRecords(Empire::current()->user_id(), {{"EmpireInventory", {{"3401", {{"item_count", 0}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return EmpireInventory::CountItem("pi_advanced_teleport") == 0; }));
    ASSERT_GT(EmpireInventory::CountItem("pi_new_epic_teleport"), 0);
    const TileLocation target = freeLandInTheRivalKingdom(journey);
    ASSERT_NE(target.province_id, 0);
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("v_world_tile_popup.rml"); }));
    journey.screen.tap("teleport_btn");
    const auto confirm = [] {
        const Ref<WorldScene> world = WorldScene::GetInstance();
        return WorldRadialMenu::current().as<TeleportMenuRenderer>()
                   ? world->menuLayer()->findNamedSubNode("btn_confirm_radial_Image1")
                   : nullptr;
    };
    ASSERT_TRUE(journey.client.runUntil([&] { return bool(confirm()); }));
    journey.client.advance(0.5);
    shoot("event_crossing");
    input::Input::GetInstance().tap(
        ZRGraphics::windowToDevice(confirm()->getScreenPosition(*WorldScene::GetInstance()->getCamera())));
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen(CommonPopups::kYesNoPopup); }));
    EXPECT_EQ(journey.screen.text("description_2"), localize("teleport_warning_beginner_desc"));
    journey.client.frames(3);
    shoot("event_crossing_warning");
    EXPECT_NE(City::current()->map(), target) << "nothing moves before the player answers";
    journey.screen.tap("yes");
    ASSERT_TRUE(journey.client.runUntil([&] { return City::current()->map() == target; }));
    EXPECT_EQ(EmpireInventory::CountItem("pi_new_epic_teleport"), 0) << "the beginner's teleport took it there";
    EXPECT_EQ(Empire::current()->home_province_id(), 1) << "the city is a guest there";

    // On its warrant the city is held in that kingdom, whose lands a guest crosses only into the wonder's forest: the
    // teleport of another free tile there, and that of one at home, tell the player so, and the city stays.
    TileLocation atHome;
    for (const auto& [around, refusal] :
         {std::pair<TileLocation, std::string>{{2, 1, 120}, "cannot_teleport_outside_wonder_forest"},
          {{1, 1, 120}, "cannot_teleport_out"}}) {
        const TileLocation elsewhere = freeLandNear(journey, around);
        ASSERT_EQ(elsewhere.province_id, around.province_id) << refusal;
        ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("v_world_tile_popup.rml"); }));
        journey.screen.tap("teleport_btn");
        ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen(CommonPopups::kOkPopup); })) << refusal;
        EXPECT_EQ(journey.screen.text("description"), localize(refusal));
        journey.client.frames(3);
        shoot("event_held_" + refusal);
        journey.screen.tap("ok");
        ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen(CommonPopups::kOkPopup); }));
        EXPECT_EQ(City::current()->map(), target) << refusal;
        atHome = elsewhere;
    }
    // Nor does the kingdom take the city there when asked all the same.
    std::optional<std::string> refused;
    NetController::GetInstance().netRequest({.controller = "inventory",
                                             .action = "use_target_teleport",
                                             .params = {{"province_id", atHome.province_id},
                                                        {"chunk_id", atHome.chunk_id},
                                                        {"tile_id", atHome.tile_id},
                                                        {"item_uid", "pi_advanced_teleport"}},
                                             .callback = [&](const Value&) { refused = ""; },
                                             ._onError = [&](const NetError& error) { refused = error.error; },
                                             ._silent = true});
    ASSERT_TRUE(journey.client.runUntil([&] { return refused.has_value(); }));
    EXPECT_EQ(*refused, "cannot_teleport_out");
    EXPECT_EQ(City::current()->map(), target);
    // A random teleport from the player's items would most likely land outside the forest: the bag says so and keeps
    // the item.
    const double randomTeleports = EmpireInventory::CountItem("pi_random_teleport");
    ASSERT_GT(randomTeleports, 0);
    journey.screen.tap("nav_items");
    journey.client.advance(0.5);
    journey.screen.tap("my_items_tab");
    journey.client.advance(0.5);
    journey.screen.tap("combat_tab");
    journey.client.advance(0.5);
    for (int drag = 0; drag < 20 && !journey.screen.find("use_btn_pi_random_teleport"); ++drag) {
        journey.screen.drag("store_table", {0, drag < 5 ? 300.0f : -300.0f});
        journey.client.advance(0.5);
    }
    journey.screen.tap("use_btn_pi_random_teleport");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen(CommonPopups::kErrorPopup); }));
    EXPECT_EQ(journey.screen.text("description"),
              localize("cannot_use_random_teleport_when_invading_wonder_area_only"));
    journey.client.frames(3);
    shoot("event_held_random_teleport");
    journey.screen.tap("ok");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen(CommonPopups::kErrorPopup); }));
    EXPECT_EQ(EmpireInventory::CountItem("pi_random_teleport"), randomTeleports);
    EXPECT_EQ(City::current()->map(), target);
    leaveTheEventPages(journey);

    journey.sandbox.advanceClock(kKingdomEnd - std::fmod(journey.sandbox.advanceClock(0), kDay) + 1);
    ASSERT_TRUE(journey.client.runUntil([] {
        return City::current()->map() && City::current()->map()->province_id == 1 && Popup::GetPopup("error_popup.rml");
    })) << "the city is home and told why";
    EXPECT_EQ(journey.screen.text("title"), localize("cross_kingdom_warrant_title"));
    EXPECT_EQ(journey.screen.text("description"), localize("cross_kingdom_warrant_description"));
    journey.client.frames(3);
    shoot("event_warrant_expired");
    const auto signedFor = [&] {
        const std::vector<std::string> asked = journey.sandbox.requests();
        return std::ranges::count(asked, "EventReceipt/sign_in") == 1;
    };
    ASSERT_TRUE(journey.client.runUntil(signedFor)) << "the notice is signed for";
    // The prizes of the solo runs that ended meanwhile stand over it; they are the event list's to show.
    Popup::CloseAll({"error_popup.rml"});
    journey.client.frames(2);
    journey.screen.tap("ok");
    EXPECT_TRUE(journey.client.runUntil([] { return !Popup::GetPopup("error_popup.rml"); }));

    // The next day's run shows from midnight; its history lists the run that ended, with the player first among the
    // players, its kingdom among the kingdoms, and no alliance, as the player has none.
    journey.sandbox.advanceClock(kDay - std::fmod(journey.sandbox.advanceClock(0), kDay) + 60);
    const std::string nextRow =
        "event_" +
        std::to_string(900000 + static_cast<std::int64_t>(std::floor(journey.sandbox.advanceClock(0) / kDay)));
    Popup::CloseAll();
    if (SceneManager::GetInstance().getActiveSceneName() != "City")
        journey.screen.tap("nav_scene");
    ASSERT_TRUE(journey.client.runUntil([&] {
        return SceneManager::GetInstance().getActiveSceneName() == "City" &&
               journey.screen.isUncovered("gameevent_hud_btn");
    })) << strings::join(journey.screen.documents(), ", ");
    journey.screen.tap("gameevent_hud_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isUncovered("tab_3"); }));
    journey.screen.tap("tab_3");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isUncovered(nextRow); }))
        << journey.screen.text("event_list");
    journey.screen.tap(nextRow);
    ASSERT_TRUE(showsSoon(journey.client, journey.screen, "history_btn"));
    journey.screen.tap("history_btn");
    ASSERT_TRUE(journey.client.runUntil([&] {
        return journey.screen.isOpen(EventScreens::kHistory) && journey.screen.find("top_player_table") &&
               journey.screen.find("top_player_table")->GetNumChildren() > 0;
    }));
    EXPECT_FALSE(journey.screen.isVisible("no_history"));
    EXPECT_NE(journey.screen.text("top_player_table").find(Empire::current()->getName()), std::string::npos)
        << journey.screen.text("top_player_table");
    EXPECT_NE(journey.screen.text("top_alliance_table").find(localize("kingdom_event_no_winner_text")),
              std::string::npos)
        << journey.screen.text("top_alliance_table");
    EXPECT_GT(journey.screen.find("top_kingdom_table")->GetNumChildren(), 0u);
    journey.client.frames(3);
    shoot("event_kingdom_history");
    // The player's line leads to the prizes of the run's places.
    // The lines of each section number their places alike; the player's is the one among the players.
    const Ref<rml::Element> playersReward =
        journey.screen.find("top_player_table")->GetElementById("view_reward_btn_1");
    ASSERT_TRUE(playersReward);
    journey.screen.tap(playersReward);
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen(EventScreens::kHistoryRewards); }));
    EXPECT_EQ(journey.screen.text("rewards_leader"), Empire::current()->getName());
    EXPECT_GT(journey.screen.find("rewards_list")->GetNumChildren(), 0u);
    journey.screen.tap("ok");
    EXPECT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen(EventScreens::kHistoryRewards); }));
    leaveTheEventPages(journey);
}

/// A note that an event starts names no page: opened from the device, it leaves the player where they were.
TEST(EventJourney, AnEventsNoteLeavesThePlayerWhereTheyWere) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    ASSERT_TRUE(client.settle());
    ZRNotificationCenter& center = ZRNotificationCenter::GetInstance();
    center.post(platform::notifications::kApplicationBackground);
    center.post(platform::notifications::kApplicationForeground);
    platform::PushService::GetInstance().deliverNotification(
        {{"qd", {{"uid", "pushnote_event_started"}, {"delivered", 1700000001}}}});
    center.post(platform::notifications::kApplicationActive);
    ASSERT_TRUE(client.runUntil([&] {
        return client.logged(
            "PushNotification: pushnote_event_started attempt to navigate to gameevent was unsuccessful");
    }));
    ASSERT_TRUE(client.settle());
    EXPECT_EQ(SceneManager::GetInstance().getActiveSceneName(), "City");
    EXPECT_FALSE(journey.screen.isOpen("gameeventsv2_option_popup.rml"));
}

} // namespace
} // namespace veldrane
