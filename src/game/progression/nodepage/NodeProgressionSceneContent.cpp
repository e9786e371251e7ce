/*
 * Builds a node tree page and keeps its scene, fog and scroll area in step. _prepareMinimalScene
 * loads the contents and makes the renderer, camera and overlay that the later steps use;
 * _startBackgroundRender adds the anchored document and the fog; _prepareMainContent fills the
 * lists of nodes, dots and links, which _startDeferredMainContentRender then loads. Hidden nodes
 * decide how far down the page may scroll: the occlusion methods place the fog at the top of one
 * and remember it, so that _updateHeight can apply it again after the scroll area changes.
 */
#include "base/Log.h"
#include "framework/core/containers/Collections.h"
#include "framework/core/tasks/TaskScheduler.h"
#include "framework/engine/DeviceConfig.h"
#include "framework/engine/Localizator.h"
#include "framework/engine/ZRGraphics.h"
#include "framework/render/camera/SceneOcclusionUtils.h"
#include "framework/render/documents/AnchoredRenderables.h"
#include "framework/render/documents/MixedRenderer.h"
#include "framework/render/documents/ReplayableSceneRenderable.h"
#include "framework/render/sprites/NodeRenderables.h"
#include "framework/scene/HudHooks.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/UINavScene.h"
#include "framework/ui/widgets/LoadingSpinnerManager.h"
#include "game/progression/nodepage/NodeGroup.h"
#include "game/progression/nodepage/NodeProgressionSceneController.h"
#include "game/progression/nodepage/VariantNodeAddons.h"
#include "platform/app/ZRNotificationCenter.h"

#include <cmath>
#include <fmt/core.h>

namespace veldrane {

namespace {

// Where the fog is anchored when it is made, before a hidden node gives it a place.
constexpr Vector3f kFirstFogTop{0, -100, 0};

double distance(const Vector3f& a, const Vector3f& b) {
    const Vector3f d = a - b;
    return std::sqrt(d.dot(d));
}

} // namespace

double NodeProgressionSceneControllerVariant::getHeightFactor() {
    return DeviceConfig::isAndroidDevice() ? 1.035 : 1.04;
}

// Looked up by id on each call instead of being kept, so callers must expect null, as they do
// before the renderer exists.
Ref<DocumentRenderable> NodeProgressionSceneController::overlayDocument() const {
    return renderer ? renderer->getById<DocumentRenderable>("overlay_document") : nullptr;
}

std::string NodeProgressionSceneController::_getTitle(const NodePageCategory& category) const {
    return category.display_name.empty() ? std::string() : Localizator::Localize(category.display_name);
}

Ref<DocumentRenderable> NodeProgressionSceneController::createOverlayDocument() {
    return make<DocumentRenderable>(DocumentProps{.ref = std::string(OverlayTemplateRml)});
}

// The order matters: the contents give the dimensions for the camera, the renderer needs the
// replayable scene, and the scroller is used only after the camera builders have run. The notch
// comes last, because it is measured in the loaded overlay document.
void NodeProgressionSceneController::_prepareMinimalScene(const NodePageCategory& category) {
    contents =
        content_loader->load(category.scene_file.value_or(""), category.page_ref.value_or(""), offset, top_offset);
    const NodePageContents::Dimensions& page = contents->dimensions;
    // The camera starts centred across the page but at its top edge. A page from (0, 0) to (200,
    // -1000) has its centre at (100, -500), and the camera starts at (100, 0).
    bg_center = (page.world_top_left + page.world_bottom_right) * 0.5;
    last_camera_center = Vector3f(bg_center->x, page.world_top_left.y, 0);
    sprite_factory = make<PooledSpriteRenderable::Pool>();
    spritelink_factory = make<PooledSpriteLinkRenderable::Pool>();

    // A scene of this name left over from an earlier page is taken over bare.
    if (const auto leftover = SceneManager::GetInstance().getScene(scene_id).as<MixedScene>()) {
        leftover->unloadAllDocuments();
        leftover->removeAllLayers();
    }
    const std::string title = _getTitle(category);
    // The title callback is handed over before the renderer is made, so it has to cope with a
    // missing renderer and a missing bar.
    replayable_scene = make<ReplayableSceneRenderable>(ReplayableSceneProps{
        .name = scene_id, .title = title, .onTitleUpdate = guard([this](const Value& shown) {
                                              if (const Ref<TopNavBar> bar = renderer ? topNavBar() : nullptr)
                                                  bar->updatePageTitle(shown);
                                          })});
    renderer = make<MixedRenderer>(replayable_scene, async, async_yield_ts);
    // bindSceneEvents needs the scene object, so it waits for the promise of it.
    replayable_scene->promiseGetZrObject().next(guard([this](const Ref<Object>&) { bindSceneEvents(); }));

    renderer->initialize();
    const NodeCameraInfo& camera = contents->camera_info;
    renderer->buildOrthographicCamera(camera.ortho_w, camera.ortho_h, camera.cam_width, camera.cam_height)
        .buildOrthographicCameraScroller(contents->scroller_info_without_offset)
        .buildCameraLayoutService(page.world_top_left);
    renderer->getScroller()->scrollTo(*last_camera_center);
    renderer->loadAll(Renderer::ID::ROOT,
                      {{"top_nav_bar", make<TopNavBar>(title)}, {"overlay_document", createOverlayDocument()}});
    replayable_scene->beginScene();

    const Ref<DocumentRenderable> overlay = overlayDocument();
    const Ref<rml::Document> document = overlay ? overlay->getDocument() : nullptr;
    // An overlay without a notch element needs no correction, so no task is spawned.
    if (!document || !document->GetElementById("notch_top"))
        return;
    // The task looks everything up afresh, because the overlay, the contents or the renderer may
    // be gone by the time it runs.
    notch_task = TaskScheduler::GetInstance().spawn(guard([this] {
        const Ref<DocumentRenderable> overlay = overlayDocument();
        const Ref<rml::Element> notch =
            overlay && overlay->getDocument() ? overlay->getDocument()->GetElementById("notch_top") : nullptr;
        if (!notch || !contents || !renderer)
            return;
        notch_offset_y = notch->GetOffsetHeight();
        if (const Ref<CameraLayoutService>& layout = renderer->getLayoutService())
            layout->setNotchOffsetY(notch_offset_y);
        // This returns early while there is no occlusion_utils, so the start position is moved and
        // scrolled to below in either case. With the page's top at 0 and a notch of 40, the camera
        // then starts at a height of 40.
        _updateHeight();
        last_camera_center = Vector3f(bg_center->x, contents->dimensions.world_top_left.y + notch_offset_y, 0);
        renderer->getScroller()->scrollTo(*last_camera_center);
    }));
}

Ref<TopNavBar> NodeProgressionSceneController::topNavBar() const {
    return renderer ? renderer->getById<TopNavBar>("top_nav_bar") : nullptr;
}

// Ties the page to the life of its scene: beginning starts the view model and listens for the
// bar's back button, and ending undoes the listening and pauses. The bar's button and the scene's
// own back event both end in onBackPressed.
void NodeProgressionSceneController::bindSceneEvents() {
    const Ref<MixedScene> scene = replayable_scene ? replayable_scene->getScene() : nullptr;
    if (!scene)
        return;
    scene->bindEvent("onBeginScene", guard([this] {
                         // The page scrolls under the bottom bar, and pages stack over it: neither shows through.
                         HudHooks::GetInstance().enableSolidBg(true);
                         if (page_view_model)
                             page_view_model->start();
                         _backClicked = ZRNotificationCenter::GetInstance().addObserver(
                             TopNavBar::EVENT_BACK_CLICKED, guard([this] { onBackPressed(); }));
                     }));
    // Also when the page's controller has gone before its scene ends.
    scene->bindEvent("onEndScene", [] { HudHooks::GetInstance().enableSolidBg(false); });
    scene->bindEvent("onEndScene", guard([this] {
                         // The observer lives only from the beginning to the end of the scene, so
                         // a back click meant for another page's bar does not reach this one after
                         // its scene has ended.
                         _backClicked.disconnect();
                         trigger_pause();
                     }));
    scene->bindEvent("onCloseNavScene", guard([this] { _triggerEvent(EVENT::ON_CLOSE); }));
    scene->bindEvent("onBackPressed", guard([this] { onBackPressed(); }));
}

void NodeProgressionSceneController::overlayDocumentOnShow() {
    if (const Ref<DocumentRenderable> overlay = overlayDocument())
        overlay->onShow();
}

void NodeProgressionSceneController::overlayDocumentOnHide() {
    if (const Ref<DocumentRenderable> overlay = overlayDocument())
        overlay->onHide();
}

void NodeProgressionSceneController::_startSpinner() {
    const Ref<DocumentRenderable> overlay = overlayDocument();
    const Ref<rml::Document> document = overlay ? overlay->getDocument() : nullptr;
    loading_spinner = document ? document->GetElementById("loading_spinner") : nullptr;
    if (!loading_spinner)
        return;
    // Places the spinner 30 percent down the visible part, whatever the scroll position: scrolled
    // by 200 in a height of 1000, the padding is 200 + 300 = 500px.
    const double top = loading_spinner->GetScrollTop() + 0.3 * loading_spinner->GetClientHeight();
    loading_spinner->SetProperty("padding-top", fmt::format("{}px", top));
    loading_spinner->RemoveClass("hide");
    LoadingSpinnerManager::showSpinnerOn(loading_spinner);
}

// Emptying the member first makes a second stop, or a stop without a start, do nothing.
void NodeProgressionSceneController::_stopSpinner() {
    const Ref<rml::Element> spinner = std::exchange(loading_spinner, nullptr);
    if (!spinner)
        return;
    LoadingSpinnerManager::removeSpinnerOn(spinner);
    spinner->AddClass("hide");
}

Ref<BasicRenderable> NodeProgressionSceneController::_getRenderableBackground(const NodePageCategory& /*category*/) {
    const NodePageContents::Dimensions& page = contents->dimensions;
    // One with OneMinusSourceAlpha is the blending for premultiplied alpha, where the colours
    // already carry their alpha. Index 0 is the background's; the nodes' layer takes index 1.
    return make<SpriteSceneLayerRenderable>(
        LayerProps{
            .index = 0, .source_factor = gfx::BlendFactor::One, .dest_factor = gfx::BlendFactor::OneMinusSourceAlpha},
        InheritableNode::Children{
            make<VariantNodeBackground>(VariantNodeBackgroundProps{.special_bg_image = _getSpecialBackground(),
                                                                   .world_top_left = page.world_top_left,
                                                                   .world_bottom_right = page.world_bottom_right,
                                                                   .hero_photo = _getHeroPhoto()})});
}

// The anchored document has to be loaded first, since the fog is loaded into it by id, as the
// labels are later. Until occlusion_utils is made at the end, the occlusion methods only remember
// their target.
void NodeProgressionSceneController::_startBackgroundRender(const NodePageCategory& category) {
    renderer->loadAll(
        Renderer::ID::ROOT,
        {{"anchored_document", make<DocumentRenderable>(DocumentProps{.ref = std::string(AnchorTemplateRml)})},
         {"background_layer", _getRenderableBackground(category)}});
    const Ref<AnchoredFog> fog = make<AnchoredFog>(AnchoredProps{.id = "occlusion_fog", .world_top = kFirstFogTop});
    renderer->loadById("anchored_document", fog);
    occlusion_utils = make<SceneOcclusionUtils>(renderer->getScroller(), fog);
}

// Only fills the lists and registers for changes; nothing is loaded into the renderer here. The
// lists are cleared first, so that preparing again does not double the nodes.
void NodeProgressionSceneController::_prepareMainContent(const NodePageCategory& /*category*/) {
    anchored_rml_renderables.clear();
    sprite_nodes.clear();
    node_groups.clear();
    if (contents->tip) {
        if (const Ref<BasicRenderable> tip = _buildTipMessage())
            anchored_rml_renderables["tip"] = tip;
    }
    for (const auto& [key, topic] : contents->node_topics) {
        _buildNodeGroup(topic);
        // Each node's change also runs the occlusion update, since a level gained on one node may
        // reveal others.
        if (page_view_model)
            page_view_model->registerViewModelUpdate(topic.uid, update_occlusion);
    }
    // Without a page view model the dots and links show from the start.
    const bool visible = !page_view_model || page_view_model->isInitiallyVisible();
    for (const NodeDot& dot : contents->node_dots) {
        sprite_nodes.push_back(make<VariantNodeDot>(VariantNodeDotProps{.sprite_factory = sprite_factory,
                                                                        .dependencies = dot.dependencies,
                                                                        .world_center = dot.world_center,
                                                                        .page_view_model = page_view_model,
                                                                        .visible = visible,
                                                                        .size = _dotSize()}));
    }
    for (const NodeLink& link : contents->node_links) {
        sprite_nodes.push_back(make<VariantNodeLink>(VariantNodeLinkProps{.spritelink_factory = spritelink_factory,
                                                                          .dependencies = link.dependencies,
                                                                          .from = link.from,
                                                                          .to = link.to,
                                                                          .world_center = link.world_center,
                                                                          .page_view_model = page_view_model,
                                                                          .visible = visible,
                                                                          .width = _linkWidth()}));
    }
}

AnchoredProps NodeProgressionSceneController::_labelProps(const NodeTopic& node_topic) {
    return {.automation_id = node_topic.uid, .world_top = node_topic.world_top, .world_left = node_topic.world_left};
}

// Splits a node over two trees: the group with its label goes to the anchored document, and a
// placeholder sprite in the same place goes to the sprite layer. The placeholder is also the
// group's press target, so the node can take a press before its label is drawn.
void NodeProgressionSceneController::_addLabelNodeGroup(const NodeTopic& node_topic, const std::string& sprite_template,
                                                        const Ref<BasicRenderable>& label,
                                                        std::function<void()> on_press) {
    // The box is known by the middles of its top and left edges, so its centre takes x from the
    // top and y from the left: (100, 50) and (60, 40) give (100, 40).
    const Vector3f top = node_topic.world_top.value_or(Vector3f());
    const Vector3f left = node_topic.world_left.value_or(Vector3f());
    const Ref<CompositeSpriteRenderable> placeholder = make<CompositeSpriteRenderable>(
        sprite_template, NodeProps{.world_center = Vector3f(top.x, left.y, top.z), .sort_order = 3});
    const Ref<NodeGroup> group = make<NodeGroup>(NodeGroupProps{.uid = node_topic.uid,
                                                                .view_model_facade = page_view_model,
                                                                .world_top = node_topic.world_top,
                                                                .world_left = node_topic.world_left,
                                                                .topic = label,
                                                                .press_target = placeholder,
                                                                .automation_id = node_topic.uid});
    node_groups[node_topic.uid] = group;
    anchored_rml_renderables[node_topic.uid] = group;
    sprite_nodes.push_back(placeholder);
    group->setupOnCursorPress(std::move(on_press));
    // The placeholder shows only until the label is first drawn.
    group->bindEvent(BasicRenderable::EVENT::UPDATE, [weak = Weak<CompositeSpriteRenderable>(placeholder)] {
        // The handler holds the placeholder weakly, so an update that comes after the sprite has
        // gone does nothing.
        if (const Ref<CompositeSpriteRenderable> sprite = weak.lock()) {
            sprite->setHide();
            sprite->update();
        }
    });
}

SizeF NodeProgressionSceneController::_getWindowSize() const {
    const SizeF window = ZRGraphics::getWindowSize();
    const double scale = DeviceConfig::getConfig().content_scale;
    return {window.w * scale, window.h * scale};
}

// Half the longer side of the scaled window: 1080 by 1920 gives 960.
double NodeProgressionSceneController::_getDeferrableSize() const {
    const SizeF window = _getWindowSize();
    return std::max(window.w, window.h) / 2;
}

// Defers what lies far from the camera's start, then loads the sprites into their own layer and
// the labels into the anchored document, which _startBackgroundRender must have loaded. Deferring
// comes before loading, so that a far node is already marked when the renderer receives it.
void NodeProgressionSceneController::_startDeferredMainContentRender() {
    const double reach = _getDeferrableSize();
    const Vector3f centre = last_camera_center.value_or(Vector3f());
    const auto deferIfFar = [&](const Ref<BasicRenderable>& renderable) {
        // The distance runs from the start position to the node's top edge. With a reach of 960, a
        // node exactly 960 away is not deferred, and neither is one without a position.
        if (const std::optional<Vector3f> top = renderable->getWorldTop(); top && distance(*top, centre) > reach)
            renderable->setDeferred(true);
    };
    for (const auto& [name, renderable] : anchored_rml_renderables)
        deferIfFar(renderable);
    for (const Ref<BasicRenderable>& node : sprite_nodes) {
        // A pooled node waits for the camera already, borrowing its composite only in view; deferred as well, it
        // would be looked at in every frame for as long as it stays far.
        const auto group = node.as<NodeGroup>();
        if (!(group && dynamic_cast<const CameraPoolable*>(group->topic().get())))
            deferIfFar(node);
    }

    InheritableNode::Children layer;
    for (const Ref<BasicRenderable>& node : sprite_nodes)
        layer.emplace_back(node);
    renderer->loadAll(Renderer::ID::ROOT,
                      {{"contents_layer", make<SpriteSceneLayerRenderable>(LayerProps{.index = 1}, std::move(layer))}});
    InheritableNode::Children labels;
    for (const auto& [name, renderable] : anchored_rml_renderables)
        labels.emplace_back(name, renderable);
    renderer->loadAll("anchored_document", labels);
}

// Asks ahead for the view models of nodes without a level, in the order of the topics, and gives
// up control between nodes. Nodes that have a level are passed over and not counted.
void NodeProgressionSceneController::_populateViewModelData() {
    if (!contents || !page_view_model)
        return;
    int counted = 0;
    // Walks a copy, because the contents may be replaced or dropped while the loop has yielded;
    // the page view model is checked again in each round for the same reason.
    for (const auto& [key, topic] : NodeTopics(contents->node_topics)) {
        if (!page_view_model)
            return;
        if (page_view_model->getNodeLevel(topic.uid) == 0) {
            const Ref<NodeViewModel> view_model = page_view_model->getNodeViewModel(topic.uid);
            // The first hidden or researchable node without a level ends the walk.
            if (view_model &&
                (view_model->group_state == GroupState::HIDDEN || view_model->research_state == NodeState::ENABLED))
                return;
            // Ten nodes without a level may pass; the eleventh ends the walk even when none of
            // them is hidden or researchable.
            if (++counted > 10)
                return;
        }
        if (_yieldPlayerControlCheckClose())
            return;
    }
}

// Goes through all topics without the early stop of _populateViewModelData. A forced update also
// redraws each node's group, and each view model may move the fog as the walk goes on.
void NodeProgressionSceneController::_fullPopulateViewModelData(bool force_update) {
    if (!contents)
        return;
    for (const auto& [key, topic] : NodeTopics(contents->node_topics)) {
        if (!page_view_model)
            return;
        const Ref<NodeViewModel> view_model = page_view_model->getNodeViewModel(topic.uid, force_update);
        if (force_update) {
            if (const auto group = node_groups.find(topic.uid); group != node_groups.end())
                group->second->trigger(BasicRenderable::EVENT::UPDATE);
        }
        updateOcclusion(view_model, OcclusionTarget{topic.world_top, topic.world_left});
        if (_yieldPlayerControlCheckClose())
            return;
    }
}

// Moves the fog up to a hidden node, and never down. Without a target it takes the box of the
// node's own group, and a node without a complete box is ignored.
void NodeProgressionSceneController::updateOcclusion(const Ref<NodeViewModel>& view_model,
                                                     std::optional<OcclusionTarget> target) {
    if (!view_model || view_model->group_state != GroupState::HIDDEN)
        return;
    if (!target) {
        const std::optional<NodeBoundaryEntry> own = _getNodeGroupLayoutBoundary({view_model->uid}).top;
        if (!own)
            return;
        target = own->target();
    }
    if (!target->world_top || !target->world_left)
        return;
    // World y grows upwards, so the larger value is the higher node. After hidden nodes at -300
    // and -200 the fog stands at -200, and one at -400 then changes nothing.
    if (!camera_bottom_y || target->world_top->y > *camera_bottom_y) {
        _occludeTarget(*target);
        camera_bottom_y = target->world_top->y;
    }
}

void NodeProgressionSceneController::_occludeTarget(const OcclusionTarget& target) {
    if (!target.world_top || !target.world_left)
        return;
    // Remembered even before occlusion_utils exists, so that a later _updateHeight can apply it.
    last_occluded_target = target;
    // The distance from the top to the left point is half the node's height, so the page ends
    // inside the hidden node and leaves a part of it in reach. With the top at 100 and the left at
    // 80, the scroll area ends at 64, or at 70 on a tablet, while the node itself reaches down to
    // 60.
    const double tease = DeviceConfig::isTablet() ? 1.5 : 1.8;
    const double top = target.world_top->y;
    const double bottom = top - (top - target.world_left->y) * tease;
    if (!occlusion_utils)
        return;
    // The new height keeps the top of the scroll area where it was. An open area with its bottom
    // at -1000 and a height of 1000 ends at 0; raising the bottom to -400 gives 1000 + 400 - 1000
    // = 400, which ends at 0 again.
    const ScrollGeometry& open = occlusion_utils->getOriginalViewArea();
    // The fog spans the page, so only its top is placed.
    occlusion_utils->occlude(
        target.world_top, std::nullopt,
        {.scroll_bottom = bottom, .scroll_height = open.scroll_height - bottom + open.scroll_bottom});
}

PageUpdateCallback NodeProgressionSceneController::_getOcclusionMethod() {
    return makePageUpdateCallback(guard([this] { defaultOcclusion(); }));
}

// Places the fog from the whole set of hidden nodes, where updateOcclusion looks at one node at a
// time. This is also the way by which the fog goes away again.
void NodeProgressionSceneController::defaultOcclusion() {
    if (!page_view_model)
        return;
    // The remembered target goes too, or the next _updateHeight would bring the fog back.
    const auto reset = [this] {
        if (occlusion_utils)
            occlusion_utils->reset();
        last_occluded_target.reset();
        camera_bottom_y.reset();
    };
    std::vector<std::string> hidden = page_view_model->getHiddenUids();
    if (hidden.empty())
        return reset();
    // A page that unlocks its nodes group by group may hold view models from before the latest
    // level. The groups are worked out again and the hidden view models rebuilt, and only then is
    // the list asked for a second time, as it may have become shorter or empty.
    if (auto* unlocking = dynamic_cast<UnlockingPageViewModel*>(page_view_model.get())) {
        unlocking->refreshUnlocks();
        unlocking->forceUpdateResearchViewModel(hidden);
        hidden = page_view_model->getHiddenUids();
        if (hidden.empty())
            return reset();
    }
    // Hidden nodes without a group or a complete box give no boundary, and the fog then stays
    // where it is.
    if (const std::optional<NodeBoundaryEntry> highest = _getNodeGroupLayoutBoundary(hidden).top)
        _occludeTarget(highest->target());
}

// Swaps the callback in a slot, runs the new one at once and then registers it for later changes.
// A null updater leaves the slot and its registration as they are.
void NodeProgressionSceneController::replaceUpdater(PageUpdateCallback& slot, PageUpdateCallback updater) {
    if (!updater)
        return;
    // Has to come before the slot is overwritten, which holds the callback needed to unregister.
    if (slot)
        _unregisterPageViewModelCallbacks(slot);
    slot = std::move(updater);
    // The copy keeps the callback alive while it runs, and makes sure that the one that ran is the
    // one registered, even if the run changes the slot.
    const PageUpdateCallback run = slot;
    (*run)();
    if (page_view_model)
        _registerPageViewModelCallbacks(run);
}

void NodeProgressionSceneController::_prepareUnlockEffect() {
    replaceUpdater(unlock_effect_update, _getUnlockEffectMethod());
}

void NodeProgressionSceneController::_prepareOcclusion() {
    replaceUpdater(occlusion_update, _getOcclusionMethod());
}

// Finds the outermost nodes among the given uids, measured by the middles of their top edges and
// not by their whole boxes. Unknown uids and groups without a complete box are skipped; when none
// is left, the boundary is empty and callers must check its entries.
NodeLayoutBoundary
NodeProgressionSceneController::_getNodeGroupLayoutBoundary(const std::vector<std::string>& uids) const {
    std::vector<NodeBoundaryEntry> entries;
    for (const std::string& uid : uids) {
        const auto group = node_groups.find(uid);
        if (group == node_groups.end() || !group->second->world_top || !group->second->world_left)
            continue;
        const Vector3f& top = *group->second->world_top;
        entries.push_back({top.x, top.y, uid, top, *group->second->world_left});
    }
    const auto bounds = collections::GetBounds(entries);
    if (!bounds)
        return {};
    return {bounds->top, bounds->bottom, bounds->left, bounds->right};
}

void NodeProgressionSceneController::_updateHeight() {
    if (!occlusion_utils || !contents)
        return;
    // The room goes to the top of the scroll area only: the camera sees no more than it did, so a view widened by
    // the offset would give the overlay half the room and cut as much off the bottom of the page.
    const Vector3f extra = _calculateOffset();
    // Starts from the unchanged geometry each time, so repeated calls do not add up: a height of
    // 1000 and an offset of 50 give 1050 after the second call as well.
    const ScrollGeometry& base = contents->scroller_info_without_offset;
    const Ref<CameraScroller> scroller = renderer ? renderer->getScroller() : nullptr;
    // Has to be asked before the area grows, because the old top is no longer the top afterwards.
    const bool atTop = scroller && scroller->showsTop();
    occlusion_utils->updateViewArea({.cam_width = base.cam_width,
                                     .cam_height = base.cam_height,
                                     .scroll_left = base.scroll_left,
                                     .scroll_bottom = base.scroll_bottom,
                                     .scroll_width = base.scroll_width,
                                     .scroll_height = base.scroll_height + extra.y});
    // The new view area knows nothing of the fog, so the last target is applied again on top of
    // it.
    if (last_occluded_target)
        _occludeTarget(*last_occluded_target);
    // A page seen from its top stays so, and its top moves out from under the grown overlay.
    if (atTop && last_camera_center)
        scroller->scrollTo(*last_camera_center);
}

// Sizes the overlay by the navigation scene's bar, and leaves it as it is when either the document
// or that scene is missing.
void NodeProgressionSceneController::_prepareOverlayDocument(const NodePageCategory& /*category*/) {
    const Ref<DocumentRenderable> overlay = overlayDocument();
    const Ref<rml::Document> document = overlay ? overlay->getDocument() : nullptr;
    const Ref<UINavScene> navigation = UINavScene::GetInstance();
    if (!document || !navigation)
        return;
    // The navigation scene measures its own top bar, which it only holds once loaded; a player who opens the tree
    // before the navigation scene ever showed would otherwise get the overlay laid out as if there were no bar at all.
    if (!navigation->isLoaded())
        navigation->load();
    navigation->updateDocumentDimension(document, NodeProgressionSceneControllerVariant::getHeightFactor());
}

Value NodeProgressionSceneController::getField(Key key) const {
    return key == "scope"_k ? scope : Object::getField(key);
}

// Brings the node's top edge to the camera's centre height and keeps the page centred sideways. An
// unknown uid, a node without a position or a page without a scroller is ignored.
void NodeProgressionSceneController::scrollToElement(std::string_view node_uid) {
    const auto group = node_groups.find(node_uid);
    if (group == node_groups.end() || !group->second->world_top || !bg_center || !renderer || !renderer->getScroller())
        return;
    renderer->getScroller()->scrollTo({bg_center->x, group->second->world_top->y, 0});
}

void NodeProgressionSceneController::_automationGoToNode(const Value& data) {
    scrollToElement(data["uid"_k].text());
}

// Without a page view model a node counts as having no level.
int NodeProgressionSceneController::_getNodeLevel(std::string_view node_uid) const {
    return page_view_model ? page_view_model->getNodeLevel(node_uid) : 0;
}

} // namespace veldrane
