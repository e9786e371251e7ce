/*
 * Four tests play the client as a person would, against a sandbox server, and check a hero's skill
 * trees both on the screen and in the records that the sandbox saves. Each test builds its own
 * Journey, reaches the game and calls leadWithSela, so that it starts from the same hero with the
 * same points. It then changes the server's side through setRecords, taps elements by id, and
 * waits with runUntil until the client has caught up. Learning takes the same steps throughout:
 * the list, a tree's page, the skill's popup, the learn button, then the level in the saved
 * record.
 */
#include "base/Strings.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/data/User.h"
#include "framework/engine/Localizator.h"
#include "framework/scene/SceneManager.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/catalogue/use/ItemUse.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/skills/SkillGraph.h"
#include "game/progression/nodepage/NodeGroup.h"
#include "game/skills/BoundSkills.h"
#include "game/skills/hero/HeroSkillHeader.h"
#include "game/skills/hero/HeroSkillScene.h"
#include "platform/app/NotificationNames.h"
#include "platform/app/ServerTime.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/device/ExternalServices.h"
#include "support/Journey.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

constexpr double kPatience = TestClient::kPatience;
// The same 3 is written out in the hero record below and in the saved keys such as "3.106", so a
// change here must be made there too.
constexpr int kSela = 3;
// The skill's id in the graph, and also the second half of its saved key: hero 3 and skill 111
// give "3.111".
constexpr int kBeastLore = 111;
using STATE = NodeProgressionSceneController::STATE;

/// Sela leads, with the hero tree's sections on.
void leadWithSela(Journey& journey, std::int64_t user) {
    TestClient& client = journey.client;
    // Hero 1 steps down in the same write that makes hero 3 active. The 3 unused skill points are
    // what the list later shows beside the hero tree. The feature's time lies one second in the
    // past, so that it has already begun when the record arrives.
    journey.sandbox.setRecords(user,
                               {{"hero",
                                 {{"1", {{"is_active", 0}}},
                                  {"3",
                                   {{"id", kSela},
                                    {"name", "hero_sela_name"},
                                    {"gender", "f"},
                                    {"portrait_id", 3},
                                    {"level", 1},
                                    {"experience", 0},
                                    {"status", 0},
                                    {"is_active", 1},
                                    {"user_id", user},
                                    {"empire_id", 1},
                                    {"city_id", 1},
                                    {"skill_points", 3},
                                    {"total_skill_points_hero", 3},
                                    {"used_skill_points", 0},
                                    {"equipment", Value::map()}}}}},
                                {"GameFeatureCohort", {{"Global", {{"HeroSkillSectionFeature", serverTime() - 1}}}}}});
    // An assertion that fails here leaves only this helper, not the test that called it, which is
    // why the callers wrap the call in ASSERT_NO_FATAL_FAILURE. Both the hero and the feature are
    // awaited, because a list opened before the feature is on could come up without its sections.
    ASSERT_TRUE(client.runUntil(
        [] {
            return Hero::current() && Hero::current()->id() == kSela &&
                   GameFeatureProvince::isActive("HeroSkillSectionFeature");
        },
        kPatience));
}

/// With the hero tree's sections on, Sela, whose kind names no skill page of its own, leads: her skills open on the
/// list of the hero tree and its sections, and the Watch section opens its own page, where she learns Lookout. The
/// header above keeps her experience bar and points.
TEST(HeroSkillSectionJourney, AHeroWithoutAPageOfHerOwnChoosesASectionOfHerTreeAndLearnsThere) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    // Read only after reachGame has succeeded, since the current user is used without a null
    // check.
    const std::int64_t user = User::current()->id();
    ASSERT_NO_FATAL_FAILURE(leadWithSela(journey, user));
    // Waits for the element, taps it, then gives the client half a second to react. A failed
    // assertion inside returns from the lambda alone, so the test is marked as failed but its next
    // lines still run; the "never showed" message that comes first names the real cause.
    const auto press = [&](std::string_view id) {
        ASSERT_TRUE(client.runUntil([&] { return screen.isVisible(id); }, kPatience)) << id << " never showed";
        screen.tap(id);
        client.advance(0.5);
    };

    press("nav_more");
    press("more_hero");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("hero_equipment_V3.rml"); }, kPatience));
    press("hero_skills_btn");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("hero_skill_list.rml"); }, kPatience))
        << strings::join(screen.documents(), ", ");
    // A row's id joins the tree's type to the section's id, with "nil" for the row of the tree
    // itself: "Hero" and "nil" give "Heronil", while "Hero" and "hero_skill_section_war" give the
    // War row. The Ascended, Persistent and Monster rows further down follow the same pattern.
    EXPECT_EQ(screen.text("Heronil/section_name"), "Hero skills") << "the tree itself, opening its own page";
    EXPECT_EQ(screen.text("Herohero_skill_section_war/section_name"), "War");
    EXPECT_EQ(screen.text("Herohero_skill_section_watch/section_name"), "Watch");
    EXPECT_EQ(screen.text("Heronil_points"), "3") << "the points that the tree has left";
    client.frames(3);
    screen.shoot("hero_skill_sections");

    press("Herohero_skill_section_watch");
    ASSERT_TRUE(client.runUntil(
        [] {
            // There may be no page controller yet while the page is loading, so it is tested
            // before its state is read, and fetched anew at each try.
            const Ref<HeroSkillSceneController> scene = HeroSkillHeader::page_controller();
            return scene && scene->getState() == STATE::OPENED;
        },
        kPatience));
    const Ref<HeroSkillSceneController> scene = HeroSkillHeader::page_controller();
    // Finding Lookout alone would not tell the section's page from one that shows more of the
    // tree; that Vigor is absent does.
    EXPECT_TRUE(scene->node_groups.contains("hskill_lookout")) << "the section's own page";
    EXPECT_FALSE(scene->node_groups.contains("hskill_vigor"));
    EXPECT_TRUE(
        client.runUntil([&] { return screen.isVisible("xp_button") && screen.isVisible("skill_points"); }, kPatience))
        << "the header keeps the bar and the points without its preset bar";
    EXPECT_FALSE(screen.isVisible("preset_slots")) << "a tree of sections has no skill presets";
    client.advance(1);
    screen.shoot("hero_skill_section_page");
    press("hskill_lookout");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("v_hero_skill_purchase_popup.rml"); }, kPatience));
    press("learn_button");
    // This reads what the sandbox has saved, not what the client shows. The key is the hero's id
    // and the skill's id, so "3.106" is Sela's Lookout.
    ASSERT_TRUE(client.runUntil(
        [&] { return journey.sandbox.savedPlayer(user)["records"]["boundheroskill"]["3.106"]["level"].integer() == 1; },
        kPatience))
        << "the sandbox teaches Sela Lookout";
    // The client's own level is read with no further wait, so it must be up to date by the time
    // the sandbox has saved the level.
    EXPECT_EQ(BoundHeroSkill::GetLevel("hskill_lookout", kSela), 1);
    press("close_button");
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("v_hero_skill_purchase_popup.rml"); }, kPatience));

    // The ascended tree waits for an ascended level: its bar says which, and its button spends a sigil on it, which
    // brings the tree its points and opens its first skill.
    journey.sandbox.setRecords(user, {{"EmpireInventory", {{"4194", {{"item_id", 4194}, {"item_count", 1}}}}}});
    // Goes back only as far as needed, at most three times, and not at all if the row already
    // shows. Running out of tries is not checked here; the text check and the press that follow
    // would fail instead.
    for (int back = 0; back < 3 && !screen.isVisible("Ascendednil"); ++back) {
        screen.pressBack();
        client.advance(0.5);
    }
    EXPECT_EQ(screen.text("Ascendednil/section_name"), "Ascended skills");
    press("Ascendednil");
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("unlock_ascend_btn"); }, kPatience))
        << strings::join(screen.documents(), ", ");
    // No ascended level has been gained yet, so the next one is 1. After the button is used the
    // same bar must name 2.
    EXPECT_EQ(screen.text("ascended_desc"), localize("ascended_level_next", {{"level", 1}}));
    client.advance(1);
    screen.shoot("hero_skill_ascended_locked");
    press("unlock_ascend_btn");
    // Looks the level up again at each call, so that the wait below sees it change from 0 to 1.
    const auto ascended = [&] {
        return journey.sandbox.savedPlayer(user)["records"]["HeroAscendedLevel"]["3.2"]["level"].integer();
    };
    // The message is put together only when the wait fails, and then adds the error popup's
    // description if that popup is open.
    ASSERT_TRUE(client.runUntil([&] { return ascended() == 1; }, kPatience))
        << "the sandbox raises Sela's tree: "
        << (screen.isOpen("error_popup.rml") ? screen.text("description") : std::string());
    EXPECT_TRUE(client.runUntil(
        [&] { return screen.text("ascended_desc") == localize("ascended_level_next", {{"level", 2}}); }, kPatience))
        << screen.text("ascended_desc");
    // One ascended level gives this tree two points, so the expected count is 2 and not 1.
    EXPECT_TRUE(client.runUntil(
        [] { return Hero::current()->availableSkillPointsByType(BoundHeroSkill::kTypeAscended) == 2; }, kPatience));
    press("hskill_ascended_wrath");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("v_hero_skill_purchase_popup.rml"); }, kPatience));
    press("learn_button");
    ASSERT_TRUE(client.runUntil(
        [&] { return journey.sandbox.savedPlayer(user)["records"]["boundheroskill"]["3.108"]["level"].integer() == 1; },
        kPatience))
        << "the first level asks for ascended level 1";
    // The popup stays open after the skill is learned. The checks below read it once without
    // waiting, so the client has to come to rest first.
    ASSERT_TRUE(client.settle());
    EXPECT_TRUE(screen.hasClass("learn_button", "disabled")) << "the second waits for ascended level 2";
    // Searches for the sentence within the reason, which may hold other text too, and builds it
    // with localize so that the test does not depend on its wording.
    EXPECT_NE(screen.text("skill_reason").find(localize("hero_ascended_level_txt", {{"hero_level", 2}})),
              std::string::npos)
        << screen.text("skill_reason");
    screen.shoot("hero_skill_ascended_learned");

    // Leaving for the city takes the ascended tree down with its tip, which then hears no more of the tree's levels.
    press("close_button");
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("v_hero_skill_purchase_popup.rml"); }, kPatience));
    // The number of pages to leave is not fixed, so this stops at the city or after four tries.
    // The wait after the loop is what fails if the city was not reached.
    for (int back = 0; back < 4 && SceneManager::GetInstance().getActiveSceneName() != "City"; ++back) {
        screen.pressBack();
        client.advance(0.5);
    }
    ASSERT_TRUE(client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "City"; }, kPatience));
    EXPECT_FALSE(screen.isVisible("unlock_ascend_btn"));

    // The Watch is one of Sela's own further pages: a note that names Lookout opens her tree at that section.
    ZRNotificationCenter& center = ZRNotificationCenter::GetInstance();
    // The posts play an app that goes to the background and returns, with the note handed over
    // after the foreground post and before the active one.
    center.post(platform::notifications::kApplicationBackground);
    center.post(platform::notifications::kApplicationForeground);
    // The outer uid names the note itself. The skill is named inside "data", which is a string of
    // JSON and not a nested map.
    platform::PushService::GetInstance().deliverNotification(
        {{"qd",
          {{"uid", "pushnote_skill_points"}, {"delivered", 1700000200}, {"data", R"({"uid":"hskill_lookout"})"}}}});
    center.post(platform::notifications::kApplicationActive);
    // The game stood in the city just before, so the test taps nothing here: the page has to be
    // opened by the note.
    ASSERT_TRUE(client.runUntil(
        [] {
            const Ref<HeroSkillSceneController> scene = HeroSkillHeader::page_controller();
            return scene && scene->getState() == STATE::OPENED && scene->node_groups.contains("hskill_lookout");
        },
        kPatience))
        << strings::join(screen.documents(), ", ");
    EXPECT_FALSE(HeroSkillHeader::page_controller()->node_groups.contains("hskill_vigor")) << "the section's own page";
}

/// A section whose skills wait for a feature of their own: while the feature is off its section is not listed; once the
/// kingdom turns it on, the tree that Sela has open takes the new skill in, the list names the section and its page
/// teaches Beast Lore.
TEST(HeroSkillSectionJourney, ASectionThatOpensWithItsFeatureJoinsTheOpenTreeAndTeachesItsSkill) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    const std::int64_t user = User::current()->id();
    ASSERT_NO_FATAL_FAILURE(leadWithSela(journey, user));
    const auto press = [&](std::string_view id) {
        ASSERT_TRUE(client.runUntil([&] { return screen.isVisible(id); }, kPatience)) << id << " never showed";
        screen.tap(id);
        client.advance(0.5);
    };
    // Called twice, from the city at first and later from a section's page, so it returns to the
    // city before it takes the menu's path. Callers wrap it in ASSERT_NO_FATAL_FAILURE, which also
    // catches a press that failed within it.
    const auto openList = [&] {
        for (int back = 0; back < 6 && SceneManager::GetInstance().getActiveSceneName() != "City"; ++back) {
            screen.pressBack();
            client.advance(0.5);
        }
        press("nav_more");
        press("more_hero");
        press("hero_skills_btn");
        ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("hero_skill_list.rml"); }, kPatience));
    };

    ASSERT_NO_FATAL_FAILURE(openList());
    EXPECT_TRUE(screen.isVisible("Herohero_skill_section_watch"));
    // Asks for the element itself and not whether it is visible, so a row that was present but
    // hidden would fail too.
    EXPECT_FALSE(screen.find("Herohero_skill_section_lore")) << "the section waits for its feature";
    press("Herohero_skill_section_watch");
    press("hskill_lookout");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("v_hero_skill_purchase_popup.rml"); }, kPatience));
    // Lookout must be in the graph first, because an empty graph would also lack Beast Lore and
    // the next check would then prove nothing.
    ASSERT_TRUE(Hero::current()->skillGraph()->nodes().contains(106));
    EXPECT_FALSE(Hero::current()->skillGraph()->nodes().contains(kBeastLore));
    press("close_button");

    // The section feature is written again beside the new one, so that the Global record holds
    // both however the write treats a field that is left out. Only the skill's popup was closed
    // before this, so the change reaches a tree that is still open.
    journey.sandbox.setRecords(
        user,
        {{"GameFeatureCohort",
          {{"Global", {{"HeroSkillSectionFeature", serverTime() - 1}, {"HeroSkillLoreFeature", serverTime() - 1}}}}}});
    ASSERT_TRUE(client.runUntil([] { return Hero::current()->skillGraph()->nodes().contains(kBeastLore); }, kPatience))
        << "the open tree takes in the skill that its feature lets out";
    // The skill joins the tree unlearned. The wait above makes sure that the node exists before
    // at() asks for it.
    EXPECT_EQ(Hero::current()->skillGraph()->nodes().at(kBeastLore).currentLevel, 0);

    ASSERT_NO_FATAL_FAILURE(openList());
    EXPECT_EQ(screen.text("Herohero_skill_section_lore/section_name"), "Lore");
    press("Herohero_skill_section_lore");
    ASSERT_TRUE(client.runUntil(
        [] {
            const Ref<HeroSkillSceneController> scene = HeroSkillHeader::page_controller();
            return scene && scene->getState() == STATE::OPENED && scene->node_groups.contains("hskill_beast_lore");
        },
        kPatience));
    client.advance(1);
    screen.shoot("hero_skill_section_lore");
    press("hskill_beast_lore");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("v_hero_skill_purchase_popup.rml"); }, kPatience));
    press("learn_button");
    ASSERT_TRUE(client.runUntil(
        [&] { return journey.sandbox.savedPlayer(user)["records"]["boundheroskill"]["3.111"]["level"].integer() == 1; },
        kPatience))
        << "the kingdom teaches a skill whose feature is on";
    // The sandbox's save and the client's graph are separate states, so the graph gets a wait of
    // its own to reach level 1.
    EXPECT_TRUE(client.runUntil([] { return Hero::current()->skillGraph()->nodes().at(kBeastLore).currentLevel == 1; },
                                kPatience));
}

/// A tree that only some kinds of hero have shows for Sela, whose kind has it, and is learned with its own points.
TEST(HeroSkillSectionJourney, AHerosOwnTreeShowsForHerAndTakesItsOwnPoints) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    const std::int64_t user = User::current()->id();
    ASSERT_NO_FATAL_FAILURE(leadWithSela(journey, user));
    journey.sandbox.setRecords(user, {{"EmpireInventory", {{"4195", {{"item_id", 4195}, {"item_count", 2}}}}}});
    // The client has to know of the tokens before one is used, as the record reaches it some time
    // after the write.
    ASSERT_TRUE(
        client.runUntil([] { return FavorItem::GetByUID("pi_persistent_skill_point")->getCount() == 2; }, kPatience));
    const auto press = [&](std::string_view id) {
        ASSERT_TRUE(client.runUntil([&] { return screen.isVisible(id); }, kPatience)) << id << " never showed";
        screen.tap(id);
        client.advance(0.5);
    };
    ItemUse::requestUse(FavorItem::GetByUID("pi_persistent_skill_point")->id(), false, {});
    // Two tokens are held but the tree must have one point, so a count of tokens taken for points
    // would not pass.
    ASSERT_TRUE(client.runUntil(
        [] { return Hero::current()->availableSkillPointsByType(BoundHeroSkill::kTypePersistent) == 1; }, kPatience))
        << "the token gives Sela a point of her own tree";

    press("nav_more");
    press("more_hero");
    press("hero_skills_btn");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("hero_skill_list.rml"); }, kPatience));
    EXPECT_EQ(screen.text("Persistentnil/section_name"), "Own skills");
    EXPECT_EQ(screen.text("Persistentnil_points"), "1");
    press("Persistentnil");
    ASSERT_TRUE(client.runUntil(
        [] {
            const Ref<HeroSkillSceneController> scene = HeroSkillHeader::page_controller();
            return scene && scene->getState() == STATE::OPENED && scene->node_groups.contains("hskill_sela_grace");
        },
        kPatience));
    EXPECT_NE(screen.text("unused_title").find("1"), std::string::npos) << screen.text("unused_title");
    press("hskill_sela_grace");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("v_hero_skill_purchase_popup.rml"); }, kPatience));
    press("learn_button");
    ASSERT_TRUE(client.runUntil(
        [&] { return journey.sandbox.savedPlayer(user)["records"]["boundheroskill"]["3.109"]["level"].integer() == 1; },
        kPatience));
    // Both counts below are read once, so the client settles first. The single point has moved
    // from one to the other: 1 available and 0 spent become 0 available and 1 spent.
    ASSERT_TRUE(client.settle());
    EXPECT_EQ(Hero::current()->availableSkillPointsByType(BoundHeroSkill::kTypePersistent), 0);
    EXPECT_EQ(Hero::current()->getSpentSkillPoints(BoundHeroSkill::kTypePersistent), 1);
    screen.shoot("hero_skill_persistent");
}

/// Each level brings the hunter tree a point too, which the level-up popup tells and the tree then spends.
TEST(HeroSkillSectionJourney, LevelsBringTheHunterTreeItsPointsWhichItsPageSpends) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    const std::int64_t user = User::current()->id();
    ASSERT_NO_FATAL_FAILURE(leadWithSela(journey, user));
    const auto press = [&](std::string_view id) {
        ASSERT_TRUE(client.runUntil([&] { return screen.isVisible(id); }, kPatience)) << id << " never showed";
        screen.tap(id);
        client.advance(0.5);
    };
    // No record grants this item first, so the test relies on the new player holding one. Sela
    // starts at level 1 with no experience and must come to exactly level 2, since the wait would
    // miss a higher level.
    ItemUse::requestUse(FavorItem::GetByUID("pi_hero_xp_500")->id(), false, {});
    ASSERT_TRUE(client.runUntil([] { return Hero::current()->level() == 2; }, kPatience));
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("hero_levelup_popup.rml"); }, kPatience));
    EXPECT_NE(screen.text("gains").find(localize("hero_levelup_monster_points")), std::string::npos);
    // One level gained, from 1 to 2, gives one hunter point.
    EXPECT_EQ(Hero::current()->availableSkillPointsByType(BoundHeroSkill::kTypeMonster), 1);
    client.frames(3);
    screen.shoot("hero_levelup_monster_points");
    press("ok");

    press("nav_more");
    press("more_hero");
    press("hero_skills_btn");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("hero_skill_list.rml"); }, kPatience));
    EXPECT_EQ(screen.text("Monsternil/section_name"), localize("hero_skill_cat_monster_name"));
    EXPECT_EQ(screen.text("Monsternil_points"), "1");
    press("Monsternil");
    // No wait on the page's controller is needed here, because press itself waits until the skill
    // shows.
    press("hskill_hunters_eye");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("v_hero_skill_purchase_popup.rml"); }, kPatience));
    press("learn_button");
    ASSERT_TRUE(client.runUntil(
        [&] { return journey.sandbox.savedPlayer(user)["records"]["boundheroskill"]["3.110"]["level"].integer() == 1; },
        kPatience));
    ASSERT_TRUE(client.settle());
    EXPECT_EQ(Hero::current()->availableSkillPointsByType(BoundHeroSkill::kTypeMonster), 0);
    // Sela is at level 2, short of the 4 that the next level of the skill asks for, so the popup
    // marks that requirement as unmet.
    EXPECT_TRUE(screen.hasClass("req_herolevel", "unmet")) << "its second level asks for hero level 4";
}

} // namespace
} // namespace veldrane
