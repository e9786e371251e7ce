#pragma once

#include "framework/data/StaticData.h"
#include "game/progression/model/NodePageViewModel.h"
#include "game/progression/model/NodeProgressionPage.h"
#include "game/progression/nodepage/AnchoredNodeTopic.h"
#include "game/progression/nodepage/NodeProgressionSceneController.h"

namespace veldrane {

class Beast;
class BeastSkill;
class BeastSkillCategory;
class BeastSkillSection;

/// The free layout of one beast skill page: `nodes`, `passthrough_nodes` and `links`.
class BeastSkillPage final : public StaticRecord<BeastSkillPage, NodePageRecord> {
public:
};

/// One beast skill as its node shows it, learned or in a preset.
class BeastSkillViewModel final : public NodeViewModel {
public:
    /// The cached one, evaluated again; an empty one (not cached) for a uid that names no beast skill.
    static Ref<BeastSkillViewModel> Get(std::string_view skill_uid, const Beast& beast,
                                        std::optional<int> preset_slot_id);

    BeastSkillViewModel(std::string uid, const Beast& beast, std::optional<int> preset_slot_id);

    /// Evaluates it again.
    Ref<BeastSkillViewModel> update() { return Get(uid, *beast, preset_slot_id); }
    /// How far the learned or preset level can go within the points, against the beast's learned skills.
    struct Reach {
        int level = 0;
        double points = 0;
    };
    Reach getAvailableAutoFillPoints(int current_level, double available_points) const;
    Reach checkReqForMultipleLevels(double max_points) const;
    /// Whether the level is kept in a preset.
    bool isPreset() const { return preset_slot_id.has_value(); }
    void evaluate();

    Value getField(Key key) const override;

    const Beast* beast;
    std::optional<int> preset_slot_id;
    bool is_mastered = false;
    std::string key;
    const BeastSkill* skill = nullptr;
    Fields skill_level_data;
    Fields next_skill_level_data;
    std::string description;
    std::string cannot_level_up_reason;
    std::optional<std::string> cannot_level_down_reason;
};

/// One beast's tree of one category, learned or of one preset slot.
class BeastSkillPageViewModel final : public NodePageViewModel {
public:
    static Ref<BeastSkillPageViewModel> GetInstance(const Beast& beast, const BeastSkillCategory& category,
                                                    const BeastSkillSection* skill_section,
                                                    std::optional<int> preset_slot_id);

    BeastSkillPageViewModel(const Beast& beast, const BeastSkillCategory& category,
                            const BeastSkillSection* skill_section, std::optional<int> preset_slot_id);

    int getNodeLevel(std::string_view node_uid) const override;
    NodeRequirements getNodeRequirements(std::string_view node_uid, int node_level) const override;
    std::string getId() const override;
    void freezeAction() override {}
    void unfreezeAction() override {}
    void stop() override {}
    /// The beast's own category's name, with "_preset" and the slot for a preset.
    std::string getTitle() const;

    const Beast* beast;
    const BeastSkillCategory* category;
    const BeastSkillSection* skill_section;
    std::optional<int> preset_slot_id;

protected:
    Ref<NodeViewModel> _updateNodeViewModel(std::string_view node_uid) override;
};

/// Reads beast skill pages, and makes room for the sale banner above and the buttons below.
class BeastSkillContentLoader final : public NodeProgressionContentLoader {
public:
    std::string _getCompositeReference() const override { return "research_topic_template.xml"; }
    const NodePageRecord* _getNodeProgressionPage(std::string_view page_uid) const override;
    Corners _applyAdjustments(Corners corners) const override;
    TipPlacement _addTip(Corners corners) const override;

private:
    /// The room above the nodes for the sale banner, worked out afresh at each load.
    mutable Vector3f _bannerRoom;
};

/// The beast skill page's header: a sale banner over the captions of the three skill columns.
class AnchoredBeastSkillHeader final : public AnchoredNodeTopic {
public:
    using AnchoredNodeTopic::AnchoredNodeTopic;
    Markup getTemplate() const override;
    void formatTemplate(rml::Element& elem) override;
};

/// One beast skill node.
class AnchoredBeastSkillTopic final : public AnchoredNodeTopic {
public:
    using AnchoredNodeTopic::AnchoredNodeTopic;
    void formatTemplate(rml::Element& elem) override;
    void formatFeatureLock(rml::Element& elem, const NodeViewModel& view_model) override;
    void formatBeastSkill(rml::Element& elem, const NodeViewModel& view_model);
};

/// One beast's skill page of one category, learned or of a preset.
class BeastSkillSceneController final : public NodeProgressionSceneController {
public:
    static constexpr int MAX_POP_SCENE_LOOPS = 4;
    static constexpr std::string_view kTopicTemplate = "research_topic_template.xml";

    /// The live controller of that page, or a new one; null, with an error, without the beast or the category.
    static Ref<BeastSkillSceneController> GetInstance(int beastId, std::string_view categoryUid,
                                                      std::optional<std::string> section = {},
                                                      std::optional<int> presetSlot = {});
    /// Backs out of the scenes above the city or the navigation scene, a few at most.
    static void PopSceneToRoot();

    using NodeProgressionSceneController::NodeProgressionSceneController;

    bool updatePageViewModel(const Ref<NodePageViewModel>& page_view_model) override;
    /// Opens the purchase popup of the skill; nothing for a node without a skill.
    void skillSelected(std::string_view skill_uid, const Ref<AnchoredBeastSkillTopic>& topic);
    void refreshTitle();
    Ref<BeastSkillPageViewModel> pageViewModel() const { return page_view_model.as<BeastSkillPageViewModel>(); }
    /// Every node's view model evaluated again and drawn.
    void refresh();

protected:
    void init() override;

    std::optional<NodePageCategory> _buildNodeCategory(const std::string& page_uid) override;
    Ref<NodeProgressionContentLoader> _buildContentLoader() override { return make<BeastSkillContentLoader>(); }
    void _buildNodeGroup(const NodeTopic& node_topic) override;
    bool _showUnlockEffect() override { return false; }
    void _registerPageViewModelCallbacks(const PageUpdateCallback& /*callback*/) override {}
    void _unregisterPageViewModelCallbacks(const PageUpdateCallback& /*callback*/) override {}
    void _prepareAnchoredDocument() override {}
    PageUpdateCallback _getUnlockEffectMethod() override { return {}; }
    void _opened() override;
    void _cleanup() override;
    Vector3f _calculateOffset() const override;
    std::string _getTitle(const NodePageCategory& category) const override;
    Ref<DocumentRenderable> createOverlayDocument() override;
    Ref<BasicRenderable> _buildTipMessage() override;
    void _populateViewModelData() override {}
    void _fullPopulateViewModelData(bool /*force_update*/ = false) override {}
    PageUpdateCallback _getOcclusionMethod() override { return {}; }

private:
    static Vector3f headerOffset();

    Connections _listeners;
};

/// The overlay of the beast skill page and the skill purchase popup.
namespace BeastSkillViews {
void Register();
} // namespace BeastSkillViews

} // namespace veldrane
