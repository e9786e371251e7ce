#include "base/Numbers.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/data/User.h"
#include "framework/engine/Localizator.h"
#include "framework/scene/SceneManager.h"
#include "framework/ui/widgets/Popup.h"
#include "game/buildings/screens/BuildingDocuments.h"
#include "game/city/City.h"
#include "game/events/GameEvents.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/currency/Currency.h"
#include "game/modes/caves/model/EmpireDungeon.h"
#include "game/modes/caves/scene/PrizeCaveHUDWeapon.h"
#include "game/modes/caves/scene/PrizeCaveSceneBase.h"
#include "game/modes/caves/scene/PrizeCaveSceneFactory.h"
#include "platform/app/ServerTime.h"
#include "platform/gfx/Alert.h"
#include "platform/gfx/Window.h"
#include "platform/rml/Document.h"
#include "platform/rml/Element.h"
#include "platform/scenegraph/graph/AnimatedSprite.h"
#include "platform/scenegraph/graph/SpriteNode.h"
#include "platform/scenegraph/mesh/AnimatedMeshActor.h"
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

/// The store's offer of autoplay, which the cave's switch opens while autoplay is not the player's.
constexpr std::int64_t kAutoplaySale = 9031;
constexpr std::string_view kAutoplayItem = "pi_prize_cave_autoplay_1d";

/// An element of the sale's own document in the store's list.
Ref<rml::Element> inSale(Screen& screen, std::int64_t fpId, std::string_view id) {
    const Ref<rml::Element> cell = screen.find("sale_" + std::to_string(fpId));
    if (!cell)
        return nullptr;
    for (const Ref<rml::Element>& frame : cell->GetElementsByTagName("iframe"))
        if (const Ref<rml::Document> document = frame->GetContentDocument())
            if (Ref<rml::Element> found = document->GetElementById(id))
                return found;
    return nullptr;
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

    /// Moves the kingdom's clock into its event of the day, which offers its festival cave, keeping the day's free
    /// attack spent.
    void runTheKingdomEvent() {
        const double intoDay = std::fmod(journey.sandbox.advanceClock(0), kDay);
        if (intoDay < kEventStart || intoDay > kEventEnd - 1800)
            journey.sandbox.advanceClock(std::fmod(kEventStart + 120 - intoDay + kDay, kDay));
        // However far the clock moved, the day's free attack stays spent, so that each hit pays.
        const double spentUntil = journey.sandbox.advanceClock(0) + 3600;
        journey.sandbox.setRecords(user, {{"empire_dungeon", {{"1", {{"free_attack_time", spentUntil}}}}}});
        ASSERT_TRUE(client.runUntil([] { return !model()->hasFreeAttack(); }, kPatience));
        ASSERT_TRUE(client.runUntil(
            [] { return bool(GameEvents::getFirstActiveEventByType(GameEvents::kEventTypeProvince)); }, kPatience));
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
    // A cave that the game has not opened yet stands last, as a teaser that nothing enters.
    const Ref<rml::Element> list = screen.find("prize_cave_list_v2");
    ASSERT_TRUE(list && list->GetNumChildren() > 0);
    EXPECT_EQ(list->GetChild(list->GetNumChildren() - 1)->GetId(), "prize_cave_cell_6");
    EXPECT_NE(screen.text("prize_cave_cell_6").find(localize("pc_vault_teaser")), std::string::npos)
        << screen.text("prize_cave_cell_6");
    EXPECT_EQ(screen.find("prize_cave_enter_6")->GetAttribute("onclick"), "");
    EXPECT_EQ(screen.find("prize_cave_enter_6")->GetAttribute("src"), "pc_teaser_banner.png");
    shoot("prize_cave_list");
    // The locked abyss says so when it is tapped, and enters nothing.
    screen.tap("prize_cave_enter_3");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("prize_cave_locked_popup.rml"); }, kPatience));
    EXPECT_EQ(screen.text("description"), localize("prizecaveroot_locked_message"));
    EXPECT_FALSE(caveScene() && caveScene()->opened);
    screen.tap("ok_btn");
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("prize_cave_locked_popup.rml"); }, kPatience));

    screen.tap("prize_cave_enter_1");
    ASSERT_TRUE(client.runUntil([] { return caveScene() && caveScene()->opened; }, kPatience));
    ASSERT_TRUE(client.settle());
    EXPECT_EQ(caveScene()->cave_id, 1);
    EXPECT_EQ(caveScene()->monster_uid, "pcm_goblin");
    EXPECT_TRUE(caveScene()->getMonsterSceneNode());
    client.frames(40);
    shoot("prize_cave_scene");

    // A killing hit whose report the server fails to take opens the notice that leads out of the cave, to its list.
    journey.sandbox.fail({.match = "prize_cave/flush_by_version",
                          .status = 200,
                          .body = R"([{"type": "error", "content": {"error": "prize_cave_out_of_sync"}}])"});
    for (int tap = 0; tap < 100 && !screen.isOpen("prize_cave_force_leave_popup.rml"); ++tap) {
        caveScene()->onTap();
        (void)client.runUntil(
            [&] { return !caveScene()->blockTap() || screen.isOpen("prize_cave_force_leave_popup.rml"); }, kPatience);
    }
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("prize_cave_force_leave_popup.rml"); }, kPatience));
    journey.sandbox.reset();
    // The server's refusal shows in the error popup first, as every refusal does; the notice waits below it.
    if (Popup::GetPopup("error_popup.rml")) {
        screen.tap("ok");
        ASSERT_TRUE(client.runUntil([] { return !Popup::GetPopup("error_popup.rml"); }, kPatience));
    }
    EXPECT_EQ(screen.text("description"), localize("pg_error_body"));
    shoot("prize_cave_force_leave");
    screen.tap("ok_btn");
    ASSERT_TRUE(client.runUntil([] { return !caveScene() || !caveScene()->opened; }, kPatience));
    ASSERT_TRUE(client.runUntil([&] { return screen.find("prize_cave_enter_1") != nullptr; }, kPatience))
        << "the cave list again";
}

TEST_F(PrizeCaveJourney, TheKingdomEventOpensItsCaveFirstInTheListAndClosingItLeadsBackToTheMine) {
    // The kingdom's event of the day runs between the first and the seventh hour, and offers its festival cave.
    runTheKingdomEvent();
    openCaveList();
    ASSERT_TRUE(client.runUntil([&] { return screen.find("prize_cave_cell_4") != nullptr; }, kPatience));
    EXPECT_EQ(screen.find("prize_cave_list_v2")->GetChild(0)->GetId(), "prize_cave_cell_4") << "the event's cave first";
    EXPECT_TRUE(screen.find("timer_4")) << "with the time its event has left";
    // The list opens at its top, the event's cave whole under the heading, even though the caves known from before
    // the server answered lacked it.
    ASSERT_TRUE(client.settle());
    client.frames(3);
    const Ref<rml::Element> frame = screen.find("scroll_frame");
    EXPECT_NEAR(frame->GetScrollTop(), 0, 1);
    EXPECT_GE(screen.find("prize_cave_cell_4")->GetAbsoluteTop(), frame->GetAbsoluteTop() - 1);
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
    // The festival's hits are paid in the city's coin, which the cave's top shows in place of the dark energy.
    const IDisplayable* coin = Currency::GetByUID("cur_coin");
    ASSERT_TRUE(coin);
    EXPECT_EQ(model()->getEnergyCurrency(), coin);
    EXPECT_EQ(screen.find("energy_icon")->GetAttribute("src"), coin->image());
    EXPECT_TRUE(client.runUntil(
        [&] { return screen.text("energy_count") == comma_format(model()->getDungeonEnergy()); }, kPatience))
        << screen.text("energy_count");
    const double coins = model()->getDungeonEnergy();
    const double energy = model()->dark_energy_count();
    tap();
    EXPECT_LE(model()->getDungeonEnergy(), coins - 30 + 1) << "a hit costs 30 coin";
    EXPECT_GE(model()->dark_energy_count(), energy) << "and no dark energy";
    shoot("prize_cave_festival_coin");

    // The goblin's last two hits bring on the festival's dragon, a model in three dimensions: it fades in lit, idles,
    // and flinches at the next hit.
    tap();
    tap();
    ASSERT_TRUE(client.runUntil([] { return caveScene()->monster_uid == "pcm_dragon"; }, kPatience));
    const auto dragon = [] {
        return PrizeCaveSceneBase::GetMonster3DSprite(caveScene()->getMonsterSceneNode())
            .as<scenegraph::AnimatedMeshActor>();
    };
    ASSERT_TRUE(client.runUntil([&] { return bool(dragon()); }, kPatience)) << "the dragon is a model, not a sprite";
    EXPECT_TRUE(dragon()->hasMesh());
    EXPECT_EQ(dragon()->lights().size(), 2u);
    EXPECT_EQ(dragon()->getCurrentAnimation(), "0") << "it idles";
    ASSERT_TRUE(client.runUntil([&] { return dragon()->getColor().a == 255; }, kPatience)) << "it fades in";
    client.frames(3);
    shoot("prize_cave_dragon");
    std::vector<std::string> played;
    const Connection flinches =
        dragon()->onAnimationFinished.connect([&](const std::string& clip) { played.push_back(clip); });
    tap();
    ASSERT_TRUE(client.runUntil([&] { return !played.empty(); }, kPatience));
    EXPECT_EQ(played.front(), "1") << "the hit makes it flinch";
    ASSERT_TRUE(client.runUntil([&] { return dragon()->getCurrentAnimation() == "0"; }, kPatience))
        << "and it idles again";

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

/// The kingdom's event counts the hits in prize caves, as its points page lists. Once the page has shown the event, the
/// hit that would earn the player the event's first tier goes to the kingdom at once, before the monster falls.
TEST_F(PrizeCaveJourney, TheKingdomEventCountsCaveHitsAndTheHitThatEarnsATierIsReportedAtOnce) {
    runTheKingdomEvent();
    const Ref<GameEvents> kingdom = GameEvents::getFirstActiveEventByType(GameEvents::kEventTypeProvince);
    ASSERT_TRUE(client.settle());
    Popup::CloseAll();
    ASSERT_TRUE(client.runUntil([&] { return screen.isUncovered("gameevent_hud_btn"); }, kPatience));
    screen.tap("gameevent_hud_btn");
    ASSERT_TRUE(client.runUntil([&] { return screen.isUncovered("tab_3"); }, kPatience));
    screen.tap("tab_3");
    const std::string kingdomRow = "event_" + std::to_string(kingdom->event_id());
    ASSERT_TRUE(client.runUntil([&] { return screen.isUncovered(kingdomRow); }, kPatience));
    screen.tap(kingdomRow);
    ASSERT_TRUE(client.runUntil([&] { return screen.find("tier_1") && screen.find("action_list"); }, kPatience));
    EXPECT_EQ(screen.text("tier_1"), "50");
    EXPECT_EQ(screen.text("event_score"), "0");
    const std::string actions = screen.text("action_list");
    EXPECT_NE(actions.find(localize("event_action_prizecave_normal_hit")), std::string::npos) << actions;
    EXPECT_NE(actions.find("25 pts"), std::string::npos) << actions;
    shoot("prize_cave_kingdom_event_actions");
    for (int press = 0; press < 6 && screen.isVisible("nav_back_btn"); ++press) {
        screen.tap("nav_back_btn");
        client.frames(3);
    }

    // A hit in the mine is worth 25 points: the first stays on the device, as hits do until the monster falls; the
    // second would reach the tier of 50, so it is reported at once.
    enterMine();
    tap();
    EXPECT_EQ(model()->getHitCount(), 1);
    EXPECT_TRUE(model()->canFlush()) << "the first hit is not reported yet";
    EXPECT_FALSE(model()->event_threshold_passed);
    caveScene()->onTap();
    EXPECT_TRUE(model()->event_threshold_passed) << "two hits would earn the tier";
    ASSERT_TRUE(client.runUntil([] { return model()->hits == 2 && !model()->canFlush(); }, kPatience))
        << "the hit that earns the tier goes at once, while the goblin stands";
    EXPECT_FALSE(model()->event_threshold_passed) << "the answer clears the mark";
    EXPECT_EQ(caveScene()->monster_uid, "pcm_goblin");
    ASSERT_TRUE(client.runUntil([&] { return kingdom->getCurrentUserScore() == 50; }, kPatience))
        << kingdom->getCurrentUserScore();
    const Value held =
        journey.sandbox.savedPlayer(user)["records"]["gameeventparticipant"][Key(std::to_string(kingdom->event_id()))];
    EXPECT_EQ(held["score"], 50);
    EXPECT_EQ(held["score_per_action"]["prizecave_normal_hit"], 50);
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

TEST_F(PrizeCaveJourney, AModeSwitchSwapsTheGunTheNextMonsterTakesTheNewArtAndARefusedOneKeepsTheMode) {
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
    // The gun's health bar is an image that reaches as far as the monster's health.
    const Ref<rml::Element> bar = screen.find("health_bar");
    ASSERT_TRUE(bar && screen.find("progress_bar_move"));
    const double health = 1 - static_cast<double>(model()->getHitCount()) / *caveScene()->health;
    EXPECT_NEAR(screen.find("progress_bar_move")->GetClientWidth(), health * bar->GetClientWidth(), 2)
        << screen.text("progress_title");
    EXPECT_EQ(journey.sandbox.savedPlayer(user)["notes"]["prize_cave"]["mode"], 1);

    // The player owns the ultimate attack too: the next switch takes the minigun, the monster keeps the high
    // roller's art, and a hit costs the cave's ultimate price.
    ASSERT_TRUE(model()->hasUltimateAttack());
    screen.tap("mode_btn");
    ASSERT_TRUE(client.runUntil([] { return model()->inUltimateAttackMode(); }, kPatience));
    ASSERT_TRUE(client.runUntil([] { return !caveScene()->HUDWeapon->blockTap(); }, kPatience));
    ASSERT_TRUE(client.runUntil([&] { return !screen.hasClass("mode_btn", "disabled"); }, kPatience));
    EXPECT_EQ(caveScene()->HUDWeapon->node()->getSprite<scenegraph::AnimatedSprite>()->getActiveAnimation(),
              "ult_idle");
    EXPECT_EQ(screen.text("mode_name"), localize("prize_cave_mode_ult"));
    const Ref<scenegraph::Sprite> ultimate = PrizeCaveSceneBase::GetMonsterSprite(caveScene()->getMonsterSceneNode());
    ASSERT_TRUE(ultimate);
    EXPECT_TRUE(ultimate->getTextureName().ends_with("_hr.png")) << ultimate->getTextureName();
    shoot("prize_cave_ultimate");
    const double charged = model()->getDungeonEnergy();
    caveScene()->onTap();
    ASSERT_TRUE(client.runUntil([] { return !caveScene()->blockTap(); }, kPatience));
    EXPECT_LE(model()->getDungeonEnergy(), charged - 25 + 13) << "a hit of the ultimate attack costs 25 in the mine";
    EXPECT_EQ(journey.sandbox.savedPlayer(user)["notes"]["prize_cave"]["mode"], 2);

    // And the switch after the highest mode leads back to the handgun.
    screen.tap("mode_btn");
    ASSERT_TRUE(client.runUntil([] { return model()->getDungeonMode() == EmpireDungeon::kBasic; }, kPatience));
    ASSERT_TRUE(client.runUntil([] { return !caveScene()->HUDWeapon->blockTap(); }, kPatience));
    EXPECT_EQ(caveScene()->HUDWeapon->node()->getSprite<scenegraph::AnimatedSprite>()->getActiveAnimation(), "idle");

    // A switch that the server refuses keeps the mode and the gun, and the button is there for another try.
    journey.sandbox.fail({.match = "prize_cave/switch_mode_v2", .count = 1});
    screen.tap("mode_btn");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("error_popup.rml"); }, kPatience)) << "the refusal is told";
    ASSERT_TRUE(client.runUntil([&] { return !screen.hasClass("mode_btn", "disabled"); }, kPatience));
    EXPECT_EQ(model()->getDungeonMode(), EmpireDungeon::kBasic);
    EXPECT_EQ(screen.text("mode_name"), localize("prize_cave_mode_basic"));
    EXPECT_EQ(caveScene()->HUDWeapon->node()->getSprite<scenegraph::AnimatedSprite>()->getActiveAnimation(), "idle");
    EXPECT_EQ(journey.sandbox.savedPlayer(user)["notes"]["prize_cave"]["mode"], 0);
    {
        const Ref<rml::Element> buttons = screen.document("error_popup.rml")->GetElementById("buttons");
        ASSERT_TRUE(buttons && buttons->GetNumChildren() > 0);
        screen.tap(buttons->GetChild(0));
        ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("error_popup.rml"); }, kPatience));
    }

    // The monster struck down, the gun reloads for the next one and holds the taps back meanwhile.
    const int killed = model()->getMonsterCount();
    bool reloaded = false;
    for (int hit = 0; hit < 200 && !reloaded && !HasFatalFailure(); ++hit) {
        ASSERT_TRUE(client.runUntil([] { return !caveScene()->blockTap(); }, kPatience));
        caveScene()->onTap();
        ASSERT_TRUE(client.runUntil(
            [&] {
                reloaded |= caveScene()->HUDWeapon->state == "reload" && caveScene()->blockTap();
                return !caveScene()->blockTap() || caveScene()->showingChest();
            },
            kPatience));
    }
    EXPECT_TRUE(reloaded);
    EXPECT_GT(model()->getMonsterCount(), killed) << "the next monster came";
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
    // The device's back button leaves the cave for its list.
    screen.pressBack();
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

/// The day's free attack shows on the cave list; its button enters the cave that the server picks, and once spent the
/// button goes.
TEST_F(PrizeCaveJourney, TheDaysFreeAttackEntersACaveFromItsButtonAndThenGoes) {
    journey.sandbox.setRecords(user, {{"empire_dungeon", {{"1", {{"free_attack_time", serverTime() - 60}}}}}});
    ASSERT_TRUE(client.runUntil([] { return model()->hasFreeAttack(); }, kPatience));
    openCaveList();
    ASSERT_TRUE(screen.isVisible("free_attack_btn"));
    const int entries =
        static_cast<int>(std::ranges::count(journey.sandbox.requests(), "prize_cave/free_attack_enter_cave"));
    screen.tap("free_attack_btn");
    ASSERT_TRUE(client.runUntil([] { return caveScene() && caveScene()->opened; }, kPatience))
        << "the free attack opens a cave";
    EXPECT_EQ(std::ranges::count(journey.sandbox.requests(), "prize_cave/free_attack_enter_cave"), entries + 1);
    ASSERT_TRUE(client.settle());
    client.frames(3);
    client.advance(3);
    shoot("prize_cave_free_attack");
    // The first hit is the free one; back on the list, the button is gone.
    const double energy = model()->dark_energy_count();
    tap();
    screen.pressBack();
    ASSERT_TRUE(client.runUntil([&] { return screen.find("prize_cave_enter_1") != nullptr; }, kPatience));
    ASSERT_TRUE(client.runUntil([] { return !model()->hasFreeAttack(); }, kPatience)) << "the hit spent it";
    EXPECT_GE(model()->dark_energy_count(), energy) << "the free hit cost no energy";
    ASSERT_TRUE(client.runUntil([&] { return !screen.isVisible("free_attack_btn"); }, kPatience));
}

TEST_F(PrizeCaveJourney, TheMoreButtonListsTheEnergyItemsAndOneUsedThereFillsTheCave) {
    enterMine();
    const double energy = model()->getDungeonEnergy();
    screen.tap("more_btn");
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("use_btn_pi_dark_energy_50"); }, kPatience))
        << testing::PrintToString(screen.documents());
    EXPECT_TRUE(screen.isOpen("favor_tableview_popup.rml"));
    client.frames(3);
    shoot("prize_cave_more_energy");
    const double vials = FavorItem::GetByUID("pi_dark_energy_50")->getCount();
    screen.tap("use_btn_pi_dark_energy_50");
    ASSERT_TRUE(client.runUntil([&] { return model()->getDungeonEnergy() == energy + 50; }, kPatience));
    EXPECT_EQ(FavorItem::GetByUID("pi_dark_energy_50")->getCount(), vials - 1);
    // Back leads to the cave, whose top shows the new balance.
    screen.pressBack();
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("favor_tableview_popup.rml"); }, kPatience));
    ASSERT_TRUE(client.runUntil(
        [&] { return screen.find("energy_count") && screen.text("energy_count") == std::to_string(int(energy) + 50); },
        kPatience));
    EXPECT_TRUE(caveScene()->opened) << "the cave is still the one entered";
}

/// A tap on the monster with no energy left and the day's free attack spent strikes nothing: it offers the energy
/// items, as the More button does.
TEST_F(PrizeCaveJourney, ATapWithoutEnergyOffersTheEnergyItemsInPlaceOfAHit) {
    enterMine();
    journey.sandbox.setRecords(user, {{"empire_dungeon", {{"1", {{"dark_energy_count", 0}}}}}});
    ASSERT_TRUE(client.runUntil([] { return model()->getDungeonEnergy() == 0; }, kPatience));
    ASSERT_TRUE(client.runUntil([] { return !caveScene()->blockTap(); }, kPatience));
    caveScene()->onTap();
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("use_btn_pi_dark_energy_50"); }, kPatience))
        << testing::PrintToString(screen.documents());
    EXPECT_TRUE(screen.isOpen("favor_tableview_popup.rml"));
    EXPECT_FALSE(caveScene()->hitting) << "the tap struck without energy";
    screen.tap("use_btn_pi_dark_energy_50");
    ASSERT_TRUE(client.runUntil([&] { return model()->getDungeonEnergy() == 50; }, kPatience));
    screen.pressBack();
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("favor_tableview_popup.rml"); }, kPatience));
    EXPECT_TRUE(caveScene()->opened) << "the cave is still the one entered";
}

TEST_F(PrizeCaveJourney, AutoplayIsBoughtFromItsSwitchAndStrikesByItselfUntilTheEnergyIsSpent) {
    enterMine();
    ASSERT_TRUE(screen.isVisible("autoplay_btn")) << "the switch shows in the cave";
    EXPECT_TRUE(screen.hasClass("autoplay_btn", "disabled_btn")) << "autoplay is not the player's yet";
    EXPECT_FALSE(screen.isVisible("autoplay_text"));
    shoot("prize_cave_autoplay_locked");

    // The locked switch opens the store at its offer, which the test store sells.
    screen.tap("autoplay_btn");
    ASSERT_TRUE(client.runUntil([&] { return bool(inSale(screen, kAutoplaySale, "buy_button")); }, kPatience))
        << testing::PrintToString(screen.documents());
    EXPECT_FALSE(caveScene()->isAutoplayActive());
    client.frames(3);
    shoot("prize_cave_autoplay_sale");
    inSale(screen, kAutoplaySale, "buy_button")->Click();
    ASSERT_TRUE(client.runUntil([] { return bool(gfx::Alert::Top()); }, kPatience));
    gfx::Alert::Top()->dismiss(gfx::AlertResult::Confirm);
    ASSERT_TRUE(client.runUntil([] { return FavorItem::GetByUID(kAutoplayItem)->getCount() == 3; }, kPatience))
        << "the offer holds three days of autoplay";
    for (int press = 0; press < 4 && SceneManager::GetInstance().getActiveSceneName() != caveScene()->getName();
         ++press) {
        screen.pressBack();
        client.advance(0.5);
    }
    ASSERT_EQ(SceneManager::GetInstance().getActiveSceneName(), caveScene()->getName()) << "back leads to the cave";

    // A day of it is used from the player's items, and the city then holds the autoplay bonus.
    screen.tap("nav_items");
    client.advance(0.5);
    screen.tap("my_items_tab");
    client.advance(0.5);
    screen.tap("misc_tab");
    client.advance(0.5);
    const std::string use = "use_btn_" + std::string(kAutoplayItem);
    for (int drag = 0; drag < 20 && !screen.find(use); ++drag) {
        screen.drag("store_table", {0, drag < 5 ? 300.0f : -300.0f});
        client.advance(0.5);
    }
    screen.tap(use);
    ASSERT_TRUE(client.runUntil(
        [] {
            return FavorItem::GetByUID(kAutoplayItem)->getCount() == 2 && City::current() &&
                   City::current()->getBonusValue("prize_cave_autoplay_bonus") > 0;
        },
        kPatience));

    // Energy for three hits of the mine at the least, the goblin's life (a hit may win back one): autoplay strikes
    // until no hit is left, and then stops by itself.
    journey.sandbox.setRecords(user, {{"empire_dungeon", {{"1", {{"dark_energy_count", 6}}}}}});
    ASSERT_TRUE(client.runUntil([] { return model()->dark_energy_count() == 6; }, kPatience));
    enterMine();
    ASSERT_FALSE(screen.hasClass("autoplay_btn", "disabled_btn")) << "the switch is unlocked";
    const int monsters = model()->getMonsterCount();
    screen.tap("autoplay_btn");
    ASSERT_TRUE(caveScene()->isAutoplayActive());
    EXPECT_EQ(screen.find("autoplay_btn")->GetAttribute("src"), "onswitch.png");
    EXPECT_TRUE(screen.isVisible("autoplay_text")) << "the overlay says that autoplay is on";
    shoot("prize_cave_autoplay_on");
    ASSERT_TRUE(client.runUntil([] { return !caveScene()->isAutoplayActive(); }, kPatience))
        << "autoplay ends once no hit is left";
    EXPECT_EQ(screen.find("autoplay_btn")->GetAttribute("src"), "offswitch.png");
    EXPECT_FALSE(screen.isVisible("autoplay_text"));
    ASSERT_TRUE(client.runUntil([&] { return model()->getMonsterCount() > monsters; }, kPatience))
        << "three hits at the least killed the goblin";
    ASSERT_TRUE(client.settle());
    EXPECT_FALSE(model()->canHit());
    EXPECT_LT(model()->getDungeonEnergy(), 2);
    shoot("prize_cave_autoplay_done");

    // With energy for the bat and the golem, autoplay goes on through the golem's chest, which opens and is taken by
    // itself, and the switch then ends it.
    journey.sandbox.setRecords(user, {{"empire_dungeon", {{"1", {{"dark_energy_count", 40}}}}}});
    ASSERT_TRUE(client.runUntil([] { return model()->getDungeonEnergy() >= 40; }, kPatience));
    screen.tap("autoplay_btn");
    ASSERT_TRUE(caveScene()->isAutoplayActive());
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("prize_cave_chest.rml"); }, 3 * kPatience))
        << "the golem falls under autoplay";
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("prize_cave_chest.rml"); }, kPatience))
        << "the chest is opened and taken without a tap";
    EXPECT_FALSE(journey.sandbox.savedPlayer(user)["notes"]["prize_cave"]["chest"].truthy()) << "the server paid it";
    EXPECT_TRUE(caveScene()->isAutoplayActive()) << "a chest does not stop autoplay";
    screen.tap("autoplay_btn");
    EXPECT_FALSE(caveScene()->isAutoplayActive());
    EXPECT_EQ(screen.find("autoplay_btn")->GetAttribute("src"), "offswitch.png");
}

} // namespace
} // namespace veldrane
