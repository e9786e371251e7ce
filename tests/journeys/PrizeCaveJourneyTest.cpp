#include "base/Numbers.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/data/User.h"
#include "framework/engine/Localizator.h"
#include "framework/scene/SceneManager.h"
#include "game/buildings/screens/BuildingDocuments.h"
#include "game/city/City.h"
#include "game/events/GameEvents.h"
#include "game/modes/caves/model/EmpireDungeon.h"
#include "game/modes/caves/scene/PrizeCaveHUDWeapon.h"
#include "game/modes/caves/scene/PrizeCaveSceneBase.h"
#include "game/modes/caves/scene/PrizeCaveSceneFactory.h"
#include "platform/app/ServerTime.h"
#include "platform/gfx/Window.h"
#include "platform/rml/Document.h"
#include "platform/rml/Element.h"
#include "platform/scenegraph/graph/AnimatedSprite.h"
#include "platform/scenegraph/graph/SpriteNode.h"
#include "support/Journey.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>

namespace veldrane {
namespace {

constexpr double kPatience = 60;
/// The sandbox's kingdom event runs each day between these seconds of the day.
constexpr double kDay = 86400;
constexpr double kEventStart = 3600;
constexpr double kEventEnd = 7 * 3600;

/// With VELDRANE_SCREENSHOTS set, the screen goes into that folder.
void shoot(const std::string& name) {
    if (const char* folder = std::getenv("VELDRANE_SCREENSHOTS"))
        gfx::Window::GetInstance().saveScreenshot(std::string(folder) + "/" + name + ".png");
}

Ref<PrizeCaveSceneBase> caveScene() {
    return PrizeCaveSceneFactory::GetCaveScene();
}

Ref<EmpireDungeon> model() {
    return EmpireDungeon::current();
}

/// The prize cave building stands in its slot. A new player has 60 energy, owns the high roller mode, and has a
/// Stronghold of level 1, which unlocks the crypt but not the abyss.
class PrizeCaveJourney : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(journey.reachGame());
        user = User::current()->id();
        // The day's free attack is spent, so that each hit pays.
        journey.sandbox.setRecords(user, {{"building", {{"1.8", {{"building_id", 20}, {"level", 1}}}}},
                                          {"empire_dungeon", {{"1", {{"free_attack_time", serverTime() + 3600}}}}}});
        ASSERT_TRUE(client.runUntil(
            [] {
                return City::current() && City::current()->getBuildingAtSlot(8) && model() &&
                       !model()->hasFreeAttack() && model()->dark_energy_count() == 60;
            },
            kPatience));
    }

    void openCaveList() {
        BuildingDocuments::TryShow("building_u_dungeon", {}, {}, {{"skip_radial_menu", true}});
        ASSERT_TRUE(client.runUntil([&] { return screen.find("prize_cave_cell_2") != nullptr; }, kPatience))
            << testing::PrintToString(screen.documents());
        ASSERT_TRUE(client.settle());
        client.frames(3);
    }

    void enterMine() {
        openCaveList();
        screen.tap("prize_cave_enter_1");
        ASSERT_TRUE(
            client.runUntil([] { return caveScene() && caveScene()->opened && caveScene()->health; }, kPatience));
        ASSERT_TRUE(client.settle());
    }

    /// One tap, and the time until the scene takes the next or a chest is due.
    void tap() {
        ASSERT_TRUE(client.runUntil([] { return !caveScene()->blockTap(); }, kPatience));
        caveScene()->onTap();
        ASSERT_TRUE(client.runUntil([] { return !caveScene()->blockTap() || caveScene()->showingChest(); }, kPatience));
    }

    Journey journey;
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    std::int64_t user = 0;
};

TEST_F(PrizeCaveJourney, TheListOpensAtTheHighestUnlockedCaveAndEnteringShowsTheMonster) {
    openCaveList();
    const Ref<rml::Element> frame = screen.find("scroll_frame");
    const double reachable = std::max(0.0, frame->GetScrollHeight() - frame->GetClientHeight());
    const double cellTop = screen.find("prize_cave_cell_2")->GetAbsoluteTop() - frame->GetAbsoluteTop();
    const double wanted = std::min(cellTop + frame->GetScrollTop(), reachable);
    EXPECT_NEAR(frame->GetScrollTop(), wanted, 1) << "the crypt at the top, as far as the list scrolls";
    EXPECT_TRUE(screen.find("prize_cave_enter_3")->GetAttribute("onclick") == "lock_enter_cave()")
        << "the abyss is locked";
    shoot("prize_cave_list");

    screen.tap("prize_cave_enter_1");
    ASSERT_TRUE(client.runUntil([] { return caveScene() && caveScene()->opened; }, kPatience));
    ASSERT_TRUE(client.settle());
    EXPECT_EQ(caveScene()->cave_id, 1);
    EXPECT_EQ(caveScene()->monster_uid, "pcm_goblin");
    EXPECT_TRUE(caveScene()->getMonsterSceneNode());
    client.frames(40);
    shoot("prize_cave_scene");
}

TEST_F(PrizeCaveJourney, TheKingdomEventOpensItsCaveFirstInTheListAndClosingItLeadsBackToTheMine) {
    // The kingdom's event of the day runs between the first and the seventh hour, and offers its festival cave.
    const double intoDay = std::fmod(journey.sandbox.advanceClock(0), kDay);
    if (intoDay < kEventStart || intoDay > kEventEnd - 1800)
        journey.sandbox.advanceClock(std::fmod(kEventStart + 120 - intoDay + kDay, kDay));
    ASSERT_TRUE(client.runUntil(
        [] { return bool(GameEvents::getFirstActiveEventByType(GameEvents::kEventTypeProvince)); }, kPatience));
    openCaveList();
    ASSERT_TRUE(client.runUntil([&] { return screen.find("prize_cave_cell_4") != nullptr; }, kPatience));
    EXPECT_EQ(screen.find("prize_cave_list_v2")->GetChild(0)->GetId(), "prize_cave_cell_4") << "the event's cave first";
    EXPECT_TRUE(screen.find("timer_4")) << "with the time its event has left";
    shoot("prize_cave_list_event");
    // The list's other buttons: a locked cave says why, and a cave's rewards show its monsters' prizes.
    screen.tap("prize_cave_enter_3");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("prize_cave_locked_popup.rml"); }, kPatience));
    screen.tap("ok_btn");
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("prize_cave_locked_popup.rml"); }, kPatience));
    screen.tap(screen.find("prize_cave_cell_4")->GetElementsByClassName("reward_btn").at(0));
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("prize_cave_rewards_popup.rml"); }, kPatience));
    EXPECT_EQ(screen.find("rewards")->GetNumChildren(), 2u) << "the goblin's and the dragon's";
    shoot("prize_cave_rewards");
    screen.tap("ok_btn");
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("prize_cave_rewards_popup.rml"); }, kPatience));

    // Entering it tells of the new cave once.
    screen.tap("prize_cave_enter_4");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("prize_cave_theme_switch_popup.rml"); }, kPatience));
    EXPECT_EQ(screen.text("description"), "The event has opened " + localize("pc_festival_name") + ".");
    shoot("prize_cave_theme_switch");
    screen.tap("ok_btn");
    ASSERT_TRUE(
        client.runUntil([] { return caveScene()->getMonsterSceneNode() && !caveScene()->blockTap(); }, kPatience));
    EXPECT_EQ(caveScene()->cave_id, 4);
    EXPECT_EQ(caveScene()->monster_uid, "pcm_goblin");
    tap();

    // When the event is over, the next hit's answer takes the run back to the mine, after a notice.
    const double ends = GameEvents::Get(caveScene()->event_id)->end_time();
    journey.sandbox.advanceClock(kEventEnd - std::fmod(journey.sandbox.advanceClock(0), kDay) + 1);
    ASSERT_TRUE(client.runUntil([&] { return serverTime() >= ends; }, kPatience));
    caveScene()->onTap();
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("prize_cave_theme_end_popup.rml"); }, kPatience));
    EXPECT_EQ(screen.text("description"), localize("prize_cave_theme_end_body"));
    shoot("prize_cave_theme_end");
    screen.tap("ok_btn");
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("prize_cave_theme_end_popup.rml"); }, kPatience));
    ASSERT_TRUE(client.runUntil([] { return caveScene()->cave_id == 1 && !caveScene()->blockTap(); }, kPatience));
    EXPECT_FALSE(screen.isOpen("prize_cave_theme_switch_popup.rml")) << "the mine belongs to no event";
    EXPECT_EQ(caveScene()->event_id, 0);
    EXPECT_EQ(caveScene()->monster_uid, "pcm_goblin");
    EXPECT_EQ(journey.sandbox.savedPlayer(user)["notes"]["prize_cave"]["cave_id"], 1);
}

TEST_F(PrizeCaveJourney, TapsCountAtOnceTheKillingHitIsReportedAndThreeUnreportedTapsSurviveARestart) {
    enterMine();
    caveScene()->onTap();
    EXPECT_EQ(model()->getHitCount(), 1) << "counted at once";
    EXPECT_EQ(model()->getDungeonEnergy(), 60) << "and paid for after the delay";
    ASSERT_TRUE(client.runUntil([] { return !caveScene()->blockTap(); }, kPatience));
    EXPECT_LE(model()->getDungeonEnergy(), 59);
    tap();
    tap();
    ASSERT_TRUE(client.runUntil([] { return model()->getMonsterCount() == 1; }, kPatience))
        << "the goblin's third hit kills it and goes to the server";
    ASSERT_TRUE(client.settle());
    EXPECT_EQ(caveScene()->monster_uid, "pcm_bat");
    EXPECT_FALSE(model()->canFlush());
    EXPECT_EQ(journey.sandbox.savedPlayer(user)["notes"]["prize_cave"]["monster_count"], 1);

    // The bat's rewards are never handed out ahead, so each of its hits goes to the server.
    for (int hit = 0; hit < 5; ++hit)
        tap();
    ASSERT_TRUE(client.runUntil([] { return model()->getMonsterCount() == 2; }, kPatience));
    ASSERT_TRUE(client.settle());
    EXPECT_EQ(journey.sandbox.savedPlayer(user)["notes"]["prize_cave"]["hits"], 0);
    // The golem: three hits, and the client stops before it reports them.
    tap();
    tap();
    caveScene()->onTap();
    EXPECT_EQ(model()->getHitCount(), 3);
    EXPECT_TRUE(model()->canFlush());
    client.restart();
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(client.runUntil([] { return model() && !model()->canFlush() && model()->hits == 3; }, kPatience))
        << "the new record reports the three hits before anything else";
    EXPECT_EQ(journey.sandbox.savedPlayer(user)["notes"]["prize_cave"]["hits"], 3);
}

TEST_F(PrizeCaveJourney, AModeSwitchSwapsTheGunAndTheNextMonsterTakesTheNewArt) {
    journey.sandbox.setRecords(user,
                               {{"GameFeatureCohort", {{"Global", {{"DungeonHUDWeaponFeature", serverTime() - 1}}}}}});
    ASSERT_TRUE(client.runUntil([] { return GameFeatureProvince::isActive("DungeonHUDWeaponFeature"); }, kPatience));
    enterMine();
    ASSERT_TRUE(caveScene()->HUDWeapon);
    screen.tap("mode_btn");
    ASSERT_TRUE(client.runUntil([] { return model()->inHighRollerMode(); }, kPatience));
    ASSERT_TRUE(client.runUntil([] { return !caveScene()->HUDWeapon->blockTap(); }, kPatience));
    EXPECT_EQ(caveScene()->HUDWeapon->node()->getSprite<scenegraph::AnimatedSprite>()->getActiveAnimation(), "hr_idle");
    const Ref<scenegraph::Sprite> monster = PrizeCaveSceneBase::GetMonsterSprite(caveScene()->getMonsterSceneNode());
    ASSERT_TRUE(monster);
    EXPECT_EQ(monster->getTextureName(), "pcm_goblin_hr.png");
    const double before = model()->getDungeonEnergy();
    caveScene()->onTap();
    ASSERT_TRUE(client.runUntil([] { return !caveScene()->blockTap(); }, kPatience));
    EXPECT_LE(model()->getDungeonEnergy(), before - 10 + 5) << "a hit of high roller mode costs 10";
    EXPECT_EQ(journey.sandbox.savedPlayer(user)["notes"]["prize_cave"]["mode"], 1);
}

TEST_F(PrizeCaveJourney, TheGolemsChestOpensAfterItsRewardAndIsStillDueAfterLeaving) {
    enterMine();
    while (model()->getMonsterCount() < 2 && !HasFatalFailure())
        tap();
    ASSERT_TRUE(client.settle());
    while (!caveScene()->showingChest() && !HasFatalFailure())
        tap();
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("prize_cave_chest.rml"); }, kPatience));
    client.frames(3);
    shoot("prize_cave_chest");
    // The strip of rewards shows whole icons only: one that does not fit is out of sight, not cut at the edge.
    const Ref<rml::Element> strip = screen.find("rewards_container");
    ASSERT_TRUE(strip && strip->GetNumChildren() > 10) << "enough icons to fill the strip";
    const RectF shown = strip->GetRenderedBounds();
    for (std::size_t index = 0; index < strip->GetNumChildren(); ++index) {
        const RectF icon = strip->GetChild(index)->GetRenderedBounds();
        const bool inside = icon.left() >= shown.left() && icon.right() <= shown.right() + 0.5 &&
                            icon.top() >= shown.top() && icon.bottom() <= shown.bottom() + 0.5;
        const bool outside = icon.left() >= shown.right() || icon.top() >= shown.bottom();
        EXPECT_TRUE(inside || outside) << "icon " << index << " is cut by the strip's edge: " << icon.left() << ","
                                       << icon.top() << " " << icon.size.w << "x" << icon.size.h << " in "
                                       << shown.left() << "," << shown.top() << " " << shown.size.w << "x"
                                       << shown.size.h;
    }
    screen.document("prize_cave_chest.rml")->Close();
    caveScene()->leaveScene();
    ASSERT_TRUE(client.runUntil([&] { return screen.find("prize_cave_enter_1") != nullptr; }, kPatience));
    ASSERT_TRUE(client.settle());
    screen.tap("prize_cave_enter_1");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("prize_cave_chest.rml"); }, kPatience))
        << "the server names the chest again";
    const double energy = model()->dark_energy_count();
    screen.tap("open_btn");
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("collect_btn"); }, kPatience));
    shoot("prize_cave_chest_opened");
    screen.tap("collect_btn");
    ASSERT_TRUE(client.runUntil([] { return !caveScene()->showingChest(); }, kPatience));
    ASSERT_TRUE(client.settle());
    EXPECT_EQ(model()->dark_energy_count(), energy + 10) << "the golem's chest holds 10 energy";
}

TEST_F(PrizeCaveJourney, TheCryptsWraithRaisesAWallOfChestsThatPaysTheTwoPicked) {
    // The crypt runs a bat and then the wraith, whose death raises a wall of four closed chests; the player picks two,
    // the server pays those two and the strip shows them.
    journey.sandbox.setRecords(user, {{"empire_dungeon", {{"1", {{"dark_energy_count", 200}}}}}});
    ASSERT_TRUE(client.runUntil([] { return model()->dark_energy_count() == 200; }, kPatience));
    openCaveList();
    screen.tap("prize_cave_enter_2");
    ASSERT_TRUE(client.runUntil([] { return caveScene() && caveScene()->opened && caveScene()->health; }, kPatience));
    ASSERT_TRUE(client.settle());
    EXPECT_EQ(caveScene()->monster_uid, "pcm_bat");
    while (!caveScene()->showingChest() && !HasFatalFailure())
        tap();
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("wall_chest_3"); }, kPatience));
    client.frames(3);
    shoot("prize_cave_chest_wall");
    EXPECT_EQ(screen.text("wall_hint"), "Pick 2 of the chests.");
    EXPECT_EQ(screen.find("wall_offer")->GetNumChildren(), 4u) << "the wall shows what its chests may hold";
    EXPECT_TRUE(screen.hasClass("collect_btn", "disabled")) << "nothing picked yet";
    screen.tap("wall_chest_1");
    screen.tap("wall_chest_1");
    EXPECT_TRUE(screen.hasClass("collect_btn", "disabled")) << "a chest counts once";
    screen.tap("wall_chest_3");
    screen.tap("wall_chest_0");
    EXPECT_TRUE(screen.hasClass("wall_chest_1", "picked") && screen.hasClass("wall_chest_3", "picked"));
    EXPECT_FALSE(screen.hasClass("wall_chest_0", "picked")) << "no more than two";
    const Value offered = journey.sandbox.savedPlayer(user)["notes"]["prize_cave"]["chest_wall"]["rewards"];
    screen.tap("collect_btn");
    ASSERT_TRUE(client.runUntil([] { return !caveScene()->showingChest(); }, kPatience));
    EXPECT_TRUE(client.runUntil([&] { return !screen.isOpen("prize_cave_chest_wall.rml"); }, kPatience))
        << "the wall closes once it has paid";
    const Value saved = journey.sandbox.savedPlayer(user)["notes"]["prize_cave"];
    EXPECT_FALSE(saved["chest_wall"].truthy()) << "the server cleared the wall";
    EXPECT_EQ(saved["picked"].size(), 0u);
    const std::vector<std::string> requests = journey.sandbox.requests();
    EXPECT_EQ(std::count_if(requests.begin(), requests.end(),
                            [](const std::string& request) {
                                return request.find("prize_cave/collect_chest_wall") != std::string::npos;
                            }),
              1);
    // The strip starts with the two rewards won, each an amount that the wall offered.
    std::set<std::string> amounts;
    for (const Value& reward : offered.items())
        amounts.insert(comma_format(Value(reward.text().substr(reward.text().find('.') + 1)).number()));
    ASSERT_EQ(amounts.size(), 4u);
    const Ref<rml::Element> strip = screen.find("rewards_container");
    ASSERT_TRUE(strip && strip->GetNumChildren() >= 2);
    for (std::size_t index = 0; index < 2; ++index) {
        const Ref<rml::Element> count = strip->GetChild(index)->GetElementById("reward_txt");
        ASSERT_TRUE(count);
        EXPECT_TRUE(amounts.contains(count->GetInnerRML().str()))
            << "strip icon " << index << ": " << count->GetInnerRML().str();
    }
}

} // namespace
} // namespace veldrane
