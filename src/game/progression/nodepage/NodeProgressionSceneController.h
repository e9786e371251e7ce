#pragma once

#include "base/Signal.h"
#include "framework/core/tasks/Task.h"
#include "framework/render/sprites/PooledSpriteRenderable.h"
#include "framework/scene/SceneStateMachine.h"
#include "game/progression/model/NodePageViewModel.h"
#include "game/progression/model/NodeProgressionContentLoader.h"

namespace veldrane {

class AnchoredFog;
struct AnchoredProps;
class BasicRenderable;
class DocumentRenderable;
class MixedRenderer;
class NodeGroup;
class ReplayableSceneRenderable;
class SceneOcclusionUtils;
class TopNavBar;

namespace rml {
class Element;
}

/// What a page kind says of the page it is asked to open.
struct NodePageCategory {
    /// The editor map file of a page without a static layout.
    std::optional<std::string> scene_file;
    /// The uid of the static page layout.
    std::optional<std::string> page_ref;
    /// A text key of the page's title.
    std::string display_name;
};

/// Anything placed by the middles of its top and left edges, which the fog can be laid over.
struct OcclusionTarget {
    std::optional<Vector3f> world_top;
    std::optional<Vector3f> world_left;
};

/// One node group among the extremes of a set of them. x and y are those of its `world_top`.
struct NodeBoundaryEntry {
    double x = 0;
    double y = 0;
    std::string uid;
    Vector3f world_top;
    Vector3f world_left;

    OcclusionTarget target() const { return {world_top, world_left}; }
};

/// The groups with the greatest and least y and the least and greatest x; all empty when no group is placed.
struct NodeLayoutBoundary {
    std::optional<NodeBoundaryEntry> top;
    std::optional<NodeBoundaryEntry> bottom;
    std::optional<NodeBoundaryEntry> left;
    std::optional<NodeBoundaryEntry> right;
};

/// The height factor of a node page's overlay document.
namespace NodeProgressionSceneControllerVariant {
double getHeightFactor();
}

/// The controller of one free-layout node page: a scrolling scene of node labels joined by dots and links, under a top
/// bar and an overlay document. Research, the hero skills and the beast skills derive their pages from it.
///
/// A page kind's `GetInstance` builds or fetches the page view model, derives the scene id and looks it up in
/// `Instances()`: a live controller that accepts the page view model through `updatePageViewModel` is reused;
/// otherwise a new one is made with `make<Kind>(scene_id)`, entered there and handed the page view model. The
/// caller then calls `open`.
///
/// The page runs a `SceneStateMachine`: `open` opens it in stages, in one task that gives up the frame between heavy
/// steps; the store or the chat shown over it pauses it; `open` with the same page resumes it, rebuilt; back-out,
/// memory warnings while it is hidden and closing its scene close it. After it has closed, the controller is finished.
class NodeProgressionSceneController : public Object {
public:
    using STATE = SceneStateMachine::STATE;
    using EVENT = SceneStateMachine::EVENT;

    static constexpr std::string_view AnchorTemplateRml = "research_scene_anchored.rml";
    static constexpr std::string_view OverlayTemplateRml = "research_scene_overlay.rml";
    static constexpr std::string_view kGoToNodeCommand = "progression/goto_node";
    /// The notifications that pause an open page.
    static constexpr std::string_view kChatLoadingNotification = "loading_chat";
    static constexpr std::string_view kStoreShowNotification = "GoldStoreShow";

    /// The live controllers by scene id.
    static std::map<std::string, Ref<NodeProgressionSceneController>, std::less<>>& Instances();

    explicit NodeProgressionSceneController(std::string scene_id);
    ~NodeProgressionSceneController() override;

    /// False, and the page closes, when another page view model is set already; true once it is kept.
    virtual bool updatePageViewModel(const Ref<NodePageViewModel>& page_view_model);
    /// Opens the page, or resumes it when it is the page already taken. The promise is fulfilled once the page can be
    /// used and rejected when it fails. Nothing when the controller has closed or that event is being handled; the
    /// caller then treats the page as not opened.
    std::optional<FsmState::Transition> open(const std::string& page_uid, double percent_completed = 0);
    /// Pops the top document of the page's own stack, or else closes the page.
    void onBackPressed();
    bool hasDocumentInStack() const;
    /// Closes the documents of the page's stack, then the page.
    void forceClose();
    /// Scrolls at once to the node's group; nothing for a uid without one.
    void scrollToElement(std::string_view node_uid);
    /// `scope`, through which a guided flow that holds the page scrolls it to a node.
    Value getField(Key key) const override;
    /// Nothing once the machine is released.
    std::optional<FsmState::Transition> _triggerEvent(EVENT event, std::vector<Value> arguments = {});

    /// Closes the page directly, as an owner may; on a controller that has closed it releases nothing further.
    virtual void _closed();

    STATE getState() const;
    /// Recomputes the view height after a change of `_calculateOffset`.
    void _updateHeight();
    NodeLayoutBoundary _getNodeGroupLayoutBoundary(const std::vector<std::string>& uids) const;
    int _getNodeLevel(std::string_view node_uid) const;

    // The page's parts. Page kinds read them, and fill some.
    Ref<SceneStateMachine> state_machine;
    /// Without it the opening runs at once, without yields.
    bool async = true;
    double async_yield_ts = 0.02;
    std::string scene_id;
    Ref<NodeProgressionContentLoader> content_loader;
    Ref<NodePageViewModel> page_view_model;
    Ref<MixedRenderer> renderer;
    std::map<std::string, Ref<NodeGroup>, std::less<>> node_groups;
    /// None before the page's contents are loaded and after the cleanup.
    std::optional<NodePageContents> contents;
    Ref<ReplayableSceneRenderable> replayable_scene;
    PageUpdateCallback unlock_effect_update;
    Ref<SceneOcclusionUtils> occlusion_utils;
    PageUpdateCallback occlusion_update;
    /// The element that holds the spinner while the page loads.
    Ref<rml::Element> loading_spinner;
    /// Room added above and below the content to the camera area, not to the scroll area.
    Vector3f offset{0, 100, 0};
    /// Room above the content for a header; a page kind sets it before the contents load.
    Vector3f top_offset;
    double notch_offset_y = 0;
    ScopedTask notch_task;
    std::map<std::string, Ref<BasicRenderable>, std::less<>> anchored_rml_renderables;
    std::vector<Ref<BasicRenderable>> sprite_nodes;
    std::optional<Vector3f> last_camera_center;
    /// Given by the opener; page kinds hand it to their own buttons.
    double percent_completed = 0;
    std::optional<Vector3f> bg_center;
    std::optional<std::string> page_uid;
    /// What a document scope's `scrollToElement` reaches while the page opens; empty after the cleanup.
    Value scope = Value::map();
    std::optional<double> camera_bottom_y;
    ScopedTask process_task;
    PageUpdateCallback initVIPUICallback;
    Ref<PooledSpriteRenderable::Pool> sprite_factory;
    Ref<PooledSpriteLinkRenderable::Pool> spritelink_factory;
    std::optional<OcclusionTarget> last_occluded_target;

protected:
    void init() override;

    // Every page kind gives these.
    /// Nothing for a data error.
    virtual std::optional<NodePageCategory> _buildNodeCategory(const std::string& page_uid) = 0;
    virtual Ref<NodeProgressionContentLoader> _buildContentLoader() = 0;
    /// Builds the node's group, enters it in `node_groups` and adds it to `anchored_rml_renderables` (a label) or to
    /// `sprite_nodes` (sprites).
    virtual void _buildNodeGroup(const NodeTopic& node_topic) = 0;
    /// What a label made for a node is placed by.
    static AnchoredProps _labelProps(const NodeTopic& node_topic);
    /// The group of a node drawn as a document label over a placeholder of `sprite_template` at the node's centre,
    /// which takes the presses and hides once the label is first drawn. The group goes into `node_groups` and
    /// `anchored_rml_renderables`, the placeholder into `sprite_nodes`; a press runs `on_press`.
    void _addLabelNodeGroup(const NodeTopic& node_topic, const std::string& sprite_template,
                            const Ref<BasicRenderable>& label, std::function<void()> on_press);
    virtual bool _showUnlockEffect() = 0;
    /// Has the page view model call the callback after a change of any of its nodes, and stop again.
    virtual void _registerPageViewModelCallbacks(const PageUpdateCallback& callback) = 0;
    virtual void _unregisterPageViewModelCallbacks(const PageUpdateCallback& callback) = 0;
    virtual void _prepareAnchoredDocument() = 0;
    virtual PageUpdateCallback _getUnlockEffectMethod() = 0;

    // Page kinds may replace these.
    /// Sizes the overlay document to the navigation scene.
    virtual void _prepareOverlayDocument(const NodePageCategory& category);
    /// Room that the page's headers take: by default that of the notch.
    virtual Vector3f _calculateOffset() const { return {0, notch_offset_y, 0}; }
    /// Whether the page shows the alliance's research rather than the player's own: by default a page in the alliance
    /// research's scene, or one opened from a screen of the alliance's research.
    virtual bool _showsAllianceResearch() const;
    virtual void _initTimers() { _updateHeight(); }
    virtual void _removeTimers() { _updateHeight(); }
    virtual void _initVIPUI() { _updateHeight(); }
    virtual void _removeVIPUI() { _updateHeight(); }
    /// After an instant completion.
    virtual void _deferVIPUI(const Value& /*data*/) {}
    virtual std::string _getTitle(const NodePageCategory& category) const;
    virtual Ref<DocumentRenderable> createOverlayDocument();
    /// Nothing shows no tip.
    virtual Ref<BasicRenderable> _buildTipMessage() { return {}; }
    /// Page kinds extend it with their anchored buttons.
    virtual void _prepareMainContent(const NodePageCategory& category);
    virtual std::optional<std::string> _getSpecialBackground() const { return std::nullopt; }
    /// The side of the dots' sprites and the width of the links' on this kind of page.
    virtual double _dotSize() const { return 10; }
    virtual double _linkWidth() const { return 6; }
    virtual std::optional<std::string> _getHeroPhoto() const { return std::nullopt; }
    virtual void _startInitialAnimation() {}
    virtual void _populateViewModelData();
    virtual void _fullPopulateViewModelData(bool force_update = false);
    /// Nothing turns occlusion off.
    virtual PageUpdateCallback _getOcclusionMethod();

    // The state machine's entry actions; page kinds extend `_opened` and `_cleanup`, calling these first.
    virtual std::optional<AnyPromise> _opening(const std::string& page_uid, double percent_completed);
    virtual void _opened();
    virtual void _paused();
    virtual void _cleanup();

    // The page's content, in the order of the opening.
    void _prepareMinimalScene(const NodePageCategory& category);
    void overlayDocumentOnShow();
    void overlayDocumentOnHide();
    void _startSpinner();
    void _stopSpinner();
    Ref<BasicRenderable> _getRenderableBackground(const NodePageCategory& category);
    void _startBackgroundRender(const NodePageCategory& category);
    void _startDeferredMainContentRender();
    SizeF _getWindowSize() const;
    double _getDeferrableSize() const;
    void _prepareUnlockEffect();
    void _prepareOcclusion();
    void _occludeTarget(const OcclusionTarget& target);
    void _automationGoToNode(const Value& data);

    /// Runs the work as the one opening task, or at once without `async`.
    void _processTask(std::function<void()> work);
    /// Gives up the frame; true when the page has closed meanwhile.
    bool _yieldPlayerControlCheckClose();

    Ref<DocumentRenderable> overlayDocument() const;
    Ref<TopNavBar> topNavBar() const;

private:
    enum class Stage { Continue, Stop };

    void openingWork(const NodePageCategory& category, Promise<> opening);
    void resumeWork();
    void tryAddPauseObserver();
    void tryRemovePauseObserver();
    void tryAddCleanupObserver();
    void tryRemoveCleanupObserver();
    void bindSceneEvents();
    void updateOcclusion(const Ref<NodeViewModel>& view_model, std::optional<OcclusionTarget> target);
    void defaultOcclusion();
    void registerVipCallback();
    void unfreezeActions();
    void replaceUpdater(PageUpdateCallback& slot, PageUpdateCallback updater);

    std::function<void()> trigger_pause;
    std::function<void()> trigger_cleanup;
    /// Registered with the page view model for every node.
    NodeUpdateCallback update_occlusion;
    Connections _pauseObservers;
    Connections _cleanupObservers;
    Connection _backClicked;
    Connection _goToNodeCommand;
    bool _goToNodeRegistered = false;
    bool _frozeActions = false;
    /// Whether this page shows the alliance's research rather than the player's own, decided as it opens.
    bool alliance_research_context = false;
    bool pause_observer = false;
    bool cleanup_observer = false;
};

} // namespace veldrane
