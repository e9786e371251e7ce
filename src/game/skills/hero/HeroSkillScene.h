#pragma once

#include "framework/core/containers/PoolFactory.h"
#include "framework/render/documents/AnchoredRenderables.h"
#include "game/app/GotoManager.h"
#include "game/progression/nodepage/AnchoredNodeTopic.h"
#include "game/progression/nodepage/NodeProgressionSceneController.h"
#include "game/skills/hero/HeroSkillPages.h"

namespace veldrane {

class HeroSkillPageViewModel;
class NodeTopicComposite;
class PooledNodeTopicComposite;
struct NodeTopicPlaceholderData;

/// The pool of sprite-drawn nodes that the progression pages share, as the topic composites declare it.
using NodeTopicCompositePool = PoolFactory<NodeTopicComposite, Ref<PooledNodeTopicComposite>, NodeTopicPlaceholderData>;

/// Reads hero skill pages, and makes room above the tree for the reset button.
class HeroSkillContentLoader final : public NodeProgressionContentLoader {
public:
    static constexpr std::string_view kResetAnchor = "reset_hero_skills";

    explicit HeroSkillContentLoader(Ref<HeroSkillPageViewModel> page_view_model);

    std::string _getCompositeReference() const override { return "research_topic_template.xml"; }
    const NodePageRecord* _getNodeProgressionPage(std::string_view page_uid) const override;
    NodePageContents load(const std::string& file, std::string_view page_uid, const Vector3f& offset,
                          const Vector3f& top_offset) override;
    void unload() override;
    Corners _applyAdjustments(Corners corners) const override;

    Ref<HeroSkillPageViewModel> page_view_model;
    mutable std::optional<NodePageContents::Anchor> reset_button_info;
};

/// The label of one hero skill node: frame, icon, name, lock, level requirement and progress.
class AnchoredHeroSkillTopic final : public AnchoredNodeTopic {
public:
    using AnchoredNodeTopic::AnchoredNodeTopic;
    void formatTemplate(rml::Element& elem) override;
    void formatFeatureLock(rml::Element& elem, const NodeViewModel& view_model) override;
    void formatHeroSkill(rml::Element& elem, const NodeViewModel& view_model);
};

/// The reset button above a hero skill tree.
class AnchoredResetHeroSkillButton final : public AnchoredButton {
public:
    using AnchoredButton::AnchoredButton;
    void formatTemplate(rml::Element& element) override;
};

/// The bar over an ascended tree: the ascended badge, what the next ascended level needs, and the unlock button.
class AscendedAnchoredTip final : public AnchoredRocketRenderable {
public:
    AscendedAnchoredTip(Ref<Hero> hero, bool for_prison, int skill_type, const AnchoredProps& anchor);

    void load() override;
    void unload() override;
    Markup getTemplate() const override;
    void formatTemplate(rml::Element& element) override;

    Ref<Hero> hero;
    bool for_prison;
    int skill_type;

private:
    Connection _listener;
};

/// Fills the ascended bar of a hero and tree type.
namespace ascended_skill_tree_helper {
void populateUnlockContainer(rml::Element& element, const Hero* hero, bool for_prison, int skill_type);
} // namespace ascended_skill_tree_helper

/// The shared scene of the hero skill pages; the header decides which page it shows.
class HeroSkillSceneController final : public NodeProgressionSceneController {
public:
    static constexpr std::string_view kSceneId = "HeroSkill";
    static constexpr std::string_view kTopicTemplate = "research_topic_template.xml";

    /// The store of experience items.
    static void ShowXpStore();
    /// The purchase view of one skill of the hero (the current one without).
    static void OpenHeroSkill(std::string_view uid, Ref<Hero> hero = {}, Ref<HeroSkillViewModel> hero_model_view = {});
    /// Opens the purchase view, the level unlock popup or nothing for a node of the page.
    static void SelectNode(const Ref<HeroSkillViewModel>& node, const Ref<Hero>& hero, const Ref<Hero>& override_hero);

    explicit HeroSkillSceneController(std::string scene_id);

    bool updatePageViewModel(const Ref<NodePageViewModel>& page_view_model) override;
    Ref<HeroSkillPageViewModel> heroPage() const;
    /// The reset for the page's hero and type, or why there is none.
    void resetSkills();

    bool full_scene_enabled = false;
    Ref<NodeTopicCompositePool> topic_factory;

protected:
    std::optional<NodePageCategory> _buildNodeCategory(const std::string& page_uid) override;
    Ref<NodeProgressionContentLoader> _buildContentLoader() override;
    void _buildNodeGroup(const NodeTopic& node_topic) override;
    bool _showUnlockEffect() override { return false; }
    void _registerPageViewModelCallbacks(const PageUpdateCallback& /*callback*/) override {}
    void _unregisterPageViewModelCallbacks(const PageUpdateCallback& /*callback*/) override {}
    void _prepareAnchoredDocument() override {}
    PageUpdateCallback _getUnlockEffectMethod() override { return {}; }
    void _prepareOverlayDocument(const NodePageCategory& /*category*/) override {}
    void _cleanup() override;
    Vector3f _calculateOffset() const override;
    std::string _getTitle(const NodePageCategory& category) const override;
    Ref<BasicRenderable> _buildTipMessage() override;
    void _prepareMainContent(const NodePageCategory& category) override;
    std::optional<std::string> _getSpecialBackground() const override;
    std::optional<std::string> _getHeroPhoto() const override;
    void _populateViewModelData() override {}
    void _fullPopulateViewModelData(bool /*force_update*/ = false) override {}
    PageUpdateCallback _getOcclusionMethod() override { return {}; }

private:
    static Vector3f _getHeaderOffset(const HeroSkillPageViewModel& page);
    void _buildNodeGroupMixed(const NodeTopic& node_topic);
    void _buildNodeGroupScene(const NodeTopic& node_topic);
    /// The id of the static page that the page reference names, if any.
    std::optional<int> shownPageId() const;

    std::optional<std::string> _pageRef;
};

/// Leads from a hero skill to the page of the tree it stands on.
class HeroSkillGotoDestination final : public GotoDestination {
public:
    static constexpr std::string_view LISTENERS[] = {"HeroSkill"};

    void go(std::string_view uid, const Value& params, OnFinish onFinish) override;
    bool canAccess(std::string_view uid) const override;
    std::optional<Info> destinationInfo(std::string_view uid) const override;
};

/// The header, list, purchase, reset and preset screens of the hero skills.
namespace HeroSkillScreens {
void Register();
} // namespace HeroSkillScreens

} // namespace veldrane
