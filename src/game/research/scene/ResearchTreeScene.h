#pragma once

#include "framework/scene/SceneManager.h"
#include "game/progression/skilltree/SkillTreeScene.h"
#include "platform/app/ZRTimer.h"

#include <memory>

namespace veldrane {

class ResearchViewModel;
class SourceContext;
class StepRunner;

/// The second research screen: one category as a grid tree on the tree prefab, under a list of the categories, with
/// a top bar and a bottom bar. It shows only through its own `Open`.
class ResearchTreeScene final : public SkillTreeScene, public SceneSingleton<ResearchTreeScene> {
public:
    static constexpr std::string_view SCENE_NAME = "ResearchTreeScene";
    static constexpr std::string_view kDefaultTitle = "tower_research";
    static constexpr double kGotoCategoryDelay = 0.2;

    /// What the openings set for the one instance, and other code may set before an opening.
    struct Targets {
        Value ResearchBuildingRef;
        std::string PrevSceneName;
        std::string GotoCategory;
        std::string GotoUid;
        std::string ForceTapUid;
        std::function<void()> GotoCallback;
        std::shared_ptr<const SourceContext> SourceContext;
        Ref<StepRunner> StepRunner;
    };

    static constexpr std::string_view GetName() { return SCENE_NAME; }
    static Targets& State();
    /// With only a research, its category becomes the target category.
    static void SetGotoOptions(std::string_view category_uid, std::string_view res_uid);
    /// In a task: nothing while no scene is active or the tree is already.
    static void Open(const Value& research_building = {}, std::shared_ptr<const SourceContext> source = {},
                     std::string_view category_uid = {}, std::string_view res_uid = {},
                     Ref<StepRunner> step_runner = {});
    /// Only while the tree is the active scene.
    static void OpenCategory(std::string_view category_uid);

    ResearchTreeScene();

    void onBeginScene() override;
    void onEndScene() override;
    bool onBackPressed() override;

    void showCategoriesView();
    void hideCategoriesView();
    void showBottomView();
    void hideBottomView(bool force_hide);
    void openCategory(std::string_view category_uid);
    void openResearchPopup(const Ref<ResearchViewModel>& research_view_model);
    void updateTreeForNewUnlocks();
    /// The background and the colour key of its effect.
    std::pair<std::string, std::string> getBgImage() const;
    void setTitle(bool use_default);

    std::string category_uid;
    Ref<ViewModel> categories_view;
    Ref<ViewModel> bottom_view;
    bool skip_ui_anim = true;
    std::shared_ptr<const SourceContext> source_context;
    PageUpdateCallback research_update_callback;

protected:
    void _registerPageViewModelCallbacks(const PageUpdateCallback& callback) override;
    void _unregisterPageViewModelCallbacks(const PageUpdateCallback& callback) override;
    std::string getBasePrefabName() const override { return std::string(kTreePrefab); }
    void drawNodes() override;
    std::string getPrevSceneName() const override { return State().PrevSceneName; }
    void onNodeTap(const Ref<NodeViewModel>& view_model) override;
    void loadOverlays() override;
    void onNodesLoaded() override;

private:
    bool isTreeShowing() const;

    platform::ScopedTimer _gotoTimer;
};

/// The category list and the bottom bar of the research tree.
namespace ResearchTreeViews {

void Register();

} // namespace ResearchTreeViews

} // namespace veldrane
