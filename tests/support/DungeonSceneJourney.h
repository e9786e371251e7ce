#pragma once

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
#include "game/modes/dungeon/combat/ExplorerDungeonHUDWeapon.h"
#include "game/modes/dungeon/combat/ExplorerHero.h"
#include "game/modes/dungeon/combat/ExplorerMonster.h"
#include "game/modes/dungeon/model/DungeonBoosts.h"
#include "game/modes/dungeon/model/DungeonHero.h"
#include "game/modes/dungeon/model/DungeonInventory.h"
#include "game/modes/dungeon/model/DungeonMonsterType.h"
#include "game/modes/dungeon/model/DungeonPartyFloorInfo.h"
#include "game/modes/dungeon/model/DungeonPetMonster.h"
#include "game/modes/dungeon/model/EmpireExplorerDungeon.h"
#include "game/modes/dungeon/scene/DungeonGeometry.h"
#include "game/modes/dungeon/scene/DungeonScene.h"
#include "game/research/EmpireResearch.h"
#include "game/research/Research.h"
#include "game/store/GoldStoreScene.h"
#include "platform/app/ServerTime.h"
#include "platform/gfx/TextureCache.h"
#include "platform/gfx/Window.h"
#include "platform/input/Input.h"
#include "platform/scenegraph/graph/SpriteNode.h"
#include "support/Journey.h"
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <set>

namespace veldrane {

inline constexpr double kPatience = 60;

inline constexpr std::string_view kDungeon = "ed_city_crypt";

/// The popups that a walk through a floor meets and leaves behind.
inline constexpr std::string_view kPassingPopups[] = {"dungeon_epic_victory_popup.rml",
                                                      "dungeon_undead_captured_popup.rml"};

/// With VELDRANE_SCREENSHOTS set, the screen goes into that folder.
inline void shoot(const std::string& name) {
    if (const char* folder = std::getenv("VELDRANE_SCREENSHOTS"))
        gfx::Window::GetInstance().saveScreenshot(std::string(folder) + "/" + name + ".png");
}

inline Ref<DungeonScene> scene() {
    return DungeonScene::GetActiveDungeonScene();
}

inline int requestsOf(const Journey& journey, std::string_view name) {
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
                // The cannon that came up for the boss goes down out of sight with it.
                if (const ExplorerDungeonHUDWeapon* weapon = scene()->getHudWeapon()) {
                    const DungeonGeometry& g = DungeonGeometry::Get();
                    const double hidden = g.pc_center - 0.25 * g.screenHeight * g.textureScale;
                    if (!client.runUntil([&] { return weapon->spriteNode()->getPosition().y <= hidden; }, kPatience))
                        return testing::AssertionFailure() << "the cannon stayed up after the retreat, at "
                                                           << weapon->spriteNode()->getPosition().y;
                }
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
                // The boss's warning stands whole inside the corridor, where its sign ran off both sides.
                for (const Ref<scenegraph::Node>& node : scene()->getBossDisplayLayer()->getChildren())
                    if (const Ref<scenegraph::SpriteNode> sign = node.as<scenegraph::SpriteNode>()) {
                        const Ref<scenegraph::Sprite> sprite = sign->getSprite();
                        const double width = sprite->getDimensions().w * sprite->getScale().x;
                        if (width > DungeonGeometry::Get().pc_width)
                            return testing::AssertionFailure()
                                   << "the boss's warning is " << width << " wide in a corridor of "
                                   << DungeonGeometry::Get().pc_width;
                    }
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

} // namespace veldrane
