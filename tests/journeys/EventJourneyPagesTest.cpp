#include "game/store/chests/screens/SpenderScreens.h"
#include "support/EventJourney.h"

// Events: points pages, the sweepstakes, an alliance's evening event, the story tab and the founder's prizes.

namespace veldrane {
namespace {

/// The points page of the kingdom's event counts down to the run's end, and closes once the run is over.
TEST(EventJourney, TheKingdomEventsPointsPageClosesWhenItsRunEnds) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    // A minute and a half before the day's run ends.
    const double intoDay = std::fmod(journey.sandbox.advanceClock(0), kDay);
    journey.sandbox.advanceClock(std::fmod(kKingdomEnd - 90 - intoDay + kDay, kDay));
    ASSERT_TRUE(journey.client.runUntil(
        [] { return bool(GameEvents::getFirstActiveEventByType(GameEvents::kEventTypeProvince)); }));
    const Ref<GameEvents> kingdom = GameEvents::getFirstActiveEventByType(GameEvents::kEventTypeProvince);
    ASSERT_TRUE(journey.client.settle());
    Popup::CloseAll();
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isUncovered("gameevent_hud_btn"); }));
    journey.screen.tap("gameevent_hud_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isUncovered("tab_3"); }));
    journey.screen.tap("tab_3");
    const std::string kingdomRow = "event_" + std::to_string(kingdom->event_id());
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isUncovered(kingdomRow); }));
    journey.screen.tap(kingdomRow);
    ASSERT_TRUE(journey.client.runUntil([&] {
        return journey.screen.isOpen(GameEventsDetailsController::kKingdomPointsDocument) &&
               journey.screen.find("tier_1");
    }));
    // The run ends while the page shows: the page goes, and the list of events shows again.
    journey.sandbox.advanceClock(100);
    journey.client.advance(100);
    EXPECT_TRUE(journey.client.runUntil([&] {
        return !journey.screen.isOpen(GameEventsDetailsController::kKingdomPointsDocument);
    })) << "the page stays after its run has ended";
    EXPECT_TRUE(journey.screen.isOpen(EventScreens::kEventList)) << strings::join(journey.screen.documents(), ", ");
    EXPECT_FALSE(GameEvents::getFirstActiveEventByType(GameEvents::kEventTypeProvince));
}

/// Every event of the list has a row of its own with its name and time: the day's multiplier chest and the kingdom's
/// event are numbered apart, where the kingdom's row stood empty and its name went to the chest's row.
TEST(EventJourney, EveryEventOfTheListShowsItsNameAndTimeInItsOwnRow) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    // Ten minutes into the kingdom's run of the day.
    const double intoDay = std::fmod(journey.sandbox.advanceClock(0), kDay);
    journey.sandbox.advanceClock(std::fmod(kKingdomStart + 600 - intoDay + kDay, kDay));
    ASSERT_TRUE(journey.client.runUntil([] {
        return bool(GameEventSolo::GetFirstRunningEvent(GameEvents::kIsSoloEvent)) &&
               bool(GameEvents::getFirstActiveEventByType(GameEvents::kEventTypeProvince));
    }));
    ASSERT_TRUE(journey.client.settle());
    Popup::CloseAll();
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isUncovered("gameevent_hud_btn"); }));
    journey.screen.tap("gameevent_hud_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isUncovered("event_list"); }));
    journey.client.frames(3);
    const std::vector<Ref<GameEventRecord>> events = EventScreens::VisibleEvents(GameEvents::GetEventProvinceID());
    ASSERT_GE(events.size(), 2u);
    const std::vector<std::string> rows = journey.screen.childTexts("event_list");
    ASSERT_EQ(rows.size(), events.size());
    std::string ids;
    for (const Ref<GameEventRecord>& event : events)
        ids += std::to_string(event->getEventId()) + " ";
    for (std::size_t index = 0; index < rows.size(); ++index) {
        EXPECT_NE(rows[index].find("Ends in"), std::string::npos)
            << "row " << index << ": " << rows[index] << "; " << ids;
    }
    // Each row opens its page: the multiplier chest's its chest, the others their points, never word of an event over.
    const std::string over = Localizator::Localize("gameevents_error_unknown_event");
    const auto saysOver = [&] {
        return journey.screen.isOpen("error_popup.rml") ||
               std::ranges::any_of(Toasts::getToasts(), [&](const Toast& toast) {
                   return toast.content.toMarkup().str().find(over) != std::string::npos;
               });
    };
    for (const Ref<GameEventRecord>& event : events) {
        const auto* solo = dynamic_cast<const GameEventSolo*>(event.get());
        const bool chest = solo && solo->event_type() == GameEvents::kIsMultiplierChestEvent;
        const std::string_view page = chest  ? std::string_view(SpenderScreens::kMultiplierPage)
                                      : solo ? GameEventsDetailsController::kPointsDocument
                                             : GameEventsDetailsController::kKingdomPointsDocument;
        const std::string row = "event_" + std::to_string(event->getEventId());
        ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isUncovered(row); })) << row;
        journey.screen.tap(row);
        EXPECT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen(page) || saysOver(); }))
            << row << " opens nothing: " << strings::join(journey.screen.documents(), ", ");
        journey.client.frames(5);
        EXPECT_FALSE(saysOver()) << row << " says the event is over";
        EXPECT_TRUE(journey.screen.isOpen(page)) << row << ": " << strings::join(journey.screen.documents(), ", ");
        if (chest) {
            EXPECT_TRUE(journey.screen.isVisible("chest_body")) << "the chest's page shows no chest";
            // The kingdom answers the page's request for the chest.
            journey.screen.tap("sync_btn");
            EXPECT_TRUE(journey.client.settle());
            EXPECT_FALSE(saysOver()) << "the chest's sync is refused";
        }
        Toasts::clearToastTable();
        Popup::CloseAll();
        GameEvents::openEventListPage({{"province_id", GameEvents::GetEventProvinceID().value_or(0)}});
    }
}

/// The points page of a solo run closes once the run is over, and the list of events shows again.
TEST(EventJourney, ASoloRunsPointsPageClosesWhenItsRunEnds) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    const auto soloEvent = [] { return GameEventSolo::GetFirstRunningEvent(GameEvents::kIsSoloEvent); };
    ASSERT_TRUE(journey.client.runUntil([&] { return bool(soloEvent()); }));
    const Ref<GameEventSolo> event = soloEvent();
    // A minute and a half before the run ends, when the next run shows already.
    journey.sandbox.advanceClock(event->getEndTime() - journey.sandbox.advanceClock(0) - 90);
    ASSERT_TRUE(journey.client.runUntil([&] { return serverTime() >= event->getEndTime() - 95; }));
    ASSERT_TRUE(journey.client.settle());
    Popup::CloseAll();
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isUncovered("gameevent_hud_btn"); }));
    journey.screen.tap("gameevent_hud_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isUncovered("tab_1"); }));
    journey.screen.tap("tab_1");
    const std::string row = "event_" + std::to_string(event->event_id());
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isUncovered(row); }));
    journey.screen.tap(row);
    ASSERT_TRUE(journey.client.runUntil([&] {
        return journey.screen.isOpen(GameEventsDetailsController::kPointsDocument) && journey.screen.find("tier_1");
    }));
    journey.sandbox.advanceClock(100);
    journey.client.advance(100);
    EXPECT_TRUE(journey.client.runUntil([&] {
        return !journey.screen.isOpen(GameEventsDetailsController::kPointsDocument);
    })) << "the page stays after its run has ended";
    EXPECT_TRUE(journey.screen.isOpen(EventScreens::kEventList)) << strings::join(journey.screen.documents(), ", ");
    EXPECT_FALSE(event->isRunning());
}

/// A lord whose stronghold has reached its fifth level is shown the sweepstakes beside the kill event. Its points page
/// names each prize with the number of lords drawn for it, and so does its list of every prize.
TEST(EventJourney, AFifthLevelStrongholdEntersTheSweepstakesWhosePrizesSayHowManyAreDrawn) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    const auto lottery = [] { return GameEventSolo::GetFirstRunningEvent(GameEvents::kIsLotteryEvent); };
    ASSERT_TRUE(
        journey.client.runUntil([] { return bool(GameEventSolo::GetFirstRunningEvent(GameEvents::kIsSoloEvent)); }));
    EXPECT_FALSE(lottery()) << "a new lord takes no part";
    const double strongholdId = StaticData::FetchByUID(Building::kStrongholdUid)->id();
    journey.sandbox.setRecords(User::current()->id(),
                               {{"building", {{"1.1", {{"building_id", strongholdId}, {"level", 5}}}}}});
    ASSERT_TRUE(journey.client.runUntil([&] { return bool(lottery()); }));
    const Ref<GameEventSolo> sweepstakes = lottery();
    EXPECT_EQ(sweepstakes->getEventTypeName(), "lottery");

    ASSERT_TRUE(journey.client.settle());
    Popup::CloseAll();
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isUncovered("gameevent_hud_btn"); }));
    journey.screen.tap("gameevent_hud_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isUncovered("tab_1"); }));
    journey.screen.tap("tab_1");
    const std::string row = "event_" + std::to_string(sweepstakes->event_id());
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isUncovered(row); }));
    EXPECT_EQ(journey.screen.find("event_list")->GetNumChildren(), 2u) << "the kill event and the sweepstakes";
    journey.screen.tap(row);
    ASSERT_TRUE(journey.client.runUntil([&] {
        return journey.screen.isOpen(GameEventsDetailsController::kPointsDocument) &&
               journey.screen.find("leaderboard_prizes") &&
               journey.screen.find("leaderboard_prizes")->GetNumChildren() == 3;
    }));
    const std::vector<std::string> prizes = journey.screen.childTexts("leaderboard_prizes");
    const std::string expected[] = {"Grand prize: 1 drawn", "Second prize: 2 drawn", "Third prize: 7 drawn"};
    for (std::size_t index = 0; index < std::size(expected); ++index)
        EXPECT_NE(prizes.at(index).find(expected[index]), std::string::npos) << prizes.at(index);
    journey.client.frames(3);
    shoot("event_sweepstakes_points");

    // Every prize, as the kingdom lists them, has the same titles.
    journey.screen.tap("all_prizes_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return bool(journey.screen.find("all_prizes_row_3")); }));
    EXPECT_NE(journey.screen.text("all_prizes_row_1").find(expected[0]), std::string::npos)
        << journey.screen.text("all_prizes_row_1");
    EXPECT_NE(journey.screen.text("all_prizes_row_3").find(expected[2]), std::string::npos)
        << journey.screen.text("all_prizes_row_3");
    leaveTheEventPages(journey);
}

/// An alliance's members are shown its events of the evening; the crystal capture's points page shows its tiers, what
/// scores in it and the alliance's points.
TEST(EventJourney, AnAlliancesEveningEventShowsItsTiersAndScoringOnItsPointsPage) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(foundAlliance(journey.client, journey.screen, "Crystal Watch", "CRW"));
    for (int i = 0; i < 4 && journey.screen.isOpen("alliance.rml"); ++i) {
        journey.screen.pressBack();
        journey.client.advance(0.5);
    }
    // The alliance's first event of the day runs from four o'clock in the afternoon.
    constexpr double kAllianceStart = 16 * 3600;
    const double intoDay = std::fmod(journey.sandbox.advanceClock(0), kDay);
    journey.sandbox.advanceClock(std::fmod(kAllianceStart + 120 - intoDay + kDay, kDay));
    ASSERT_TRUE(journey.client.runUntil(
        [] { return bool(GameEvents::getFirstActiveEventByType(GameEvents::kEventTypeAlliance)); }));
    const Ref<GameEvents> event = GameEvents::getFirstActiveEventByType(GameEvents::kEventTypeAlliance);
    ASSERT_TRUE(journey.client.settle());
    Popup::CloseAll();
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isUncovered("gameevent_hud_btn"); }));
    journey.screen.tap("gameevent_hud_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isUncovered("tab_2"); }));
    journey.screen.tap("tab_2");
    const std::string row = "event_" + std::to_string(event->event_id());
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isUncovered(row); }));
    journey.screen.tap(row);
    ASSERT_TRUE(journey.client.runUntil([&] {
        return journey.screen.isOpen(GameEventsDetailsController::kPointsDocument) && journey.screen.find("tier_6");
    }));
    EXPECT_EQ(journey.screen.text("tier_1"), "50");
    EXPECT_EQ(journey.screen.text("event_score"), "0") << "the alliance has scored nothing yet";
    EXPECT_NE(journey.screen.text("action_list").find(localize("event_action_win_battle")), std::string::npos)
        << journey.screen.text("action_list");
    EXPECT_EQ(journey.screen.find("leaderboard_prizes")->GetNumChildren(), 3u);
    journey.client.frames(3);
    shoot("event_alliance_points");
    leaveTheEventPages(journey);
}

/// The story's wall quest shows one level at a time: the next shows once the one before is claimed, and each level
/// counts its own progress, since the claim takes the level's target off the quest's score.
TEST(EventJourney, TheStoryTabShowsTheWallQuestsNextLevelOnlyOnceTheOneBeforeIsClaimed) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_NE(startUpgrade(journey.client), 0) << "no building to upgrade";
    const auto walls = [] {
        for (const Ref<UserEventQuest>& quest : UserEventQuest::GetAll())
            if (quest->id() == 4)
                return quest;
        return Ref<UserEventQuest>();
    };
    ASSERT_TRUE(journey.client.runUntil([&] { return walls() && walls()->score().value_or(0) >= 1; }))
        << "the upgrade did not count in the story's quest";

    GameEvents::openEventListPage({{"province_id", 1}});
    ASSERT_TRUE(showsSoon(journey.client, journey.screen, "quests_btn"));
    journey.screen.tap("quests_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen(EventScreens::kEventQuests); }));
    ASSERT_TRUE(showsSoon(journey.client, journey.screen, "quest_tab_Story"));
    journey.screen.tap("quest_tab_Story");
    ASSERT_TRUE(showsSoon(journey.client, journey.screen, "quest_claim_4_1")) << "the first level is not claimable";
    EXPECT_FALSE(journey.screen.find("quest_4_2")) << "the second level shows before the first is claimed";
    journey.client.frames(3);
    shoot("event_quests_story");

    journey.screen.tap("quest_claim_4_1");
    ASSERT_TRUE(showsSoon(journey.client, journey.screen, "quest_claimed_4_1"));
    ASSERT_TRUE(journey.client.runUntil([&] { return bool(journey.screen.find("quest_4_2")); }))
        << "the claim did not bring out the next level";
    ASSERT_TRUE(journey.client.runUntil([&] { return walls()->score().value_or(-1) == 0; }))
        << "the claim left the level's target in the score";
    EXPECT_NE(journey.screen.text("quest_4_2").find(localize("quest_progress", {{"score", "0"}, {"target", "2"}})),
              std::string::npos)
        << journey.screen.text("quest_4_2");
    EXPECT_FALSE(journey.screen.isVisible("quest_claim_4_2"));
    EXPECT_TRUE(journey.screen.find("quest_4_1")) << "the claimed level stays on the list, claimed";
    leaveTheEventPages(journey);
}

/// A founder's hunt counts in its alliance's guild event and in the map's event. The quest page's guild tab shows the
/// alliance's points and tier as the server adds them up, and the founder claims there the bonus that its own part
/// earned; the map's tab pays its prize once the founder's points reach its mark. Each is paid once.
TEST(EventJourney, AFounderClaimsTheGuildHuntsBonusAndTheMapEventsPrize) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(foundAlliance(journey.client, journey.screen, "Hunters Lodge", "HNT"));
    for (int i = 0; i < 4 && journey.screen.isOpen("alliance.rml"); ++i) {
        journey.screen.pressBack();
        journey.client.advance(0.5);
    }
    const std::optional<Value> creature = findCreature(journey);
    ASSERT_TRUE(creature);
    ASSERT_TRUE(strike(journey, *creature));

    GameEvents::openEventListPage({{"province_id", 1}});
    ASSERT_TRUE(showsSoon(journey.client, journey.screen, "quests_btn"));
    journey.screen.tap("quests_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen(EventScreens::kEventQuests); }));
    ASSERT_TRUE(showsSoon(journey.client, journey.screen, "quest_tab_Guild"));
    const auto standing = [&](std::string_view points) {
        return localize("guild_event_progress",
                        {{"points", std::string(points)}, {"tier", localize("guild_tier_bronze")}});
    };
    // The alliance's standing is the server's to tell: an answer it fails leaves the tab without one, and choosing the
    // tab again asks anew.
    journey.sandbox.fail({.match = "event_quest/check_and_get_claimable_guild_event", .count = 1});
    journey.screen.tap("quest_tab_Guild");
    ASSERT_TRUE(showsSoon(journey.client, journey.screen, "quest_claim_6_1"));
    ASSERT_TRUE(journey.client.runUntil([] { return NetController::GetInstance().pendingCount() == 0; }));
    if (journey.client.runUntil([&] { return journey.screen.isOpen("error_popup.rml"); }, 2))
        journey.screen.tap("ok");
    journey.client.frames(3);
    EXPECT_FALSE(journey.screen.find("guild_standing_4") && journey.screen.text("guild_standing_4") == standing("0"))
        << "no standing from a failed answer";
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isUncovered("quest_tab_Guild"); }));
    journey.screen.tap("quest_tab_Guild");
    ASSERT_TRUE(showsSoon(journey.client, journey.screen, "quest_claim_6_1")) << "the hunt did the guild's quest";
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.text("guild_standing_4") == standing("0"); }))
        << journey.screen.text("guild_standing_4");
    // The claimable answer tells the standing in the first guild event; the muster beside it asks for its own.
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.text("guild_standing_6") == standing("0"); }))
        << journey.screen.text("guild_standing_6");
    EXPECT_EQ(std::ranges::count_if(journey.sandbox.requests(),
                                    [](const std::string& request) {
                                        return request.find("event_quest/get_guild_event_progress") !=
                                               std::string::npos;
                                    }),
              1)
        << "one ask, for the muster alone";
    EXPECT_EQ(journey.screen.text("guild_next_4"),
              localize("guild_event_next_tier", {{"tier", localize("guild_tier_silver")}}));
    // The kingdom runs both in weeks that its gates tell, and the page counts down the week's end.
    const double weekLeft = EventQuestGate::GetNextEnd("eqc_guild") - serverTime();
    EXPECT_GT(weekLeft, 6 * kDay) << "the kingdom opened the week as the founder came";
    EXPECT_LE(weekLeft, 7 * kDay);
    EXPECT_EQ(EventQuestCategory::GetByUID("eqc_guild")->getCurrentRepeatCounter(), 0);
    ASSERT_TRUE(journey.client.runUntil([&] {
        return journey.screen.isVisible("guild_time_4") &&
               journey.screen.text("guild_time_4") ==
                   localize("guild_event_ends",
                            {{"time",
                              NumberFormatter::formatTimer(EventQuestGate::GetNextEnd("eqc_guild") - serverTime())}});
    })) << journey.screen.text("guild_time_4");
    EXPECT_FALSE(journey.screen.isVisible("guild_claim_4")) << "no points of the founder's own yet";
    EXPECT_NE(journey.screen.text("guild_event_4").find(localize("event_participation_mark", {{"points", "50"}})),
              std::string::npos)
        << journey.screen.text("guild_event_4");
    // Where the server turns the quest chapters on, the reward's toast shows the icons of what the level gave.
    const std::int64_t user = User::current()->id();
    journey.sandbox.setRecords(user,
                               {{"GameFeatureCohort", {{"Global", {{"QuestChapterFeature", serverTime() - 1}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return GameFeatureProvince::isActive("QuestChapterFeature"); }));
    journey.screen.tap("quest_claim_6_1");
    ASSERT_TRUE(showsSoon(journey.client, journey.screen, "quest_claimed_6_1"));
    ASSERT_TRUE(journey.client.runUntil([&] {
        const auto items = journey.screen.visibleWithClass("toast_content_item");
        return items.size() == 1;
    })) << "the toast shows the level's one reward";
    journey.client.advance(0.5);
    shoot("event_quests_reward_toast");
    ASSERT_TRUE(showsSoon(journey.client, journey.screen, "guild_claim_4")) << "the level's 50 points reach the mark";
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.text("guild_standing_4") == standing("50"); }))
        << journey.screen.text("guild_standing_4");
    journey.client.frames(3);
    shoot("event_quests_guild");
    const double speedups = EmpireInventory::CountItem("pi_speedup_15m");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isUncovered("guild_claim_4"); }));
    // A claim the server fails changes nothing: the bonus stays to be claimed and pays nothing.
    const auto refusedClaim = [&](std::string_view action, std::string_view button) {
        journey.sandbox.fail({.match = std::string("event_quest/") + std::string(action), .count = 1});
        journey.screen.tap(button);
        ASSERT_TRUE(journey.client.runUntil([] { return NetController::GetInstance().pendingCount() == 0; }));
        if (journey.client.runUntil([&] { return journey.screen.isOpen("error_popup.rml"); }, 2))
            journey.screen.tap("ok");
        journey.client.frames(3);
        ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isUncovered(button); })) << action;
    };
    // A prize paid is told with its rewards, as a level's claim is; a refused one is not.
    const auto prizeToasts = [](std::string_view picture) {
        return std::ranges::count_if(Toasts::getToasts(), [&](const Toast& toast) {
            return toast.unlocalized_title == "quest_reward_received" &&
                   toast.content.toMarkup().str().find(picture) != std::string::npos;
        });
    };
    Toasts::clearToastTable();
    refusedClaim("claim_guild_event", "guild_claim_4");
    EXPECT_FALSE(journey.screen.isVisible("guild_claimed_4"));
    EXPECT_EQ(EmpireInventory::CountItem("pi_speedup_15m"), speedups);
    EXPECT_EQ(prizeToasts("icon_speedup.svg"), 0) << "a refused prize is told as paid";
    journey.screen.tap("guild_claim_4");
    ASSERT_TRUE(showsSoon(journey.client, journey.screen, "guild_claimed_4"));
    EXPECT_EQ(prizeToasts("icon_speedup.svg"), 1) << "the guild's prize is paid without a word";
    EXPECT_FALSE(journey.screen.isVisible("guild_claim_4"));
    EXPECT_TRUE(journey.client.runUntil([&] { return EmpireInventory::CountItem("pi_speedup_15m") == speedups + 1; }))
        << "the bonus pays one speed-up";

    // The map's event pays its prize to the founder alone, once.
    journey.screen.tap("quest_tab_Map");
    ASSERT_TRUE(showsSoon(journey.client, journey.screen, "quest_claim_7_1"));
    EXPECT_FALSE(journey.screen.isVisible("map_claim_5"));
    const double wood = EmpireInventory::CountItem("pi_wood_1k");
    // With the rewards' flight turned on, the claim flies the level's wood from the page to the bag's button in
    // place of a toast, and the flight ends on its own.
    journey.sandbox.setRecords(user, {{"GameFeatureCohort", {{"Global", {{"RewardToastFeature", serverTime() - 1}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return GameFeatureProvince::isActive("RewardToastFeature"); }));
    ASSERT_TRUE(journey.client.runUntil([] { return Toasts::getToasts().empty(); }));
    journey.screen.tap("quest_claim_7_1");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.visibleWithClass("flying_object").empty(); }))
        << strings::join(journey.screen.documents(), ", ");
    EXPECT_EQ(journey.screen.visibleWithClass("flying_object").size(), 1u) << "one wood, one icon";
    shoot("event_quests_reward_flight");
    EXPECT_TRUE(journey.screen.find("inventory_btn")) << "the flight's goal is the bag's button";
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen(FlyingObjectController::kDocument); }));
    EXPECT_TRUE(std::ranges::none_of(Toasts::getToasts(), [](const Toast& toast) {
        return toast.unlocalized_title == "quest_reward_received";
    })) << "the flight takes the toast's place";
    ASSERT_TRUE(showsSoon(journey.client, journey.screen, "map_claim_5")) << "the level's 40 points reach the mark";
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isUncovered("map_claim_5"); }));
    refusedClaim("claim_map_event", "map_claim_5");
    EXPECT_FALSE(journey.screen.isVisible("map_claimed_5"));
    EXPECT_EQ(EmpireInventory::CountItem("pi_wood_1k"), wood + 1) << "the level's wood alone";
    EXPECT_EQ(prizeToasts("icon_wood.svg"), 0);
    journey.screen.tap("map_claim_5");
    ASSERT_TRUE(showsSoon(journey.client, journey.screen, "map_claimed_5"));
    EXPECT_EQ(prizeToasts("icon_wood.svg"), 1) << "the map's prize is paid without a word";
    EXPECT_TRUE(journey.client.runUntil([&] { return EmpireInventory::CountItem("pi_wood_1k") == wood + 3; }))
        << "one from the level, two from the prize";
    journey.client.frames(3);
    shoot("event_quests_map");

    // A second claim, or one in the name of another alliance, is refused.
    const int mapCounter = UserEventQuestCategory::TabToSortedUserCategory("Map").front()->repeat_counter();
    for (const auto& [action, params] : std::vector<std::pair<std::string, Value>>{
             {"claim_map_event", {{"guild_id", 0}, {"category_id", 5}, {"repeat_counter", mapCounter}}},
             {"claim_guild_event", {{"guild_id", 0}, {"category_id", 4}, {"category_counter", 0}}}}) {
        std::optional<bool> refused;
        NetController::GetInstance().netRequest({.controller = "event_quest",
                                                 .action = action,
                                                 .params = params,
                                                 .callback = [&](const Value&) { refused = false; },
                                                 ._onError = [&](const NetError&) { refused = true; },
                                                 ._silent = true});
        ASSERT_TRUE(journey.client.runUntil([&] { return refused.has_value(); })) << action;
        EXPECT_TRUE(*refused) << action;
    }
    EXPECT_EQ(EmpireInventory::CountItem("pi_wood_1k"), wood + 3);
}

} // namespace
} // namespace veldrane
