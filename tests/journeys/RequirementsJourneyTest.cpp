/*
 * Takes one player through six levels of a single study and checks, for each, that its start
 * buttons stay disabled until the missing thing is there. Changes come either from the player's
 * own actions or from records written into the sandbox, and the test then polls the client until
 * it shows them before going on. The levels share one Journey, so each builds on the records,
 * clock and open scenes left by the one before, and their order matters. Small helpers look up
 * live objects afresh, and lambdas in the test repeat the cycle of opening the details, checking
 * them, leaving and starting the study.
 */
#include "framework/data/User.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/widgets/Popup.h"
#include "game/buildings/actions/BuildingActions.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/buildings/screens/BuildingDocuments.h"
#include "game/city/City.h"
#include "game/city/defense/UserCityWall.h"
#include "game/city/timers/CityTimerManager.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/HeroController.h"
#include "game/progression/nodepage/NodeProgressionSceneController.h"
#include "game/research/EmpireResearch.h"
#include "game/research/ResearchCityTimer.h"
#include "game/research/scene/ResearchSceneController.h"
#include "game/skills/BoundSkills.h"
#include "game/skills/LearnSkillCaches.h"
#include "platform/app/ServerTime.h"
#include "support/Journey.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

using STATE = NodeProgressionSceneController::STATE;

// The study's numeric id, which as text is both the key of its timer and the key of its saved
// research record; the screens use the uid "research_c_vanguard" instead.
constexpr int kVanguard = 2009;
constexpr int kBram = 2;
constexpr int kAcademySlot = 11;
constexpr int kEmbassySlot = 12;

// Looks the slot up again on each call, so a polling lambda sees the building as it is now. The
// result can be null while a slot is still empty.
Ref<SyncedBuilding> at(int slot) {
    return City::current()->getBuildingAtSlot(slot);
}

// Finds the academy's scene among the live instances and gives null when there is none, which the
// test reads as "the tree is closed".
Ref<ResearchSceneController> researchScene() {
    const auto live = NodeProgressionSceneController::Instances().find(ResearchSceneController::kSceneId);
    return live == NodeProgressionSceneController::Instances().end() ? nullptr
                                                                     : live->second.as<ResearchSceneController>();
}

bool musterRuns() {
    for (const Ref<CityTimerBase>& timer : CityTimerManager::GetTimersByType(ResearchCityTimer::kName)) {
        // Timer keys are text, so the id is compared as "2009".
        if (timer->key == std::to_string(kVanguard))
            return true;
    }
    return false;
}

/// A player with a stronghold of level 2 and an academy of level 2, which opens the march studies.
void raiseAnAcademy(Journey& journey) {
    TestClient& client = journey.client;
    BuildingUtils::UpgradeNow(BuildingUtils::GetCityBuildingContext(
                                  {.uid = at(1)->uid(), .slot_id = 1, .building = at(1)}, BuildingUtils::kUpgrade),
                              {{"cur_favor", 1}});
    // Reaching the level is not enough: the instant action must also be over before the next
    // building is bought.
    ASSERT_TRUE(client.runUntil([] { return at(1)->getLevel() == 2 && !at(1)->inInstantAction(); }));
    BuildingUtils::BuildNow(BuildingUtils::GetCityBuildingContext(
                                {.uid = "building_c_urban_academy", .slot_id = kAcademySlot}, BuildingUtils::kBuild),
                            {{"cur_favor", 1}});
    ASSERT_TRUE(client.runUntil([] {
        // The slot holds nothing until the new building arrives, so the null check has to come
        // first.
        const Ref<SyncedBuilding> academy = at(kAcademySlot);
        return academy && academy->isValid() && !academy->inInstantAction();
    }));
    // The second half of a building record's key is its slot: "1.11" is the academy at slot 11.
    // Writing the record raises its level without another purchase.
    journey.sandbox.setRecords(User::current()->id(), {{"building", {{"1.11", {{"level", 2}}}}}});
    ASSERT_TRUE(client.runUntil([] { return at(kAcademySlot)->getLevel() == 2; }));
    ASSERT_TRUE(client.settle());
    Popup::CloseAll();
}

/// Vanguard Muster's five levels each ask for one more thing than the academy: Bram, two heroes of level 2, the room
/// for reinforcements that an embassy gives, the drake's ember scales and the player's drill. Each level's details
/// keep the study from starting until the player has it; the kingdom then starts it and the level is reached.
TEST(RequirementsJourney, EachLevelOfTheVanguardsMusterWaitsForWhatItAsksFor) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    const std::int64_t user = User::current()->id();
    // A failed ASSERT inside the helper returns from the helper alone; this wrapper makes it end
    // the test too.
    ASSERT_NO_FATAL_FAILURE(raiseAnAcademy(journey));

    // Leaves the study's details page open, whether or not the tree was open before. It checks
    // with EXPECT because ASSERT needs a function returning void, and the caller asserts the
    // returned bool.
    const auto openDetails = [&] {
        // After a level is finished without leaving, the tree is still open and is used again;
        // opening and waiting for it is needed just after a leave().
        if (!researchScene()) {
            City::current()->openAcademy("research_march");
            EXPECT_TRUE(client.runUntil([] {
                return researchScene() && researchScene()->page_uid == std::optional<std::string>("research_march") &&
                       researchScene()->getState() == STATE::OPENED;
            }));
            EXPECT_TRUE(client.runUntil([&] { return bool(screen.find("research_c_vanguard")); }));
        }
        researchScene()->onClickResearchTopic("research_c_vanguard");
        EXPECT_TRUE(client.runUntil([&] { return screen.isOpen("v_research_popup_v3.rml"); }));
        screen.tap("details_btn");
        return client.runUntil([&] { return screen.isOpen("research_details.rml"); });
    };
    // The player leaves the academy to go and get what the level asks for.
    const auto leave = [&] {
        closeAllNavDocuments();
        // The scene may already be gone, as after the visit to the wall, so it is closed only if
        // found. The wait below then passes as soon as the city is the active scene.
        if (researchScene())
            researchScene()->forceClose();
        return client.runUntil(
            [] { return !researchScene() && SceneManager::GetInstance().getActiveSceneName() == "City"; });
    };
    // Expects the details page to be open with its requirements met; level is the one that the
    // study reaches, not the one it starts from.
    const auto startAndFinish = [&](int level) {
        EXPECT_FALSE(screen.hasClass("research_btn", "disabled"));
        screen.tap("research_btn");
        // The timer must be seen before the clock moves, or the minute would pass before the study
        // had begun.
        EXPECT_TRUE(client.runUntil(musterRuns)) << "the kingdom starts level " << level;
        journey.sandbox.advanceClock(60);
        EXPECT_TRUE(client.runUntil([&] { return EmpireResearch::GetLevel("research_c_vanguard") == level; }));
        // The client's level was checked above; this reads the sandbox's saved record, so both
        // sides must agree.
        EXPECT_EQ(journey.sandbox.savedPlayer(user)["records"]["research"][std::to_string(kVanguard)]["level"], level);
    };
    // Checks the timed start and the outright purchase together, since a requirement has to hold
    // back both.
    const auto waitsAtTheDetails = [&](const char* why) {
        EXPECT_TRUE(screen.hasClass("research_btn", "disabled")) << why;
        EXPECT_TRUE(screen.hasClass("research_now_btn", "disabled")) << why << ": gold does not stand in for it";
    };

    // Bram is not the player's yet; unlocked with his banner from the hero hall, he is.
    ASSERT_TRUE(openDetails());
    waitsAtTheDetails("no Bram");
    screen.shoot("requirements_muster_bram");
    ASSERT_TRUE(leave());
    HeroController::UnlockHero(kBram);
    ASSERT_TRUE(client.runUntil([] { return bool(Hero::Get(kBram)); }));
    ASSERT_TRUE(openDetails());
    startAndFinish(1);

    // Two heroes of level 2: Arin alone is not enough.
    ASSERT_TRUE(leave());
    journey.sandbox.setRecords(user, {{"hero", {{"1", {{"level", 2}}}}}});
    // Hero 1 is never unlocked here: the test relies on the player having that hero from the
    // start.
    ASSERT_TRUE(client.runUntil([] { return Hero::Get(1)->level() == 2; }));
    ASSERT_TRUE(openDetails());
    waitsAtTheDetails("one hero of level 2");
    ASSERT_TRUE(leave());
    // With hero 1 already at level 2, raising Bram makes the second hero that the level asks for.
    journey.sandbox.setRecords(user, {{"hero", {{std::to_string(kBram), {{"level", 2}}}}}});
    ASSERT_TRUE(client.runUntil([] { return Hero::Get(kBram)->level() == 2; }));
    ASSERT_TRUE(openDetails());
    startAndFinish(2);

    // The room for reinforcements is listed, and comes with an embassy.
    ASSERT_TRUE(openDetails());
    EXPECT_TRUE(screen.hasClass("req_max_reinforcements", "unmet"));
    EXPECT_EQ(screen.text("req_max_reinforcements"), "Room for Reinforcements");
    waitsAtTheDetails("no embassy");
    screen.shoot("requirements_muster_embassy");
    ASSERT_TRUE(leave());
    BuildingUtils::BuildNow(BuildingUtils::GetCityBuildingContext(
                                {.uid = "building_c_urban_embassy", .slot_id = kEmbassySlot}, BuildingUtils::kBuild),
                            {{"cur_favor", 1}});
    // Waits for the bonus rather than the building, because the requirement is about room: at
    // least 1000.
    ASSERT_TRUE(client.runUntil([] { return City::current()->getHeroBonus("max_reinforcements") >= 1000; }))
        << "the kingdom counts the embassy's room";
    ASSERT_TRUE(client.settle());
    Popup::CloseAll();
    ASSERT_TRUE(openDetails());
    EXPECT_TRUE(screen.hasClass("req_max_reinforcements", "met"));
    startAndFinish(3);

    // The drake's ember scales are listed with the level they must reach.
    ASSERT_TRUE(openDetails());
    EXPECT_TRUE(screen.hasClass("req_bskill_scales", "unmet"));
    // The row's text joins the skill's name and its level with no space between them.
    EXPECT_EQ(screen.text("req_bskill_scales"), "Ember ScalesLevel 1");
    waitsAtTheDetails("no ember scales");
    ASSERT_TRUE(leave());
    journey.sandbox.setRecords(
        user,
        {{"boundbeastskill", {{"1.301", {{"beast_id", 1}, {"skill_id", 301}, {"type", "Beast"}, {"level", 1}}}}}});
    ASSERT_TRUE(client.runUntil([] {
        const Ref<BoundBeastSkill> scales = BoundBeastSkill::Get(1, 301);
        return scales && scales->level() == 1;
    }));
    ASSERT_TRUE(openDetails());
    EXPECT_TRUE(screen.hasClass("req_bskill_scales", "met"));
    startAndFinish(4);

    // Drill, of the player's own skills, is learned with the points that the stronghold gives.
    ASSERT_TRUE(openDetails());
    waitsAtTheDetails("drill not learned");
    ASSERT_TRUE(leave());
    // Learned through the client's own cache instead of a written record, so the wait below checks
    // both the saved player and the client. Skill "204" there is "pskill_drill" here.
    ASSERT_TRUE(LearnPlayerSkillCache::GetInstance().upgrade("204"));
    ASSERT_TRUE(client.runUntil([&] {
        return journey.sandbox.savedPlayer(user)["records"]["boundplayerskill"]["204"]["level"] == 1 &&
               BoundPlayerSkill::GetLevel("pskill_drill") == 1;
    }));
    ASSERT_TRUE(client.settle());
    ASSERT_TRUE(openDetails());
    startAndFinish(5);

    // The sixth level waits while the wall burns; the wall's defence puts the fire out, and the study starts.
    ASSERT_TRUE(leave());
    // Kept for the check after the fire: the end is set to now + 3600, and a later reading of the
    // clock would give a different bound.
    const double now = serverTime();
    journey.sandbox.setRecords(user, {{"UserCityWall", {{"1", {{"fire_end_ts", now + 3600}}}}}});
    ASSERT_TRUE(client.runUntil([] { return UserCityWall::current() && UserCityWall::current()->isOnFire(); }));
    ASSERT_TRUE(openDetails());
    waitsAtTheDetails("the wall burns");
    screen.shoot("requirements_muster_fire");
    ASSERT_TRUE(leave());
    BuildingDocuments::TryShow("building_u_wall", {}, {}, {{"skip_radial_menu", true}});
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("wall_defense_btn"); }));
    screen.tap("wall_defense_btn");
    // The button's label is awaited before the tap, so that the tap lands on the action that puts
    // the fire out.
    ASSERT_TRUE(client.runUntil([&] { return screen.text("act") == "Extinguish"; }));
    screen.tap("act");
    ASSERT_TRUE(client.runUntil([] { return !UserCityWall::current()->isOnFire(); }));
    // The comparison is strict: an untouched record would still hold exactly now + 3600 and fail,
    // so passing shows that the saved end was moved earlier, not just the client's view of it.
    EXPECT_LT(journey.sandbox.savedPlayer(user)["records"]["UserCityWall"]["1"]["fire_end_ts"].number(), now + 3600)
        << "the kingdom put the fire out";
    ASSERT_TRUE(client.settle());
    screen.tap("dismiss");
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("v_wall_defense_popup.rml"); }));
    ASSERT_TRUE(leave());
    ASSERT_TRUE(openDetails());
    startAndFinish(6);
}

} // namespace
} // namespace veldrane
