#include "support/RuinJourney.h"

// Ruins on the map: the city's ruin, shrines taken, given up, scouted and protected.

namespace veldrane {
namespace {

/// Ruins of every type stand around a new city, the nearest one its own. Tapping that one on the world map opens its
/// popup, and its upgrade goes to the server, which raises the ruin a level on the map.
TEST(RuinJourneyTest, ATapOnTheCitysRuinOpensItsPopupAndItsUpgradeRaisesItOnTheMap) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    journey.screen.tap("nav_scene");
    ASSERT_TRUE(journey.client.runUntil(
        [] {
            return SceneManager::GetInstance().getActiveSceneName() == "Field" && WorldScene::GetInstance() &&
                   ownRuin();
        },
        kPatience));
    std::vector<int> types;
    for (const WorldMapTileData& ruin : ruinsAroundCity())
        types.push_back(ruin.ruin_type());
    std::sort(types.begin(), types.end());
    EXPECT_EQ(types, (std::vector<int>{0, 1, 2, 3}));

    const WorldMapTileData ruin = *ownRuin();
    EXPECT_EQ(ruin.integer("ruin_level"_k), 1);
    const TileLocation at = ruin.location();
    WorldScene::GetInstance()->moveMapToTile(at);
    ASSERT_TRUE(journey.client.runUntil(
        [&] { return bool(WorldScene::GetInstance()->getWorldTileById(at.province_id, at.chunk_id, at.tile_id)); },
        kPatience));
    journey.client.frames(5);
    tapTile(at);
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("ruin_popup.rml"); }, kPatience));
    EXPECT_EQ(journey.screen.text("ruin_title"), "Old Mill");
    EXPECT_EQ(journey.screen.text("ruin_level"), "Level 1/3");
    EXPECT_TRUE(journey.screen.isVisible("ruin_btn_8")) << "the holder may upgrade it";
    EXPECT_FALSE(journey.screen.isVisible("ruin_btn_1")) << "nor attack its own ruin";
    EXPECT_FALSE(journey.screen.isVisible("ruin_btn_recall")) << "no march of the player's holds it";
    EXPECT_FALSE(journey.screen.isVisible("ruin_btn_effects")) << "the first level lays nothing on its tile";
    // The holder sees what the next level brings and what it costs before the upgrade.
    ASSERT_TRUE(journey.screen.isVisible("ruin_upgrade"));
    const std::string table = journey.screen.text("ruin_upgrade_table");
    for (const std::string& part : {localize("ruin_table_owner_title"), std::string("Level 1"), std::string("Level 2"),
                                    localize("bonus_food_gen"), std::string("+5%"), std::string("+10%")})
        EXPECT_NE(table.find(part), std::string::npos) << part << " in " << table;
    EXPECT_EQ(journey.screen.text("ruin_upgrade_costs"),
              fmt::format("Ruin Mortar: 2 (you hold {})", FavorItem::GetByUID("pi_ruin_mortar")->getCount()));
    journey.screen.shoot("ruin_popup");

    // What the ruin is opens over its popup.
    journey.screen.tap("ruin_btn_about");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("ruin_tile_info_popup.rml"); }, kPatience));
    EXPECT_FALSE(journey.screen.text("about_description").empty());
    EXPECT_EQ(journey.screen.text("about_description"), journey.screen.text("ruin_description"));
    journey.screen.tap("ok_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("ruin_tile_info_popup.rml"); }, kPatience));
    EXPECT_TRUE(journey.screen.isOpen("ruin_popup.rml"));

    // Short of mortars, the upgrade says what is missing and leads to the store; the ruin stays as it is.
    const double mortars = FavorItem::GetByUID("pi_ruin_mortar")->getCount();
    journey.sandbox.setRecords(User::current()->id(),
                               {{"EmpireInventory", {{"3901", {{"item_id", 3901}, {"item_count", 1}}}}}});
    ASSERT_TRUE(
        journey.client.runUntil([] { return FavorItem::GetByUID("pi_ruin_mortar")->getCount() == 1; }, kPatience));
    journey.screen.tap("ruin_btn_8");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("ok_popup.rml"); }, kPatience));
    EXPECT_EQ(journey.screen.text("title"), "Not enough Ruin Mortar");
    EXPECT_EQ(journey.screen.text("description"), "Get more Ruin Mortar in the store.");
    journey.screen.shoot("ruin_short_of_mortars");
    journey.screen.tap("ok");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("gold_store_page.rml"); }, kPatience));
    for (int back = 0; back < 4 && journey.screen.isOpen("gold_store_page.rml"); ++back) {
        journey.screen.pressBack();
        journey.client.advance(0.5);
    }
    ASSERT_FALSE(journey.screen.isOpen("gold_store_page.rml"));
    EXPECT_EQ(WorldScene::GetInstance()->controller->getTileData(ruin.locationId()).integer("ruin_level"_k), 1);
    journey.sandbox.setRecords(User::current()->id(),
                               {{"EmpireInventory", {{"3901", {{"item_id", 3901}, {"item_count", mortars}}}}}});
    ASSERT_TRUE(journey.client.runUntil([&] { return FavorItem::GetByUID("pi_ruin_mortar")->getCount() == mortars; },
                                        kPatience));
    if (!journey.screen.isOpen("ruin_popup.rml")) {
        journey.client.frames(5);
        tapTile(at);
        ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("ruin_popup.rml"); }, kPatience));
    }

    journey.screen.tap("ruin_btn_8");
    EXPECT_FALSE(journey.screen.isOpen("ruin_popup.rml"));
    ASSERT_TRUE(journey.client.runUntil(
        [&] {
            return WorldScene::GetInstance()->controller->getTileData(ruin.locationId()).integer("ruin_level"_k) == 2;
        },
        kPatience));

    // The raised ruin's next popup reads its new level.
    journey.client.frames(5);
    tapTile(at);
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("ruin_popup.rml"); }, kPatience));
    EXPECT_EQ(journey.screen.text("ruin_level"), "Level 2/3");

    // The second level lays a buff on the ruin's tile, which its effects page tells.
    ASSERT_TRUE(journey.screen.isVisible("ruin_btn_effects"));
    journey.screen.tap("ruin_btn_effects");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("tile_effects_popup.rml"); }, kPatience));
    const std::string effects = journey.screen.text("effects_list");
    EXPECT_NE(effects.find(localize("buff_ruin_stronghold_name")), std::string::npos) << effects;
    EXPECT_NE(effects.find(localize("bonus_troop_defense")), std::string::npos) << effects;
    EXPECT_NE(effects.find("+5%"), std::string::npos) << effects;
    EXPECT_FALSE(journey.screen.isVisible("effects_none"));
    journey.screen.shoot("tile_effects_popup");
    journey.screen.tap("ok_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("tile_effects_popup.rml"); }, kPatience));
    EXPECT_TRUE(journey.screen.isOpen("ruin_popup.rml"));

    // Its info tells, section by section, what each level gives, the level it stands at marked.
    ASSERT_TRUE(journey.screen.isVisible("ruin_btn_6"));
    journey.screen.tap("ruin_btn_6");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("ruin_popup_info.rml"); }, kPatience));
    EXPECT_EQ(journey.screen.text("info_title"), "Old Mill");
    EXPECT_FALSE(journey.screen.text("info_coordinates").empty());
    const std::string sections = journey.screen.text("info_sections");
    for (const std::string& part : {localize("ruin_table_owner_title"), std::string("Level 1"), std::string("Level 2"),
                                    std::string("Level 3"), localize("bonus_food_gen")})
        EXPECT_NE(sections.find(part), std::string::npos) << part << " in " << sections;
    journey.client.frames(3);
    journey.screen.shoot("ruin_info_popup");
    journey.screen.tap("close_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("ruin_popup_info.rml"); }, kPatience));
    EXPECT_TRUE(journey.screen.isOpen("ruin_popup.rml")) << "the info opens over the ruin's popup";

    // Its holder gives it a name of its own, which the map's tile and the next popup carry.
    ASSERT_TRUE(journey.screen.isVisible("ruin_btn_rename"));
    journey.screen.tap("ruin_btn_rename");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("ruin_popup_rename.rml"); }, kPatience));
    journey.screen.type("ruin_name", "Miller's <b>Rest</b>");
    journey.screen.shoot("ruin_rename");
    journey.screen.tap("save");
    const auto nameOnMap = [&] {
        return WorldScene::GetInstance()->controller->getTileData(ruin.locationId()).text("custom_name"_k);
    };
    ASSERT_TRUE(journey.client.runUntil([&] { return nameOnMap() == "Miller's <b>Rest</b>"; }, kPatience));
    EXPECT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("ruin_popup_rename.rml"); }, kPatience));
    journey.client.frames(5);
    tapTile(at);
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("ruin_popup.rml"); }, kPatience));
    EXPECT_EQ(journey.screen.text("ruin_title"), "Miller's <b>Rest</b>") << "the holder's name is shown as written";

    // A name past its length, or with a line break in it, is refused and the ruin keeps its name.
    for (const std::string& unfit : {std::string(21, 'a'), std::string("Mill\nRest")}) {
        std::optional<bool> refused;
        NetController::GetInstance().netRequest(
            {.controller = "ruin",
             .action = "rename",
             .params = {{"tile_key", fmt::format("{}.{}.{}", at.province_id, at.chunk_id, at.tile_id)},
                        {"name", unfit}},
             .callback = [&](const Value&) { refused = false; },
             ._onError = [&](const NetError&) { refused = true; },
             ._noqueue = true,
             ._silent = true});
        ASSERT_TRUE(journey.client.runUntil([&] { return refused.has_value(); }, kPatience));
        EXPECT_TRUE(*refused) << unfit;
    }
    EXPECT_EQ(nameOnMap(), "Miller's <b>Rest</b>");

    // The third level also asks for crown shards. With mortars enough but short of shards, the upgrade names the
    // currency and leads to the store, and the ruin stays at its level.
    journey.sandbox.setRecords(User::current()->id(),
                               {{"EmpireInventory", {{"3901", {{"item_id", 3901}, {"item_count", 5}}}}},
                                {"EmpireCurrency", {{"105", {{"balance", 2}}}}}});
    ASSERT_TRUE(journey.client.runUntil(
        [] {
            return FavorItem::GetByUID("pi_ruin_mortar")->getCount() == 5 &&
                   EmpireCurrency::GetBalanceByUid("cur_crown_shard") == 2;
        },
        kPatience));
    ASSERT_TRUE(journey.screen.isOpen("ruin_popup.rml"));
    journey.screen.tap("ruin_btn_8");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("ok_popup.rml"); }, kPatience));
    EXPECT_EQ(journey.screen.text("title"), "Not enough Crown Shards");
    EXPECT_EQ(journey.screen.text("description"), "Get more Crown Shards in the store.");
    journey.screen.shoot("ruin_short_of_shards");
    journey.screen.tap("ok");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("gold_store_page.rml"); }, kPatience));
    EXPECT_EQ(std::ranges::count(journey.sandbox.requests(), "ruin/upgrade"), 1) << "only the first upgrade was asked";
    EXPECT_EQ(WorldScene::GetInstance()->controller->getTileData(ruin.locationId()).integer("ruin_level"_k), 2);

    // The store sells them: its purse of Crown Shards, bought through the test store, puts them on the empire's
    // balance, and the ruin's third level then goes through.
    ASSERT_TRUE(journey.client.runUntil([&] { return bool(seekSale(journey, kShardPurse, "buy_button")); }, kPatience))
        << "no purse of Crown Shards in the store";
    EXPECT_NE(
        inSale(journey, kShardPurse, "treasure_contents")->GetInnerRML().str().find(localize("cur_crown_shard_name")),
        std::string::npos)
        << "the purse does not say what it holds";
    journey.screen.find("sale_" + std::to_string(kShardPurse))->ScrollIntoView();
    journey.client.frames(5);
    journey.screen.shoot("store_crown_shards");
    inSale(journey, kShardPurse, "buy_button")->Click();
    ASSERT_TRUE(journey.client.runUntil([] { return bool(gfx::Alert::Top()); }, kPatience))
        << "the test store's question";
    gfx::Alert::Top()->dismiss(gfx::AlertResult::Confirm);
    ASSERT_TRUE(
        journey.client.runUntil([] { return EmpireCurrency::GetBalanceByUid("cur_crown_shard") == 52; }, kPatience))
        << EmpireCurrency::GetBalanceByUid("cur_crown_shard");
    for (int back = 0; back < 4 && journey.screen.isOpen("gold_store_page.rml"); ++back) {
        journey.screen.pressBack();
        journey.client.advance(0.5);
    }
    ASSERT_FALSE(journey.screen.isOpen("gold_store_page.rml"));
    if (!journey.screen.isOpen("ruin_popup.rml")) {
        journey.client.frames(5);
        tapTile(at);
        ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("ruin_popup.rml"); }, kPatience));
    }
    journey.screen.tap("ruin_btn_8");
    ASSERT_TRUE(journey.client.runUntil(
        [&] {
            return WorldScene::GetInstance()->controller->getTileData(ruin.locationId()).integer("ruin_level"_k) == 3;
        },
        kPatience))
        << "the bought shards raised nothing";
    EXPECT_EQ(EmpireCurrency::GetBalanceByUid("cur_crown_shard"), 47) << "the third level takes 5 shards";
}

/// From the ruins' own popups a new player takes the empty shrine with an attack, sends troops to guard it, scouts the
/// vassal, and gives the shrine up again, which sends its holder and its guard home.
TEST(RuinJourneyTest, ThePlayerTakesGuardsAndGivesUpAShrineAndScoutsAVassal) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(enterWorld(journey));
    const std::int64_t me = Empire::current()->user_id();
    const std::optional<WorldMapTileData> shrine = ruinOfType(1);
    ASSERT_TRUE(shrine);
    const WorldMapLocation::Id shrineId = shrine->locationId();
    // Swordsmen to spare: as many as a march takes go to the shrine, and a few more guard it after.
    journey.sandbox.setRecords(me, {{"city_unit", {{"1.1", {{"unit_count", 300}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return City::current()->countForUnit(1) == 300; }, kPatience));

    ASSERT_TRUE(openRuin(journey, 1));
    ASSERT_TRUE(offers(journey, 1)) << "an empty shrine may be attacked";
    EXPECT_FALSE(journey.screen.isVisible("ruin_btn_3")) << "a shrine takes no rally";
    journey.screen.shoot("ruin_shrine_popup");
    journey.screen.tap("ruin_btn_1");
    // The bestiary's wolf goes along, from the formation's monsters' tab; a bear, hatched earlier, stays at home. The
    // tab lists the free monsters in the order of their keys, the wolf's first.
    ASSERT_TRUE(journey.client.runUntil([] { return bool(CityMonsterToggle::Get(City::current()->id(), 1)); }));
    const std::string wolfKey = fmt::format("{}.1", City::current()->id());
    const std::string bearKey = fmt::format("{}.2", City::current()->id());
    journey.sandbox.setRecords(
        me, {{"CityMonsterToggle",
              {{bearKey,
                {{"current_level", 1}, {"total_xp", 0}, {"rank_tier", 1}, {"is_favorite", false}, {"army_id", 0}}}}}});
    ASSERT_TRUE(
        journey.client.runUntil([] { return bool(CityMonsterToggle::Get(City::current()->id(), 2)); }, kPatience));
    std::vector<std::string> freeListed;
    ASSERT_TRUE(sendFromFormation(journey, {}, {1}, &freeListed));
    EXPECT_EQ(freeListed, (std::vector<std::string>{wolfKey, bearKey}));
    EXPECT_EQ(CityMonsterToggle::Get(City::current()->id(), 2)->army_id(), 0) << "the bear stays at home";
    ASSERT_TRUE(journey.client.runUntil([] { return bool(armyOfType("attack")); }, kPatience));
    EXPECT_TRUE(journey.client.runUntil(
        [] { return CityMonsterToggle::Get(City::current()->id(), 1)->army_id() == armyOfType("attack")->id(); },
        kPatience))
        << "the wolf marches with the attack";
    reachEndOfLeg(journey, armyOfType("attack"));
    ASSERT_TRUE(journey.client.runUntil(
        [&] { return WorldScene::GetInstance()->controller->getTileData(shrineId).user_id() == me; }, kPatience))
        << "the attack beats the sentries and holds the shrine";
    ASSERT_TRUE(journey.client.runUntil([] { return armyOfType("attack")->isBusy(); }, kPatience));

    ASSERT_TRUE(openRuin(journey, 1));
    ASSERT_TRUE(journey.client.runUntil([&] { return offers(journey, 4); }, kPatience)) << "its holder may guard it";
    EXPECT_TRUE(offers(journey, 9));
    // The shrine's new holder holds it contested, its popup counting down the contest.
    EXPECT_EQ(WorldScene::GetInstance()->controller->getTileData(shrineId).integer("ruin_control_point_state"_k),
              RuinControlPointState::CONTENTION);
    EXPECT_TRUE(journey.screen.isVisible("ruin_timer"));
    EXPECT_TRUE(journey.screen.text("ruin_timer").starts_with("Contested for ")) << journey.screen.text("ruin_timer");
    journey.screen.shoot("ruin_shrine_held");
    // The back key leaves the guard's formation for the map, and sends nobody.
    journey.screen.tap("ruin_btn_4");
    ASSERT_TRUE(journey.client.runUntil([&] { return bool(readyFormation(journey)); }, kPatience));
    journey.screen.pressBack();
    ASSERT_TRUE(journey.client.runUntil(
        [] { return SceneManager::GetInstance().getActiveSceneName() == WorldScene::GetName(); }, kPatience));
    EXPECT_FALSE(armyOfType("reinforce"));
    ASSERT_TRUE(openRuin(journey, 1));
    ASSERT_TRUE(journey.client.runUntil([&] { return offers(journey, 4); }, kPatience));
    journey.screen.tap("ruin_btn_4");
    ASSERT_TRUE(sendFromFormation(journey, {{1, 5}}));
    ASSERT_TRUE(journey.client.runUntil([] { return bool(armyOfType("reinforce")); }, kPatience));
    reachEndOfLeg(journey, armyOfType("reinforce"));
    ASSERT_TRUE(journey.client.runUntil([] { return armyOfType("reinforce")->isBusy(); }, kPatience))
        << "the guard stands at the shrine";

    // The shrine's troops page lists the holder's army and then its guard of five, by the holder's name.
    ASSERT_TRUE(openRuin(journey, 1));
    ASSERT_TRUE(offers(journey, 5));
    journey.screen.tap("ruin_btn_5");
    const auto listed = [&](const std::string& what) {
        return journey.screen.find("reinforcements") &&
               journey.screen.text("reinforcements").find(what) != std::string::npos;
    };
    const std::string guard = localize("ruin_reinforcements_troops", {{"count", "5"}});
    ASSERT_TRUE(journey.client.runUntil([&] { return listed(guard); }, kPatience))
        << strings::join(journey.screen.documents(), ", ");
    const std::string troops = journey.screen.text("reinforcements");
    const std::size_t holder = troops.find(localize("ruin_reinforcements_holder"));
    ASSERT_NE(holder, std::string::npos) << troops;
    EXPECT_LT(holder, troops.find(localize("ruin_reinforcements_guard")))
        << "the holder's army comes first: " << troops;
    EXPECT_NE(troops.find(Empire::current()->getName()), std::string::npos) << troops;
    EXPECT_TRUE(journey.screen.isVisible("room"));
    EXPECT_FALSE(journey.screen.isVisible("none"));
    journey.screen.shoot("ruin_reinforcements");
    journey.screen.tap("close_btn");
    ASSERT_TRUE(
        journey.client.runUntil([&] { return !journey.screen.isOpen("v_wonders_reinforcements.rml"); }, kPatience));

    ASSERT_TRUE(openRuin(journey, 3));
    ASSERT_TRUE(offers(journey, 2));
    journey.screen.tap("ruin_btn_2");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("scout_confirm_popup.rml"); }, kPatience));
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isUncovered("btn_scout"); }, kPatience));
    journey.screen.tap("btn_scout");
    // Scouts are quick: over a few tiles they may be there and back before the map has drawn them.
    const auto scouted = [&] {
        const std::vector<std::string> asked = journey.sandbox.requests();
        return std::find(asked.begin(), asked.end(), "march/scout") != asked.end();
    };
    ASSERT_TRUE(journey.client.runUntil(scouted, kPatience));
    ASSERT_TRUE(journey.client.runUntil(
        [&] {
            if (const Ref<Army> scout = armyOfType("scout"))
                reachEndOfLeg(journey, scout);
            return !armyOfType("scout");
        },
        kPatience))
        << "the scouts go to the vassal and come home";

    // Once the contest has run its time, the shrine is protected, and its popup counts the protection down.
    const WorldMapTileData held = WorldScene::GetInstance()->controller->getTileData(shrineId);
    const RuinControlPointData* definition = RuinControlPointData::Get(held.integer("ruin_data_id"_k));
    ASSERT_TRUE(definition);
    const double contest = definition->level(std::max(1, held.integer("ruin_level"_k))).number("contested_duration"_k);
    ASSERT_GT(contest, 0);
    journey.sandbox.advanceClock(held.number("contest_start_time"_k) + contest - journey.sandbox.advanceClock(0) + 1);
    ASSERT_TRUE(journey.client.runUntil(
        [&] {
            return WorldScene::GetInstance()->controller->getTileData(shrineId).integer("ruin_control_point_state"_k) ==
                   RuinControlPointState::PROTECTION;
        },
        kPatience))
        << "the contest ends in protection";
    ASSERT_TRUE(openRuin(journey, 1));
    EXPECT_TRUE(journey.client.runUntil(
        [&] {
            return journey.screen.isVisible("ruin_timer") &&
                   journey.screen.text("ruin_timer").starts_with("Protected for ");
        },
        kPatience))
        << journey.screen.text("ruin_timer");
    journey.screen.shoot("ruin_shrine_protected");

    ASSERT_TRUE(offers(journey, 9));
    journey.screen.tap("ruin_btn_9");
    ASSERT_TRUE(journey.client.runUntil(
        [&] { return WorldScene::GetInstance()->controller->getTileData(shrineId).user_id() == 0; }, kPatience));
    EXPECT_TRUE(journey.client.runUntil(
        [] { return armyOfType("attack")->isReturning() && armyOfType("reinforce")->isReturning(); }, kPatience))
        << "the holder and its guard go home";

    // The scouts' report lies among the battles' reports, and its page tells what guards the vassal.
    ASSERT_TRUE(openInbox(journey.client));
    journey.screen.tap("reports");
    MailData& mail = MailData::GetInstance();
    const auto scoutRow = [&]() -> Ref<rml::Element> {
        for (const Ref<rml::Element>& cell : journey.screen.visibleWithClass("email_cell"))
            if (cell->GetInnerText().find(localize("scoutreport_subject", {{"coords", ""}})) != std::string::npos)
                return cell;
        return nullptr;
    };
    ASSERT_TRUE(journey.client.runUntil(
        [&] {
            return mail.getMailboxName() == "reports" && mail.isMailboxLoaded() && !mail.isMailboxWorking() &&
                   scoutRow();
        },
        kPatience));
    journey.screen.tap(scoutRow());
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("scout_report.rml"); }, kPatience))
        << strings::join(journey.screen.documents(), ", ");
    journey.client.advance(0.5);
    EXPECT_EQ(journey.screen.text("target_name"), localize("ruin_vassal_name")) << "no player holds the vassal";
    EXPECT_NE(journey.screen.text("scout_troops"), "");
    EXPECT_NE(journey.screen.text("scout_troops"), localize("report_no_troops")) << "the vassal has its guards";
    journey.screen.shoot("ruin_scout_report");
    for (int i = 0; i < 4 && journey.screen.isOpen("scout_report.rml"); ++i) {
        journey.screen.pressBack();
        journey.client.advance(0.5);
    }
    EXPECT_FALSE(journey.screen.isOpen("scout_report.rml"));
}

/// A shrine that one player has taken is shut to another player's marches while it is protected: the other's popup
/// counts the protection down with its attack and scout off. Once the protection has run, the shrine is contested
/// again, and the other's attack on it sets out.
TEST(RuinJourneyTest, AnotherPlayersProtectedShrineIsShutToMarchesUntilItIsContestedAgain) {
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
    const auto state = [&] {
        return WorldScene::GetInstance()->controller->getTileData(shrineId).integer("ruin_control_point_state"_k);
    };
    ASSERT_TRUE(first.client.runUntil(
        [&] {
            return WorldScene::GetInstance()->controller->getTileData(shrineId).user_id() == holder &&
                   state() == RuinControlPointState::CONTENTION;
        },
        kPatience))
        << "the first player takes the shrine, contested";
    const WorldMapTileData taken = WorldScene::GetInstance()->controller->getTileData(shrineId);
    const RuinControlPointData* definition = RuinControlPointData::Get(taken.integer("ruin_data_id"_k));
    ASSERT_TRUE(definition);
    const Fields level = definition->level(std::max(1, taken.integer("ruin_level"_k)));
    const double contest = level.number("contested_duration"_k);
    const double protection = level.number("protection_duration"_k);
    ASSERT_GT(contest, 0);
    ASSERT_GT(protection, 0);
    const double contestStart = taken.number("contest_start_time"_k);
    first.sandbox.advanceClock(contestStart + contest - first.sandbox.advanceClock(0) + 1);

    second.client.activate();
    const std::int64_t stranger = Empire::current()->user_id();
    const std::string strangerName = Empire::current()->text("name"_k);
    // Ballistas to spare, that outweigh the holder's swordsmen.
    second.sandbox.setRecords(
        stranger, {{"city_unit", {{"1.1", {{"unit_count", 300}}}, {"1.6", {{"unit_id", 6}, {"unit_count", 300}}}}}});
    ASSERT_TRUE(second.client.runUntil(
        [] { return City::current()->countForUnit(1) == 300 && City::current()->countForUnit(6) == 300; }, kPatience));
    second.screen.tap("nav_scene");
    ASSERT_TRUE(second.client.runUntil(
        [] { return SceneManager::GetInstance().getActiveSceneName() == "Field" && WorldScene::GetInstance(); },
        kPatience));
    WorldScene::GetInstance()->moveMapToTile(at);
    ASSERT_TRUE(second.client.runUntil([&] { return state() == RuinControlPointState::PROTECTION; }, kPatience))
        << "the contest ends in protection";
    ASSERT_TRUE(openRuinAt(second, at));
    EXPECT_TRUE(second.client.runUntil(
        [&] {
            return second.screen.isVisible("ruin_timer") &&
                   second.screen.text("ruin_timer").starts_with("Protected for ");
        },
        kPatience))
        << second.screen.text("ruin_timer");
    EXPECT_TRUE(second.screen.isVisible("ruin_btn_1"));
    EXPECT_FALSE(offers(second, 1)) << "no attack on a protected shrine";
    EXPECT_FALSE(offers(second, 2)) << "no scout of a protected shrine";
    second.screen.shoot("ruin_shrine_protected_from_another");
    second.screen.tap("close_btn");
    ASSERT_TRUE(second.client.runUntil([&] { return !second.screen.isOpen("ruin_popup.rml"); }, kPatience));

    // The protection runs out: the shrine is contested again, and open to the other player's attack.
    const double protectionStart =
        WorldScene::GetInstance()->controller->getTileData(shrineId).number("protection_start_time"_k);
    second.sandbox.advanceClock(protectionStart + protection - second.sandbox.advanceClock(0) + 1);
    ASSERT_TRUE(second.client.runUntil([&] { return state() == RuinControlPointState::CONTENTION; }, kPatience))
        << "the protection ends in a new contest";
    ASSERT_TRUE(openRuinAt(second, at));
    // The popup's own requests bring the client's clock up to the kingdom's, which has just moved on an hour.
    const double contestedAgain =
        WorldScene::GetInstance()->controller->getTileData(shrineId).number("contest_start_time"_k);
    EXPECT_TRUE(second.client.runUntil(
        [&] {
            return serverTime() >= contestedAgain && second.screen.text("ruin_timer").starts_with("Contested for ") &&
                   offers(second, 1);
        },
        kPatience))
        << second.screen.text("ruin_timer");
    // Within the contest's own length: the popup counts it from when it began, refreshed once a second. The kingdom's
    // answers set the client's clock to theirs, back as well as on, so the popup is read in step with real time.
    const auto countsFromTheStart = [&] {
        const double left = contestedAgain + contest - serverTime();
        const std::string shown = second.screen.text("ruin_timer");
        return shown == "Contested for " + NumberFormatter::formatTimer(left) ||
               shown == "Contested for " + NumberFormatter::formatTimer(left + 1);
    };
    EXPECT_TRUE(second.client.runUntil(countsFromTheStart, kPatience))
        << second.screen.text("ruin_timer") << " with " << contestedAgain + contest - serverTime() << " s left";
    second.screen.shoot("ruin_shrine_contested_by_another");
    second.screen.tap("ruin_btn_1");
    ASSERT_TRUE(sendFromFormation(second, {{1, 10}, {6, 150}}));
    ASSERT_TRUE(second.client.runUntil([] { return bool(armyOfType("attack")); }, kPatience))
        << "the attack on the contested shrine sets out";
    EXPECT_FALSE(second.screen.isOpen("error_popup.rml"));

    // The attack beats the holder's army, which goes home with what is left of it, and holds the shrine, contested
    // anew for its new holder.
    reachEndOfLeg(second, armyOfType("attack"));
    ASSERT_TRUE(second.client.runUntil(
        [&] {
            const WorldMapTileData tile = WorldScene::GetInstance()->controller->getTileData(shrineId);
            return tile.user_id() == stranger && state() == RuinControlPointState::CONTENTION;
        },
        kPatience))
        << "the second player takes the shrine";
    ASSERT_TRUE(
        second.client.runUntil([] { return armyOfType("attack") && armyOfType("attack")->isBusy(); }, kPatience));
    first.client.activate();
    ASSERT_TRUE(
        first.client.runUntil([] { return !armyOfType("attack") || armyOfType("attack")->isReturning(); }, kPatience))
        << "the beaten holder's army leaves the shrine";

    // Each taking is reported: the new holder's report names the shrine and the troops that stay, and the holder
    // before hears who took it.
    const std::string shrineName = localize(level.text("display_name"_k));
    ASSERT_FALSE(shrineName.empty());
    ASSERT_TRUE(openReport(first.client, first.screen, localize("occupyreport_title_lost", {{"name", strangerName}}),
                           "occupy_report.rml"));
    EXPECT_EQ(first.screen.text("report_status"), localize("occupyreport_status_lost"));
    EXPECT_EQ(first.screen.text("target_name"), shrineName);
    EXPECT_EQ(first.screen.text("taken_by"), strangerName);
    EXPECT_FALSE(first.screen.isVisible("holding_block"));
    EXPECT_TRUE(first.screen.isVisible("target_goto"));
    first.client.frames(3);
    first.screen.shoot("ruin_lost_report");
    second.client.activate();
    ASSERT_TRUE(openReport(second.client, second.screen, localize("occupyreport_title_taken"), "occupy_report.rml"));
    EXPECT_EQ(second.screen.text("report_status"), localize("occupyreport_status_taken"));
    EXPECT_EQ(second.screen.text("target_name"), shrineName);
    EXPECT_EQ(second.screen.text("subject_label"),
              localize("occupyreport_subject_taken",
                       {{"coords", WorldUtils::getCoordinateString(at.province_id, at.chunk_id, at.tile_id)}}));
    EXPECT_NE(second.screen.text("holding_troops").find(localize(Unit::Get(6)->text("name"_k))), std::string::npos)
        << second.screen.text("holding_troops");
    EXPECT_FALSE(second.screen.isVisible("taken_by_block"));
    second.client.frames(3);
    second.screen.shoot("ruin_taken_report");
}

} // namespace
} // namespace veldrane
