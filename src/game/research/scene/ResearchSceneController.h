#pragma once

#include "framework/core/Promise.h"
#include "framework/data/StaticData.h"
#include "framework/render/documents/AnchoredRenderables.h"
#include "game/progression/model/NodeProgressionContentLoader.h"
#include "game/progression/nodepage/NodeProgressionSceneController.h"

namespace veldrane {

class ResearchCategory;
class ResearchPageViewModel;
class ResearchViewModel;
class SourceContext;
class StepRunner;
struct DocumentRef;

/// The layout of one research page, which a category names as its `page_ref`.
class ResearchPage final : public StaticRecord<ResearchPage, NodePageRecord> {
public:
};

/// Reads research pages, and makes room above the tree for the instant-research button.
class ResearchContentLoader final : public NodeProgressionContentLoader {
public:
    static constexpr std::string_view kInstantResearchAnchor = "instant_research";

    ResearchContentLoader();

    std::string _getCompositeReference() const override { return "research_topic_template.xml"; }
    const NodePageRecord* _getNodeProgressionPage(std::string_view page_uid) const override;
    NodePageContents load(const std::string& file, std::string_view page_uid, const Vector3f& offset,
                          const Vector3f& top_offset) override;
    Corners _applyAdjustments(Corners corners) const override;

    /// Where the button goes, once the adjustments have made room for it.
    mutable std::optional<NodePageContents::Anchor> instant_research_info;
};

/// The button above a research tree that opens instant research.
class AnchoredInstantResearchButton final : public AnchoredButton {
public:
    struct ViewModel {
        bool visible = false;
        bool disabled = false;
        bool is_gold = false;
    };

    AnchoredInstantResearchButton(std::string text, const ResearchCategory& category, double percent_completed,
                                  const AnchoredProps& anchor);

    void formatTemplate(rml::Element& element) override;
    ViewModel getViewModel() const;

    const ResearchCategory* category;
    double percent_completed;
};

/// This build's drawing of the ways between research nodes.
namespace ResearchSceneVariant {
struct DotSettings {
    double dimensions;
};
struct LinkSettings {
    double width;
};
inline constexpr DotSettings Dot{.dimensions = 40};
inline constexpr LinkSettings Link{.width = 16};
} // namespace ResearchSceneVariant

/// The research scene: one category's research on a free-layout page, with the timer bars of running research, the
/// start-next-research button and the locked notice in its overlay. Alliance categories open in a scene of their own.
class ResearchSceneController final : public NodeProgressionSceneController {
public:
    static constexpr std::string_view NAME = "Research";
    static constexpr std::string_view kSceneId = "ResearchScene";
    static constexpr std::string_view kAllianceSceneId = "AllianceResearchScene";
    static constexpr double kFastResearchButtonHeight = 65;

    /// The controller of that category's page, made anew when another page or research building is asked for. A null
    /// source means the current hero and city.
    static Ref<ResearchSceneController> GetInstance(const SourceContext* source, const ResearchCategory& category,
                                                    const Value& params = {});
    /// The popup of one research; nothing for a uid that is no research.
    static void OpenResearchTopic(const SourceContext& source, std::string_view uid,
                                  std::function<void(const Value&)> instant_upgrade_callback,
                                  Ref<ResearchViewModel> research_view_model,
                                  std::optional<bool> use_research_awareness,
                                  std::function<void()> normal_upgrade_callback,
                                  std::function<void(std::string_view)> ui_update_callback, const Value& params);

    using NodeProgressionSceneController::NodeProgressionSceneController;

    /// Rejected with a `reason` when it cannot open.
    Promise<> openPage(const std::string& page_uid, double percent_completed = 0);
    ResearchPageViewModel& researchPage() const;
    Ref<rml::Document> anchoredDocument() const;
    Ref<rml::Document> overlay() const;
    /// Whether a popup or a page stacked on the tree (a study's details, say) lies over it.
    bool isCovered() const;

    /// The details page of the research for the start-next-research button.
    void fast_research(std::string_view uid);
    /// What the details page calls after an instant completion, with the research's `id` and reached `level`.
    void research_instant_upgrade_callback(const Value& data);
    void onClickResearchTopic(std::string_view uid);

    std::string topic_template = "research_topic_template.xml";
    bool fast_research_button = false;
    PageUpdateCallback initTimersCb;

protected:
    void init() override;

    std::optional<NodePageCategory> _buildNodeCategory(const std::string& page_uid) override;
    Ref<NodeProgressionContentLoader> _buildContentLoader() override;
    void _buildNodeGroup(const NodeTopic& node_topic) override;
    bool _showUnlockEffect() override { return true; }
    /// A tree is the alliance's or the player's by its own scene, whatever screen it opens from.
    bool _showsAllianceResearch() const override;
    void _registerPageViewModelCallbacks(const PageUpdateCallback& callback) override;
    void _unregisterPageViewModelCallbacks(const PageUpdateCallback& callback) override;
    void _prepareAnchoredDocument() override;
    void _fullPopulateViewModelData(bool force_update = false) override;
    PageUpdateCallback _getUnlockEffectMethod() override;

    void _prepareOverlayDocument(const NodePageCategory& category) override;
    Vector3f _calculateOffset() const override;
    void _initTimers() override;
    void _removeTimers() override;
    void _initVIPUI() override;
    void _deferVIPUI(const Value& data) override;
    void _removeVIPUI() override;
    Ref<BasicRenderable> _buildTipMessage() override;
    void _prepareMainContent(const NodePageCategory& category) override;
    std::optional<std::string> _getSpecialBackground() const override;
    double _dotSize() const override { return ResearchSceneVariant::Dot.dimensions; }
    double _linkWidth() const override { return ResearchSceneVariant::Link.width; }

private:
    static Ref<ResearchSceneController> findOrMake(const SourceContext* source, const ResearchCategory& category,
                                                   const Value& params);
    const ResearchCategory* category() const;
    void playUnlockEffect();
    void onFastResearch();
    /// The important mark shows on that node only.
    void markImportant(std::string_view uid);

    Connection _anchoredUnload;
    /// Where each building keeps its own work, the bars follow which building a study holds.
    Connection _buildingQueueListener;
};

/// The step of a guided flow that opens the page of a research and waits until its node is laid out.
class ResearchPageLookup {
public:
    /// The count at which the wait gives up: the checks count from 1, so at most 14 are made, 0.1 s apart.
    static constexpr int MAX_RETRIES = 15;
    static constexpr double TIMER_INTERVAL = 0.1;

    ResearchPageLookup(std::string_view researchUid, StepRunner& runner);

    /// Puts the page's controller in the reference and advances the runner. False when the page cannot be opened.
    bool goToPage(DocumentRef& reference, const SourceContext* source);
    /// Pushes the document, or pops back to it, and waits for the research's node; the wait lives on its own. False
    /// when the pushed document is gone at the first check.
    bool _openDoc(std::string_view document, DocumentRef* reference);

private:
    struct Wait;

    std::string research_uid;
    Ref<StepRunner> step_runner;
};

} // namespace veldrane
