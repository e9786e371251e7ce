#pragma once

#include "framework/scene/SceneManager.h"
#include "game/app/GotoManager.h"
#include "game/progression/skilltree/SkillTreeNode.h"
#include "game/progression/skilltree/SkillTreeScene.h"

#include <functional>

namespace veldrane {

class PrefabScript;
namespace platform {
struct Notification;
} // namespace platform

/// A node of the player skill tree; an ability skill wears the ability frame.
class PlayerSkillTreeNode final : public SkillTreeNode {
public:
    using SkillTreeNode::SkillTreeNode;
    void update() override;
};

/// The player's account skills, one category per tab, as a grid tree.
class PlayerSkillTreeScene final : public SkillTreeScene, public SceneSingleton<PlayerSkillTreeScene> {
public:
    static constexpr std::string_view SCENE_NAME = "PlayerSkillTreeScene";
    static constexpr std::string_view kCameraKey = "camera_with_tabs";
    static constexpr std::string_view kTitle = "account_skill_tree_title";
    static constexpr std::string_view kCombatCategory = "player_skill_category_combat";

    /// What an opening asks of the one instance; cleared when the scene ends.
    struct Targets {
        std::string PrevSceneName;
        std::string GotoCategory;
        std::string GotoUid;
        std::function<void()> GotoCallback;
        std::string ForceTapUid;
    };

    static constexpr std::string_view GetName() { return SCENE_NAME; }
    static Targets& State();
    /// In a task. From another scene it opens the tree at the category and scrolls to the skill, then calls back; on
    /// the tree it only shows the category.
    static void Open(std::string_view category_uid = {}, std::string_view skill_uid = {},
                     std::function<void()> goto_callback = {});
    /// Only while the tree is the active scene; the first category for an unknown or empty uid.
    static void OpenCategory(std::string_view category_uid, std::string_view skill_uid = {});

    PlayerSkillTreeScene();

    void onBeginScene() override;
    void onEndScene() override;

    void openCategory(std::string_view category_uid);
    void updateTreeForNewUnlocks();
    void onResetTriggered(const platform::Notification& notification);
    void setSkillSceneBg();
    void killBgScript();

    std::string category_uid;
    Ref<scenegraph::Node> bgPatternNode;
    Ref<scenegraph::Sprite> bgPatternSprite;
    std::optional<SizeF> bgPatternDims;
    Ref<scenegraph::Node> bgGlowNode;
    Ref<scenegraph::Sprite> bgGlowSprite;
    std::optional<SizeF> bgGlowDims;
    Ref<PrefabScript> bgScript;
    PageUpdateCallback update_callback;

protected:
    void _registerPageViewModelCallbacks(const PageUpdateCallback& callback) override;
    void _unregisterPageViewModelCallbacks(const PageUpdateCallback& callback) override;
    std::string getBasePrefabName() const override { return std::string(kTreePrefab); }
    void drawNodes() override;
    std::string getPrevSceneName() const override { return State().PrevSceneName; }
    void onNodeTap(const Ref<NodeViewModel>& view_model) override;
    void onTreePrefabLoaded() override;
    std::string getCameraKey() const override { return std::string(kCameraKey); }
    void onNodesLoaded() override;
    Ref<SkillTreeNodeBase> createNode(const Ref<scenegraph::Node>& slot, const std::string& grid_key,
                                      const Ref<NodeViewModel>& view_model) override;

private:
    void setSkillCategory();

    Connection _resetObserver;
};

/// This deployment's answer to a tapped player skill.
namespace PlayerSkillSceneVariant {
/// Opens nothing in this build.
inline void OpenSkill(std::string_view /*skill_uid*/) {}
} // namespace PlayerSkillSceneVariant

/// Leads to the player skill tree, at a category or a skill.
class PlayerSkillGotoDestination final : public GotoDestination {
public:
    static constexpr std::string_view kGenericUid = "PlayerSkillGotoDestination";
    static constexpr std::string_view LISTENERS[] = {"PlayerSkill", "PlayerSkillCategory", kGenericUid};
    static constexpr std::string_view PAGENAME = "player_skill_short_name";
    static constexpr std::string_view DESC = "player_skill_generic_desc";

    void go(std::string_view uid, const Value& params, OnFinish onFinish) override;
    bool canAccess(std::string_view uid) const override;
    std::optional<Info> destinationInfo(std::string_view uid) const override;
};

} // namespace veldrane
