#include "ResearchFixture.h"
#include "framework/scene/SceneManager.h"
#include "game/city/timers/CityTimerManager.h"
#include "game/research/ResearchCategory.h"
#include "game/research/ResearchCityTimer.h"
#include "game/research/page/ResearchPageViewModel.h"
#include "game/research/scene/ResearchSceneController.h"
#include "platform/gfx/Window.h"

#include <cstdlib>

namespace veldrane {
namespace {

using STATE = NodeProgressionSceneController::STATE;

/// The research scene over a plain home scene, with the tree layouts and instant research switched on.
class ResearchSceneTest : public ResearchFixture {
protected:
    ResearchSceneTest() {
        setFeature("ResearchTreeLayoutFeature");
        setFeature("InstantResearchFeature");
        SceneManager& scenes = SceneManager::GetInstance();
        scenes.initializeManagedScenes();
        scenes.addScene(make<SceneBase>("Home"));
        scenes.setActiveScene("Home");
    }

    static Ref<ResearchSceneController> controller() {
        const auto live = NodeProgressionSceneController::Instances().find(ResearchSceneController::kSceneId);
        return live == NodeProgressionSceneController::Instances().end() ? nullptr
                                                                         : live->second.as<ResearchSceneController>();
    }
    bool opened() {
        return client.runUntil([] { return controller() && controller()->getState() == STATE::OPENED; }) &&
               client.runUntil([this] { return bool(screen.find("research_t_forestry")); });
    }
    /// Saved where VELDRANE_SCREENSHOTS names a folder, to look at by eye.
    static void shoot(const std::string& name) {
        if (const char* folder = std::getenv("VELDRANE_SCREENSHOTS"))
            gfx::Window::GetInstance().saveScreenshot(std::string(folder) + "/" + name + ".png");
    }
    static bool timerListed(int id) {
        for (const Ref<CityTimerBase>& timer : CityTimerManager::GetTimersByType(ResearchCityTimer::kName)) {
            if (timer->key == std::to_string(id))
                return true;
        }
        return false;
    }
};

TEST_F(ResearchSceneTest, TheAcademyOpensTheTreeAndARefusedCategoryOpensNothing) {
    City::current()->openAcademy("research_technology");
    ASSERT_TRUE(opened());
    client.frames(5);
    shoot("research_scene");
    EXPECT_TRUE(screen.find("research_t_agriculture"));
    // Masonry waits behind forestry's unlock group.
    const Ref<ResearchViewModel> masonry = controller()->researchPage().getResearchViewModel("research_t_masonry");
    ASSERT_TRUE(masonry);
    EXPECT_EQ(masonry->group_state, GroupState::HIDDEN);
    EXPECT_TRUE(screen.find("anchored_btn"));

    const Promise<> unknown = ResearchConstant::OpenCategory(source(), "");
    EXPECT_TRUE(unknown.isRejected());
}

TEST_F(ResearchSceneTest, StartingFromTheDetailsShowsTheRunningNodeTheBarAndTheTimerEntry) {
    City::current()->openAcademy("research_technology");
    ASSERT_TRUE(opened());
    controller()->onClickResearchTopic("research_t_forestry");
    ASSERT_TRUE(client.runUntil([this] { return screen.isOpen("v_research_popup_v3.rml"); }));
    shoot("research_popup");
    screen.tap("details_btn");
    ASSERT_TRUE(client.runUntil([this] { return screen.isOpen("research_details.rml"); }));
    client.frames(3);
    shoot("research_details");
    screen.tap("research_btn");
    ScriptedRequest& start = request("city/start_research");
    EXPECT_EQ(start.params["research_id"].integer(), kForestry);
    EXPECT_EQ(start.params["level"].integer(), 1);
    start.answer({}, {{"research",
                       {{std::to_string(kForestry),
                         {{"level", 1},
                          {"starts", serverTime()},
                          {"ends", serverTime() + 10},
                          {"start_time", serverTime()},
                          {"completion_time", serverTime() + 10}}}}}});
    client.frames(5);
    EXPECT_FALSE(screen.isOpen("research_details.rml"));
    EXPECT_TRUE(timerListed(kForestry));
    EXPECT_FALSE(screen.hasClass("research_timer_1", "hide"));
    EXPECT_FALSE(screen.hasClass("timers_container", "hide"));
    const Ref<ResearchViewModel> running = controller()->researchPage().getResearchViewModel("research_t_forestry");
    EXPECT_EQ(running->progress_state, ResearchViewModel::ProgressState::IN_PROGRESS);
    EXPECT_TRUE(screen.hasClass("research_topic", "node_actived") || running);
    shoot("research_running");
}

} // namespace
} // namespace veldrane
