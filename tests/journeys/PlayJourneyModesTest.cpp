#include "support/PlayJourney.h"

// The play of a new player by taps alone: the hero, the side modes, the quest bar, the store and presets.

namespace veldrane {
namespace {

/// The hero page puts a crafted helm on its slot and opens the hero's skill tree.
TEST_F(PlayJourney, TheHeroWearsGearAndOpensItsSkills) {
    journey.sandbox.setRecords(User::current()->id(), {{"craftitem",
                                                        {{"1",
                                                          {{"slot_id", 1},
                                                           {"item_id", 1},
                                                           {"craft_type", 0},
                                                           {"quality", 1},
                                                           {"star_level", 0},
                                                           {"enchantment_level", 0},
                                                           {"equip_hero", 0},
                                                           {"equip_slot", 0}}}}}});
    ASSERT_TRUE(client.runUntil([] { return bool(EmpireCraftItem::Get("1")); }));
    press("nav_more");
    press("more_hero");
    ASSERT_TRUE(reaches("hero_equipment_V3.rml"));
    press("slot_1");
    ASSERT_TRUE(reaches("hero_equipment_list.rml"));
    screen.shoot("play_gear_list");
    tapWhenShown("equip_btn");
    ASSERT_TRUE(client.runUntil([] { return EmpireCraftItem::Get("1")->equip_slot() == 1; }));
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("hero_equipment_list.rml"); }));

    // Its stats tell what its level gives, and what the next one will.
    tapWhenShown("hero_stats_btn");
    ASSERT_TRUE(reaches("hero_stats_popup.rml"));
    const Ref<Hero> hero = Hero::current();
    EXPECT_EQ(screen.text("level_heading"),
              localize("hero_stats_level", {{"level", hero->getLevel()}, {"stars", hero->getStarLevel()}}));
    const std::string given = screen.text("level_rows");
    std::size_t named = 0;
    for (const auto& [uid, value] : hero->getBenefits(hero->getLevel(), true)) {
        const NamedBonus* bonus = NamedBonus::GetByUID(uid);
        if (!bonus)
            continue;
        ++named;
        EXPECT_NE(given.find(localize(bonus->getName())), std::string::npos) << uid << " in " << given;
        EXPECT_NE(given.find(localizeBonusByUID(value, uid, true)), std::string::npos) << uid << " in " << given;
    }
    EXPECT_GT(named, 0u);
    EXPECT_TRUE(screen.isVisible("next_section"));
    EXPECT_FALSE(screen.text("next_rows").empty());
    screen.shoot("play_hero_stats");
    press("ok");
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("hero_stats_popup.rml"); }));

    tapWhenShown("hero_skills_btn");
    ASSERT_TRUE(client.runUntil([] {
        const Ref<HeroSkillSceneController> skills = HeroSkillHeader::page_controller();
        return skills && skills->getState() == NodeProgressionSceneController::STATE::OPENED;
    }));
    client.advance(1);
    screen.shoot("play_hero_skills");
}

/// The casino's building spins its wheel, and a new prize cave's shortcut takes the player to its monster, which a tap
/// strikes, and out again by the Leave button.
TEST_F(PlayJourney, TheCasinoSpinsAndThePrizeCaveShowsItsMonster) {
    ASSERT_TRUE(client.runUntil([] { return bool(at(kCasino)); })) << "the casino stands";
    openBuilding(kCasino, "casino_enter_1");
    press("casino_enter_1");
    ASSERT_TRUE(reaches(CasinoScreens::kSpin));
    EXPECT_EQ(screen.text("top_title"), "Casino");
    EXPECT_TRUE(screen.isVisible("casino_free")) << "the day's first spin is free";
    tapWhenShown("casino_spin_btn");
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("casino_result"); }));
    EXPECT_EQ(asked("cas/spin"), 1);
    screen.shoot("play_casino_spin");
    leave(CasinoScreens::kSpin);
    leave("casino_root.rml");

    buildForPremium(kPrizeCave, "building_u_dungeon");
    // A modal over the city stays over the new cave's shortcut, also when the cave's record changes beneath it.
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("shortcut_btn"); })) << "the cave's shortcut";
    ASSERT_TRUE(Popup::LoadModal("ok_popup.rml", {{"title", "Notice"}, {"description", "A word over the city"}}));
    client.frame();
    PrizeCaveHotKey::update();
    client.frame();
    const std::vector<Ref<rml::Document>> stack = SceneManager::GetInstance().getUIContext()->GetDocuments();
    const auto level = [&](std::string_view source) {
        return std::ranges::find_if(
                   stack, [&](const Ref<rml::Document>& document) { return document->GetSourceURL() == source; }) -
               stack.begin();
    };
    EXPECT_LT(level(PrizeCaveHotKey::kDocument), level("ok_popup.rml")) << "the shortcut rose over the modal";
    press("ok");
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("ok_popup.rml"); }));
    // The shortcut takes the player into the day's free attack.
    tapWhenShown("shortcut_btn");
    ASSERT_TRUE(client.runUntil([] {
        const Ref<PrizeCaveSceneBase> cave = PrizeCaveSceneFactory::GetCaveScene();
        return cave && cave->opened && cave->health;
    }));
    ASSERT_TRUE(client.settle());
    screen.shoot("play_prize_cave");
    // The cave shows its own panels and the bottom bar, none of the city's display, also when a building of the city
    // changes meanwhile.
    const auto nothingOfTheCity = [&](const char* when) {
        for (const char* piece : {"timer_column", "gameevent_hud_btn", "power_btn", "chat_bar", "quest_bar"})
            EXPECT_FALSE(screen.isVisible(piece)) << piece << " " << when;
        EXPECT_FALSE(HudIcon::GetVisibleHudIconById(MultiplierChest::kIconId)) << when;
    };
    nothingOfTheCity("in the cave");
    lengthenWork(kStronghold, 3600);
    nothingOfTheCity("after a building changed");
    const Ref<PrizeCaveSceneBase> cave = PrizeCaveSceneFactory::GetCaveScene();
    EXPECT_FALSE(cave->monster_uid.empty());

    // A tap on the monster itself strikes it, and its health bar falls.
    const Ref<scenegraph::Node> monster = cave->getMonsterSceneNode();
    ASSERT_TRUE(monster);
    const int hits = EmpireDungeon::current()->getHitCount();
    input::Input::GetInstance().tap(ZRGraphics::windowToDevice(monster->getScreenPosition(*cave->getCamera())));
    ASSERT_TRUE(client.runUntil([&] { return EmpireDungeon::current()->getHitCount() > hits; }))
        << "the tap reaches the monster";
    ASSERT_TRUE(client.runUntil([&] { return !cave->blockTap(); }));
    screen.shoot("play_prize_cave_hit");

    // The cave's Leave button takes the player out of the cave, back to the list of caves.
    press("leave_btn");
    ASSERT_TRUE(client.runUntil([&] {
        return !cave->opened &&
               SceneManager::GetInstance().getActiveSceneName() != PrizeCaveSceneFactory::GetSceneName();
    })) << "Leave closes the cave";
    ASSERT_TRUE(reaches("prize_cave_root.rml")) << "Leave goes back to the cave building's page";
    client.advance(1);
    screen.shoot("play_prize_cave_left");
}

/// The explorer dungeon's building leads to its floors, and the first floor opens its scene.
TEST_F(PlayJourney, TheExplorerDungeonOpensItsFirstFloor) {
    ASSERT_TRUE(client.runUntil([] { return bool(at(kExplorerDungeon)); })) << "the dungeon stands";
    openBuilding(kExplorerDungeon, "explore");
    press("explore");
    ASSERT_TRUE(reaches("explorer_dungeon_entry.rml"));
    tapWhenShown("enter");
    ASSERT_TRUE(
        client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == DungeonScene::kName; }));
    EXPECT_EQ(asked("dungeon/enter_dungeon_v2"), 1);
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("dungeon_mini_map.rml"); })) << "the floor's map";
    // The first room shows once the server has answered for it.
    ASSERT_TRUE(client.runUntil([] {
        const Ref<DungeonScene> scene = DungeonScene::GetActiveDungeonScene();
        return scene && !DungeonScene::IsMovingRooms() && !DungeonScene::Run().is_updating_room &&
               scene->roomStat() == ROOM_STAT_IDLE;
    }));
    client.advance(2);
    screen.shoot("play_dungeon");

    // The city's event entry and its event and chest icons stay out of the dungeon, also when a building of the
    // city changes meanwhile.
    const auto nothingOfTheCity = [&](const char* when) {
        EXPECT_FALSE(screen.isVisible("gameevent_hud_btn")) << when;
        EXPECT_FALSE(HudIcon::GetVisibleHudIconById(MultiplierChest::kIconId)) << when;
        EXPECT_FALSE(HudIcon::GetVisibleHudIconById(GameEventsHelper::kIconId)) << when;
    };
    nothingOfTheCity("in the dungeon");
    lengthenWork(kStronghold, 3600);
    nothingOfTheCity("after a building changed");
    screen.shoot("play_dungeon_after_city_change");
}

/// The quest bar pays a finished quest's reward, and the gold store sells a chain of offers through the test store,
/// whose purchase the player confirms.
TEST_F(PlayJourney, TheQuestBarPaysItsRewardAndTheStoreSellsAnOffer) {
    ASSERT_TRUE(client.runUntil([&] { return screen.text("quest_state") == localize("quests_claim"); }));
    // The Quests tab counts the quests to claim, and beside them the timed quests that wait to be started.
    const auto badge = [&](const char* id) { return screen.isVisible(id) ? screen.text(id) : std::string("0"); };
    const auto toClaim = [] {
        return std::to_string(std::ranges::count_if(EmpireQuest::GetAll(), [](const Ref<EmpireQuest>& quest) {
            return quest->isCompleted() && !quest->isClaimed();
        }));
    };
    ASSERT_TRUE(client.runUntil([&] { return badge("nav_quests_badge") == toClaim(); }))
        << badge("nav_quests_badge") << " shown, " << toClaim() << " to claim";
    EXPECT_NE(badge("nav_quests_badge"), "0");
    EXPECT_EQ(badge("nav_quests_timed_badge"),
              std::to_string(std::ranges::count_if(DailyQuest::GetAll(),
                                                   [](const Ref<DailyQuest>& quest) { return quest->status() == 0; })));
    EXPECT_NE(badge("nav_quests_timed_badge"), "0");
    screen.shoot("play_quest_badges");
    const std::string shownBefore = badge("nav_quests_badge");
    const std::string finished = screen.text("quest_name");
    press("quest_bar");
    ASSERT_TRUE(client.runUntil([&] { return asked("quest/claim_empire_quest") == 1 && client.isQuiet(); }));
    ASSERT_TRUE(client.runUntil([&] { return screen.text("quest_name") != finished; }))
        << "the bar moves on from " << finished;
    EXPECT_TRUE(client.runUntil([&] { return badge("nav_quests_badge") == toClaim(); }));
    EXPECT_EQ(std::stoi(badge("nav_quests_badge")), std::stoi(shownBefore) - 1) << "the claimed quest counts no more";
    screen.shoot("play_quest_claimed");

    // The kingdom opens the quests' guidance for every player: a quest still to do leads the way, the camera brings its
    // plot into view and it flickers, and a tap there opens the plot's list with the quest's building lit and a hand
    // beside it.
    ASSERT_TRUE(GameFeatureProvince::isActive("RecommendedQuestFeature"));
    for (int claimed = 0; claimed < 4 && screen.text("quest_state") == localize("quests_claim"); ++claimed) {
        const std::string shown = screen.text("quest_name");
        press("quest_bar");
        ASSERT_TRUE(client.runUntil([&] { return screen.text("quest_name") != shown; }));
    }
    ASSERT_EQ(screen.text("quest_state"), localize("quests_go"));
    ASSERT_EQ(screen.text("quest_name"), localize("quest_build_barracks"));
    const std::optional<int> plot = CityScene::GetInstance()->getavailableSlotBySlotLocation(
        Building::GetByUID("building_c_urban_barracks")->location());
    ASSERT_TRUE(plot);
    press("quest_bar");
    client.advance(1.5);
    screen.shoot("play_quest_guided_plot");
    // A quest of one step: each page that opens after its light has shown finds no further step, which is logged.
    client.expectLog("No next step for quest_build_barracks");
    tapCityUntil(*plot, [&] { return screen.isVisible("building_c_urban_barracks"); });
    ASSERT_TRUE(client.runUntil([&] {
        return hasFlickerOnElement(screen.document("build_list.rml"), "building_c_urban_barracks") &&
               screen.find(TapSliceHandler::kHandId);
    })) << "the quest's building is not lit on the plot's list";
    screen.shoot("play_quest_guided_list");
    press("building_c_urban_barracks");
    EXPECT_FALSE(hasFlickerOnElement(screen.document("build_list.rml"), "building_c_urban_barracks"))
        << "the tap takes the light away";
    leave("build_upgrade_page.rml");
    leave("build_list.rml");

    ASSERT_TRUE(client.runUntil([] {
        return EmpireInAppSale::Get(kChain) && !PurchasingController::GetInstance().getPriceFromStoreId(1006).empty();
    }));
    press("favor_bar");
    ASSERT_TRUE(reaches("gold_store_page.rml"));
    ASSERT_TRUE(client.runUntil([&] { return bool(screen.find("tab_1")); }));
    client.advance(1);
    const auto buy = [&] {
        const Ref<rml::Element> cell = screen.find("sale_" + std::to_string(kChain));
        for (const Ref<rml::Element>& frame :
             cell ? cell->GetElementsByTagName("iframe") : std::vector<Ref<rml::Element>>{})
            if (const Ref<rml::Document> document = frame->GetContentDocument())
                if (Ref<rml::Element> button = document->GetElementById("buy_button"))
                    return button;
        return Ref<rml::Element>();
    };
    for (const EmpireInAppSale::Tab& tab : EmpireInAppSale::GetTabs()) {
        if (client.runUntil([&] { return bool(buy()); }, 10))
            break;
        press("tab_" + std::to_string(tab.tab_id));
    }
    ASSERT_TRUE(buy()) << "the chain is on a tab of the store";
    screen.shoot("play_store");
    screen.tap(buy());
    ASSERT_TRUE(client.runUntil([] { return bool(gfx::Alert::Top()); }));
    EXPECT_NE(gfx::Alert::Top()->options().message.find("test purchase"), std::string::npos);
    gfx::Alert::Top()->dismiss(gfx::AlertResult::Confirm);
    ASSERT_TRUE(client.runUntil(
        [] { return EmpireInAppSale::Get(kChain)->claim_status() == SaleFormatUtils::PROGRESSION_SALE_CLAIMED; }));
    EXPECT_EQ(asked("purchase/redeem"), 1) << "the sandbox redeems the signed receipt once";
    screen.shoot("play_store_bought");
}

/// The barracks keep the city's combat presets. The player fills the first slot with half a march of swordsmen and the
/// hero, using a muster roll; makes it the one that marches start from with a standing order; finds the third slot
/// waiting for research; and the formation of a raid then starts from the preset, which the raid carries out.
TEST_F(PlayJourney, ACombatPresetFilledAtTheBarracksFormsARaid) {
    // The den's drake, unlocked first, may go along in a preset.
    constexpr int kDen = 35;
    constexpr int kDrakeUnit = 9;
    ASSERT_TRUE(client.runUntil([] { return bool(at(kDen)); }));
    tapBuilding(kDen);
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("unlock_btn"); }));
    press("unlock_btn");
    ASSERT_TRUE(client.runUntil([] { return bool(SyncedBeastUnit::GetByBeastId(1)); }));
    leave("v_beast_main.rml");
    buildForPremium(kPlot, "building_c_urban_barracks");
    openBuilding(kPlot, "combat_presets_btn");
    screen.find("combat_presets_btn")->ScrollIntoView();
    press("combat_presets_btn");
    ASSERT_TRUE(reaches("combat_presets.rml"));
    EXPECT_EQ(screen.text("preset_name_1"), "Preset 1");
    EXPECT_EQ(screen.text("preset_summary_1"), localize("combat_preset_free"));
    EXPECT_TRUE(screen.isVisible("preset_edit_2"));
    EXPECT_TRUE(screen.isVisible("preset_unlock_3")) << "the third slot waits for research";
    EXPECT_FALSE(screen.find("preset_edit_3"));
    client.advance(0.5);
    screen.shoot("play_combat_presets");

    press("preset_edit_1");
    ASSERT_TRUE(reaches("combat_preset_edit.rml"));
    EXPECT_EQ(screen.text("title"), localize("hero_deit_title"));
    press("preset_save");
    EXPECT_TRUE(screen.isVisible("preset_error")) << "a preset without troops is not saved";
    EXPECT_FALSE(screen.isOpen("v_single_item_popup.rml"));
    screen.find("preset_amount_1")->SetValue("50");
    screen.find("preset_amount_1")->DispatchEvent("change");
    client.frame();
    EXPECT_FALSE(screen.isVisible("preset_error")) << "an amount typed in takes the complaint away";
    press("preset_hero");
    EXPECT_TRUE(screen.hasClass("preset_hero", "selected"));
    ASSERT_TRUE(screen.isVisible("preset_beast_beast_drake"));
    EXPECT_FALSE(screen.hasClass("preset_beast_beast_drake", "selected"));
    press("preset_beast_beast_drake");
    EXPECT_TRUE(screen.hasClass("preset_beast_beast_drake", "selected"));
    client.advance(0.5);
    screen.shoot("play_combat_preset_edit");
    const double rolls = owned("pi_combat_preset_set");
    press("preset_save");
    ASSERT_TRUE(reaches("v_single_item_popup.rml"));
    screen.tap("accept");
    ASSERT_TRUE(client.runUntil([] {
        const Ref<CombatPreset> preset = CombatPreset::GetForSlot(1);
        return preset && preset->hasUnit(kSwordsman) == 50 && preset->hasHero() && preset->hasBeast("beast_drake");
    }));
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("combat_preset_edit.rml"); }))
        << "saved, the editor closes";
    EXPECT_EQ(owned("pi_combat_preset_set"), rolls - 1);
    ASSERT_TRUE(client.runUntil([&] { return screen.text("preset_summary_1") == "Swordsman 50%, the hero, Drake"; }))
        << screen.text("preset_summary_1");
    EXPECT_FALSE(screen.isVisible("preset_is_default_1"));
    // Opened again, the saved preset's editor holds its troops and its hero; closed, it changes nothing.
    press("preset_edit_1");
    ASSERT_TRUE(reaches("combat_preset_edit.rml"));
    EXPECT_EQ(screen.text("title"), localize("hero_deit_title")) << "the preset bears no name of the player's";
    EXPECT_EQ(screen.find("preset_amount_1")->GetValue(), "50");
    EXPECT_TRUE(screen.hasClass("preset_hero", "selected"));
    EXPECT_TRUE(screen.hasClass("preset_beast_beast_drake", "selected"));
    press("close");
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("combat_preset_edit.rml"); }));
    EXPECT_EQ(screen.text("preset_summary_1"), "Swordsman 50%, the hero, Drake");

    const double orders = owned("pi_combat_preset_apply");
    press("preset_make_default_1");
    ASSERT_TRUE(reaches("v_single_item_popup.rml"));
    screen.tap("accept");
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("preset_is_default_1"); }));
    EXPECT_TRUE(CombatPreset::GetForSlot(1)->isDefault());
    EXPECT_EQ(owned("pi_combat_preset_apply"), orders - 1);
    EXPECT_FALSE(screen.isVisible("preset_make_default_1"));
    client.advance(0.5);
    screen.shoot("play_combat_preset_saved");

    // The locked slot leads to the academy's research, which a city without an academy cannot open yet.
    press("preset_unlock_3");
    ASSERT_TRUE(reaches("error_popup.rml"));
    EXPECT_EQ(screen.text("title"), localize("more_requirement_academy_title"));
    leave("error_popup.rml");
    leave("combat_presets.rml");
    leave("build_barracks_upgrade.rml");

    enterWorld();
    const double idle = City::current()->countForUnit(kSwordsman);
    tapOnMap(nearestTile(isBotCity));
    tapRadial("Attack");
    ASSERT_TRUE(reaches("march_v2.rml"));
    ASSERT_TRUE(screen.isVisible("preset_bar"));
    EXPECT_EQ(screen.text("preset_pick_1"), "Preset 1");
    EXPECT_TRUE(screen.hasClass("preset_pick_1", "selected")) << "the formation starts from the default preset";
    EXPECT_TRUE(screen.hasClass("hero_toggle", "selected")) << "the preset takes the hero";
    const Ref<FormationScene> formation =
        SceneManager::GetInstance().getScene(FormationScene::kName).as<FormationScene>();
    ASSERT_TRUE(formation && formation->getMarchMax());
    const double wanted = std::min(idle, std::ceil(*formation->getMarchMax() * 0.5));
    EXPECT_EQ(screen.find("count_1")->GetValue(), NumberFormatter::localize(wanted));
    const auto drakeSent = [&] {
        return DocumentController::Of<FormationDocument>(screen.document(FormationScene::kDocument))
            ->allocated(kDrakeUnit);
    };
    EXPECT_EQ(drakeSent(), 1) << "the preset takes the drake";
    client.advance(0.5);
    screen.shoot("play_combat_preset_formation");
    // By hand the player clears the march, and the preset's button sets it again.
    press("clear_btn");
    EXPECT_EQ(screen.find("count_1")->GetValue(), "0");
    EXPECT_EQ(drakeSent(), 0);
    press("preset_pick_1");
    EXPECT_EQ(screen.find("count_1")->GetValue(), NumberFormatter::localize(wanted));
    EXPECT_EQ(drakeSent(), 1);

    journey.sandbox.holdClock();
    sendMarch();
    ASSERT_TRUE(client.runUntil([] { return marching("attack"); }));
    EXPECT_TRUE(client.runUntil([&] { return City::current()->countForUnit(kSwordsman) == idle - wanted; }))
        << "the raid takes the preset's swordsmen";
    EXPECT_TRUE(client.runUntil([] { return !SyncedBeastUnit::GetByBeastId(1)->isInCity(); })) << "and the drake";

    // A horn of return from the player's own speed-ups calls every march home at once.
    const auto raid = [] {
        for (const Ref<Army>& march : Army::GetAll())
            if (march->type() == "attack")
                return march;
        return Ref<Army>();
    };
    ASSERT_TRUE(raid() && !raid()->isReturning());
    const double horns = owned("pi_march_recall_all");
    ASSERT_GE(horns, 1);
    press("nav_items");
    press("my_items_tab");
    press("speed_up_tab");
    // The list makes cells only for the rows in view, so the player scrolls to the horn.
    for (int drag = 0; drag < 20 && !screen.find("use_btn_pi_march_recall_all"); ++drag) {
        screen.drag("store_table", {0, drag < 5 ? 300.0f : -300.0f});
        client.advance(0.5);
    }
    screen.shoot("play_recall_all_item");
    press("use_btn_pi_march_recall_all");
    ASSERT_TRUE(client.runUntil([&] { return raid() && raid()->isReturning(); })) << "the raid turns home";
    EXPECT_EQ(owned("pi_march_recall_all"), horns - 1);
    EXPECT_EQ(asked("march/recall_all"), 1);
    journey.sandbox.holdClock(false);
    // Home again, the drake is back in the den.
    journey.sandbox.advanceClockPast(raid()->dest_time());
    ASSERT_TRUE(client.runUntil([&] { return !raid() && SyncedBeastUnit::GetByBeastId(1)->isInCity(); }))
        << "the raid and its drake are home";

    // A second preset, saved to start the marches, takes that over from the first.
    leave("item_store2.rml");
    if (SceneManager::GetInstance().getActiveSceneName() != "City")
        press("nav_scene");
    ASSERT_TRUE(client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "City"; }));
    openBuilding(kPlot, "combat_presets_btn");
    screen.find("combat_presets_btn")->ScrollIntoView();
    press("combat_presets_btn");
    ASSERT_TRUE(reaches("combat_presets.rml"));
    press("preset_edit_2");
    ASSERT_TRUE(reaches("combat_preset_edit.rml"));
    screen.find("preset_amount_1")->SetValue("10");
    screen.find("preset_amount_1")->DispatchEvent("change");
    client.frame();
    EXPECT_FALSE(screen.hasClass("preset_default", "selected"));
    press("preset_default");
    EXPECT_TRUE(screen.hasClass("preset_default", "selected"));
    press("preset_save");
    ASSERT_TRUE(reaches("v_single_item_popup.rml"));
    screen.tap("accept");
    ASSERT_TRUE(client.runUntil([] {
        const Ref<CombatPreset> second = CombatPreset::GetForSlot(2);
        return second && second->isDefault() && !CombatPreset::GetForSlot(1)->isDefault();
    })) << "one default preset at a time";
    ASSERT_TRUE(client.runUntil(
        [&] { return screen.isVisible("preset_is_default_2") && !screen.isVisible("preset_is_default_1"); }));
    leave("combat_presets.rml");
}

/// A single blow of the hero leaves the black market's guardian standing: its tile shows the wound for a while, and
/// then the guardian stands as before, while the hero comes home.
TEST_F(PlayJourney, TheBlackMarketsGuardianShowsTheHerosBlowAWhileAndStandsAgain) {
    joinIronWardens();
    leave("alliance.rml");
    enterWorld();
    const Ref<WorldMapTile> market = blackMarketTile();
    ASSERT_TRUE(market);
    const TileLocation at = market->data.location();
    const auto marketTile = [&] {
        return WorldScene::GetInstance()->getWorldTileById(at.province_id, at.chunk_id, at.tile_id);
    };
    constexpr std::string_view kWound = "creature.timer";
    EXPECT_FALSE(WorldTileDelegate::hasTimer(*market, kWound));
    tapOnMap(market);
    tapRadial("Hero");
    ASSERT_TRUE(reaches("hero_pve_popup.rml"));
    tapWhenShown("btn_attack");
    ASSERT_TRUE(client.runUntil([] { return marching("hero_market"); }));
    // On its way the hero's march is sped up from its own menu, whose list offers the march's speed-ups.
    if (screen.isOpen("hero_pve_popup.rml"))
        leave("hero_pve_popup.rml");
    tapMarch(client, [](const WorldMapArmy& army) { return army.type == "hero_market"; });
    client.advance(0.5);
    tapRadial("Speed up");
    ASSERT_TRUE(reaches("favor_tableview_popup.rml"));
    EXPECT_TRUE(client.runUntil([&] { return screen.isVisible("use_btn_pi_march_speedup_half"); }));
    screen.shoot("play_market_hero_speedup");
    leave("favor_tableview_popup.rml");
    for (const Ref<Army>& march : Army::GetAll())
        if (march->type() == "hero_market")
            journey.sandbox.advanceClockPast(march->dest_time());
    ASSERT_TRUE(client.runUntil([&] { return marketTile() && WorldTileDelegate::hasTimer(*marketTile(), kWound); }))
        << "the struck guardian shows its wound";
    const MarketController::Health health =
        MarketController::getInstance().getCreatureHealthForTile(marketTile()->data);
    EXPECT_GT(health.current, 0);
    EXPECT_LT(health.current, health.maximum);
    EXPECT_FALSE(MarketController::getInstance().isHeroInsideMarket()) << "a guardian that stands keeps the hero out";
    screen.shoot("play_market_guardian_struck");
    client.advance(10);
    ASSERT_TRUE(marketTile());
    EXPECT_FALSE(WorldTileDelegate::hasTimer(*marketTile(), kWound)) << "the guardian stands again";
    ASSERT_TRUE(client.runUntil([&] {
        journey.sandbox.advanceClock(30);
        return !marching("hero_market");
    })) << "the hero comes home";
    expectSettledOnceAnswered();
}

/// The black market's store, open while the event ends with the hero inside, follows the kingdom: the hero is sent out
/// and the store takes its offers away and says why.
TEST_F(PlayJourney, TheBlackMarketsStoreTakesItsOffersAwayWhenTheEventEndsWithTheHeroInside) {
    // The guardian is fought for an alliance.
    joinIronWardens();
    leave("alliance.rml");
    enterWorld();
    const Ref<WorldMapTile> market = blackMarketTile();
    tapOnMap(market);
    tapRadial("Hero");
    ASSERT_TRUE(reaches("hero_pve_popup.rml"));
    tapWhenShown("btn_attack_max");
    ASSERT_TRUE(client.runUntil([] { return marching("hero_market"); }));
    for (const Ref<Army>& march : Army::GetAll())
        if (march->type() == "hero_market")
            journey.sandbox.advanceClockPast(march->dest_time());
    ASSERT_TRUE(client.runUntil([] { return MarketController::getInstance().isHeroInsideMarket(); }));
    // The guardian's experience raises the hero a level, which is told first.
    client.advance(2);
    leave("hero_levelup_popup.rml");
    tapOnMap(market);
    tapRadial("Market");
    ASSERT_TRUE(reaches("market_store.rml"));
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("button_pi_speedup_15m"); }));
    EXPECT_FALSE(screen.isVisible("no_items"));

    // Where the world's markets are on for the player, a return to the game asks the kingdom for the market again,
    // and the store that the hero keeps open still holds its offers.
    journey.sandbox.setRecords(User::current()->id(),
                               {{"GameFeatureCohort", {{"Global", {{"BlackMarketFeature", serverTime() - 1}}}}}});
    ASSERT_TRUE(client.runUntil([] { return GameFeatureProvince::isActive("BlackMarketFeature"); }));
    const auto syncs = [&] {
        return std::ranges::count_if(journey.sandbox.requests(), [](const std::string& request) {
            return request.find("market/sync") != std::string::npos;
        });
    };
    const auto before = syncs();
    ZRNotificationCenter::GetInstance().post(platform::notifications::kApplicationBackground);
    ZRNotificationCenter::GetInstance().post(platform::notifications::kApplicationForeground);
    ASSERT_TRUE(client.runUntil([&] { return syncs() > before; })) << "the market is asked for again";
    ASSERT_TRUE(client.settle());
    EXPECT_TRUE(MarketController::getInstance().isHeroInsideMarket());
    EXPECT_TRUE(screen.isVisible("button_pi_speedup_15m")) << "the offers stay";
    // A return whose market request the kingdom fails changes nothing either.
    journey.sandbox.fail({.match = "market/sync", .count = 1});
    const auto beforeFailure = syncs();
    ZRNotificationCenter::GetInstance().post(platform::notifications::kApplicationBackground);
    ZRNotificationCenter::GetInstance().post(platform::notifications::kApplicationForeground);
    ASSERT_TRUE(client.runUntil([&] { return syncs() > beforeFailure; })) << "the market is asked for again";
    ASSERT_TRUE(client.settle());
    if (screen.isOpen("error_popup.rml")) {
        Popup::Close("error_popup.rml");
        ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("error_popup.rml"); }));
    }
    EXPECT_TRUE(MarketController::getInstance().isHeroInsideMarket());
    EXPECT_TRUE(screen.isVisible("button_pi_speedup_15m")) << "the offers stay after the failure";

    const std::optional<MarketEvent> event = MarketController::getInstance().getVisibleEvent();
    ASSERT_TRUE(event);
    journey.sandbox.advanceClockPast(event->end_time);
    ASSERT_TRUE(client.runUntil([] { return !MarketController::getInstance().isHeroInsideMarket(); }))
        << "the event's end sends the hero out";
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("no_items"); })) << "the open store follows";
    EXPECT_FALSE(screen.isVisible("button_pi_speedup_15m"));
    EXPECT_TRUE(screen.text("no_items") == localize("market_hero_occupy_tip") ||
                screen.text("no_items") == localize("market_closed_tip"))
        << screen.text("no_items");
    client.advance(1);
    screen.shoot("play_black_market_event_over");
    leave("market_store.rml");
}

/// The den's drake goes with an army to camp: the formation offers it by its level, the march carries it and it is away
/// from the city, so no other march is offered it; it is home again, and offered again, once the army is.
TEST_F(PlayJourney, TheDensDrakeCampsWithAnArmyAndComesHomeWithIt) {
    constexpr int kDen = 35;
    constexpr int kDrakeUnit = 9;
    const auto drake = [] { return SyncedBeastUnit::GetByBeastId(1); };
    ASSERT_TRUE(client.runUntil([] { return bool(at(kDen)); }));
    tapBuilding(kDen);
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("unlock_btn"); }))
        << testing::PrintToString(screen.documents());
    press("unlock_btn");
    ASSERT_TRUE(client.runUntil([&] { return drake() && drake()->isInCity() && drake()->getCount() > 0; }))
        << "the sandbox unlocks the drake";
    leave("v_beast_main.rml");

    enterWorld();
    const auto openGround = [](const WorldMapTileData& tile) {
        const TileLocation place = tile.location();
        const int land =
            WorldScene::GetInstance()
                ->controller
                ->getTileTerrain(WorldMapLocation::IdFromParts(place.province_id, place.chunk_id, place.tile_id))
                .kind;
        return isEmpty(tile) && land != WorldMapTile::kWater && land != WorldMapTile::kBlock;
    };
    const auto formation = [&] {
        return DocumentController::Of<FormationDocument>(screen.document(FormationScene::kDocument));
    };
    const auto openCamp = [&] {
        tapOnMap(nearestTile(openGround));
        ASSERT_TRUE(reaches("v_world_tile_popup.rml"));
        press("encamp_btn");
        ASSERT_TRUE(reaches("march_v2.rml"));
        ASSERT_TRUE(formation());
    };
    ASSERT_NO_FATAL_FAILURE(openCamp());
    const std::string row = "unit_row_" + std::to_string(kDrakeUnit);
    ASSERT_TRUE(client.runUntil([&] { return screen.find(row) != nullptr; })) << "the formation offers the drake";
    EXPECT_NE(screen.find(row)->GetInnerText().find("Drake (level 1)"), std::string::npos)
        << screen.find(row)->GetInnerText();
    const std::string count = "count_" + std::to_string(kDrakeUnit);
    screen.find(count)->SetValue("3");
    screen.find(count)->DispatchEvent("change");
    client.frame();
    EXPECT_EQ(formation()->allocated(kDrakeUnit), 1) << "one drake, however many are asked for";
    const std::string swordsmen = "count_" + std::to_string(kSwordsman);
    screen.find(swordsmen)->SetValue("5");
    screen.find(swordsmen)->DispatchEvent("change");
    client.frame();
    screen.shoot("play_drake_in_formation");
    const double idle = City::current()->countForUnit(kSwordsman);
    sendMarch();
    const auto camp = [] {
        for (const Ref<Army>& march : Army::GetAll())
            if (march->type() == WorldMapArmyGlobals::type::ENCAMP)
                return march;
        return Ref<Army>();
    };
    ASSERT_TRUE(client.runUntil([&] { return camp() && !drake()->isInCity(); })) << "the drake sets out with the army";
    EXPECT_EQ(drake()->getArmyId(), camp()->id());
    EXPECT_EQ(City::current()->countForUnit(kSwordsman), idle - 5);

    // While it is away, the next formation has no drake to offer.
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen(FormationScene::kDocument); }));
    ASSERT_NO_FATAL_FAILURE(openCamp());
    EXPECT_FALSE(screen.find(row)) << "the drake is out";
    leave("march_v2.rml");

    // The camp is pitched, ends, and the army comes home with the drake.
    for (int leg = 0; leg < 3 && camp(); ++leg) {
        journey.sandbox.advanceClockPast(camp()->dest_time());
        const int id = camp()->id();
        const std::string state = camp()->state();
        (void)client.runUntil([&] { return !camp() || camp()->id() != id || camp()->state() != state; });
    }
    ASSERT_TRUE(client.runUntil([&] { return !camp() && drake()->isInCity(); })) << "the drake is home";
    EXPECT_EQ(drake()->getArmyId(), 0);
    EXPECT_GT(drake()->getCount(), 0);
    ASSERT_NO_FATAL_FAILURE(openCamp());
    EXPECT_TRUE(client.runUntil([&] { return screen.find(row) != nullptr; })) << "the drake is offered again";
    leave("march_v2.rml");
}

/// An army sent to plains gathers until its work is done and comes home with the food; the kingdom files its report,
/// which tells what the army brought back from which tile, and whose Go there leads back to that tile.
TEST_F(PlayJourney, AGatheringArmyComesHomeAndItsReportTellsWhatItBrought) {
    enterWorld();
    const Ref<WorldMapTile> plains = nearestTile(isPlains);
    ASSERT_TRUE(plains) << "no plains in view";
    const TileLocation where = plains->data.location();
    tapOnMap(plains);
    tapRadial("Gather");
    ASSERT_TRUE(reaches("march_v2.rml"));
    press("max_btn");
    const double food = City::current()->getResourceByUID("cur_food");
    const double stock = plains->data.number("r_amount"_k);
    sendMarch();
    const auto gathering = [] {
        for (const Ref<Army>& march : Army::GetAll())
            if (march->type() == "gather")
                return march;
        return Ref<Army>();
    };
    ASSERT_TRUE(client.runUntil([&] { return bool(gathering()); })) << "the army sets out for the plains";
    journey.sandbox.advanceClockPast(gathering()->dest_time());
    ASSERT_TRUE(client.runUntil([&] { return gathering() && gathering()->state() == Army::State::BUSY; }))
        << "the army gathers on the plains";
    journey.sandbox.advanceClockPast(gathering()->dest_time());
    ASSERT_TRUE(client.runUntil([&] { return gathering() && gathering()->isReturning(); })) << "its work is done";
    journey.sandbox.advanceClockPast(gathering()->dest_time());
    ASSERT_TRUE(client.runUntil([&] { return !gathering(); })) << "the army is home";
    EXPECT_GT(City::current()->getResourceByUID("cur_food"), food) << "with the plains' food";
    // What the army carried off is what the tile lost.
    const auto amountLeft = [&] {
        const Ref<WorldMapTile> shown =
            WorldScene::GetInstance()->getWorldTileById(where.province_id, where.chunk_id, where.tile_id);
        return shown && !shown->data.integer("army_id"_k) ? shown->data.number("r_amount"_k) : -1.0;
    };
    ASSERT_TRUE(client.runUntil([&] { return amountLeft() >= 0 && amountLeft() < stock; })) << "the tile gave up food";
    const double brought = std::floor(stock - amountLeft());

    readNewestReport("resource_gather_report.rml", "play_gather");
    EXPECT_EQ(screen.text("report_title"), localize("gatherreport_heading"));
    EXPECT_EQ(screen.text("tile_name"), localize("resource_food_tile_name"));
    EXPECT_EQ(screen.text("tile_location"),
              WorldUtils::getCoordinateString(where.province_id, where.chunk_id, where.tile_id));
    EXPECT_NE(screen.text("gathered").find(localize("cur_food_name")), std::string::npos) << screen.text("gathered");
    EXPECT_NE(screen.text("gathered").find(comma_format(brought)), std::string::npos)
        << screen.text("gathered") << " against " << brought;
    EXPECT_NE(screen.text("gather_troops"), localize("report_no_troops")) << "the troops that went";
    // Go there leaves the mail for the map at the tile that the army worked.
    press("tile_goto");
    ASSERT_TRUE(client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "Field"; }));
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("resource_gather_report.rml"); }));
    expectSettledOnceAnswered();
}

} // namespace
} // namespace veldrane
