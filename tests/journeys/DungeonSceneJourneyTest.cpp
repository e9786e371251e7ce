#include "framework/data/User.h"
#include "framework/engine/Localizator.h"
#include "framework/engine/ZRGraphics.h"
#include "framework/net/NetController.h"
#include "framework/scene/SceneManager.h"
#include "framework/ui/widgets/Popup.h"
#include "game/alliance/AllianceController.h"
#include "game/city/City.h"
#include "game/cityscene/CityScene.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/beasts/Pets.h"
#include "game/modes/dungeon/DungeonAbilityType.h"
#include "game/modes/dungeon/combat/ExplorerCombat.h"
#include "game/modes/dungeon/combat/ExplorerCombatant.h"
#include "game/modes/dungeon/combat/ExplorerHero.h"
#include "game/modes/dungeon/combat/ExplorerMonster.h"
#include "game/modes/dungeon/model/DungeonBoosts.h"
#include "game/modes/dungeon/model/DungeonHero.h"
#include "game/modes/dungeon/model/DungeonInventory.h"
#include "game/modes/dungeon/model/DungeonMonsterType.h"
#include "game/modes/dungeon/model/DungeonPartyFloorInfo.h"
#include "game/modes/dungeon/model/DungeonPetMonster.h"
#include "game/modes/dungeon/model/EmpireExplorerDungeon.h"
#include "game/modes/dungeon/scene/DungeonScene.h"
#include "game/research/EmpireResearch.h"
#include "game/research/Research.h"
#include "game/store/GoldStoreScene.h"
#include "platform/app/ServerTime.h"
#include "platform/gfx/TextureCache.h"
#include "platform/gfx/Window.h"
#include "platform/input/Input.h"
#include "support/Journey.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>

namespace veldrane {
namespace {

constexpr double kPatience = 60;
constexpr std::string_view kDungeon = "ed_city_crypt";
/// The popups that a walk through a floor meets and leaves behind.
constexpr std::string_view kPassingPopups[] = {"dungeon_epic_victory_popup.rml", "dungeon_undead_captured_popup.rml"};

/// With VELDRANE_SCREENSHOTS set, the screen goes into that folder.
void shoot(const std::string& name) {
    if (const char* folder = std::getenv("VELDRANE_SCREENSHOTS"))
        gfx::Window::GetInstance().saveScreenshot(std::string(folder) + "/" + name + ".png");
}

Ref<DungeonScene> scene() {
    return DungeonScene::GetActiveDungeonScene();
}

int requestsOf(const Journey& journey, std::string_view name) {
    int count = 0;
    for (const std::string& request : journey.sandbox.requests())
        count += request.find(name) != std::string::npos;
    return count;
}

class DungeonSceneJourney : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(journey.reachGame());
        ASSERT_TRUE(client.runUntil([] { return bool(EmpireExplorerDungeon::current()); }, kPatience));
        userId = User::current()->id();
    }

    /// Moves enough for a floor or two, in the pool outside a run and on the hero inside one.
    void giveMoves(double moves) {
        const std::string city = std::to_string(City::current()->id());
        journey.sandbox.setRecords(
            userId, {{"ExplorerDungeonMove", {{city, {{"moves", moves}, {"moves_updated_ts", serverTime()}}}}}});
        if (DungeonHero::current())
            journey.sandbox.setRecords(userId, {{"DungeonHero", {{"1", {{"moves", moves}}}}}});
    }

    void enter() {
        giveMoves(60);
        EmpireExplorerDungeon::current()->enterDungeon(1, std::string(kDungeon));
        ASSERT_TRUE(client.runUntil([] { return scene() && scene()->isLoadedFully(); }, kPatience))
            << "the run's scene starts once the reply and the hero are in";
        ASSERT_TRUE(waitForRoom());
    }

    /// The notice of a refused request of the run, and its Re-enter back into the run.
    void reenterFromNotice() {
        ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("dungeon_force_leave_popup.rml"); }, kPatience))
            << testing::PrintToString(journey.screen.documents());
        EXPECT_TRUE(journey.screen.isVisible("reenter_button"));
        journey.screen.tap("reenter_button");
        ASSERT_TRUE(client.runUntil([] { return scene() && scene()->isLoadedFully(); }, kPatience));
    }

    /// The room has been answered and shown, and nothing moves, fights or waits.
    [[nodiscard]] bool waitForRoom(double seconds = kPatience) {
        return client.runUntil([this] { return roomSettled(); }, seconds);
    }

    /// Whether the room has settled, passing the popups that a fight's end brings up.
    bool roomSettled() {
        for (std::string_view popup : kPassingPopups)
            if (journey.screen.isOpen(popup))
                journey.screen.tap(popup == kPassingPopups[0] ? "ok_button" : "keep_button");
        const Ref<DungeonScene> shown = scene();
        const DungeonRunState& run = DungeonScene::Run();
        return shown && !DungeonScene::IsMovingRooms() && !run.is_updating_room &&
               shown->roomStat() == ROOM_STAT_IDLE && !shown->isInCombat() && !shown->getCombat();
    }

    /// Any move the room allows; none when it allows none.
    static int anyMove() {
        for (int direction = 1; direction <= 4; ++direction)
            if (scene()->roomInfo().rooms[Key(std::to_string(direction))].isPresent())
                return direction;
        return MOVING_STAT_STOP;
    }

    /// Walks from room to room until a fight has begun, going back where a room leads nowhere new.
    [[nodiscard]] bool walkIntoAFight() {
        std::set<std::pair<int, int>> seen;
        std::vector<int> path;
        for (int step = 0; step < 60; ++step) {
            if (!waitForRoomOrFight())
                return false;
            if (scene()->isInCombat())
                return true;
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
            if (next != MOVING_STAT_STOP) {
                path.push_back(next);
            } else if (!path.empty()) {
                next = DungeonScene::GetOppositeDirection(path.back());
                path.pop_back();
            } else {
                return false;
            }
            if (journey.screen.isOpen("nextfloor_popup.rml"))
                journey.screen.tap("stay_button");
            if (!client.runUntil([] { return scene()->areArrowsVisible(); }, kPatience))
                return false;
            scene()->onNavigationSelected(next);
        }
        return false;
    }

    /// Walks the floor depth first, fights and all, until the hero stands at its stairs.
    [[nodiscard]] testing::AssertionResult walkToTheExit() {
        std::set<std::pair<int, int>> seen;
        std::vector<int> path;
        for (int step = 0; step < 80; ++step) {
            const auto bossWaits = [this] {
                return scene() && scene()->isInBossRoom() && !scene()->isInCombat() &&
                       journey.screen.isVisible("start_combat_button");
            };
            if (!client.runUntil([&] { return bossWaits() || roomSettled(); }, 120)) {
                shoot("dungeon_stuck");
                return testing::AssertionFailure()
                       << "the room never settled at step " << step << " boss room " << scene()->isInBossRoom()
                       << " fighting " << scene()->isInCombat() << " combat " << bool(scene()->getCombat())
                       << " start shown " << journey.screen.isVisible("start_combat_button") << " wanted "
                       << scene()->isBossDisplayWanted() << " hud hidden "
                       << journey.screen.hasClass("combat_start_hud", "hide") << " timer "
                       << scene()->oneShotTimerData.isPending("boss_display_timer") << " hp "
                       << DungeonHero::current()->hp() << " retreated " << retreated << " "
                       << testing::PrintToString(journey.screen.documents());
            }
            if (scene()->roomInfo().exit)
                return testing::AssertionSuccess();
            // A boss waits for the player to start its fight, from the controls that its room shows. The first time,
            // the player thinks better of it: Retreat leads back the way the hero came, and the arrow back in.
            if (bossWaits() && bossesFought == 0 && !retreated) {
                retreated = true;
                const PointI boss(DungeonHero::getRoomX(), DungeonHero::getRoomY());
                const int back = DungeonScene::GetOppositeDirection(scene()->getHero()->previous_direction);
                const int asked = requestsOf(journey, "dungeon/update_room");
                journey.screen.tap("retreat_button");
                if (!client.runUntil([&] { return requestsOf(journey, "dungeon/update_room") > asked; }, kPatience))
                    return testing::AssertionFailure() << "Retreat asked the server for no move";
                // The boss's fight, never started, stays with the scene until a fight ends; the room shows its arrows.
                const auto arrived = [] {
                    return !DungeonScene::IsMovingRooms() && !DungeonScene::Run().is_updating_room &&
                           scene()->roomStat() == ROOM_STAT_IDLE && !scene()->isInCombat() &&
                           scene()->areArrowsVisible();
                };
                if (!client.runUntil(arrived, kPatience))
                    return testing::AssertionFailure() << "the room the hero retreated to never settled";
                const PointI to(boss.x + (back == MOVING_STAT_EAST) - (back == MOVING_STAT_WEST),
                                boss.y + (back == MOVING_STAT_SOUTH) - (back == MOVING_STAT_NORTH));
                if (DungeonHero::getRoomX() != to.x || DungeonHero::getRoomY() != to.y)
                    return testing::AssertionFailure() << "Retreat led elsewhere than the room the hero came from";
                if (journey.screen.isVisible("start_combat_button"))
                    return testing::AssertionFailure() << "the boss's controls stayed after the retreat";
                shoot("dungeon_retreated");
                if (testing::AssertionResult moved = moveByTouch(DungeonScene::GetOppositeDirection(back), false);
                    !moved)
                    return moved;
                continue;
            }
            if (bossWaits()) {
                bossesFought += 1;
                journey.sandbox.setRecords(userId, {{"DungeonHero", {{"1", {{"hp", 100}}}}}});
                if (!client.runUntil([] { return DungeonHero::current()->hp() == 100; }, kPatience))
                    return testing::AssertionFailure() << "the hero was not mended for the boss";
                client.frames(3);
                shoot("dungeon_boss");
                // The boss's warning flashes on while the player makes up their mind, and stops with the fight.
                client.advance(1.2);
                if (!scene()->isBossTextFlashing())
                    return testing::AssertionFailure() << "the boss's warning did not flash while it waited";
                journey.screen.tap("start_combat_button");
                if (!client.runUntil([] { return scene()->isInCombat(); }, kPatience))
                    return testing::AssertionFailure() << "the boss's fight did not start";
                if (scene()->isBossTextFlashing())
                    return testing::AssertionFailure() << "the boss's warning flashed on into the fight";
                continue;
            }
            // Mended between fights, so that the walk does not end in a defeat.
            if (DungeonHero::current()->hp() < 60) {
                journey.sandbox.setRecords(userId, {{"DungeonHero", {{"1", {{"hp", 100}}}}}});
                if (!client.runUntil([] { return DungeonHero::current()->hp() == 100; }, kPatience))
                    return testing::AssertionFailure() << "the hero was not mended";
            }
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
            if (next != MOVING_STAT_STOP) {
                path.push_back(next);
            } else if (!path.empty()) {
                next = DungeonScene::GetOppositeDirection(path.back());
                path.pop_back();
            } else {
                return testing::AssertionFailure() << "the floor has no stairs";
            }
            if (testing::AssertionResult moved = moveByTouch(next, false); !moved)
                return moved;
        }
        return testing::AssertionFailure() << "the stairs are too far";
    }

    [[nodiscard]] bool waitForRoomOrFight() {
        return client.runUntil(
            [] {
                const Ref<DungeonScene> shown = scene();
                return shown && !DungeonScene::IsMovingRooms() && !DungeonScene::Run().is_updating_room &&
                       shown->roomStat() == ROOM_STAT_IDLE &&
                       (shown->isInCombat() || (!shown->getCombat() && shown->areArrowsVisible()) ||
                        shown->roomInfo().exit);
            },
            kPatience);
    }

    /// A finger's tap on the scene, at a spot in window points.
    /// A finger on the scene, after the busy overlay of a request elsewhere in the game has gone, as the harness's
    /// taps on elements wait: the overlay would take the touch.
    void touchAt(PointF at) {
        client.awaitUnblockedScreen();
        input::Input::GetInstance().tap(ZRGraphics::windowToDevice(at));
        client.frame();
    }

    /// Moves as a player does: by a tap on the room's arrow, or by dragging the corridor, where a drag to the right
    /// looks west. A fight's result that comes up over the room takes the finger first; the player then tries again.
    /// Fails unless the move goes out to the server.
    [[nodiscard]] testing::AssertionResult moveByTouch(int direction, bool swipe) {
        const int asked = requestsOf(journey, "dungeon/update_room");
        for (int attempt = 0; attempt < 10; ++attempt) {
            for (std::string_view popup : kPassingPopups)
                if (journey.screen.isOpen(popup))
                    journey.screen.tap(popup == kPassingPopups[0] ? "ok_button" : "keep_button");
            if (!client.runUntil([] { return scene()->areArrowsVisible(); }, kPatience))
                return testing::AssertionFailure() << "the arrows never came back";
            if (swipe) {
                client.awaitUnblockedScreen();
                const SizeF frame = gfx::Window::GetInstance().getFrame().size;
                const PointF centre(frame.w / 2, frame.h / 2);
                const float reach = 200;
                const PointF along = direction == MOVING_STAT_WEST    ? PointF(reach, 0)
                                     : direction == MOVING_STAT_EAST  ? PointF(-reach, 0)
                                     : direction == MOVING_STAT_SOUTH ? PointF(0, reach)
                                                                      : PointF(0, -reach);
                input::Input::GetInstance().drag(ZRGraphics::windowToDevice(centre),
                                                 ZRGraphics::windowToDevice(centre + along));
                client.frame();
            } else {
                const std::optional<PointF> at = scene()->arrowScreenPoint(direction);
                if (!at)
                    return testing::AssertionFailure() << "no arrow shows toward " << direction;
                touchAt(*at);
            }
            if (client.runUntil([&] { return requestsOf(journey, "dungeon/update_room") > asked; }, 3))
                return testing::AssertionSuccess();
        }
        return testing::AssertionFailure()
               << (swipe ? "the drag" : "the arrow's tap") << " toward " << direction << " moved nowhere over "
               << testing::PrintToString(journey.screen.documents());
    }

    Journey journey;
    TestClient& client = journey.client;
    std::int64_t userId = 0;
    int bossesFought = 0;
    bool retreated = false;
};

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

TEST_F(DungeonSceneJourney, ACaughtMonsterIsLetGoOrKeptAndThePetListAndTheCageLeadOn) {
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

    // The pets, and the cage that the store sells for the next capture.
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
    // The cage first closes unbought; its OK then leads to the gold store, and back from there is the run.
    journey.screen.tap("cage_button");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("dungeon_monster_cage_popup.rml"); }, kPatience));
    client.frames(3);
    shoot("dungeon_cage");
    journey.screen.tap("close_button");
    ASSERT_TRUE(client.runUntil([&] { return !journey.screen.isOpen("dungeon_monster_cage_popup.rml"); }, kPatience));
    journey.screen.tap("cage_button");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("dungeon_monster_cage_popup.rml"); }, kPatience));
    journey.screen.tap("ok_button");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("gold_store_page.rml"); }, kPatience))
        << testing::PrintToString(journey.screen.documents());
    client.frames(3);
    shoot("dungeon_cage_gold_store");
    for (int press = 0; press < 4 && SceneManager::GetInstance().getActiveSceneName() == GoldStoreScene::kName;
         ++press) {
        journey.screen.pressBack();
        client.advance(0.5);
    }
    // The store gives way to the pet list it was opened from, whose back button leads into the run.
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("hallmonster_select_list.rml"); }, kPatience))
        << testing::PrintToString(journey.screen.documents());
    EXPECT_NE(SceneManager::GetInstance().getActiveSceneName(), GoldStoreScene::kName);
    journey.screen.tap("back_button");
    ASSERT_TRUE(client.runUntil([&] { return !journey.screen.isOpen("hallmonster_select_list.rml"); }, kPatience));
    ASSERT_TRUE(client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == DungeonScene::kName; },
                                kPatience));
    ASSERT_TRUE(waitForRoom());
}

TEST_F(DungeonSceneJourney, AnErrorOpensTheForceLeavePopupAndAnExpiredRunAsksForItsSummary) {
    enter();
    journey.sandbox.fail({.match = "dungeon/update_room", .count = 1});
    scene()->onNavigationSelected(anyMove());
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("dungeon_force_leave_popup.rml"); }, kPatience));
    EXPECT_TRUE(journey.screen.isVisible("reenter_button")) << "the run can be entered again";
    shoot("dungeon_force_leave");
    journey.screen.tap("reenter_button");
    ASSERT_TRUE(client.runUntil([] { return scene() && scene()->isLoadedFully(); }, kPatience));
    ASSERT_TRUE(waitForRoom());
    EXPECT_EQ(requestsOf(journey, "dungeon/reenter_dungeon"), 1);

    journey.sandbox.advanceClock(3700);
    scene()->onNavigationSelected(anyMove());
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("dungeon_victory_defeat_popup.rml"); }, kPatience));
    EXPECT_EQ(requestsOf(journey, "dungeon/get_dungeon_summary") + requestsOf(journey, "dungeon/finish_dungeon"), 1)
        << "the end is asked for once";
    EXPECT_EQ(journey.screen.text("title"), "The run has ended");
    journey.screen.tap("ok_button");
    ASSERT_TRUE(client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "City"; }, kPatience));
    EXPECT_EQ(EmpireExplorerDungeon::current()->getDungeonId(), 0) << "the server ended the run";
}

/// The mini map counts down the run's time; when it runs out there, the run is finished and its summary shown.
TEST_F(DungeonSceneJourney, ARunWhoseTimeRunsOutOnTheMiniMapEndsWithItsSummary) {
    enter();
    // Twenty seconds before the run's hour is up the player comes back into it.
    journey.sandbox.advanceClock(3600 - 20);
    journey.screen.pressBack();
    ASSERT_TRUE(client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "City"; }, kPatience));
    EmpireExplorerDungeon::current()->reenterDungeon();
    ASSERT_TRUE(client.runUntil([] { return scene() && scene()->isLoadedFully(); }, kPatience));
    ASSERT_TRUE(waitForRoom());
    ASSERT_TRUE(scene()->getRemainingTime());
    EXPECT_LT(*scene()->getRemainingTime(), 30);
    EXPECT_GT(*scene()->getRemainingTime(), 0);
    ASSERT_TRUE(journey.screen.isVisible("dungeon_timer"));
    const std::string shown = journey.screen.text("dungeon_timer");
    client.advance(2);
    EXPECT_NE(journey.screen.text("dungeon_timer"), shown) << "the mini map counts down";
    EXPECT_EQ(requestsOf(journey, "dungeon/finish_dungeon"), 0);
    ASSERT_TRUE(client.runUntil([&] { return requestsOf(journey, "dungeon/finish_dungeon") == 1; }, 40))
        << "the count's end finishes the run";
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("dungeon_victory_defeat_popup.rml"); }, kPatience))
        << "and its summary shows";
    journey.screen.shoot("dungeon_time_up");
    EXPECT_EQ(EmpireExplorerDungeon::current()->getDungeonId(), 0) << "the server ended the run";
}

/// A run whose hour runs out as the hero meets a monster: the fight's start is answered that the run is over, and the
/// run ends with its summary.
TEST_F(DungeonSceneJourney, ARunThatRunsOutDuringAFightEndsWithItsSummary) {
    enter();
    ASSERT_TRUE(walkIntoAFight());
    const int started = requestsOf(journey, "dungeon/start_combat");
    journey.sandbox.advanceClock(3700);
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("dungeon_victory_defeat_popup.rml"); }, kPatience));
    EXPECT_EQ(started, 0) << "the fight was not started yet";
    EXPECT_EQ(requestsOf(journey, "dungeon/start_combat"), 1) << "its start was told that the run is over";
    EXPECT_EQ(requestsOf(journey, "dungeon/get_dungeon_summary") + requestsOf(journey, "dungeon/finish_dungeon"), 1)
        << "the end is asked for once";
    EXPECT_EQ(journey.screen.text("title"), "The run has ended");
    journey.screen.tap("ok_button");
    ASSERT_TRUE(client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "City"; }, kPatience));
    EXPECT_EQ(EmpireExplorerDungeon::current()->getDungeonId(), 0) << "the server ended the run";
}

/// A run that the server will not finish, enter again or sum up once its time is up leaves the player in the city;
/// the run stays with the server and is entered again.
TEST_F(DungeonSceneJourney, ARefusedFinishReEntryOrSummaryLeavesThePlayerInTheCityWithTheRunKept) {
    enter();
    // The last move: its room leaves none, so the run asks to be finished, and the server refuses.
    journey.sandbox.setRecords(userId, {{"DungeonHero", {{"1", {{"moves", 1}}}}}});
    ASSERT_TRUE(client.runUntil([] { return DungeonHero::current()->moves() == 1; }, kPatience));
    journey.sandbox.fail({.match = "dungeon/finish_dungeon", .count = 1});
    ASSERT_TRUE(client.runUntil([] { return scene()->areArrowsVisible(); }, kPatience));
    scene()->onNavigationSelected(anyMove());
    ASSERT_TRUE(client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "City"; }, kPatience))
        << "the refused finish leaves the run";
    EXPECT_EQ(requestsOf(journey, "dungeon/finish_dungeon"), 1);
    EXPECT_NE(EmpireExplorerDungeon::current()->getDungeonId(), 0) << "the server keeps the run";
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("error_popup.rml"); }, kPatience))
        << "the refusal is told";
    journey.screen.tap("ok");
    ASSERT_TRUE(client.runUntil([&] { return !journey.screen.isOpen("error_popup.rml"); }, kPatience));

    giveMoves(60);
    // A refused re-entry leaves the player in the city, free to try again.
    journey.sandbox.fail({.match = "dungeon/reenter_dungeon", .count = 1});
    EmpireExplorerDungeon::current()->reenterDungeon();
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("error_popup.rml"); }, kPatience));
    journey.screen.tap("ok");
    ASSERT_TRUE(client.settle());
    EXPECT_FALSE(scene());
    EXPECT_FALSE(EmpireExplorerDungeon::current()->isEnteringDungeon());
    EmpireExplorerDungeon::current()->reenterDungeon();
    ASSERT_TRUE(client.runUntil([] { return scene() && scene()->isLoadedFully(); }, kPatience));
    ASSERT_TRUE(waitForRoom());
    // Past the run's time a move asks for the summary; refused, it too leaves the run.
    journey.sandbox.advanceClock(3700);
    journey.sandbox.fail({.match = "dungeon/get_dungeon_summary", .count = 1});
    scene()->onNavigationSelected(anyMove());
    ASSERT_TRUE(client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "City"; }, kPatience))
        << "the refused summary leaves the run";
    EXPECT_EQ(requestsOf(journey, "dungeon/get_dungeon_summary"), 1);
    EXPECT_FALSE(journey.screen.isOpen("dungeon_victory_defeat_popup.rml")) << "no summary to show";
}

/// A fight whose start or whose round the server refuses ends in the notice that the run must be entered again; from
/// there the run goes on.
TEST_F(DungeonSceneJourney, ARefusedFightStartOrRoundAsksForTheRunToBeEnteredAgain) {
    enter();
    journey.sandbox.fail({.match = "dungeon/start_combat", .count = 1});
    ASSERT_TRUE(walkIntoAFight());
    reenterFromNotice();
    EXPECT_EQ(requestsOf(journey, "dungeon/start_combat"), 1);

    journey.sandbox.fail({.match = "dungeon/queue_abilities", .count = 1});
    const int rounds = requestsOf(journey, "dungeon/queue_abilities");
    ASSERT_TRUE(client.runUntil([&] { return requestsOf(journey, "dungeon/queue_abilities") > rounds; }, kPatience))
        << "the fight goes on by rounds after the return";
    reenterFromNotice();
    ASSERT_TRUE(waitForRoomOrFight());

    // The notice's other way out leaves the run's scene for the city; the run is kept for later.
    if (!scene()->getCombat()) {
        journey.sandbox.fail({.match = "dungeon/start_combat", .count = 1});
        ASSERT_TRUE(walkIntoAFight());
    } else {
        journey.sandbox.fail({.match = "dungeon/queue_abilities", .count = 1});
    }
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("dungeon_force_leave_popup.rml"); }, kPatience));
    journey.screen.tap("leave_button");
    ASSERT_TRUE(client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() != DungeonScene::kName; },
                                kPatience))
        << "the run's scene is left";
    EXPECT_FALSE(DungeonScene::Run().request_lock) << "the lock goes with the notice";
    EXPECT_TRUE(EmpireExplorerDungeon::current()->isInDungeon()) << "the run is kept";
    EXPECT_TRUE(client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "City"; }, kPatience));
}

/// Mend and Frost Ward trained and taken along: in a fight the ward guards the hero for its rounds, as the hero's
/// modifiers show, and the mend heals the hero.
TEST_F(DungeonSceneJourney, AWardGuardsTheHeroForItsRoundsAndAMendHealsIt) {
    journey.sandbox.setRecords(userId, {{"research",
                                         {{"1102", {{"level", 1}, {"starts", false}, {"ends", false}}},
                                          {"1104", {{"level", 1}, {"starts", false}, {"ends", false}}}}},
                                        {"hero", {{"1", {{"level", 2}}}}}});
    ASSERT_TRUE(client.runUntil([] {
        return EmpireResearch::GetLevel("research_edr_eda_mend") == 1 &&
               EmpireResearch::GetLevel("research_edr_eda_frost_ward") == 1;
    }));
    EmpireExplorerDungeon::current()->setSelectedAbilityIds({4, 6});
    enter();
    // A hero that strikes for nothing and has health to spare, so that the fight lasts for both abilities.
    Value lasting = deepCopy(journey.sandbox.savedPlayer(userId)["records"]["DungeonHero"]["1"]["stats"]);
    lasting.set("attack_damage", 0);
    lasting.set("max_hp", 5000);
    journey.sandbox.setRecords(userId, {{"DungeonHero", {{"1", {{"hp", 4000}, {"mp", 50}, {"stats", lasting}}}}}});
    ASSERT_TRUE(client.runUntil([] { return DungeonHero::current()->hp() == 4000; }, kPatience));
    ASSERT_TRUE(walkIntoAFight());
    const Ref<ExplorerCombatant> hero = scene()->getCombat()->getHero();
    const auto slotOf = [&](std::string_view uid) {
        for (int each = 1; each <= hero->getNumAbilities(); ++each)
            if (hero->getAbility(each) && hero->getAbility(each)->uid() == uid)
                return each;
        return 0;
    };
    const int ward = slotOf("eda_frost_ward");
    const int mend = slotOf("eda_mend");
    ASSERT_GT(ward, 0);
    ASSERT_GT(mend, 0);
    ASSERT_TRUE(client.runUntil([&] { return scene()->canUseAbility(ward); }, kPatience));
    // The player taps the ward's own button on the fight's bar.
    const std::string wardButton = "ability_button" + std::to_string(ward);
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isUncovered(wardButton); }, kPatience));
    journey.screen.tap(wardButton);
    ASSERT_TRUE(client.runUntil([&] { return !hero->modifiers.combatBuffs.empty(); }, kPatience))
        << "the ward's buff comes with its round";
    EXPECT_EQ(hero->modifiers.combatBuffs.front().text("ability_uid"_k), "eda_frost_ward");
    client.frames(5);
    shoot("dungeon_ward");

    ASSERT_TRUE(client.runUntil([&] { return scene()->canUseAbility(mend) && hero->hp < 4000; }, kPatience));
    const double wounded = hero->hp;
    scene()->onAbilityClicked(mend);
    ASSERT_TRUE(client.runUntil([&] { return hero->hp > wounded; }, kPatience)) << "the mend heals the hero";
}

/// A run begins with a fire flask in the hero's pack. Its ability costs the flask, not mana: the bar shows the flask
/// and its count, the throw burns a fifth of the monster's health, and with the pack empty the ability can no longer be
/// used.
TEST_F(DungeonSceneJourney, AFireFlaskBurnsAFifthOfTheMonsterAndIsSpentFromThePack) {
    journey.sandbox.setRecords(userId, {{"research", {{"1105", {{"level", 1}, {"starts", false}, {"ends", false}}}}}});
    ASSERT_TRUE(client.runUntil([] { return EmpireResearch::GetLevel("research_edr_eda_fire_flask") == 1; }));
    EmpireExplorerDungeon::current()->setSelectedAbilityIds({7});
    enter();
    ASSERT_TRUE(client.runUntil([] { return DungeonHero::getConsumableCount("pi_ed_fire_flask") == 1; }, kPatience))
        << "the run's pack holds a flask";
    // A hero who strikes for next to nothing and has health to spare, so that the fight outlasts the flask.
    Value lasting = deepCopy(journey.sandbox.savedPlayer(userId)["records"]["DungeonHero"]["1"]["stats"]);
    lasting.set("attack_damage", 0);
    lasting.set("max_hp", 5000);
    journey.sandbox.setRecords(userId, {{"DungeonHero", {{"1", {{"hp", 4000}, {"stats", lasting}}}}}});
    ASSERT_TRUE(client.runUntil([] { return DungeonHero::current()->hp() == 4000; }, kPatience));
    ASSERT_TRUE(walkIntoAFight());
    const Ref<ExplorerCombat> combat = scene()->getCombat();
    const Ref<ExplorerCombatant> hero = combat->getHero();
    const Ref<ExplorerCombatant> monster = combat->getCombatant("monster");
    ASSERT_TRUE(monster);
    int slot = 0;
    for (int each = 1; each <= hero->getNumAbilities(); ++each)
        if (hero->getAbility(each) && hero->getAbility(each)->uid() == "eda_fire_flask")
            slot = each;
    ASSERT_GT(slot, 0) << "the trained flask has its slot";
    const std::string button = "ability_button" + std::to_string(slot);
    // The bar names the flask's price: its art, and one.
    EXPECT_EQ(journey.screen.text("ability_mana" + std::to_string(slot)), "1");
    const Ref<rml::Element> costIcon = scene()->getAbilityManaIcon(slot);
    ASSERT_TRUE(costIcon);
    EXPECT_EQ(costIcon->GetAttribute("src"), "icon_ed_fire_flask.svg");
    EXPECT_FALSE(costIcon->IsClassSet("hide"));
    ASSERT_TRUE(client.runUntil([&] { return scene()->canUseAbility(slot); }, kPatience));
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isUncovered(button); }, kPatience));
    client.frames(3);
    shoot("dungeon_fire_flask");

    // The fifth of the monster's health that the flask burns, less what the monster's type withstands of fire.
    const DungeonMonsterType* type = scene()->monster->type;
    ASSERT_TRUE(type);
    const double resisted = type->resistances()["fire"_k].number(0);
    const double burn = std::round(std::round(0.2 * monster->maxHp()) * (1 - resisted));
    ASSERT_GT(burn, 0);
    const double before = monster->hp;
    journey.screen.tap(button);
    ASSERT_TRUE(client.runUntil([] { return DungeonHero::getConsumableCount("pi_ed_fire_flask") == 0; }, kPatience))
        << "the kingdom takes the flask from the pack";
    ASSERT_TRUE(client.runUntil([&] { return monster->hp <= before - burn || !scene()->isInCombat(); }, kPatience))
        << "the flask burns " << burn << " of " << before;
    EXPECT_LE(monster->hp, before - burn);
    ASSERT_TRUE(scene()->isInCombat()) << "the monster outlasts the flask";
    // With no flask left, the ability waits in vain: it is not offered, and a tap on it sends nothing.
    ASSERT_TRUE(client.runUntil([&] { return !combat->isInRound(); }, kPatience));
    EXPECT_FALSE(scene()->canUseAbility(slot));
    EXPECT_FALSE(journey.screen.hasClass(button, "ok"));
    const int rounds = requestsOf(journey, "dungeon/queue_abilities");
    scene()->onAbilityClicked(slot);
    EXPECT_FALSE(combat->isQueued(slot)) << "an ability without its item is not queued";
    ASSERT_TRUE(client.runUntil([&] { return requestsOf(journey, "dungeon/queue_abilities") > rounds; }, kPatience));
    EXPECT_EQ(DungeonHero::getConsumableCount("pi_ed_fire_flask"), 0);
    client.frames(3);
    shoot("dungeon_fire_flask_spent");
}

TEST_F(DungeonSceneJourney, ReEnteringResumesTheFightWithItsRoundAndCooldowns) {
    // Fire Bolt trained, so that the hero has an ability with a cooldown beside the auto attack and the capture.
    journey.sandbox.setRecords(userId, {{"research", {{"1101", {{"level", 1}, {"starts", false}, {"ends", false}}}}}});
    ASSERT_TRUE(client.runUntil([] { return EmpireResearch::GetLevel("research_edr_eda_fire_bolt") == 1; }));
    EmpireExplorerDungeon::current()->setSelectedAbilityIds({3});
    enter();
    ASSERT_TRUE(walkIntoAFight());
    const Ref<ExplorerCombatant> hero = scene()->getCombat()->getHero();
    int slot = 0;
    for (int each = 1; each <= hero->getNumAbilities(); ++each)
        if (hero->getAbility(each) && hero->getAbility(each)->uid() == "eda_fire_bolt")
            slot = each;
    ASSERT_GT(slot, 0) << "the trained ability has its slot";
    ASSERT_TRUE(client.runUntil([&] { return scene()->canUseAbility(slot) || !scene()->isInCombat(); }, kPatience));
    ASSERT_TRUE(scene()->isInCombat()) << "the fight lasts long enough to use the ability";
    scene()->onAbilityClicked(slot);
    ASSERT_TRUE(client.runUntil(
        [&] {
            return !scene()->isInCombat() ||
                   (scene()->getCombat()->getRemainingAbilityCooldown(slot) > 0 && !scene()->getCombat()->isInRound());
        },
        kPatience));
    ASSERT_TRUE(scene()->isInCombat()) << "the monster outlasts the bolt";
    const int round = scene()->getCombat()->currentRound();
    const int cooldown = scene()->getCombat()->getRemainingAbilityCooldown(slot);
    EXPECT_GT(round, 0);
    client.frames(5);
    shoot("dungeon_fight_cooldown");

    // The device's back button leaves the run mid-fight at its first press: a banner that has stepped aside for the
    // run is not before the player, so the press passes it by.
    journey.screen.pressBack();
    ASSERT_TRUE(client.runUntil([] { return !scene(); }, kPatience));
    const int sent = requestsOf(journey, "dungeon/queue_abilities");
    EmpireExplorerDungeon::current()->reenterDungeon();
    ASSERT_TRUE(client.runUntil([] { return scene() && scene()->isInCombat(); }, kPatience))
        << "the room's fight resumes by itself";
    ASSERT_TRUE(client.runUntil([&] { return scene()->getCombat()->currentRound() >= round; }, kPatience));
    const std::map<int, int> stamps = DungeonHero::current()->ability_timestamps();
    ASSERT_TRUE(stamps.contains(slot)) << "the server keeps the round of the bolt";
    const int bolt = DungeonAbilityType::GetByUID("eda_fire_bolt")->getLevelData(1)->cooldown();
    EXPECT_EQ(scene()->getCombat()->getRemainingAbilityCooldown(slot),
              std::max(bolt - (scene()->getCombat()->currentRound() - stamps.at(slot)), 0))
        << "the cooldown counts on from the round the server kept, " << cooldown << " before leaving";
    EXPECT_TRUE(client.runUntil([&] { return requestsOf(journey, "dungeon/queue_abilities") > sent; }, kPatience))
        << "the rounds go on after the return";
    // The fight's mode label names the one mode there is.
    journey.screen.tap("attack_mode_label");
    EXPECT_EQ(journey.screen.text("attack_mode_label"), "Mode: Queue");

    // Down to its last hit point and striking for nothing, the hero loses its next fight: it costs a move, the
    // fight's result says so, and the hero is thrown back out of the monster's room.
    ASSERT_TRUE(waitForRoom(120)) << "the fight under way ends first";
    Value weak = deepCopy(journey.sandbox.savedPlayer(userId)["records"]["DungeonHero"]["1"]["stats"]);
    weak.set("attack_damage", 0);
    journey.sandbox.setRecords(userId, {{"DungeonHero", {{"1", {{"hp", 1}, {"stats", weak}}}}}});
    ASSERT_TRUE(client.runUntil([] { return DungeonHero::current()->hp() == 1; }, kPatience));
    ASSERT_TRUE(walkIntoAFight());
    const PointI fightRoom(DungeonHero::getRoomX(), DungeonHero::getRoomY());
    const double moves = DungeonHero::current()->moves();
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("dungeon_epic_victory_popup.rml"); }, kPatience))
        << testing::PrintToString(journey.screen.documents());
    EXPECT_EQ(journey.screen.text("title"), localize("dungeon_fight_lost"));
    EXPECT_EQ(journey.screen.text("moves_change"), "-1");
    client.frames(3);
    shoot("dungeon_defeat");
    journey.screen.tap("ok_button");
    ASSERT_TRUE(waitForRoom());
    EXPECT_EQ(DungeonHero::current()->moves(), moves - 1);
    EXPECT_NE(PointI(DungeonHero::getRoomX(), DungeonHero::getRoomY()), fightRoom) << "thrown back out of the room";
}

/// The run is left for the city, and another hero is made to lead in the hero hall: the building's Re-enter then
/// names the hero inside and sends nothing, until that hero leads again and the run opens where it was left.
TEST_F(DungeonSceneJourney, ReEnteringFromTheBuildingWaitsForTheHeroInsideToLeadAgain) {
    constexpr int kHallSlot = 36;
    constexpr int kDungeonSlot = 5;
    enter();
    const PointI room(DungeonHero::getRoomX(), DungeonHero::getRoomY());
    ASSERT_EQ(DungeonHero::current()->hero_id(), 1);
    journey.screen.pressBack();
    ASSERT_TRUE(client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "City"; }, kPatience));
    const auto open = [&](std::string_view document) {
        return client.runUntil([&] { return journey.screen.isOpen(document); }, kPatience);
    };
    const auto press = [&](std::string_view id) {
        ASSERT_TRUE(client.runUntil([&] { return journey.screen.isVisible(id); }, kPatience)) << id << " never showed";
        journey.screen.tap(id);
        client.advance(0.5);
    };
    const auto leavePage = [&](std::string_view document) {
        for (int i = 0; i < 4 && journey.screen.isOpen(document); ++i) {
            journey.screen.pressBack();
            client.advance(0.5);
        }
        ASSERT_FALSE(journey.screen.isOpen(document));
    };
    const auto makeLead = [&](std::string_view button, int heroId) {
        CityScene::GetInstance()->clickTarget(kHallSlot);
        ASSERT_TRUE(open("build_hero_hall_upgrade.rml"));
        ASSERT_TRUE(client.runUntil([&] { return journey.screen.text(button) == "Activate"; }, kPatience))
            << journey.screen.text(button);
        press(button);
        ASSERT_TRUE(client.runUntil([&] { return Hero::current() && Hero::current()->id() == heroId; }, kPatience));
        leavePage("build_hero_hall_upgrade.rml");
    };

    // Bram, unlocked with the banner that a new player holds, takes the lead while Arin walks the crypt.
    CityScene::GetInstance()->clickTarget(kHallSlot);
    ASSERT_TRUE(open("build_hero_hall_upgrade.rml"));
    press("herodef_bram_btn");
    ASSERT_TRUE(open("multihero_requirements_popup.rml"));
    journey.screen.tap("unlock");
    ASSERT_TRUE(client.runUntil([] { return bool(Hero::Get(2)); }, kPatience));
    ASSERT_TRUE(client.runUntil([&] { return !journey.screen.isOpen("multihero_requirements_popup.rml"); }, kPatience));
    leavePage("build_hero_hall_upgrade.rml");
    makeLead("herodef_bram_btn", 2);

    CityScene::GetInstance()->clickTarget(kDungeonSlot);
    ASSERT_TRUE(open("explorer_dungeon_root.rml"));
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isVisible("reenter_btn"); }, kPatience))
        << "the page offers the run under way";
    press("reenter_btn");
    ASSERT_TRUE(open("ok_popup.rml"));
    EXPECT_EQ(journey.screen.text("title"), "Another hero is inside");
    EXPECT_EQ(journey.screen.text("description"),
              "Arin is still exploring the dungeon. Make that hero your active hero to return.");
    client.frames(3);
    shoot("dungeon_wrong_hero");
    journey.screen.tap("ok");
    ASSERT_TRUE(client.runUntil([&] { return !journey.screen.isOpen("ok_popup.rml"); }, kPatience));
    ASSERT_TRUE(client.settle());
    EXPECT_EQ(requestsOf(journey, "dungeon/reenter_dungeon"), 0) << "nothing is asked of the server";
    EXPECT_FALSE(scene());
    leavePage("explorer_dungeon_root.rml");

    // With Arin leading again, the same button returns to the room the run was left in.
    makeLead("herodef_arin_btn", 1);
    CityScene::GetInstance()->clickTarget(kDungeonSlot);
    ASSERT_TRUE(open("explorer_dungeon_root.rml"));
    press("reenter_btn");
    ASSERT_TRUE(client.runUntil([] { return scene() && scene()->isLoadedFully(); }, kPatience));
    ASSERT_TRUE(waitForRoom());
    EXPECT_EQ(requestsOf(journey, "dungeon/reenter_dungeon"), 1);
    EXPECT_EQ(PointI(DungeonHero::getRoomX(), DungeonHero::getRoomY()), room);
    EXPECT_FALSE(journey.screen.isOpen("ok_popup.rml")) << "the live check finds the right hero inside";
}

/// A room whose answer is slow to come: once the walk into it has ended, a spinner turns until the answer is in.
TEST_F(DungeonSceneJourney, ASlowAnswerForTheNextRoomTurnsTheSpinnerUntilItComes) {
    enter();
    journey.sandbox.fail({.match = "dungeon/update_room", .mode = SandboxFault::Mode::Delay, .count = 1, .seconds = 4});
    const int asked = requestsOf(journey, "dungeon/update_room");
    ASSERT_TRUE(client.runUntil([] { return scene()->areArrowsVisible(); }, kPatience));
    scene()->onNavigationSelected(anyMove());
    ASSERT_TRUE(client.runUntil([] { return DungeonScene::Run().spinnerAngle < 0; }, kPatience))
        << "the spinner turns while the answer is awaited";
    EXPECT_TRUE(DungeonScene::Run().is_updating_room);
    ASSERT_TRUE(waitForRoom());
    EXPECT_EQ(requestsOf(journey, "dungeon/update_room"), asked + 1);
    const double angle = DungeonScene::Run().spinnerAngle;
    client.frames(10);
    EXPECT_EQ(DungeonScene::Run().spinnerAngle, angle) << "the answer put the spinner away";
}

/// On the second floor the Cinder Imp, whose kind knows the Fire Bolt, casts it every third round: the fight's bar
/// shows the imp's icon and the bolt's name, and the bolt lands on the hero.
TEST_F(DungeonSceneJourney, TheImpCastsItsFireBoltEveryThirdRoundOnTheFightsBar) {
    const std::string key = std::to_string(FavorItem::GetByUID("pi_ed_key_silver")->id());
    journey.sandbox.setRecords(userId,
                               {{"EmpireInventory", {{key, {{"item_id", std::stoi(key)}, {"item_count", 1}}}}}});
    ASSERT_TRUE(client.runUntil([] { return FavorItem::GetByUID("pi_ed_key_silver")->getCount() > 0; }, kPatience));
    giveMoves(60);
    EmpireExplorerDungeon::current()->enterDungeon(2, std::string(kDungeon));
    ASSERT_TRUE(client.runUntil([] { return scene() && scene()->isLoadedFully(); }, kPatience));
    ASSERT_TRUE(waitForRoom());
    const Value stats = deepCopy(journey.sandbox.savedPlayer(userId)["records"]["DungeonHero"]["1"]["stats"]);
    const auto strikeFor = [&](double damage) {
        Value changed = deepCopy(stats);
        changed.set("attack_damage", damage);
        changed.set("max_hp", 5000);
        journey.sandbox.setRecords(userId, {{"DungeonHero", {{"1", {{"hp", 4000}, {"stats", changed}}}}}});
        ASSERT_TRUE(client.runUntil([] { return DungeonHero::current()->hp() == 4000; }, kPatience));
    };
    // The bat falls at once to a strong hero; the imp is met by one who strikes for nothing, so that it lasts.
    const std::string imp = localize("edm_imp_name");
    ASSERT_NO_FATAL_FAILURE(strikeFor(1000));
    for (int fight = 0; fight < 3; ++fight) {
        ASSERT_TRUE(walkIntoAFight());
        if (journey.screen.text("monster_name") == imp)
            break;
        ASSERT_TRUE(waitForRoom(120)) << "the bat falls";
    }
    ASSERT_EQ(journey.screen.text("monster_name"), imp);
    ASSERT_NO_FATAL_FAILURE(strikeFor(0));
    bool iconShown = false;
    bool boltNamed = false;
    ASSERT_TRUE(client.runUntil(
        [&] {
            if (journey.screen.find("bar_combatant_icon") &&
                journey.screen.find("bar_combatant_icon")->GetAttribute("src") == "icon_edm_imp.png")
                iconShown = true;
            boltNamed = boltNamed || (iconShown && journey.screen.text("bar_ability_name") == "Fire Bolt");
            return boltNamed;
        },
        120))
        << "the round " << scene()->getCombat()->currentRound();
    EXPECT_GE(scene()->getCombat()->currentRound(), 3);
    client.frames(3);
    shoot("dungeon_imp_bolt");
    ASSERT_TRUE(client.runUntil([] { return DungeonHero::current()->hp() < 4000; }, kPatience))
        << "the imp's blows land";
}

} // namespace
} // namespace veldrane
