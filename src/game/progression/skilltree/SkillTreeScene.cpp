/*
 * Carries a tree scene from activation to end and passes input on to the tree it shows. Activation
 * loads the top bar and requests the tree prefab; when that arrives it goes into the terrain
 * layer, and a task then calls `onTreePrefabLoaded`. A page given to `updatePageViewModel`
 * replaces the running one and is laid out by `drawNodes`. `_active` and `_prefabRequest` tie a
 * late prefab to the current activation, and `onEndScene` stops the request, the page model and
 * the tasks.
 */
#include "game/progression/skilltree/SkillTreeScene.h"

#include "framework/core/tasks/TaskScheduler.h"
#include "framework/render/prefabs/PrefabScroller.h"
#include "framework/scene/SceneManager.h"
#include "framework/ui/views/PageView.h"
#include "framework/ui/views/ViewModel.h"
#include "game/hud/UIBottomBar.h"
#include "game/progression/model/NodeViewModel.h"
#include "game/progression/skilltree/TreeTopBar.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/input/Events.h"
#include "platform/scenegraph/graph/SpriteNode.h"
#include "platform/scenegraph/prefab/PrefabComponent.h"

namespace veldrane {

SkillTreeScene::SkillTreeScene(std::string name) : SpriteNavScene(std::move(name)) {
    terrainLayer = make<scenegraph::Layer>(scenegraph::LayerOptions{
        .sortMode = scenegraph::SortMode::BackToFrontZ, .order = 0, .blend = gfx::kAlphaBlend});
    addLayer(terrainLayer);
}

SkillTreeScene::~SkillTreeScene() = default;

void SkillTreeScene::onBeginScene() {
    SpriteNavScene::onBeginScene();
    _active = true;
    UIBottomBar::GetInstance().hide();
    _backClicked = ZRNotificationCenter::GetInstance().addObserver(TreeTopBar::kBackNotification,
                                                                   guard([this] { onBackPressed(); }));
    // `onEndScene` leaves the old prefab in the layer, so without this a second activation would
    // show two trees on top of each other.
    terrainLayer->removeAllChildren();
    loadOverlays();
    const std::string prefab = getBasePrefabName();
    // `_prefabRequest` holds a single id, so a request that is still open must be cancelled before
    // the new id overwrites it.
    if (_prefabRequest)
        PrefabLoader::CancelPrefabLoad(prefab, _prefabRequest);
    _prefabRequest = PrefabLoader::LoadPrefab(
        guard([this](const LoadedPrefab& loaded) { onTreePrefabArrived(loaded); }), prefab, {.saveInCache = true});
}

void SkillTreeScene::onTreePrefabArrived(const LoadedPrefab& prefab) {
    // Cleared before the early return too, so that `onEndScene` does not cancel a request that was
    // already answered.
    _prefabRequest = 0;
    // A prefab that arrives after the scene ended would sit in the layer of a scene that shows nothing.
    if (!prefab.node || !_active)
        return;
    treePrefab = prefab.node;
    treePrefabComponent = prefab.node->getPrefabComponent();
    terrainLayer->addChild(treePrefab);
    setUpPrefabScroller();
    bgImgNode = treePrefab->findNamedSubNode(kBackgroundNode);
    // If the background piece is no sprite node, the sprite and its size both stay empty and
    // `setSceneBg` leaves the image alone.
    const auto spriteNode = bgImgNode.as<scenegraph::SpriteNode>();
    bgImgSprite = spriteNode ? spriteNode->getSprite() : nullptr;
    bgImgSpriteDims = bgImgSprite ? std::optional(bgImgSprite->getDimensions()) : std::nullopt;
    // Spawned last, when the prefab, the scroller and the background are in place for the hook.
    // The tag is the one that `cleanUpTasksFor` uses in `onEndScene`.
    TaskScheduler::GetInstance().spawn(guard([this] { onTreePrefabLoaded(); }), std::string(GetName()));
}

void SkillTreeScene::onEndScene() {
    SpriteNavScene::onEndScene();
    _active = false;
    _backClicked.disconnect();
    if (_prefabRequest)
        PrefabLoader::CancelPrefabLoad(getBasePrefabName(), std::exchange(_prefabRequest, 0));
    // Emptying the member also matters for the next activation: with no current model,
    // `updatePageViewModel` draws the page even if its id is the same as before.
    if (const Ref<NodePageViewModel> model = std::exchange(page_view_model, nullptr)) {
        model->stop();
        model->cleanup();
    }
    if (const Ref<ViewModel> bar = std::exchange(topBarView, nullptr))
        bar->close();
    TaskScheduler::GetInstance().cleanUpTasksFor(GetName());
    cancelTreeLoad();
}

bool SkillTreeScene::updatePageViewModel(const Ref<NodePageViewModel>& model) {
    // `model` must not be null. Equal ids count as the same page even when the objects differ.
    if (page_view_model && page_view_model->getId() == model->getId())
        return false;
    allNodesInPrefab.clear();
    // The new model is stored first, then the old one is stopped, and only then does the new one
    // start, so `drawNodes` already finds it running.
    if (const Ref<NodePageViewModel> old = std::exchange(page_view_model, model)) {
        old->stop();
        old->cleanup();
    }
    page_view_model->start();
    drawNodes();
    return true;
}

bool SkillTreeScene::onBackPressed() {
    // While something is stacked on the tree, back closes that and stays in the scene. Only with
    // an empty stack does it leave for the previous scene, or for the default one when no previous
    // scene is named.
    if (getStackSize() > 0) {
        SpriteNavScene::onBackPressed();
        return false;
    }
    std::string previous = getPrevSceneName();
    if (previous.empty())
        previous = SceneManager::GetDefaultSceneName().value_or("");
    if (!previous.empty())
        SceneManager::GetInstance().setActiveScene(previous, true);
    return false;
}

void SkillTreeScene::onNodeTap(const Ref<NodeViewModel>& /*view_model*/) {
    removeNodePointer();
}

void SkillTreeScene::loadOverlays() {
    topBarView = PageView::Load(kTopBarView);
}

void SkillTreeScene::setTitle(const std::string& title_key) {
    if (topBarView) {
        if (const auto bar = topBarView->view<TreeTopBar>())
            bar->setTitle(title_key);
    }
}

void SkillTreeScene::setSceneBg(const std::string& image, const std::string& vfx_drivenkey) {
    if (treePrefabComponent) {
        // The default key plays first, so the page's own key acts on top of it and not on what an
        // earlier page left.
        treePrefabComponent->playDrivenKey("background_default");
        treePrefabComponent->playDrivenKey(vfx_drivenkey);
    }
    if (!bgImgSprite)
        return;
    bgImgSprite->setTexture(image);
    // The size recorded at arrival is set again after the texture, which keeps images of other
    // dimensions in the same frame.
    if (bgImgSpriteDims)
        bgImgSprite->setDimensions(*bgImgSpriteDims);
}

void SkillTreeScene::removeNodePointer() {
    if (node_with_pointer)
        node_with_pointer->removePointer();
}

void SkillTreeScene::cancelTreeLoad() {
    tree_loader_task.cancel();
    tree_loader_task = {};
}

void SkillTreeScene::onUpdate(double dt) {
    SpriteNavScene::onUpdate(dt);
    if (scroller)
        scroller->onUpdate(dt);
}

void SkillTreeScene::onCursorPress(const input::Cursor& cursor) {
    SpriteNavScene::onCursorPress(cursor);
    // Walks a copy, because a tap handler may rebuild `nodes`; the copy also keeps the tapped node
    // alive during the call. The first touched node in row and column order takes the tap.
    for (const auto& [row, columns] : std::map(nodes)) {
        for (const auto& [column, node] : columns) {
            if (!node->getViewModel() || !node->isTouched(*getCamera(), cursor.changedLocation))
                continue;
            onNodeTap(node->getViewModel());
            return;
        }
    }
}

void SkillTreeScene::onCursorAdd(const input::Cursor& cursor) {
    SpriteNavScene::onCursorAdd(cursor);
    if (scroller)
        scroller->onCursorAdd(cursor);
}

void SkillTreeScene::onCursorRemove(const input::Cursor& cursor) {
    SpriteNavScene::onCursorRemove(cursor);
    if (scroller)
        scroller->onCursorRemove(cursor);
}

void SkillTreeScene::onCursorMove(const input::Cursor& cursor) {
    SpriteNavScene::onCursorMove(cursor);
    if (scroller)
        scroller->onCursorMove(cursor);
}

void SkillTreeScene::onCursorDown(const input::Cursor& cursor) {
    SpriteNavScene::onCursorDown(cursor);
    if (scroller)
        scroller->onCursorDown(cursor);
}

void SkillTreeScene::onCursorUp(const input::Cursor& cursor) {
    SpriteNavScene::onCursorUp(cursor);
    if (scroller)
        scroller->onCursorUp(cursor);
}

} // namespace veldrane
