#include "support/ItemUseJourney.h"

// Items for heroes, members and the map: eggs, keepsakes, skill points, tomes, tokens, two prices, truces and spoiling.

namespace veldrane {
namespace {

/// The bestiary's bear egg, tapped while a bear crate is held, opens the crate, which tells which monster its egg
/// hatches; Hatch brings the bear into the bestiary, a hatch that the server fails keeps the crate for another tap, and
/// a second crate, used from the treasures while the bear is kept, only says so.
TEST_F(ItemUseJourney, ABearCratesEggHatchesInTheBestiary) {
    const auto userId = User::current()->id();
    const auto bear = [] { return City::current() ? CityMonsterToggle::Get(City::current()->id(), 2) : nullptr; };
    ASSERT_TRUE(journey.client.runUntil([] {
        return City::current() && CityMonsterToggle::Get(City::current()->id(), 1);
    })) << "the bestiary brings its wolf";
    ASSERT_FALSE(bear()) << "the bear waits for the bestiary's second level";
    journey.sandbox.setRecords(userId, {{"EmpireInventory", {{"411", {{"item_id", 411}, {"item_count", 1}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return owned("pi_bestiary_crate_bear") == 1; }));
    BuildingDocuments::TryShow("building_u_bestiary", {}, {}, {{"skip_radial_menu", true}});
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.childTexts("monsters").size() == 2; }));
    EXPECT_EQ(journey.screen.childTexts("monsters").back(), "Cave BearEgg Favourite");
    journey.screen.tap(journey.screen.find("monsters")->Children().back()->GetChildByIdPath({"monster"}));
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("bestiary_crate_popup.rml"); }))
        << strings::join(journey.screen.documents(), ", ");
    EXPECT_EQ(journey.screen.text("title"), "Cave Bear Crate");
    EXPECT_EQ(journey.screen.text("description"),
              "The egg in this crate hatches a Cave Bear of rank 1 in your bestiary.");
    EXPECT_EQ(journey.screen.text("ok"), "Hatch");
    EXPECT_TRUE(journey.screen.isVisible("cancel"));
    journey.client.frames(3);
    journey.screen.shoot("bestiary_crate");

    journey.sandbox.fail({.match = "monster_march_inventory/use_monster_recruit_item", .count = 1});
    press("ok");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("error_popup.rml"); }));
    Popup::Close("error_popup.rml");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("error_popup.rml"); }));
    EXPECT_FALSE(bear());
    EXPECT_EQ(owned("pi_bestiary_crate_bear"), 1);
    ASSERT_TRUE(journey.screen.isOpen("bestiary_crate_popup.rml")) << "the crate waits for another tap";
    press("ok");
    ASSERT_TRUE(journey.client.runUntil([&] { return bear() && owned("pi_bestiary_crate_bear") == 0; }));
    EXPECT_EQ(bear()->rank_tier(), 1);
    EXPECT_EQ(bear()->current_level(), 1);
    EXPECT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("bestiary_crate_popup.rml"); }));
    EXPECT_TRUE(journey.client.runUntil([&] {
        const std::vector<std::string> rows = journey.screen.childTexts("monsters");
        return rows.size() == 2 && rows.back().find("Egg") == std::string::npos;
    })) << "the bestiary lists the bear hatched";
    journey.screen.shoot("bestiary_bear_hatched");
    closeAllNavDocuments();

    // A second crate finds the bear kept: the popup says so and sends nothing.
    journey.sandbox.setRecords(userId, {{"EmpireInventory", {{"411", {{"item_id", 411}, {"item_count", 1}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return owned("pi_bestiary_crate_bear") == 1; }));
    openMyItems("treasures_tab_btn");
    tapUse("pi_bestiary_crate_bear");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("bestiary_crate_popup.rml"); }));
    EXPECT_EQ(journey.screen.text("description"), "Your bestiary keeps a Cave Bear of rank 1 or higher already.");
    EXPECT_FALSE(journey.screen.isVisible("cancel"));
    journey.screen.shoot("bestiary_crate_kept");
    press("ok");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("bestiary_crate_popup.rml"); }));
    journey.client.advance(1);
    EXPECT_EQ(owned("pi_bestiary_crate_bear"), 1);
}

/// Where gifts go by the player's choice, a keepsake box from the treasures opens the list of the alliance's other
/// members, and the one tapped receives what it holds.
TEST_F(ItemUseJourney, AKeepsakeBoxGoesToTheAllianceMemberChosenFromItsList) {
    const auto userId = User::current()->id();
    journey.sandbox.setRecords(userId,
                               {{"GameFeatureCohort", {{"Global", {{"GiftingSystemV2Feature", serverTime() - 1}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return GameFeatureProvince::isActive("GiftingSystemV2Feature"); }));
    ASSERT_EQ(owned("pi_gift_chest"), 1);
    // Without an alliance the box has nobody to go to: a popup asks the player to join one. Closed, it leaves the box;
    // its button leads to the alliances to join.
    for (const std::string_view button : {"close_button", "find_button"}) {
        openMyItems("treasures_tab_btn");
        tapUse("pi_gift_chest");
        ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("alliance_detail_popup.rml"); }))
            << button;
        journey.screen.shoot("keepsake_box_without_alliance");
        press(button);
        ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("alliance_detail_popup.rml"); }));
        EXPECT_EQ(owned("pi_gift_chest"), 1);
        if (button == "find_button")
            EXPECT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("create_btn"); }))
                << "the alliances to join or found: " << strings::join(journey.screen.documents(), ", ");
        closeAllNavDocuments();
    }
    ASSERT_TRUE(foundAlliance(journey.client, journey.screen, "Oak Shields", "OAK"));
    closeAllNavDocuments();
    // Alone in the alliance, the founder has nobody to give it to: the list says so, and Back leaves the box.
    openMyItems("treasures_tab_btn");
    tapUse("pi_gift_chest");
    ASSERT_TRUE(journey.client.runUntil([&] {
        return journey.screen.text("status") == "Your alliance has no other member to give it to.";
    })) << journey.screen.text("status");
    EXPECT_FALSE(journey.screen.isVisible("gift_btn"));
    ASSERT_TRUE(journey.screen.isOpen("v_giftable_treasure_recipients.rml"));
    journey.screen.pressBack();
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("v_giftable_treasure_recipients.rml"); }));
    EXPECT_EQ(owned("pi_gift_chest"), 1);
    closeAllNavDocuments();

    const Value founderMap = journey.sandbox.savedPlayer(User::current()->id())["records"]["city"]["1"]["map"];
    const TileLocation founderAt{founderMap["province_id"].integer(), founderMap["chunk_id"].integer(),
                                 founderMap["tile_id"].integer()};
    Journey other(journey.sandbox);
    ASSERT_TRUE(other.reachGame());
    const std::int64_t friendId = User::current()->id();
    // On the newcomer's map the founder's city is a stranger's until the join, and an ally's at once after it: the
    // map redraws what it shows when the alliance's news of the join arrives.
    WorldScene::OpenTo(founderAt);
    const auto founderLooks = [&] {
        const Ref<WorldScene> world = WorldScene::GetInstance();
        const Ref<WorldMapTile> tile =
            world ? world->getWorldTileById(founderAt.province_id, founderAt.chunk_id, founderAt.tile_id) : nullptr;
        if (SceneManager::GetInstance().getActiveSceneName() != "Field" || !tile)
            return std::string();
        for (const auto& [name, node] : tile->childNodes)
            if (node && node->getAutomationId().starts_with("worldmap.city."))
                return node->getAutomationId();
        return std::string();
    };
    ASSERT_TRUE(other.client.runUntil([&] { return founderLooks() == "worldmap.city.enemy"; })) << founderLooks();
    ASSERT_TRUE(joinAllianceByTag(other.client, other.screen, "oak"));
    closeAllNavDocuments();
    EXPECT_TRUE(other.client.runUntil([&] { return founderLooks() == "worldmap.city.ally"; })) << founderLooks();
    other.screen.shoot("newcomer_sees_the_founder_as_an_ally");
    const auto theirSpeedups = [&] {
        return journey.sandbox.savedPlayer(friendId)["records"]["EmpireInventory"]["102"]["item_count"].number();
    };
    const double speedups = theirSpeedups();

    journey.client.activate();
    closeAllNavDocuments();
    openMyItems("treasures_tab_btn");
    tapUse("pi_gift_chest");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("gift_btn"); }))
        << strings::join(journey.screen.documents(), ", ");
    EXPECT_EQ(journey.screen.text("status"), "Choose the member who is to get the chest.");
    const std::string friendName = journey.sandbox.savedPlayer(friendId)["records"]["empire"]["1"]["name"].text();
    EXPECT_NE(journey.screen.text("members").find(friendName), std::string::npos) << journey.screen.text("members");
    journey.client.frames(3);
    journey.screen.shoot("gift_recipients");
    // A gift that the server fails keeps the box and the list, whose button takes the next tap.
    journey.sandbox.fail({.match = "giftable_inventory/use_giftable_treasures_item", .count = 1});
    press("gift_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("error_popup.rml"); }));
    Popup::Close("error_popup.rml");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("error_popup.rml"); }));
    EXPECT_EQ(owned("pi_gift_chest"), 1);
    EXPECT_EQ(theirSpeedups(), speedups);
    ASSERT_TRUE(journey.screen.isVisible("gift_btn"));
    press("gift_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("ok_popup.rml"); }));
    EXPECT_EQ(journey.screen.text("title"), "Gift Sent");
    press("ok");
    EXPECT_TRUE(journey.client.runUntil([] { return owned("pi_gift_chest") == 0; }));
    EXPECT_EQ(theirSpeedups(), speedups + 2) << "the member has what the box held";
    EXPECT_FALSE(journey.screen.isVisible("gift_btn")) << "the list has closed";
}

/// Where skill points go to a hero of the player's choice, a point from the bag asks which hero is to get it, and the
/// hero tapped gets it; a player who closes the question keeps the point.
TEST_F(ItemUseJourney, ASkillPointFromTheBagGoesToTheHeroChosenForIt) {
    static constexpr int kBram = 2;
    static constexpr int kHallSlot = 36;
    // The hall unlocks a second hero with the banner that a new player holds.
    ASSERT_TRUE(journey.client.runUntil([] { return bool(City::current()->getBuildingAtSlot(kHallSlot)); }));
    CityScene::GetInstance()->clickTarget(kHallSlot);
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("herodef_bram_btn"); }));
    press("herodef_bram_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("unlock"); }));
    press("unlock");
    ASSERT_TRUE(journey.client.runUntil([] { return bool(Hero::Get(kBram)); })) << "Bram is unlocked";
    closeAllNavDocuments();
    journey.sandbox.setRecords(User::current()->id(),
                               {{"GameFeatureCohort", {{"Global", {{"ChooseHeroForHeroSkillFI", serverTime() - 1}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return GameFeatureProvince::isActive("ChooseHeroForHeroSkillFI"); }));
    const double points = owned("pi_hero_skill_point");
    ASSERT_GE(points, 1);
    const double bramsPoints = Hero::Get(kBram)->availableHeroSkillPoints();

    openMyItems("misc_tab");
    tapUse("pi_hero_skill_point");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("v_hero_select_popup.rml"); }))
        << strings::join(journey.screen.documents(), ", ");
    EXPECT_EQ(journey.screen.text("title"), "Choose a Hero");
    EXPECT_TRUE(journey.screen.find("hero_1") && journey.screen.find("hero_2")) << journey.screen.text("rows");
    journey.client.frames(3);
    journey.screen.shoot("hero_select_popup");
    press("cancel");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("v_hero_select_popup.rml"); }));
    journey.client.advance(1);
    EXPECT_EQ(owned("pi_hero_skill_point"), points) << "closed, the question uses nothing";

    tapUse("pi_hero_skill_point");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("v_hero_select_popup.rml"); }));
    journey.screen.tap(journey.screen.find("hero_2")->GetElementById("pick"));
    ASSERT_TRUE(journey.client.runUntil([&] { return owned("pi_hero_skill_point") == points - 1; }));
    EXPECT_TRUE(journey.client.runUntil([&] {
        return Hero::Get(kBram)->availableHeroSkillPoints() == bramsPoints + 1;
    })) << "Bram gets the point";
    EXPECT_FALSE(journey.screen.isOpen("v_hero_select_popup.rml"));

    // Energy rations ask the same where their gate says so, and fill the hero chosen.
    journey.sandbox.setRecords(
        User::current()->id(),
        {{"GameFeatureCohort", {{"Global", {{"ChooseHeroForHeroEnergyFI", serverTime() - 1}}}}},
         {"hero", {{"2", {{"energy_x_3600", 10 * 3600}, {"energy_updated_ts", serverTime()}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] {
        return GameFeatureProvince::isActive("ChooseHeroForHeroEnergyFI") && Hero::Get(kBram)->getCurrentEnergy() < 11;
    }));
    const double rations = owned("pi_hero_energy_50");
    ASSERT_GE(rations, 1);
    // A gate that changes takes the bag back to the shop, as the store's own rule has it.
    EXPECT_TRUE(journey.client.runUntil([&] { return journey.screen.hasClass("shop_tab", "selected"); }));
    press("my_items_tab");
    press("misc_tab");
    tapUse("pi_hero_energy_50");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("v_hero_select_popup.rml"); }));
    journey.screen.tap(journey.screen.find("hero_2")->GetElementById("pick"));
    ASSERT_TRUE(journey.client.runUntil([&] { return owned("pi_hero_energy_50") == rations - 1; }));
    EXPECT_TRUE(journey.client.runUntil([] { return Hero::Get(kBram)->getCurrentEnergy() >= 60; })) << "Bram is filled";
}

/// A skill point meant for one hero alone is refused while the player lacks that hero, and keeps; once the hero is
/// unlocked the point goes to that hero without a question.
TEST_F(ItemUseJourney, ASkillPointMeantForOneHeroWaitsForThatHero) {
    static constexpr int kBram = 2;
    static constexpr int kHallSlot = 36;
    const FavorItem* scroll = FavorItem::GetByUID("pi_hero_skill_point_bram");
    ASSERT_TRUE(scroll);
    journey.sandbox.setRecords(
        User::current()->id(),
        {{"GameFeatureCohort", {{"Global", {{"ChooseHeroForHeroSkillFI", serverTime() - 1}}}}},
         {"EmpireInventory", {{std::to_string(scroll->id()), {{"item_id", scroll->id()}, {"item_count", 1}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] {
        return GameFeatureProvince::isActive("ChooseHeroForHeroSkillFI") && owned("pi_hero_skill_point_bram") == 1;
    }));
    ASSERT_FALSE(Hero::Get(kBram));

    openMyItems("misc_tab");
    tapUse("pi_hero_skill_point_bram");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("v_ok_popup.rml"); }))
        << strings::join(journey.screen.documents(), ", ");
    EXPECT_EQ(journey.screen.text("title"), "Wrong Hero");
    EXPECT_EQ(journey.screen.text("content"), "You do not have the hero that this item is for.");
    EXPECT_FALSE(journey.screen.isOpen("v_hero_select_popup.rml")) << "a point for one hero asks no question";
    press("ok_button");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("v_ok_popup.rml"); }));
    journey.client.advance(1);
    EXPECT_EQ(owned("pi_hero_skill_point_bram"), 1) << "refused, the point is kept";
    EXPECT_EQ(std::ranges::count(journey.sandbox.requests(), "inventory/use_skill_point_item"), 0)
        << "nothing reaches the kingdom";
    closeAllNavDocuments();

    ASSERT_TRUE(journey.client.runUntil([] { return bool(City::current()->getBuildingAtSlot(kHallSlot)); }));
    CityScene::GetInstance()->clickTarget(kHallSlot);
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("herodef_bram_btn"); }));
    press("herodef_bram_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("unlock"); }));
    press("unlock");
    ASSERT_TRUE(journey.client.runUntil([] { return bool(Hero::Get(kBram)); })) << "Bram is unlocked";
    closeAllNavDocuments();
    const double bramsPoints = Hero::Get(kBram)->availableHeroSkillPoints();

    openMyItems("misc_tab");
    tapUse("pi_hero_skill_point_bram");
    ASSERT_TRUE(journey.client.runUntil([] { return owned("pi_hero_skill_point_bram") == 0; }));
    EXPECT_TRUE(journey.client.runUntil([&] {
        return Hero::Get(kBram)->availableHeroSkillPoints() == bramsPoints + 1;
    })) << "Bram gets the point";
    EXPECT_FALSE(journey.screen.isOpen("v_hero_select_popup.rml"));
    EXPECT_FALSE(journey.screen.isOpen("v_ok_popup.rml"));
}

/// Without the choice of hero, a skill point that only another hero reads lies in the bag with no use to offer, while
/// the common scroll beside it can be used by the hero who leads.
TEST_F(ItemUseJourney, ATomeThatOnlyAnotherHeroReadsOffersNoUseToTheHeroWhoLeads) {
    const FavorItem* tome = FavorItem::GetByUID("pi_bram_tome");
    ASSERT_TRUE(tome);
    ASSERT_TRUE(Hero::GetCustomDefinition());
    ASSERT_NE(Hero::GetCustomDefinition()->uid(), tome->subType()) << "the tome is for another hero than the leader";
    ASSERT_FALSE(GameFeatureProvince::isActive("ChooseHeroForHeroSkillFI"));
    ASSERT_GE(owned("pi_hero_skill_point"), 1);
    journey.sandbox.setRecords(
        User::current()->id(),
        {{"EmpireInventory", {{std::to_string(tome->id()), {{"item_id", tome->id()}, {"item_count", 1}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return owned("pi_bram_tome") == 1; }));

    openMyItems("misc_tab");
    // The list makes cells only for the rows in view: the player scrolls up, then down, to the row.
    const auto bring = [&](const std::string& button) {
        for (int drag = 0; drag < 20 && !journey.screen.find(button); ++drag) {
            journey.screen.drag("store_table", {0, drag < 5 ? 300.0f : -300.0f});
            journey.client.advance(0.5);
        }
        return bool(journey.screen.find(button));
    };
    ASSERT_TRUE(bring("use_btn_pi_bram_tome")) << "the tome is listed among the player's items";
    EXPECT_TRUE(journey.screen.hasClass("use_btn_pi_bram_tome", "hide"));
    EXPECT_FALSE(journey.screen.isVisible("use_btn_pi_bram_tome")) << "the leader cannot read Bram's tome";
    journey.screen.shoot("bag_tome_of_another_hero");
    ASSERT_TRUE(bring("use_btn_pi_hero_skill_point"));
    EXPECT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("use_btn_pi_hero_skill_point"); }))
        << "the common scroll is for any hero";
    EXPECT_EQ(owned("pi_bram_tome"), 1);
}

/// While a team event runs, its token from the bag opens the choice of the teams of its kind; the team joined shows
/// over the player's city on the map, and a second token finds the player in a team already.
TEST_F(ItemUseJourney, ACrusadersTokenJoinsAnOrderAndTheCityWearsItsColoursOnTheMap) {
    static constexpr int kSun = 1;
    const std::int64_t userId = User::current()->id();
    journey.sandbox.setRecords(userId, {{"empire", {{"1", {{"team_event_type_id", 1}}}}},
                                        {"EmpireInventory", {{"412", {{"item_id", 412}, {"item_count", 2}}}}}});
    ASSERT_TRUE(journey.client.runUntil(
        [] { return EmpireTeamEventType::GetActiveEvent() && owned("pi_team_token_order") == 2; }));

    openMyItems("misc_tab");
    tapUse("pi_team_token_order");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("summer_games_selector.rml"); }))
        << strings::join(journey.screen.documents(), ", ");
    EXPECT_EQ(journey.screen.text("team_status"), "The Crusade is on. Which team does your token join?");
    ASSERT_TRUE(journey.screen.find("join_team_order_sun") && journey.screen.find("join_team_order_moon"));
    journey.client.frames(3);
    journey.screen.shoot("team_selector");

    // A choice that the server fails spends nothing and leaves the teams to choose from again.
    journey.sandbox.fail({.match = "inventory/use_team_event_token", .count = 1});
    press("join_team_order_moon");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("error_popup.rml"); }));
    Popup::Close("error_popup.rml");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("error_popup.rml"); }));
    EXPECT_EQ(owned("pi_team_token_order"), 2);
    EXPECT_TRUE(journey.screen.isOpen("summer_games_selector.rml"));
    EXPECT_FALSE(journey.screen.hasClass("join_team_order_sun", "disabled"));

    press("join_team_order_sun");
    ASSERT_TRUE(journey.client.runUntil([] { return owned("pi_team_token_order") == 1; }));
    EXPECT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("summer_games_selector.rml"); }));
    bool told = false;
    EXPECT_TRUE(journey.client.runUntil([&] {
        for (const Toast& toast : Toasts::getToasts())
            told = told || (toast.unlocalized_title == "team_joined_title" &&
                            toast.content.toMarkup().str().find("Order of the Sun") != std::string::npos);
        return told;
    })) << "the toast names the team";

    // A second token: one team an event.
    tapUse("pi_team_token_order");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("summer_games_selector.rml"); }));
    press("join_team_order_moon");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("error_popup.rml"); }));
    EXPECT_EQ(journey.screen.text("description"), "You have joined a team of this event already.");
    Popup::Close("error_popup.rml");
    EXPECT_EQ(owned("pi_team_token_order"), 1);
    closeAllNavDocuments();

    // On the map the city wears the order's shield while the Crusade runs.
    const std::optional<TileLocation> placed = City::current()->map();
    ASSERT_TRUE(placed);
    const TileLocation home = *placed;
    WorldScene::OpenTo(home);
    const auto homeTile = [&] {
        const Ref<WorldScene> world = WorldScene::GetInstance();
        const Ref<WorldMapTile> tile =
            world ? world->getWorldTileById(home.province_id, home.chunk_id, home.tile_id) : nullptr;
        return SceneManager::GetInstance().getActiveSceneName() == "Field" && tile && tile->data.user_id() == userId
                   ? tile
                   : Ref<WorldMapTile>();
    };
    const auto wearsSun = [&] {
        const Ref<WorldMapTile> tile = homeTile();
        if (!tile || tile->data.integer("team_icon"_k) != kSun)
            return false;
        for (const Ref<scenegraph::Node>& node : tile->transientNodes)
            if (const auto icon = node.as<scenegraph::SpriteNode>();
                icon && icon->getSprite() &&
                icon->getSprite()->getTextureName().find("team_order_sun") != std::string::npos)
                return true;
        return false;
    };
    ASSERT_TRUE(journey.client.runUntil(wearsSun)) << "the order's shield over the city";
    journey.client.frames(3);
    journey.screen.shoot("team_on_the_map");
}

/// Where the empire keeps a second premium currency, the bar shows it beside the gold, and an item priced in both asks
/// for both before it is bought; short of one, the question leads to the gold store and nothing is bought.
TEST_F(ItemUseJourney, AnItemPricedInGoldAndCrownShardsAsksForBothAndIsBoughtWithBoth) {
    const auto userId = User::current()->id();
    journey.sandbox.setRecords(
        userId,
        {{"GameFeatureCohort",
          {{"Global", {{"MultiCurrInstantFeature", serverTime() - 1}, {"MultiCurrHUDFeature", serverTime() - 1}}}}},
         {"user", {{std::to_string(userId), {{"favor", 1000}}}}},
         {"EmpireCurrency", {{"105", {{"balance", 50}}}}}});
    const LegacyCurrency* shards = LegacyCurrency::GetByUID("cur_crown_shard");
    ASSERT_TRUE(shards);
    ASSERT_TRUE(journey.client.runUntil([&] {
        return GameFeatureProvince::isActive("MultiCurrInstantFeature") && shards->getCount() == 50 &&
               User::current()->favor() == 1000;
    }));
    EXPECT_TRUE(shards->isVisible()) << "the bar shows the shards the empire holds";
    journey.client.frames(3);
    journey.screen.shoot("crown_shards_on_the_bar");

    press("nav_items");
    press("shop_tab");
    press("speed_up_tab");
    for (int drag = 0; drag < 20 && !journey.screen.isVisible("button_pi_research_speedup_8h"); ++drag) {
        journey.screen.drag("store_table", {0, drag < 5 ? 300.0f : -300.0f});
        journey.client.advance(0.5);
    }
    press("button_pi_research_speedup_8h");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("v_multi_currency_confirm_popup.rml"); }))
        << strings::join(journey.screen.documents(), ", ");
    EXPECT_TRUE(journey.screen.find("row_cur_favor") && journey.screen.find("row_cur_crown_shard"));
    journey.client.frames(3);
    journey.screen.shoot("two_currency_confirm");
    press("ok");
    ASSERT_TRUE(journey.client.runUntil([] { return owned("pi_research_speedup_8h") == 1; }));
    EXPECT_TRUE(journey.client.runUntil([&] { return shards->getCount() == 10 && User::current()->favor() == 100; }))
        << shards->getCount() << " shards, " << User::current()->favor() << " gold";

    // Ten shards do not make forty: the question says so and leads to the store, and nothing is bought.
    press("button_pi_research_speedup_8h");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("v_multi_currency_confirm_popup.rml"); }));
    const Ref<rml::Element> shardRow = journey.screen.find("row_cur_crown_shard");
    ASSERT_TRUE(shardRow);
    EXPECT_TRUE(shardRow->GetElementById("amount")->IsClassSet("red_text")) << "short of shards";
    journey.screen.shoot("two_currency_short");
    press("ok");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("gold_store_page.rml"); }));
    for (int back = 0; back < 4 && journey.screen.isOpen("gold_store_page.rml"); ++back) {
        journey.screen.pressBack();
        journey.client.advance(0.5);
    }
    EXPECT_EQ(owned("pi_research_speedup_8h"), 1);
    EXPECT_EQ(shards->getCount(), 10);
}

/// A truce from the combat items first asks the kingdom whether the city holds reinforcements; where that question
/// fails, nothing is used and the button takes the next tap, which raises the truce.
TEST_F(ItemUseJourney, ATruceWhoseCheckFailsIsKeptAndRaisedOnTheNextTap) {
    ASSERT_EQ(owned("pi_truce_8h"), 1);
    openMyItems("combat_tab");
    journey.sandbox.fail({.match = "city/has_defensive_reinforcement", .count = 1});
    tapUse("pi_truce_8h");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("error_popup.rml"); }));
    Popup::Close("error_popup.rml");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("error_popup.rml"); }));
    ASSERT_TRUE(journey.client.settle());
    EXPECT_EQ(owned("pi_truce_8h"), 1);
    EXPECT_FALSE(Buff::HasActiveBuff("buff_truce"));
    ASSERT_TRUE(useFromPage("pi_truce_8h"));
    EXPECT_TRUE(journey.client.runUntil([] { return Buff::HasActiveBuff("buff_truce"); }));
}

/// A new player's festival basket lasts three days from the start: the bag lists it until then; when it spoils the
/// kingdom takes it away and the bag, open on it, drops it, with the player's other resource packs still there.
TEST_F(ItemUseJourney, TheFestivalBasketLeavesTheBagWhenItSpoils) {
    const Ref<EmpireInventory> basket = EmpireInventory::GetByItemId(204);
    ASSERT_TRUE(basket && basket->item_count() == 1) << "a new player's gift";
    ASSERT_TRUE(basket->isExpirable());
    EXPECT_FALSE(basket->isExpired());
    const double spoils = basket->expire_ts();
    const double now = journey.sandbox.advanceClock(0);
    EXPECT_GT(spoils, now);
    EXPECT_LE(spoils, now + 3 * 24 * 3600);

    const std::string use = "use_btn_pi_festival_food_basket";
    // The list makes cells only for the rows in view: a player scrolls up, then down, looking for the item.
    const auto lookFor = [&](const std::string& button) {
        for (int drag = 0; drag < 20 && !journey.screen.find(button); ++drag) {
            journey.screen.drag("store_table", {0, drag < 5 ? 300.0f : -300.0f});
            journey.client.advance(0.5);
        }
        return bool(journey.screen.find(button));
    };
    openMyItems("resources_tab");
    ASSERT_TRUE(lookFor(use));
    EXPECT_FALSE(journey.screen.hasClass(use, "disabled_btn"));
    journey.screen.shoot("festival_basket_fresh");

    const double wait = spoils - now + 5;
    journey.sandbox.advanceClock(wait);
    journey.client.skip(wait);
    ASSERT_TRUE(journey.client.runUntil([] { return !EmpireInventory::GetByItemId(204); })) << "taken away";
    EXPECT_TRUE(journey.client.runUntil([&] { return !journey.screen.find(use); })) << "the open bag drops it";
    EXPECT_FALSE(lookFor(use)) << "nowhere in the list";
    EXPECT_TRUE(lookFor("use_btn_pi_food_10k")) << "the other packs stay";
    journey.screen.shoot("festival_basket_spoilt");
    closeAllNavDocuments();
    journey.client.advance(0.5);
    openMyItems("resources_tab");
    EXPECT_FALSE(lookFor(use)) << "nor is it back when the bag opens again";
}

} // namespace
} // namespace veldrane
