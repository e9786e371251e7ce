#include "support/DungeonSceneJourney.h"

// The dungeon's runs: moving, fighting, chests, boosts, the way point and caught monsters.

namespace veldrane {
namespace {

TEST_F(DungeonSceneJourney, ARunMovesFightsOpensAChestUnderTheLockAndDescends) {
    enter();
    ASSERT_TRUE(scene());
    EXPECT_EQ(requestsOf(journey, "dungeon/update_room"), 1) << "the first room is asked for once, without a move";
    client.frames(3);
    shoot("dungeon_room");

    // Explore the floor depth first until the stairs: each move is one update_room that the server confirms.
    std::set<std::pair<int, int>> seen;
    std::vector<int> path;
    bool chestOpened = false;
    bool chestRefused = false;
    bool fought = false;
    for (int step = 0; step < 80 && !scene()->roomInfo().exit; ++step) {
        const Ref<DungeonScene> shown = scene();
        ASSERT_TRUE(shown);
        const PointI here(DungeonHero::getRoomX(), DungeonHero::getRoomY());
        seen.insert({here.x, here.y});
        if (shown->isChestShown() && !chestOpened && !chestRefused) {
            // A chest that the server will not open sends the player out with the notice; the chest stays.
            chestRefused = true;
            journey.sandbox.fail({.match = "dungeon/open_chest", .count = 1});
            const DungeonRunState::Rect& chest = DungeonScene::Run().chestRect;
            touchAt(
                PointF(static_cast<float>(chest.x + chest.width / 2), static_cast<float>(chest.y + chest.height / 2)));
            const int rooms = requestsOf(journey, "dungeon/update_room");
            reenterFromNotice();
            ASSERT_TRUE(client.runUntil([&] { return requestsOf(journey, "dungeon/update_room") > rooms; }, kPatience))
                << "the run's room is asked for again";
            ASSERT_TRUE(client.settle());
            ASSERT_TRUE(waitForRoom());
            EXPECT_FALSE(DungeonScene::Run().request_lock) << "the lock goes with the refusal";
            ASSERT_TRUE(client.runUntil([] { return scene()->isChestShown(); }, kPatience))
                << "the chest is still shut";
            continue;
        }
        if (shown->isChestShown() && !chestOpened) {
            // The chest opens under the finger.
            const DungeonRunState::Rect& chest = DungeonScene::Run().chestRect;
            touchAt(
                PointF(static_cast<float>(chest.x + chest.width / 2), static_cast<float>(chest.y + chest.height / 2)));
            ASSERT_TRUE(
                client.runUntil([&] { return journey.screen.isOpen("dungeon_item_found_popup.rml"); }, kPatience))
                << "a tap on the chest opens it";
            shoot("dungeon_item_found");
            EXPECT_TRUE(DungeonScene::Run().request_lock) << "the lock stays while the found item shows";
            const int moves = requestsOf(journey, "dungeon/update_room");
            shown->onNavigationSelected(MOVING_STAT_NORTH);
            shown->onNavigationSelected(MOVING_STAT_SOUTH);
            client.frames(3);
            EXPECT_EQ(requestsOf(journey, "dungeon/update_room"), moves) << "no move while the lock is held";
            // The first floor's chest holds a boost, which the player may drink at once.
            ASSERT_TRUE(journey.screen.isVisible("use_button")) << journey.screen.text("item_name");
            const std::string found = journey.screen.text("item_name");
            journey.screen.tap("use_button");
            ASSERT_TRUE(client.runUntil([] { return !DungeonScene::Run().request_lock; }));
            ASSERT_TRUE(client.runUntil(
                [] { return DungeonBoosts::current() && DungeonBoosts::current()->getLastBoost(); }, kPatience))
                << "the server runs the boost found";
            EXPECT_EQ(localize(FavorItem::GetByUID(DungeonBoosts::current()->getLastBoost()->item_uid)->getName()),
                      found);
            EXPECT_FALSE(journey.screen.isOpen("dungeon_item_found_popup.rml"));
            ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("dungeon_buffs_icon.rml"); }, kPatience))
                << "and its icon shows beside the hero";
            chestOpened = true;
            ASSERT_TRUE(waitForRoom());
        }
        int next = MOVING_STAT_STOP;
        for (int direction = 1; direction <= 4; ++direction) {
            if (!shown->roomInfo().rooms[Key(std::to_string(direction))].isPresent())
                continue;
            const PointI to(here.x + (direction == MOVING_STAT_EAST) - (direction == MOVING_STAT_WEST),
                            here.y + (direction == MOVING_STAT_SOUTH) - (direction == MOVING_STAT_NORTH));
            if (!seen.contains({to.x, to.y})) {
                next = direction;
                break;
            }
        }
        if (next == MOVING_STAT_STOP) {
            ASSERT_FALSE(path.empty()) << "the floor has stairs somewhere";
            next = DungeonScene::GetOppositeDirection(path.back());
            path.pop_back();
        } else {
            path.push_back(next);
        }
        ASSERT_TRUE(client.runUntil([&] { return shown->areArrowsVisible(); }, kPatience));
        // The first move drags the corridor; the rest tap the arrows.
        ASSERT_TRUE(moveByTouch(next, step == 0));
        ASSERT_TRUE(client.runUntil(
            [] {
                return scene() && !DungeonScene::IsMovingRooms() && !DungeonScene::Run().is_updating_room &&
                       scene()->roomStat() == ROOM_STAT_IDLE;
            },
            kPatience));
        if (scene()->getCombat() && !fought) {
            fought = true;
            ASSERT_TRUE(client.runUntil([] { return scene()->isInCombat(); }, kPatience));
            ASSERT_TRUE(client.runUntil([&] { return !journey.screen.isOpen("dungeon_floor_start.rml"); }, kPatience));
            client.frames(10);
            shoot("dungeon_fight");
            journey.screen.tap("monster_info_button");
            client.frames(2);
            shoot("dungeon_monster_info");
            journey.screen.tap("monster_info_button");
        }
        ASSERT_TRUE(waitForRoom(120)) << "step " << step;
    }
    ASSERT_TRUE(scene()->roomInfo().exit) << "the stairs were found";
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("nextfloor_popup.rml"); }, kPatience));
    shoot("dungeon_next_floor");
    journey.screen.tap("stay_button");
    scene()->showFullMap();
    client.frames(3);
    shoot("dungeon_map");
    EXPECT_TRUE(scene()->isFullMapShown());
    // The map follows a drag and stays; a tap on it puts it away.
    {
        const SizeF frame = gfx::Window::GetInstance().getFrame().size;
        const PointF centre(frame.w / 2, frame.h / 2);
        input::Input::GetInstance().drag(ZRGraphics::windowToDevice(centre),
                                         ZRGraphics::windowToDevice(centre + PointF(120, 60)));
        client.frames(2);
        EXPECT_TRUE(scene()->isFullMapShown()) << "a drag moves the map without closing it";
        touchAt(centre);
        EXPECT_FALSE(scene()->isFullMapShown()) << "a tap on the map closes it";
    }
    scene()->showExitFloorPopup();
    if (fought)
        EXPECT_GT(requestsOf(journey, "dungeon/queue_abilities"), 0) << "a fight goes by rounds";

    // A descent that the server refuses sends the player out with the notice; back in, the stairs lead down.
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("nextfloor_popup.rml"); }, kPatience));
    journey.sandbox.fail({.match = "dungeon/go_to_next_floor", .count = 1});
    journey.screen.tap("descend_button");
    const int rooms = requestsOf(journey, "dungeon/update_room");
    reenterFromNotice();
    ASSERT_TRUE(client.runUntil([&] { return requestsOf(journey, "dungeon/update_room") > rooms; }, kPatience));
    ASSERT_TRUE(client.settle());
    ASSERT_TRUE(waitForRoom());
    EXPECT_EQ(scene()->floorId(), 1);
    EXPECT_FALSE(DungeonScene::Run().request_lock);
    if (!journey.screen.isOpen("nextfloor_popup.rml"))
        scene()->showExitFloorPopup();
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("nextfloor_popup.rml"); }, kPatience));
    journey.screen.tap("descend_button");
    ASSERT_TRUE(client.runUntil([] { return scene() && scene()->floorId() == 2; }, kPatience));
    ASSERT_TRUE(waitForRoom());
    EXPECT_EQ(requestsOf(journey, "dungeon/go_to_next_floor"), 2);
    EXPECT_EQ(DungeonHero::current()->floor_id(), 2);
    // A key carried in the bag is thrown away from its slot, and the synced bag redraws the list.
    journey.sandbox.setRecords(
        userId,
        {{"DungeonInventory", {{"1", {{"items", Value::list({{{"item_uid", "pi_ed_key_silver"}, {"count", 2}}})}}}}}});
    ASSERT_TRUE(client.runUntil(
        [] { return DungeonInventory::current() && DungeonInventory::current()->getItems().size() == 1; }, kPatience));
    journey.screen.tap("inventory_button");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("dungeon_inventory_popup.rml"); }, kPatience));
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isVisible("discard_button"); }, kPatience));
    // Below the free slots wait those that buildings (two) and research (one) may still add to the bag, locked.
    {
        const std::vector<Ref<rml::Element>> locked = journey.screen.visibleWithClass("locked");
        ASSERT_EQ(locked.size(), 3u);
        EXPECT_NE(locked.front()->GetInnerText().find(localize("dungeon_inventory_locked_slot")), std::string::npos);
        EXPECT_EQ(journey.screen.visibleWithClass("bag_slot").size(), 5u + 3u) << "the five of the base, then those";
    }
    client.frames(3);
    shoot("dungeon_bag");
    // A throw that the server refuses keeps the key in its slot, with its button.
    journey.sandbox.fail({.match = "dungeon/discard_item", .count = 1});
    journey.screen.tap("discard_button");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("error_popup.rml"); }, kPatience));
    {
        const Ref<rml::Element> buttons = journey.screen.document("error_popup.rml")->GetElementById("buttons");
        ASSERT_TRUE(buttons && buttons->GetNumChildren() > 0);
        journey.screen.tap(buttons->GetChild(0));
        ASSERT_TRUE(client.runUntil([&] { return !journey.screen.isOpen("error_popup.rml"); }, kPatience));
    }
    EXPECT_EQ(DungeonInventory::current()->getItems().size(), 1u);
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isVisible("discard_button"); }, kPatience));
    journey.screen.tap("discard_button");
    ASSERT_TRUE(client.runUntil([] { return DungeonInventory::current()->getItems().empty(); }, kPatience));
    EXPECT_EQ(requestsOf(journey, "dungeon/discard_item"), 2);
    ASSERT_TRUE(client.runUntil([&] { return !journey.screen.isVisible("discard_button"); }, kPatience))
        << "the emptied slot loses its button";
    journey.screen.tap("close_button");
    client.frames(2);
    // A running boost shows beside the hero; its icon shows the boost and its moves, and takes no lock.
    journey.sandbox.setRecords(
        userId, {{"DungeonBoosts",
                  {{"1", {{"boosts", Value::list({{{"item_uid", "pi_ed_boost_attack"}, {"expire_move", 1000}}})}}}}}});
    ASSERT_TRUE(client.runUntil(
        [&] {
            return journey.screen.isOpen("dungeon_buffs_icon.rml") && journey.screen.find("inventory_icon") &&
                   journey.screen.find("inventory_icon")->GetAttribute("src") == "ed_boost_attack.svg";
        },
        kPatience))
        << "the dungeon's own form of the potion's art";
    const std::string boostArt = journey.screen.find("inventory_icon")->GetAttribute("src");
    EXPECT_TRUE(gfx::TextureCache::GetInstance().exists(boostArt)) << boostArt << " is drawn as the placeholder";
    journey.screen.tap("icon_body");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("dungeon_item_found_popup.rml"); }, kPatience));
    client.frames(3);
    shoot("dungeon_boost");
    EXPECT_FALSE(journey.screen.isVisible("use_button")) << "a running boost is not offered again";
    EXPECT_FALSE(DungeonScene::Run().request_lock);
    journey.screen.tap("close_button");
    ASSERT_TRUE(client.runUntil([&] { return !journey.screen.isOpen("dungeon_item_found_popup.rml"); }, kPatience));
    EXPECT_FALSE(DungeonScene::Run().request_lock) << "closing the look at a boost frees no one else's lock";

    // The strips' other buttons. The potion store and the full map each close by the top strip's exit before it
    // would leave the run.
    journey.screen.tap("dungeon_store_button");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("favor_tableview_popup.rml"); }, kPatience));
    // The store sells refills of both potions; one bought there goes straight into the hero's pack.
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isVisible("button_pi_ed_repair_kit_refill"); }, kPatience));
    EXPECT_TRUE(journey.screen.isVisible("button_pi_ed_mana_potion_refill"));
    EXPECT_TRUE(client.runUntil([&] { return !journey.screen.find("dynamic_loading_spinner"); }, kPatience))
        << "the list's spinner goes once its rows are made";
    shoot("dungeon_potion_store");
    EXPECT_FALSE(journey.screen.isUncovered("icon_body")) << "the store covers the running boost's icon";
    {
        const int kitsBefore = DungeonHero::getConsumableCount("pi_ed_repair_kit");
        const double gold = User::current()->favor();
        journey.screen.tap("button_pi_ed_repair_kit_refill");
        ASSERT_TRUE(client.runUntil(
            [&] { return DungeonHero::getConsumableCount("pi_ed_repair_kit") == kitsBefore + 3; }, kPatience))
            << "a refill holds three kits";
        EXPECT_TRUE(client.runUntil([&] { return User::current()->favor() == gold - 30; }, kPatience));
        EXPECT_EQ(FavorItem::GetByUID("pi_ed_repair_kit_refill")->getCount(), 0)
            << "the refill is used as it is bought";
    }
    journey.screen.tap("exit_button");
    ASSERT_TRUE(client.runUntil([&] { return !journey.screen.isOpen("favor_tableview_popup.rml"); }, kPatience));
    journey.screen.tap("full_map_button");
    ASSERT_TRUE(client.runUntil([] { return scene()->isFullMapShown(); }, kPatience));
    journey.screen.tap("exit_button");
    ASSERT_TRUE(client.runUntil([] { return !scene()->isFullMapShown(); }, kPatience));
    ASSERT_TRUE(scene()) << "the exit closed the map, not the run";
    // A repair kit from the potion beside the corridor mends the hero.
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isVisible("dungeon_potion_icon"); }, kPatience));
    const int kits = DungeonHero::getConsumableCount("pi_ed_repair_kit");
    ASSERT_GT(kits, 0) << "a run starts with repair kits";
    // A kit that the server fails to give is told of, and the notice holds the lock until it is dismissed.
    journey.sandbox.fail({.match = "dungeon/use_potion", .count = 1});
    journey.screen.tap("dungeon_potion_icon");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("dungeon_ok_popup.rml"); }, kPatience));
    client.frames(3);
    shoot("dungeon_potion_failed");
    EXPECT_TRUE(journey.screen.text("description").ends_with("(Code 2500)"))
        << journey.screen.text("description") << ": the notice gives the failure's code";
    EXPECT_EQ(DungeonHero::getConsumableCount("pi_ed_repair_kit"), kits);
    EXPECT_TRUE(DungeonScene::Run().request_lock);
    journey.screen.tap("ok_button");
    ASSERT_TRUE(client.runUntil([] { return !DungeonScene::Run().request_lock; }, kPatience));
    const int potions = requestsOf(journey, "dungeon/use_potion");
    journey.screen.tap("dungeon_potion_icon");
    ASSERT_TRUE(
        client.runUntil([&] { return DungeonHero::getConsumableCount("pi_ed_repair_kit") == kits - 1; }, kPatience));
    EXPECT_EQ(requestsOf(journey, "dungeon/use_potion"), potions + 1);
    ASSERT_TRUE(client.runUntil([] { return !DungeonScene::Run().request_lock; }, kPatience));
    // The walking hero's gear, on the hero's page.
    journey.screen.tap("equipment_button");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("hero_equipment_V3.rml"); }, kPatience));
    journey.screen.pressBack();
    ASSERT_TRUE(client.runUntil([&] { return !journey.screen.isOpen("hero_equipment_V3.rml"); }, kPatience));
    ASSERT_TRUE(waitForRoom());
}

/// The answer to the use of a boost found in a chest is lost on the way: the notice sends the player out of the run,
/// with the lock let go. The kingdom did use the boost, and back in the run it runs beside the hero.
TEST_F(DungeonSceneJourney, ABoostWhoseAnswerIsLostSendsThePlayerOutAndRunsOnceBackIn) {
    enter();
    // The floor depth first, fights and all, as far as its first chest.
    std::set<std::pair<int, int>> seen;
    std::vector<int> path;
    for (int step = 0; step < 80 && !scene()->isChestShown(); ++step) {
        const PointI here(DungeonHero::getRoomX(), DungeonHero::getRoomY());
        seen.insert({here.x, here.y});
        int next = MOVING_STAT_STOP;
        for (int direction = 1; direction <= 4 && next == MOVING_STAT_STOP; ++direction) {
            if (!scene()->roomInfo().rooms[Key(std::to_string(direction))].isPresent())
                continue;
            const PointI to(here.x + (direction == MOVING_STAT_EAST) - (direction == MOVING_STAT_WEST),
                            here.y + (direction == MOVING_STAT_SOUTH) - (direction == MOVING_STAT_NORTH));
            if (!seen.contains({to.x, to.y}))
                next = direction;
        }
        if (next == MOVING_STAT_STOP) {
            ASSERT_FALSE(path.empty()) << "the floor has a chest somewhere";
            next = DungeonScene::GetOppositeDirection(path.back());
            path.pop_back();
        } else {
            path.push_back(next);
        }
        if (journey.screen.isOpen("nextfloor_popup.rml"))
            journey.screen.tap("stay_button");
        ASSERT_TRUE(moveByTouch(next, false));
        ASSERT_TRUE(waitForRoom(120)) << "step " << step;
    }
    ASSERT_TRUE(scene()->isChestShown());
    const DungeonRunState::Rect& chest = DungeonScene::Run().chestRect;
    touchAt(PointF(static_cast<float>(chest.x + chest.width / 2), static_cast<float>(chest.y + chest.height / 2)));
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("dungeon_item_found_popup.rml"); }, kPatience));
    ASSERT_TRUE(journey.screen.isVisible("use_button")) << "the first floor's chest holds a boost";
    const std::string found = journey.screen.text("item_name");

    journey.sandbox.fail({.match = "dungeon/open_chest", .mode = SandboxFault::Mode::Drop, .count = 1});
    journey.screen.tap("use_button");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("dungeon_force_leave_popup.rml"); }, kPatience))
        << testing::PrintToString(journey.screen.documents());
    EXPECT_FALSE(DungeonScene::Run().request_lock) << "the lock goes with the failure";
    EXPECT_FALSE(journey.screen.isOpen("dungeon_item_found_popup.rml"));
    client.frames(3);
    shoot("dungeon_boost_lost");
    journey.screen.tap("reenter_button");
    ASSERT_TRUE(client.runUntil([] { return scene() && scene()->isLoadedFully(); }, kPatience));
    ASSERT_TRUE(waitForRoom());
    ASSERT_TRUE(
        client.runUntil([] { return DungeonBoosts::current() && DungeonBoosts::current()->getLastBoost(); }, kPatience))
        << "the kingdom ran the boost whose answer was lost";
    EXPECT_EQ(localize(FavorItem::GetByUID(DungeonBoosts::current()->getLastBoost()->item_uid)->getName()), found);
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("dungeon_buffs_icon.rml"); }, kPatience))
        << "its icon shows beside the hero";
    EXPECT_EQ(requestsOf(journey, "dungeon/reenter_dungeon"), 1);
}

TEST_F(DungeonSceneJourney, FromTheSecondFloorTheWayPointLetsTheRunGoOnDownPastTheBossAndOut) {
    // A silver key opens the crypt at its second floor.
    const std::string key = std::to_string(FavorItem::GetByUID("pi_ed_key_silver")->id());
    journey.sandbox.setRecords(userId,
                               {{"EmpireInventory", {{key, {{"item_id", std::stoi(key)}, {"item_count", 1}}}}}});
    ASSERT_TRUE(client.runUntil([] { return FavorItem::GetByUID("pi_ed_key_silver")->getCount() > 0; }, kPatience));
    giveMoves(60);
    EmpireExplorerDungeon::current()->enterDungeon(2, std::string(kDungeon));
    ASSERT_TRUE(client.runUntil([] { return scene() && scene()->isLoadedFully(); }, kPatience));
    ASSERT_TRUE(waitForRoom());
    ASSERT_EQ(scene()->floorId(), 2);
    EXPECT_EQ(FavorItem::GetByUID("pi_ed_key_silver")->getCount(), 0) << "the key is spent on the way in";

    // The second floor is a way point: its stairs offer to finish the run there, and the player takes them home.
    ASSERT_TRUE(walkToTheExit());
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("checkpoint_floor_popup.rml"); }, kPatience));
    EXPECT_EQ(journey.screen.text("title"), localize("dungeon_exit_way_point_title"));
    EXPECT_TRUE(journey.screen.isVisible("descend_button")) << "a way point lets the run go on";
    EXPECT_TRUE(journey.screen.isVisible("finish_button"));
    client.frames(3);
    shoot("dungeon_way_point");
    // Down to the last floor, whose boss stands between the hero and the way out, which ends the run.
    journey.screen.tap("descend_button");
    ASSERT_TRUE(client.runUntil([] { return scene() && scene()->floorId() == 3; }, kPatience));
    giveMoves(60);
    ASSERT_TRUE(walkToTheExit());
    EXPECT_GE(bossesFought, 1) << "the lich is fought from its room's Fight button, as often as it takes";
    EXPECT_TRUE(retreated) << "the boss's room was left once by its Retreat button";
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("checkpoint_floor_popup.rml"); }, kPatience));
    EXPECT_EQ(journey.screen.text("title"), localize("dungeon_exit_finish_title"));
    EXPECT_FALSE(journey.screen.isVisible("descend_button")) << "the last floor leads nowhere further";
    EXPECT_TRUE(journey.screen.isVisible("finish_button"));
    client.frames(3);
    shoot("dungeon_way_out");
    journey.screen.tap("finish_button");
    DungeonScene::requestFinishDungeon();
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("dungeon_victory_defeat_popup.rml"); }, kPatience));
    client.frames(3);
    shoot("dungeon_summary");
    EXPECT_EQ(requestsOf(journey, "dungeon/finish_dungeon"), 1) << "a run is finished once";
    journey.screen.tap("ok_button");
    ASSERT_TRUE(client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "City"; }, kPatience));
    EXPECT_FALSE(SceneManager::GetInstance().getScene(DungeonScene::kName)) << "leaving removes the scene";
}

TEST_F(DungeonSceneJourney, ACaughtMonsterIsLetGoOrKeptAndThePetListLeadsBackIntoTheRun) {
    // A pet is kept in a slot that the player's alliance gives once its menagerie has a level.
    NetController::GetInstance().netRequest(
        {.controller = "alliance", .action = "create_alliance", .params = {{"name", "Keepers"}, {"tag", "KPR"}}});
    ASSERT_TRUE(client.runUntil([] { return AllianceController::GetInstance().hasAlliance(); }, kPatience));
    NetController::GetInstance().netRequest(
        {.controller = "allianceresearch",
         .action = "donate",
         .params = {{"research_id", Research::GetByUID("research_a_menagerie")->id()}, {"uid", "cur_food"}}});
    ASSERT_TRUE(client.runUntil([] { return EmpirePetMonster::GetMySlotCount() == 1; }, kPatience));
    ASSERT_TRUE(client.settle());
    Popup::CloseAll();
    // A fight's capture leaves the monster waiting on the server as the pending pet; the next room shown asks the
    // player what to do with it.
    const int slime = PetMonsterType::GetByUID("pmt_slime")->id();
    journey.sandbox.setRecords(userId, {{"DungeonPetMonster", {{"1", {{"pending_pet_type_id", slime}}}}}});
    ASSERT_TRUE(client.runUntil([] { return DungeonPetMonster::hasPendingMonster(); }, kPatience));
    giveMoves(60);
    EmpireExplorerDungeon::current()->enterDungeon(1, std::string(kDungeon));
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("dungeon_undead_captured_popup.rml"); }, kPatience))
        << testing::PrintToString(journey.screen.documents());
    EXPECT_EQ(journey.screen.text("pet_name"), localize(PetMonsterType::Get(slime)->getName()));
    client.frames(3);
    shoot("dungeon_captured");
    // Let go, it is gone, and the hero keeps no pet.
    journey.screen.tap("release_button");
    ASSERT_TRUE(client.runUntil([] { return !DungeonPetMonster::hasPendingMonster(); }, kPatience));
    ASSERT_TRUE(
        client.runUntil([&] { return !journey.screen.isOpen("dungeon_undead_captured_popup.rml"); }, kPatience));
    EXPECT_EQ(requestsOf(journey, "dungeon/resolve_pending_pet"), 1);
    EXPECT_EQ(DungeonPetMonster::getCurrentPetTypeId(), 0) << "a monster let go is nobody's pet";
    ASSERT_TRUE(waitForRoom());

    // The next one caught is kept, at the next room, and becomes the hero's pet.
    journey.sandbox.setRecords(userId, {{"DungeonPetMonster", {{"1", {{"pending_pet_type_id", slime}}}}}});
    ASSERT_TRUE(client.runUntil([] { return DungeonPetMonster::hasPendingMonster(); }, kPatience));
    ASSERT_TRUE(client.runUntil([] { return scene()->areArrowsVisible(); }, kPatience));
    ASSERT_TRUE(moveByTouch(anyMove(), false));
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("dungeon_undead_captured_popup.rml"); }, kPatience))
        << testing::PrintToString(journey.screen.documents());
    // A choice that the server refuses leaves the monster waiting and the popup open, to choose again.
    journey.sandbox.fail({.match = "dungeon/resolve_pending_pet", .count = 1});
    journey.screen.tap("keep_button");
    ASSERT_TRUE(client.runUntil([&] { return requestsOf(journey, "dungeon/resolve_pending_pet") == 2; }, kPatience));
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("error_popup.rml"); }, kPatience))
        << "the refusal is told";
    {
        const Ref<rml::Element> buttons = journey.screen.document("error_popup.rml")->GetElementById("buttons");
        ASSERT_TRUE(buttons && buttons->GetNumChildren() > 0);
        journey.screen.tap(buttons->GetChild(0));
        ASSERT_TRUE(client.runUntil([&] { return !journey.screen.isOpen("error_popup.rml"); }, kPatience));
    }
    EXPECT_TRUE(journey.screen.isOpen("dungeon_undead_captured_popup.rml"));
    EXPECT_TRUE(DungeonPetMonster::hasPendingMonster());
    journey.screen.tap("keep_button");
    ASSERT_TRUE(client.runUntil(
        [] { return DungeonPetMonster::getCurrentPetTypeId() == PetMonsterType::GetByUID("pmt_slime")->id(); },
        kPatience));
    EXPECT_EQ(requestsOf(journey, "dungeon/resolve_pending_pet"), 3);
    EXPECT_FALSE(DungeonPetMonster::hasPendingMonster());
    ASSERT_TRUE(waitForRoom(120));

    // The pets.
    journey.screen.tap("dungeon_cage_button");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("hallmonster_select_list.rml"); }, kPatience));
    shoot("dungeon_pets");
    EXPECT_EQ(journey.screen.text("top_title"), "Pets");
    // The slime kept is the hero's pet; the player lets it go, and the list says so.
    EXPECT_EQ(journey.screen.text("current_pet"), localize(PetMonsterType::Get(slime)->getName()));
    journey.screen.tap("release_button");
    ASSERT_TRUE(client.runUntil([] { return DungeonPetMonster::getCurrentPetTypeId() == 0; }, kPatience));
    EXPECT_EQ(requestsOf(journey, "dungeon/release_current_pet"), 1);
    ASSERT_TRUE(
        client.runUntil([&] { return journey.screen.text("current_pet") == localize("dungeon_pets_none"); }, kPatience))
        << "the list follows the synced pet";
    // A capture takes no cage and the store sells none, so the list offers no way to one; its back button leads into
    // the run.
    EXPECT_FALSE(journey.screen.find("cage_button"));
    journey.screen.tap("back_button");
    ASSERT_TRUE(client.runUntil([&] { return !journey.screen.isOpen("hallmonster_select_list.rml"); }, kPatience));
    ASSERT_TRUE(client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == DungeonScene::kName; },
                                kPatience));
    ASSERT_TRUE(waitForRoom());
}

} // namespace
} // namespace veldrane
