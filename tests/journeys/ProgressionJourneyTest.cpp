#include "framework/data/User.h"
#include "framework/engine/ZRGraphics.h"
#include "framework/net/Net.h"
#include "framework/render/prefabs/PrefabScroller.h"
#include "framework/scene/SceneManager.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/city/City.h"
#include "game/progression/skilltree/SkillTreeEdge.h"
#include "game/skills/BoundSkills.h"
#include "game/skills/player/PlayerSkillTreeScene.h"
#include "platform/app/NotificationNames.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/device/ExternalServices.h"
#include "platform/input/Input.h"
#include "support/Journey.h"

#include <fmt/core.h>

#include <gtest/gtest.h>

namespace veldrane {
namespace {

/// The account skill tree shows, on its economy tab, and is done laying itself out.
bool economyTreeShows() {
    const Ref<SceneBase> active = SceneManager::GetInstance().getActiveScene();
    const Ref<PlayerSkillTreeScene> tree = PlayerSkillTreeScene::GetInstance();
    return active && active->getName() == PlayerSkillTreeScene::SCENE_NAME && tree && tree->scroller &&
           tree->category_uid == "player_skill_cat_economy" && !tree->isTreeTaskRunning();
}

double scrolled() {
    return PlayerSkillTreeScene::GetInstance()->scroller->getKeyTime();
}

/// A finger that goes down at one point, moves to another in a few steps and lifts there.
void slide(input::Input::TouchId finger, PointF from, PointF to) {
    input::Input& input = input::Input::GetInstance();
    input.touchDown(ZRGraphics::windowToDevice(from), finger);
    for (int step = 1; step <= 4; ++step) {
        const float share = static_cast<float>(step) / 4;
        input.touchMove(
            ZRGraphics::windowToDevice({from.x + (to.x - from.x) * share, from.y + (to.y - from.y) * share}), finger);
    }
}

/// The skill points' note, naming one skill, taken as the app comes back to the front.
void tapTheSkillNote(std::string_view skill, double delivered) {
    ZRNotificationCenter& center = ZRNotificationCenter::GetInstance();
    center.post(platform::notifications::kApplicationBackground);
    center.post(platform::notifications::kApplicationForeground);
    platform::PushService::GetInstance().deliverNotification({{"qd",
                                                               {{"uid", "pushnote_skill_points"},
                                                                {"delivered", delivered},
                                                                {"data", fmt::format(R"({{"uid":"{}"}})", skill)}}}});
    center.post(platform::notifications::kApplicationActive);
}

/// The skill points' note opens the account tree; a finger drags it along its rows and no further than its ends, and a
/// second finger that joins the first, spreading them apart, leaves the same tree showing within its rows.
TEST(ProgressionJourney, TheSkillTreeFollowsADragAndAPinchAndStaysWithinItsRows) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(journey.client.runUntil(Net::isConnected));
    ZRNotificationCenter& center = ZRNotificationCenter::GetInstance();
    center.post(platform::notifications::kApplicationBackground);
    center.post(platform::notifications::kApplicationForeground);
    platform::PushService::GetInstance().deliverNotification(
        {{"qd",
          {{"uid", "pushnote_skill_points"}, {"delivered", 1700000000}, {"data", R"({"uid":"pskill_lumber"})"}}}});
    center.post(platform::notifications::kApplicationActive);
    ASSERT_TRUE(journey.client.runUntil(economyTreeShows));
    ASSERT_TRUE(journey.client.settle());
    const Ref<PrefabScroller> scroller = PlayerSkillTreeScene::GetInstance()->scroller;
    const SizeF window = ZRGraphics::getWindowSize();
    const PointF middle{window.w / 2, window.h / 2};
    const double top = scrolled();

    const auto dragBy = [&](float from, float to) {
        input::Input::GetInstance().drag(ZRGraphics::windowToDevice({middle.x, window.h * from}),
                                         ZRGraphics::windowToDevice({middle.x, window.h * to}));
        journey.client.advance(2);
    };
    // Against its top the tree does not move; a drag the other way moves it on, and however often the finger goes on,
    // the tree stops at its last row.
    dragBy(0.8f, 0.2f);
    EXPECT_NEAR(scrolled(), top, 1e-6) << "nothing lies above the top row";
    dragBy(0.2f, 0.8f);
    const double moved = scrolled();
    EXPECT_GT(moved, top) << "the drag moves the tree";
    dragBy(0.2f, 0.8f);
    dragBy(0.2f, 0.8f);
    const double end = scrolled();
    EXPECT_GE(end, moved);
    EXPECT_LE(end, 1);
    dragBy(0.2f, 0.8f);
    EXPECT_NEAR(scrolled(), end, 1e-6) << "the last row is as far as it goes";
    // And back up to the top, where it stops.
    for (int drag = 0; drag < 3; ++drag)
        dragBy(0.8f, 0.2f);
    EXPECT_NEAR(scrolled(), top, 1e-6) << "back at the top row";

    // Two fingers that spread apart: the second one joins the drag, and lifting both leaves the tree in its range.
    slide(0, {middle.x, middle.y - 20}, {middle.x, middle.y - 120});
    slide(1, {middle.x, middle.y + 20}, {middle.x, middle.y + 120});
    input::Input::GetInstance().touchUp(ZRGraphics::windowToDevice({middle.x, middle.y + 120}), 1);
    input::Input::GetInstance().touchUp(ZRGraphics::windowToDevice({middle.x, middle.y - 120}), 0);
    journey.client.advance(2);
    EXPECT_GE(scrolled(), 0);
    EXPECT_LE(scrolled(), 1);
    EXPECT_EQ(SceneManager::GetInstance().getActiveSceneName(), PlayerSkillTreeScene::SCENE_NAME)
        << "neither drag nor pinch leaves the tree";
    EXPECT_EQ(PlayerSkillTreeScene::GetInstance()->scroller, scroller) << "the same tree, not laid out again";
}

/// A note that names a skill deep in the military tree opens that tree and glides down to the skill, where the hand
/// then points; the drill the kingdom has the player know lights the way from drill down to forced march, over the
/// empty row between them.
TEST(ProgressionJourney, ANoteToADeepSkillGlidesDownTheTreeToItAndTheLearntDrillLightsTheWayToTheMarch) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(journey.client.runUntil(Net::isConnected));
    // A stronghold high enough for drill's next levels, and drill's first level learnt.
    journey.sandbox.setRecords(User::current()->id(), {{"building", {{"1.1", {{"level", 3}}}}},
                                                       {"boundplayerskill", {{"204", {{"level", 1}, {"type", 2}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] {
        return BoundPlayerSkill::GetLevel("pskill_drill") == 1 &&
               City::current()->getBuildingAtSlot(1)->getLevel() == 3;
    }));
    ASSERT_TRUE(journey.client.settle());

    tapTheSkillNote("pskill_banners", 1700000000);
    const auto militaryTreeShows = [] {
        const Ref<PlayerSkillTreeScene> tree = PlayerSkillTreeScene::GetInstance();
        return SceneManager::GetInstance().getActiveSceneName() == PlayerSkillTreeScene::SCENE_NAME && tree &&
               tree->scroller && tree->category_uid == "player_skill_cat_military" && !tree->isTreeTaskRunning();
    };
    ASSERT_TRUE(journey.client.runUntil(militaryTreeShows));
    const Ref<PlayerSkillTreeScene> tree = PlayerSkillTreeScene::GetInstance();
    const Ref<SkillTreeNodeBase> banners = tree->nodeAt(7, 3);
    ASSERT_TRUE(banners);
    EXPECT_EQ(banners->getViewModel()->uid, "pskill_banners");
    // Row 7 of 13 lies a little past the middle: the tree glides there, and the hand waits for the glide to end.
    ASSERT_TRUE(journey.client.runUntil([&] { return tree->node_with_pointer == banners; }))
        << "the hand points at the deep skill";
    EXPECT_GT(scrolled(), 0) << "the tree moved down to the skill";
    EXPECT_TRUE(banners->isLocked()) << "siegecraft is not learnt";

    // Drill learnt opens forced march; the lit edge runs from drill, two rows up, across the empty row.
    const Ref<SkillTreeNodeBase> march = tree->nodeAt(3, 3);
    ASSERT_TRUE(march);
    EXPECT_FALSE(march->isLocked());
    const auto edge = tree->edges.find("1-3-3-3");
    ASSERT_NE(edge, tree->edges.end());
    const auto edgesAndLocks = [&] {
        std::string out;
        for (const auto& [tag, e] : tree->edges)
            out += tag + (e->is_highlighted ? "+ " : "- ");
        for (int row : {1, 3, 5})
            out += fmt::format("r{}{} ", row, tree->nodeAt(row, 3)->isLocked() ? "L" : "U");
        return out;
    };
    EXPECT_TRUE(journey.client.runUntil([&] { return edge->second->is_highlighted; }))
        << "drill to march is lit: " << edgesAndLocks();
    const auto beyond = tree->edges.find("3-3-5-3");
    ASSERT_NE(beyond, tree->edges.end());
    EXPECT_FALSE(beyond->second->is_highlighted) << "march is not learnt, so the way to siegecraft stays dark";
}

} // namespace
} // namespace veldrane
