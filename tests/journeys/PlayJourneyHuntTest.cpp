#include "support/PlayJourney.h"

// The play of a new player by taps alone: hunts of creatures and the gear from their spoils.

namespace veldrane {
namespace {

/// Without an alliance, the hero's attack on a creature asks the player to find one first, and the question leads to
/// the alliance pages.
TEST_F(PlayJourney, WithoutAnAllianceTheHerosAttackOnACreatureAsksThePlayerToFindOne) {
    enterWorld();
    tapOnMap(nearestTile(isCreature));
    tapRadial("Hero");
    ASSERT_TRUE(reaches("hero_pve_popup.rml"));
    tapWhenShown("btn_attack");
    ASSERT_TRUE(reaches("alliance_joinalliance_popup.rml"));
    EXPECT_EQ(screen.text("title"), localize("alliance_joinalliance_title"));
    EXPECT_EQ(screen.text("description"), localize("alliance_joinalliance_body_creature"));
    EXPECT_EQ(asked("march/attack_creature"), 0) << "no attack goes without an alliance";
    client.advance(0.5);
    screen.shoot("play_creature_find_alliance");
    press("find");
    ASSERT_TRUE(reaches("alliance_noalliance.rml"));
    EXPECT_TRUE(client.runUntil([&] { return screen.isVisible("create_btn"); }));
    leave("alliance_noalliance.rml");
    leave("hero_pve_popup.rml");

    // An army hunts the beast without an alliance: the menu's Attack sends it, and the hunters read of the hunt.
    const Ref<WorldMapTile> beast = nearestTile(isCreature);
    ASSERT_TRUE(beast);
    tapOnMap(beast);
    tapRadial("Attack");
    ASSERT_TRUE(reaches("march_v2.rml"));
    press("max_btn");
    const double sentAt = journey.sandbox.holdClock();
    sendMarch();
    const auto hunt = [] {
        for (const Ref<Army>& march : Army::GetAll())
            if (march->type() == "attack")
                return march;
        return Ref<Army>();
    };
    ASSERT_TRUE(client.runUntil([&] { return bool(hunt()); })) << "the hunt sets out";
    journey.sandbox.advanceClock(std::max(0.0, hunt()->dest_time() - sentAt) + 1);
    ASSERT_TRUE(client.runUntil([&] { return hunt() && hunt()->isReturning(); })) << "the hunters struck and turn home";
    journey.sandbox.holdClock(false);
    readNewestReport("battle_report.rml", "play_creature_army_hunt");
    EXPECT_EQ(screen.text("defender_name"),
              localize(WorldMapObjects::Get(beast->data.integer("object_id"_k))->display_name()));
    // A beast that still stands was struck, and the report says what the blow took of its health.
    EXPECT_EQ(screen.text("report_status"), localize("battlereport_beast_struck"));
    EXPECT_TRUE(screen.text("defender_troops").starts_with("Health ")) << screen.text("defender_troops");
    EXPECT_NE(screen.text("defender_troops").find("Damage dealt: "), std::string::npos);
    // A unit's "sent, lost" line of the length a real battle gives fits the phone's width on one line.
    {
        const Ref<rml::Element> troops = screen.find("attacker_troops");
        ASSERT_TRUE(troops);
        troops->SetInnerRML(Markup::escape("x"));
        client.frames(2);
        const double oneLine = troops->GetClientHeight();
        troops->SetInnerRML(
            Markup::escape(localize("battlereport_troops_line",
                                    {{"unit", localize("unit_swordsman_name")}, {"sent", "1,280"}, {"lost", "314"}})));
        client.frames(2);
        EXPECT_LT(troops->GetClientHeight(), 1.5 * oneLine) << "the line wraps at " << troops->GetClientWidth();
    }
    leave("battle_report.rml");
    expectSettledOnceAnswered();
}

/// With an alliance behind it, the hero fights a creature from the creature's tile.
TEST_F(PlayJourney, TheHeroFightsACreatureForItsAlliance) {
    joinIronWardens();
    leave("alliance.rml");
    enterWorld();
    tapOnMap(nearestTile(isCreature));
    tapRadial("Hero");
    ASSERT_TRUE(reaches("hero_pve_popup.rml"));
    client.advance(1);
    EXPECT_TRUE(screen.isVisible("image_rtt")) << "the creature's picture is the placeholder";
    screen.shoot("play_creature_hero");
    const double energy = Hero::current()->getCurrentEnergy();
    const double experience = Hero::current()->experience();
    tapWhenShown("btn_attack");
    ASSERT_TRUE(client.runUntil([&] { return Hero::current()->getCurrentEnergy() < energy; }))
        << "the attack costs the hero's energy";
    EXPECT_EQ(asked("march/attack_creature"), 1);
    ASSERT_TRUE(client.runUntil([&] { return Hero::current()->experience() > experience; }));
    // What the hunt taught the hero, which its report tells; the guard's blows below teach it more.
    const double learnt = Hero::current()->experience() - experience;
    client.advance(1);
    screen.shoot("play_creature_attacked");
    leave("hero_pve_popup.rml");

    // The creature's popup also calls the alliance to a rally on it: the rally's formation opens from there, and the
    // troops set out to gather at the city.
    tapOnMap(nearestTile(isCreature));
    tapRadial("Hero");
    ASSERT_TRUE(reaches("hero_pve_popup.rml"));
    tapWhenShown("btn_rally");
    ASSERT_TRUE(reaches("march_v2.rml"));
    press("max_btn");
    sendMarch();
    ASSERT_TRUE(client.runUntil([&] { return marching("war") && !screen.isOpen("march_v2.rml"); }))
        << "the rally forms";
    EXPECT_FALSE(screen.isOpen("error_popup.rml"));

    // All of the hero's energy fells the guard of the realm's black market and takes the hero in, where its store
    // sells for market credits; then the hero leaves.
    const Ref<WorldMapTile> market = blackMarketTile();
    tapOnMap(market);
    screen.shoot("play_black_market_tile");
    tapRadial("Hero");
    ASSERT_TRUE(reaches("hero_pve_popup.rml"));
    EXPECT_EQ(screen.text("creature_name"), "Black Market");
    const double beforeGuard = Hero::current()->experience();
    const int levelBeforeGuard = Hero::current()->getLevel();
    tapWhenShown("btn_attack_max");
    ASSERT_TRUE(client.runUntil([] { return marching("hero_market"); }));
    EXPECT_EQ(asked("march/go_to_market"), 1);
    for (const Ref<Army>& march : Army::GetAll())
        if (march->type() == "hero_market")
            journey.sandbox.advanceClockPast(march->dest_time());
    ASSERT_TRUE(client.runUntil([&] { return MarketController::getInstance().isHeroOnTile(market->data); }));
    // The guard's experience for each blow goes to the hero, whose new level, where it reaches one, is told first.
    ASSERT_TRUE(client.runUntil([&] { return Hero::current()->experience() > beforeGuard; }))
        << "the blows on the guard gave the hero experience";
    if (Hero::current()->getLevel() > levelBeforeGuard) {
        ASSERT_TRUE(reaches("hero_levelup_popup.rml"));
        leave("hero_levelup_popup.rml");
    }
    // A level that the rally's blows bring is told too, and may come while the hero stands in the market.
    client.advance(2);
    leave("hero_levelup_popup.rml");
    tapOnMap(market);
    screen.shoot("play_black_market_inside");
    tapRadial("Market");
    ASSERT_TRUE(reaches("market_store.rml"));
    const FavorItem& speedup = *FavorItem::GetByUID("pi_speedup_15m");
    const double owned = speedup.getCount();
    const double credits = EmpireMarket::Get()->credit();
    tapWhenShown("button_pi_speedup_15m");
    tapWhenShown("ok");
    ASSERT_TRUE(client.runUntil([&] { return speedup.getCount() == owned + 1; }));
    EXPECT_TRUE(client.runUntil([&] { return EmpireMarket::Get()->credit() == credits - 60; }));
    EXPECT_EQ(asked("market/purchase_item"), 1);
    EXPECT_TRUE(client.runUntil([&] { return screen.text("owned") == localize("market_remaining", {{"count", 9}}); }))
        << "the stock left";
    client.advance(1);
    screen.shoot("play_black_market");
    // The balance opens the market's currencies, with the credits left.
    press("balance");
    ASSERT_TRUE(reaches("v_multi_currency_confirm_popup.rml"));
    EXPECT_NE(screen.text("rows").find(comma_format(credits - 60)), std::string::npos) << screen.text("rows");
    screen.shoot("play_market_balance");
    press("close");
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("v_multi_currency_confirm_popup.rml"); }));
    // Its history lists what the hero bought there and for how much.
    press("history_btn");
    ASSERT_TRUE(reaches(CommonPopups::kOkPopup));
    EXPECT_EQ(asked("market/get_purchase_history"), 1);
    EXPECT_NE(screen.text("description").find("1 × " + speedup.localizedName() + ": 60"), std::string::npos)
        << screen.text("description");
    screen.shoot("play_market_history");
    press("ok");
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen(CommonPopups::kOkPopup); }));
    leave("market_store.rml");
    tapOnMap(market);
    tapRadial("Leave");
    ASSERT_TRUE(client.runUntil([] { return !MarketController::getInstance().isHeroInsideMarket(); }));

    // Out of energy, the hero's attack opens the store of energy items instead, and one of them gives it back. The
    // kingdom's time stands still meanwhile, so that the energy does not come back by itself.
    const double heldAt = journey.sandbox.holdClock();
    journey.sandbox.setRecords(
        User::current()->id(),
        {{"hero", {{std::to_string(Hero::current()->id()), {{"energy_x_3600", 0}, {"energy_updated_ts", heldAt}}}}}});
    ASSERT_TRUE(client.runUntil([] { return Hero::current()->getCurrentEnergy() < 1; }));
    const auto attacks = asked("march/attack_creature");
    tapOnMap(nearestTile(isCreature));
    tapRadial("Hero");
    ASSERT_TRUE(reaches("hero_pve_popup.rml"));
    tapWhenShown("btn_attack");
    ASSERT_TRUE(reaches("favor_tableview_popup.rml")) << "the hero's energy items";
    EXPECT_EQ(asked("march/attack_creature"), attacks) << "no attack without the energy";
    screen.shoot("play_hero_energy_store");
    tapWhenShown("use_btn_pi_hero_energy_50");
    ASSERT_TRUE(client.runUntil([] { return Hero::current()->getCurrentEnergy() >= 50; }));
    leave("favor_tableview_popup.rml");
    leave("hero_pve_popup.rml");

    // A golem counts the hero's attacks: with none left, the attack offers the refill, whose use gives them back.
    journey.sandbox.setRecords(User::current()->id(),
                               {{"UserAttackDataLimit", {{"solo_limit_elite", {{"attacks_remaining", 0}}}}}});
    const auto attacksLeft = [] {
        const Ref<UserAttackDataLimit> limit = UserAttackDataLimit::Get("solo_limit_elite");
        return limit ? limit->attacks_remaining() : -1;
    };
    ASSERT_TRUE(client.runUntil([&] { return attacksLeft() == 0; }));
    const FavorItem& refill = *FavorItem::GetByUID("pi_attack_refill");
    const double refills = refill.getCount();
    ASSERT_GE(refills, 1);
    tapOnMap(nearestTile([](const WorldMapTileData& tile) {
        return WorldMapTileData::GetTileType(tile) == WorldMapTileData::Type::Creature && tile.object_id() == kGolem;
    }));
    tapRadial("Hero");
    ASSERT_TRUE(reaches("hero_pve_popup.rml"));
    tapWhenShown("btn_attack");
    ASSERT_TRUE(reaches("v_single_item_popup.rml")) << "the refill";
    EXPECT_EQ(screen.text("title"), "No Attacks Left");
    EXPECT_EQ(asked("march/attack_creature"), attacks);
    screen.shoot("play_attack_refill");
    tapWhenShown("accept");
    ASSERT_TRUE(client.runUntil([&] { return attacksLeft() > 0 && refill.getCount() == refills - 1; }));
    leave("v_single_item_popup.rml");
    // One attack spent, the golem's popup counts down to the next coming back; at the end of the countdown the
    // block is set up again from what the player holds, and, the due time being past, no further countdown runs.
    {
        const int full = UserAttackDataLimit::Get("solo_limit_elite")->max_attacks();
        ASSERT_GT(full, 1);
        if (!screen.isOpen("hero_pve_popup.rml")) {
            tapOnMap(nearestTile([](const WorldMapTileData& tile) {
                return WorldMapTileData::GetTileType(tile) == WorldMapTileData::Type::Creature &&
                       tile.object_id() == kGolem;
            }));
            tapRadial("Hero");
            ASSERT_TRUE(reaches("hero_pve_popup.rml"));
        }
        journey.sandbox.setRecords(
            User::current()->id(),
            {{"UserAttackDataLimit",
              {{"solo_limit_elite", {{"attacks_remaining", full - 1}, {"refill_ts", serverTime() + 2}}}}}});
        const auto countdown = [&] {
            const Ref<rml::Document> popup = screen.document("hero_pve_popup.rml");
            return popup && popup->GetScope()["_attack_limit_countdown"_k].isPresent();
        };
        ASSERT_TRUE(client.runUntil([&] { return attacksLeft() == full - 1 && countdown(); }));
        EXPECT_TRUE(screen.isVisible("countdown_timer"));
        EXPECT_EQ(screen.text("remain_num"), localize("count_of_total", {{"count", full - 1}, {"total", full}}));
        const std::string atFirst = screen.text("countdown_timer");
        EXPECT_FALSE(atFirst.empty());
        ASSERT_TRUE(client.runUntil([&] { return !countdown(); }, 10)) << "the countdown reaches its end";
        EXPECT_TRUE(screen.isOpen("hero_pve_popup.rml"));
        EXPECT_EQ(screen.text("remain_num"), localize("count_of_total", {{"count", full - 1}, {"total", full}}))
            << "the block is set up again";
        client.advance(1);
        EXPECT_FALSE(countdown()) << "a countdown of nothing is not started again";
        journey.sandbox.setRecords(
            User::current()->id(),
            {{"UserAttackDataLimit", {{"solo_limit_elite", {{"attacks_remaining", full}, {"refill_ts", false}}}}}});
        ASSERT_TRUE(client.runUntil([&] { return attacksLeft() == full; }));
        EXPECT_FALSE(screen.isVisible("countdown_timer")) << "a full limit counts nothing down";
    }
    // With no refill left, the popup offers to get more in the place of its use: the store opens.
    const double left = attacksLeft();
    const std::string refillId = std::to_string(refill.id());
    journey.sandbox.setRecords(User::current()->id(),
                               {{"UserAttackDataLimit", {{"solo_limit_elite", {{"attacks_remaining", 0}}}}},
                                {"EmpireInventory", {{refillId, {{"item_id", refill.id()}, {"item_count", 0}}}}}});
    ASSERT_TRUE(client.runUntil([&] { return attacksLeft() == 0 && refill.getCount() == 0; }));
    if (!screen.isOpen("hero_pve_popup.rml")) {
        tapOnMap(nearestTile([](const WorldMapTileData& tile) {
            return WorldMapTileData::GetTileType(tile) == WorldMapTileData::Type::Creature &&
                   tile.object_id() == kGolem;
        }));
        tapRadial("Hero");
        ASSERT_TRUE(reaches("hero_pve_popup.rml"));
    }
    tapWhenShown("btn_attack");
    ASSERT_TRUE(reaches("v_single_item_popup.rml")) << "the refill, none held";
    EXPECT_FALSE(screen.isVisible("accept"));
    EXPECT_EQ(screen.text("gold_btn"), localize("favorpopup_get_more"));
    tapWhenShown("gold_btn");
    ASSERT_TRUE(reaches("gold_store_page.rml"));
    EXPECT_FALSE(screen.isOpen("v_single_item_popup.rml"));
    EXPECT_EQ(asked("march/attack_creature"), attacks);
    leave("gold_store_page.rml");
    journey.sandbox.setRecords(User::current()->id(),
                               {{"UserAttackDataLimit", {{"solo_limit_elite", {{"attacks_remaining", left}}}}}});
    ASSERT_TRUE(client.runUntil([&] { return attacksLeft() == left; }));
    // An attack that the kingdom fails to take frees the hero for the next and costs nothing.
    journey.sandbox.fail({.match = "march/attack_creature", .status = 500, .count = 1});
    const double before = Hero::current()->getCurrentEnergy();
    if (!screen.isOpen("hero_pve_popup.rml")) {
        tapOnMap(nearestTile([](const WorldMapTileData& tile) {
            return WorldMapTileData::GetTileType(tile) == WorldMapTileData::Type::Creature &&
                   tile.object_id() == kGolem;
        }));
        tapRadial("Hero");
        ASSERT_TRUE(reaches("hero_pve_popup.rml"));
    }
    tapWhenShown("btn_attack");
    ASSERT_TRUE(client.runUntil([&] { return asked("march/attack_creature") == attacks + 1 && !Hero::isPending(); }))
        << "the failed attack lets the hero go";
    EXPECT_GE(Hero::current()->getCurrentEnergy(), before) << "no energy spent";
    for (const std::string_view popup : {"error_popup.rml", "msg_popup.rml", "hero_pve_popup.rml"})
        leave(popup);
    journey.sandbox.holdClock(false);

    // The hunt's report tells what the blow did and what the hero learnt from it.
    ASSERT_TRUE(client.runUntil([&] { return Hero::current()->experience() > experience; }));
    readNewestReport("hero_pve_report.rml", "play_creature");
    EXPECT_FALSE(screen.text("foe_name").empty());
    EXPECT_EQ(screen.text("hero_name"),
              localize("heropvereport_hero_named", {{"name", localize(Hero::current()->name())}}))
        << "the report names the hero who struck";
    EXPECT_EQ(screen.text("hero_experience"), localize("heropvereport_experience", {{"experience", learnt}}));
    EXPECT_NE(screen.text("damage"), "");
    leave("hero_pve_report.rml");
    expectSettledOnceAnswered();
}

/// A wolf slain by the hero leaves iron and leather, from which the enchanters hall forges a first helm that the hero
/// then wears.
TEST_F(PlayJourney, TheSpoilsOfAWolfForgeTheHerosFirstHelm) {
    constexpr int kWolf = 1;
    const std::optional<Value> wolf = serverTile(kCreatureOverlay, kWolf);
    ASSERT_TRUE(wolf);
    // All of a new hero's energy is more than a wolf can take.
    NetController::GetInstance().netRequest({.controller = "march",
                                             .action = "attack_creature",
                                             .params = {{"province_id", (*wolf)["province_id"_k]},
                                                        {"chunk_id", (*wolf)["chunk_id"_k]},
                                                        {"tile_id", (*wolf)["tile_id"_k]},
                                                        {"full_energy", true}}});
    const auto stock = [](int id) {
        const Ref<EmpireCraftResource> held = EmpireCraftResource::Get(id);
        return held ? held->item_count() : 0;
    };
    constexpr int kIron = 1;
    constexpr int kLeather = 7;
    ASSERT_TRUE(client.runUntil([&] { return stock(kIron) == 2 && stock(kLeather) == 2; }));
    // The hunt raised the hero a level, which it hears of first.
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("hero_levelup_popup.rml"); }));
    EXPECT_GE(Hero::current()->level(), 2);
    screen.shoot("play_hero_level_up");
    tapWhenShown("ok");

    buildForPremium(kEmptyPlot, "building_c_urban_enchantershall");
    openBuilding(kEmptyPlot, "craft_gear");
    // The hall's first level opens the improving of gear; each other way in shows its lock, whose button leads to
    // the hall's next level.
    EXPECT_TRUE(client.runUntil([&] { return !screen.isVisible("improvement_lock_text"); }));
    press("improve_gear_quality");
    ASSERT_TRUE(reaches("crafting_equipment.rml"));
    leave("crafting_equipment.rml");
    for (const auto& [row, lock, title] :
         {std::tuple{"engineer_gear", "engineer_lock_text", "enchanters_hall_gear_improvement_locked_title"},
          std::tuple{"enchant_gear", "enchant_gear_lock_text", "enchanters_hall_enchant_gear_locked_title"},
          std::tuple{"research_gear_enchant", "research_enchant_lock_text",
                     "enchanters_hall_research_enchant_locked_title"},
          std::tuple{"open_enchant_application_item_inventory", "open_enchant_lock_text",
                     "enchanters_hall_open_enchant_inventory_locked_title"}}) {
        EXPECT_TRUE(screen.isVisible(lock)) << row;
        press(row);
        ASSERT_TRUE(reaches("msg_popup.rml")) << row;
        EXPECT_EQ(screen.text("title"), localize(title));
        leave("msg_popup.rml");
    }
    screen.shoot("play_enchanters_hall");
    press("engineer_gear");
    ASSERT_TRUE(reaches("msg_popup.rml"));
    press("button_0");
    ASSERT_TRUE(reaches("build_upgrade_page.rml"));
    raiseTheHallForItsEssence();
    // The hall's third level opens engineering, which lists the gear that can take it, and the gear research, which
    // opens the tree of gear studies.
    press("engineer_gear");
    ASSERT_TRUE(reaches("crafting_equipment.rml"));
    EXPECT_TRUE(screen.isVisible("no_items")) << "no legendary gear yet";
    leave("crafting_equipment.rml");
    ASSERT_TRUE(client.runUntil([] {
        return City::current()->getCityBonus("unlock_enchanters_hall_gear_enchant") > 0;
    })) << "the third level's bonus";
    press("research_gear_enchant");
    ASSERT_TRUE(client.runUntil([&] {
        const Ref<ResearchSceneController> tree = researchScene();
        return tree && tree->getState() == NodeProgressionSceneController::STATE::OPENED &&
               screen.isVisible("research_g_warding");
    })) << strings::join(screen.documents(), ", ")
        << " " << bool(researchScene());
    client.advance(1);
    EXPECT_FALSE(screen.isVisible("anchored_btn")) << "gear offers no instant research";
    screen.shoot("play_gear_research");
    press("research_g_warding");
    ASSERT_TRUE(reaches("v_research_popup_v3.rml"));
    press("details_btn");
    ASSERT_TRUE(reaches("research_details.rml"));
    EXPECT_TRUE(client.runUntil([&] { return screen.hasClass("req_building_c_urban_academy", "unmet"); }))
        << "gear is studied at the academy, which this city lacks";
    client.advance(1);
    screen.shoot("play_gear_research_details");
    leave("research_details.rml");
    press("nav_back_btn");
    ASSERT_TRUE(client.runUntil([] {
        return !researchScene() || researchScene()->getState() != NodeProgressionSceneController::STATE::OPENED;
    }));
    if (!screen.isVisible("craft_gear"))
        openBuilding(kEmptyPlot, "craft_gear");
    press("craft_gear");
    ASSERT_TRUE(reaches("crafting_craft.rml"));
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("item_mat_iron1"); }));
    EXPECT_FALSE(screen.isVisible("no_materials"));
    for (const char* cell : {"item_mat_iron1", "item_mat_iron1", "item_mat_leather1", "item_mat_leather1"})
        press(cell);
    EXPECT_EQ(screen.text("recipe_name"), localize("storm_helm_name"));
    screen.shoot("play_forge_helm");
    press("craft_btn");
    ASSERT_TRUE(client.runUntil([] { return SyncedCrafting::Get(City::current()->id()) != nullptr; }));
    journey.sandbox.advanceClock(301);
    const auto helm = [] {
        for (const Ref<EmpireCraftItem>& item : EmpireCraftItem::GetAll())
            if (item->getItemUid() == "storm_helm" && item->quality() > 0)
                return item;
        return Ref<EmpireCraftItem>();
    };
    ASSERT_TRUE(client.runUntil([&] { return bool(helm()); }));
    leave("crafting_craft.rml");
    client.advance(1);
    closeNews();

    press("nav_more");
    press("more_hero");
    ASSERT_TRUE(reaches("hero_equipment_V3.rml"));
    press("slot_1");
    ASSERT_TRUE(reaches("hero_equipment_list.rml"));
    screen.shoot("play_first_helm");
    tapWhenShown("equip_btn");
    ASSERT_TRUE(client.runUntil([&] { return helm()->equip_slot() == 1; }));
    expectSettledOnceAnswered();
}

} // namespace
} // namespace veldrane
