#include "support/RuinJourney.h"

// Ruins on the map: beaten heroes, rallies on the capital, holders and the market's mill.

namespace veldrane {
namespace {

/// Another player's attack on the shrine, led by its hero, fails against the holder's army: the hero stays a captive
/// with that army at the shrine, and while it is held there the holder's upgrade of the shrine says so and asks
/// nothing.
TEST(RuinJourneyTest, AHeroBeatenAtAShrineIsHeldThereAndTheShrineIsNotRaisedMeanwhile) {
    Journey first;
    ASSERT_TRUE(first.reachGame());
    Journey second(first.sandbox);
    ASSERT_TRUE(second.reachGame());
    first.client.activate();
    ASSERT_TRUE(enterWorld(first));
    const std::int64_t holder = Empire::current()->user_id();
    const std::optional<WorldMapTileData> shrine = ruinOfType(1);
    ASSERT_TRUE(shrine);
    const TileLocation at = shrine->location();
    const WorldMapLocation::Id shrineId = shrine->locationId();
    first.sandbox.setRecords(holder, {{"city_unit", {{"1.1", {{"unit_count", 300}}}}}});
    ASSERT_TRUE(first.client.runUntil([] { return City::current()->countForUnit(1) == 300; }, kPatience));
    ASSERT_TRUE(openRuinAt(first, at));
    ASSERT_TRUE(offers(first, 1));
    first.screen.tap("ruin_btn_1");
    ASSERT_TRUE(sendFromFormation(first, {}));
    ASSERT_TRUE(first.client.runUntil([] { return bool(armyOfType("attack")); }, kPatience));
    reachEndOfLeg(first, armyOfType("attack"));
    ASSERT_TRUE(first.client.runUntil(
        [&] {
            return WorldScene::GetInstance()->controller->getTileData(shrineId).user_id() == holder &&
                   armyOfType("attack") && armyOfType("attack")->isBusy();
        },
        kPatience))
        << "the first player holds the shrine with its army";
    const int guard = armyOfType("attack")->id();
    const std::string holderName = Empire::current()->getName();

    // The second player's hero leads ten swordsmen against the three hundred that hold the shrine.
    second.client.activate();
    second.screen.tap("nav_scene");
    ASSERT_TRUE(second.client.runUntil(
        [] { return SceneManager::GetInstance().getActiveSceneName() == "Field" && WorldScene::GetInstance(); },
        kPatience));
    WorldScene::GetInstance()->moveMapToTile(at);
    ASSERT_TRUE(second.client.runUntil(
        [&] { return WorldScene::GetInstance()->controller->getTileData(shrineId).user_id() == holder; }, kPatience))
        << "the second player's map shows the shrine held";
    // The shrine's popup leads to its holder's profile.
    ASSERT_TRUE(openRuinAt(second, at));
    ASSERT_TRUE(offers(second, 7)) << "the holder's profile";
    EXPECT_FALSE(offers(second, 8)) << "nor may another player raise it";
    second.screen.tap("ruin_btn_7");
    ASSERT_TRUE(second.client.runUntil([&] { return second.screen.isOpen("profile_public.rml"); }, kPatience));
    EXPECT_TRUE(second.client.runUntil([&] { return second.screen.text("player_name") == holderName; }, kPatience))
        << second.screen.text("player_name") << " for " << holderName;
    second.screen.shoot("ruin_holder_profile");
    for (int back = 0; back < 4 && second.screen.isOpen("profile_public.rml"); ++back) {
        second.screen.pressBack();
        second.client.advance(0.5);
    }
    ASSERT_FALSE(second.screen.isOpen("profile_public.rml"));
    ASSERT_TRUE(openRuinAt(second, at));
    ASSERT_TRUE(second.client.runUntil([&] { return offers(second, 1); }, kPatience)) << "the contested shrine";
    second.screen.tap("ruin_btn_1");
    Ref<FormationDocument> formation;
    ASSERT_TRUE(second.client.runUntil([&] { return bool(formation = readyFormation(second)); }, kPatience));
    second.screen.tap("hero_toggle");
    ASSERT_TRUE(second.screen.hasClass("hero_toggle", "selected")) << "the hero leads the attack";
    formation->allocate(1, 10);
    ASSERT_TRUE(second.client.runUntil([&] { return second.screen.isUncovered("send_btn"); }, kPatience));
    second.screen.tap("send_btn");
    // It takes none of its monsters along: the player is asked, and sends anyway.
    ASSERT_TRUE(second.client.runUntil(
        [&] {
            if (second.screen.isOpen("no_hero_warning_popup.rml") && second.screen.isUncovered("send_anyway_btn"))
                second.screen.tap("send_anyway_btn");
            return armyOfType("attack") != nullptr;
        },
        kPatience))
        << formationState(second, formation);
    EXPECT_GT(armyOfType("attack")->integer("hero_id"_k), 0);
    reachEndOfLeg(second, armyOfType("attack"));

    // The holder's army beats it and keeps the hero.
    first.client.activate();
    const auto heldAtShrine = [] {
        const std::vector<Ref<CapturedHero>> held = CapturedHero::GetAll();
        return held.size() == 1 ? held.front() : Ref<CapturedHero>();
    };
    ASSERT_TRUE(first.client.runUntil([&] { return heldAtShrine() && heldAtShrine()->army_id() == guard; }, kPatience))
        << "the hero is a captive of the army at the shrine";
    EXPECT_NE(heldAtShrine()->owner_hero().user_id, holder) << "the other player's hero";
    EXPECT_TRUE(armyOfType("attack") && armyOfType("attack")->isBusy()) << "the holder's army still stands there";

    // While the hero is held there, the shrine's upgrade says so and the kingdom is not asked.
    const double mortars = FavorItem::GetByUID("pi_ruin_mortar")->getCount();
    ASSERT_GE(mortars, 2) << "mortars enough for the second level";
    ASSERT_TRUE(openRuinAt(first, at));
    ASSERT_TRUE(offers(first, 8));
    first.screen.tap("ruin_btn_8");
    ASSERT_TRUE(first.client.runUntil([&] { return first.screen.isOpen("ok_popup.rml"); }, kPatience));
    EXPECT_EQ(first.screen.text("title"), "A hero is held here");
    EXPECT_EQ(first.screen.text("description"), "Free the captured hero before you upgrade the shrine.");
    first.screen.shoot("ruin_shrine_holds_a_hero");
    EXPECT_EQ(std::ranges::count(first.sandbox.requests(), "ruin/upgrade"), 0);
    EXPECT_EQ(WorldScene::GetInstance()->controller->getTileData(shrineId).integer("ruin_level"_k), 1);
}

/// A member of an alliance rallies on the capital from its popup, the only way to fight it, and takes it.
TEST(RuinJourneyTest, AnAllianceRalliesOnTheCapitalAndItsLeaderHoldsIt) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(foundAlliance(journey.client, journey.screen, "Old Keepers", "OKP"));
    for (int i = 0; i < 4 && journey.screen.isOpen("alliance.rml"); ++i) {
        journey.screen.pressBack();
        journey.client.advance(0.5);
    }
    ASSERT_TRUE(enterWorld(journey));
    const std::int64_t me = Empire::current()->user_id();
    const WorldMapLocation::Id capital = ruinOfType(2)->locationId();
    // More swordsmen than a new city has, to outnumber the hundred that guard a capital of the second level.
    journey.sandbox.setRecords(me, {{"city_unit", {{"1.1", {{"unit_count", 300}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return City::current()->countForUnit(1) == 300; }, kPatience));

    ASSERT_TRUE(openRuin(journey, 2));
    EXPECT_FALSE(journey.screen.isVisible("ruin_btn_1")) << "a capital is fought by rallies only";
    ASSERT_TRUE(offers(journey, 3));
    journey.screen.shoot("ruin_capital_popup");
    journey.screen.tap("ruin_btn_3");
    ASSERT_TRUE(sendFromFormation(journey, {}));
    ASSERT_TRUE(journey.client.runUntil([] { return bool(armyOfType("war")); }, kPatience));
    const double rallied = troopCount(armyOfType("war"));

    // While it gathers, the leader may lead no second rally: once the alliance's wars name it, the capital's popup
    // still shows the rally button, but shut.
    ASSERT_TRUE(journey.client.runUntil(
        [] {
            const std::string empire = Empire::current()->text("name"_k);
            const std::string city = City::current()->text("name"_k);
            return std::ranges::any_of(
                AllianceWarController::GetInstance().getAttackList(AllianceWar::kAllianceWarCategoryNormal),
                [&](const Ref<AllianceWar>& war) {
                    return war->attacker_empire() == empire && war->attacker_city() == city;
                });
        },
        kPatience))
        << "the alliance's wars do not name the player's rally";
    ASSERT_TRUE(openRuin(journey, 2));
    EXPECT_TRUE(journey.screen.isVisible("ruin_btn_3"));
    EXPECT_TRUE(journey.screen.hasClass("ruin_btn_3", "disabled_btn")) << "a leader leads one rally at a time";
    journey.screen.shoot("ruin_capital_while_rallying");
    journey.screen.tap("close_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("ruin_popup.rml"); }, kPatience));

    // The rally gathers, sets out and fights.
    ASSERT_TRUE(journey.client.runUntil(
        [&] {
            // A forming rally has no leg of its own: its war's clock runs on.
            if (armyOfType("war"))
                journey.sandbox.advanceClock(30);
            return WorldScene::GetInstance()->controller->getTileData(capital).user_id() == me;
        },
        kPatience))
        << "the rally of " << rallied << " troops beats the capital's sentries";
    ASSERT_TRUE(
        journey.client.runUntil([] { return armyOfType("attack") && armyOfType("attack")->isBusy(); }, kPatience))
        << "the leader's march stays to hold it";

    // The leader keeps the capital as a bookmark from its popup, under the capital's name.
    ASSERT_TRUE(openRuin(journey, 2));
    EXPECT_TRUE(journey.screen.isVisible("ruin_btn_bookmark"));
    const std::string name = journey.screen.text("ruin_title");
    journey.screen.tap("ruin_btn_bookmark");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("world_bookmark_popup.rml"); }, kPatience));
    EXPECT_FALSE(journey.screen.isOpen("ruin_popup.rml"));
    const Ref<rml::Element> field = journey.screen.find("bookmark_name");
    ASSERT_TRUE(field);
    EXPECT_EQ(field->GetValue(), name);
    journey.screen.tap("save");
    ASSERT_TRUE(journey.client.runUntil(
        [&] { return std::ranges::count(journey.sandbox.requests(), "bookmark/create_bookmark") == 1; }, kPatience));
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("world_bookmark_popup.rml"); }, kPatience));

    // Its popup calls the holding march home, and the march turns back from the capital.
    ASSERT_TRUE(openRuin(journey, 2));
    ASSERT_TRUE(journey.screen.isVisible("ruin_btn_recall")) << "the holder's own march holds it";
    journey.screen.shoot("ruin_capital_held");
    journey.screen.tap("ruin_btn_recall");
    EXPECT_FALSE(journey.screen.isOpen("ruin_popup.rml"));
    ASSERT_TRUE(
        journey.client.runUntil([] { return !armyOfType("attack") || armyOfType("attack")->isReturning(); }, kPatience))
        << "the recall turns the march home";
    EXPECT_EQ(std::ranges::count(journey.sandbox.requests(), "march/recall"), 1);
}

/// A holder in an alliance hands its ruin to a member whose city stands in the same province, chosen from the
/// alliance's members in the ruin's transfer popup; the member holds it from then on.
TEST(RuinJourneyTest, TheHolderGivesItsRuinToAnAllianceMember) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(joinAllianceByTag(journey.client, journey.screen, "IRW"));
    for (int i = 0; i < 4 && journey.screen.isOpen("alliance.rml"); ++i) {
        journey.screen.pressBack();
        journey.client.advance(0.5);
    }
    ASSERT_TRUE(enterWorld(journey));
    const WorldMapTileData ruin = *ownRuin();
    const TileLocation at = ruin.location();
    ASSERT_TRUE(openRuinAt(journey, at));
    ASSERT_TRUE(offers(journey, 10)) << "a holder in an alliance may give the ruin away";
    journey.screen.tap("ruin_btn_10");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("ruin_transfer_popup.rml"); }, kPatience));
    EXPECT_FALSE(journey.screen.isOpen("ruin_popup.rml"));
    // The members as the alliance lists them, each with its button; the player is not among them.
    std::vector<std::int64_t> members;
    ASSERT_TRUE(journey.client.runUntil(
        [&] {
            members.clear();
            const Ref<rml::Element> list = journey.screen.find("transfer_members");
            if (!list)
                return false;
            for (const Ref<rml::Element>& button : list->GetElementsByClassName("button"))
                if (button->GetId().starts_with("transfer_"))
                    members.push_back(std::stoll(button->GetId().substr(std::string("transfer_").size())));
            return !members.empty();
        },
        kPatience));
    EXPECT_EQ(std::ranges::count(members, Empire::current()->user_id()), 0);
    const auto provinceOf = [&](std::int64_t user) {
        return journey.sandbox.savedPlayer(user)["records"]["city"]["1"]["map"]["province_id"].integer();
    };
    const auto near =
        std::ranges::find_if(members, [&](std::int64_t user) { return provinceOf(user) == at.province_id; });
    ASSERT_NE(near, members.end()) << "a member in the ruin's province";
    journey.client.frames(3);
    journey.screen.shoot("ruin_transfer_popup");
    journey.screen.tap("transfer_" + std::to_string(*near));
    const WorldMapLocation::Id id = WorldMapLocation::IdFromParts(at.province_id, at.chunk_id, at.tile_id);
    ASSERT_TRUE(journey.client.runUntil(
        [&] { return WorldScene::GetInstance()->controller->getTileData(id).user_id() == *near; }, kPatience))
        << "the member holds the ruin";
    EXPECT_FALSE(journey.screen.isOpen("ruin_transfer_popup.rml"));
    EXPECT_FALSE(ownRuin()) << "the player holds no ruin now";
    // The member's ruin offers the player no upgrade and no transfer.
    ASSERT_TRUE(openRuinAt(journey, at));
    EXPECT_FALSE(journey.screen.isVisible("ruin_btn_8"));
    EXPECT_FALSE(journey.screen.isVisible("ruin_btn_10"));
}

/// The market's week brings an old mill beside the black market, bound to the market event: the map counts down to the
/// event's end above it. The player takes it, and its upgrade first warns that it leaves the map with the event, with
/// the time left; the upgrade goes on once the player agrees. When the event is over the ruin leaves the map and the
/// holder's troops come home.
TEST(RuinJourneyTest, TheMarketsMillBelongsToItsEventAndWarnsBeforeItIsRaised) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(enterWorld(journey));
    const std::int64_t me = Empire::current()->user_id();
    // Mortars and crown shards enough for the mill's upgrades.
    journey.sandbox.setRecords(me, {{"city_unit", {{"1.1", {{"unit_count", 300}}}}},
                                    {"EmpireInventory", {{"3901", {{"item_id", 3901}, {"item_count", 5}}}}},
                                    {"EmpireCurrency", {{"105", {{"balance", 5}}}}}});
    ASSERT_TRUE(journey.client.runUntil(
        [] {
            return City::current()->countForUnit(1) == 300 && FavorItem::GetByUID("pi_ruin_mortar")->getCount() == 5 &&
                   EmpireCurrency::GetBalanceByUid("cur_crown_shard") == 5;
        },
        kPatience));
    // The market stands a few tiles south of the wonder, in the middle of the province.
    const Ref<WorldScene> world = WorldScene::GetInstance();
    world->moveMapToTile(City::current()->province_id(), 5, 233);
    std::optional<TileLocation> at;
    ASSERT_TRUE(journey.client.runUntil(
        [&] {
            for (const auto& [id, tile] : world->getWorldTiles())
                if (tile->data.overlay() == WorldMapTileObject::kObjectRuinControlPoint &&
                    tile->data.integer("event_id"_k) == 2)
                    at = tile->data.location();
            return at.has_value();
        },
        kPatience))
        << "the event's mill by the market";
    const auto countdown = [&] {
        const Ref<WorldMapTile> tile = world->getWorldTileById(at->province_id, at->chunk_id, at->tile_id);
        return tile ? WorldTileDelegate::findChild(*tile, "despawn_timer_text").as<scenegraph::TextNode>() : nullptr;
    };
    world->moveMapToTile(*at);
    ASSERT_TRUE(journey.client.runUntil(
        [&] { return countdown() && countdown()->getText().find(':') != std::string::npos; }, kPatience))
        << "the map counts down to the event's end over the ruin";
    journey.client.frames(3);
    journey.screen.shoot("ruin_event_countdown");

    ASSERT_TRUE(openRuinAt(journey, *at));
    EXPECT_EQ(journey.screen.text("ruin_title"), "Old Mill");
    ASSERT_TRUE(offers(journey, 1)) << "nobody holds it";
    journey.screen.tap("ruin_btn_1");
    ASSERT_TRUE(sendFromFormation(journey, {}));
    ASSERT_TRUE(journey.client.runUntil([] { return bool(armyOfType("attack")); }, kPatience));
    reachEndOfLeg(journey, armyOfType("attack"));
    const WorldMapLocation::Id millId = WorldMapLocation::IdFromParts(at->province_id, at->chunk_id, at->tile_id);
    ASSERT_TRUE(journey.client.runUntil(
        [&] { return WorldScene::GetInstance()->controller->getTileData(millId).user_id() == me; }, kPatience))
        << "the attack takes the mill";
    ASSERT_TRUE(journey.client.runUntil([] { return armyOfType("attack")->isBusy(); }, kPatience));

    // Its upgrade warns first, with the time the event has left, and asks nothing of the kingdom until agreed to.
    ASSERT_TRUE(openRuinAt(journey, *at));
    ASSERT_TRUE(offers(journey, 8));
    journey.screen.tap("ruin_btn_8");
    ASSERT_TRUE(
        journey.client.runUntil([&] { return journey.screen.isOpen("ruin_despawn_confirm_popup.rml"); }, kPatience));
    EXPECT_EQ(std::ranges::count(journey.sandbox.requests(), "ruin/upgrade"), 0);
    EXPECT_NE(journey.screen.text("despawn_time").find("The event ends in "), std::string::npos)
        << journey.screen.text("despawn_time");
    journey.client.frames(3);
    journey.screen.shoot("ruin_event_upgrade_warning");
    journey.screen.tap("confirm_btn");
    ASSERT_TRUE(journey.client.runUntil(
        [&] { return WorldScene::GetInstance()->controller->getTileData(millId).integer("ruin_level"_k) == 2; },
        kPatience))
        << "the upgrade goes on once agreed to";
    EXPECT_EQ(FavorItem::GetByUID("pi_ruin_mortar")->getCount(), 3);

    // A warning left open until the event is over says so, though the event's record moves on to its next run; the
    // mill then leaves the map, and its holder's troops turn home.
    ASSERT_TRUE(openRuinAt(journey, *at));
    ASSERT_TRUE(offers(journey, 8));
    journey.screen.tap("ruin_btn_8");
    ASSERT_TRUE(
        journey.client.runUntil([&] { return journey.screen.isOpen("ruin_despawn_confirm_popup.rml"); }, kPatience));
    const double ends = GameEvents::Get("2")->end_time();
    journey.sandbox.advanceClockPast(ends, 5);
    ASSERT_TRUE(journey.client.runUntil(
        [&] {
            return journey.screen.isOpen("ok_popup.rml") &&
                   journey.screen.text("description") == "The event of this ruin has ended.";
        },
        kPatience))
        << journey.screen.text("despawn_time");
    EXPECT_FALSE(journey.screen.isOpen("ruin_despawn_confirm_popup.rml"));
    journey.screen.tap("ok");
    EXPECT_EQ(std::ranges::count(journey.sandbox.requests(), "ruin/upgrade"), 1) << "nothing raised after the end";
    ASSERT_TRUE(journey.client.runUntil(
        [&] {
            const WorldMapTileData tile = WorldScene::GetInstance()->controller->getTileData(millId);
            const Ref<Army> holder = armyOfType("attack");
            return tile.user_id() != me && (!holder || !holder->isBusy());
        },
        kPatience))
        << "the ruin went with its event";
}

} // namespace
} // namespace veldrane
