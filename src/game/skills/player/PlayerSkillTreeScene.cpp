/*
 * Shows the player's skills as a tree with one tab per category, and lets other scenes lead to a
 * category or skill in it. A request from another scene is left in the shared Targets before the
 * scene switch; loading the prefab consumes its category, and loading the nodes consumes its skill
 * and callback. Opening a category stores category_uid first, because the background, the node
 * drawing and the top bar read it from there. While a page is shown, its skill updates come back
 * through update_callback and refresh models, nodes and bar. Ending the scene drops the observer,
 * the background script and whatever is left of the request.
 */
#include "game/skills/player/PlayerSkillTreeScene.h"

#include "base/Runtime.h"
#include "framework/core/tasks/TaskScheduler.h"
#include "framework/engine/Localizator.h"
#include "framework/render/prefabs/PrefabScript.h"
#include "framework/ui/views/TabViewModel.h"
#include "framework/ui/views/ViewModel.h"
#include "game/progression/skilltree/TreeTopBar.h"
#include "game/skills/BoundSkills.h"
#include "game/skills/PlayerSkillCategory.h"
#include "game/skills/player/PlayerSkillPages.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/scenegraph/graph/SpriteNode.h"

namespace veldrane {

namespace {

/// The first sprite of a named node of the prefab, and its size.
void findPatternSprite(const Ref<scenegraph::Node>& prefab, std::string_view name, Ref<scenegraph::Node>& node,
                       Ref<scenegraph::Sprite>& sprite, std::optional<SizeF>& size) {
    // All three outputs are overwritten even when nothing is found, so a newly loaded prefab
    // leaves no sprite or size of the previous one behind.
    node = prefab ? prefab->findNamedSubNode(name) : nullptr;
    const auto spriteNode = node.as<scenegraph::SpriteNode>();
    sprite = spriteNode ? spriteNode->getSprite() : nullptr;
    size = sprite ? std::optional(sprite->getDimensions()) : std::nullopt;
}

// The size is written back after the texture, so the sprite keeps the dimensions measured at
// prefab load however often the category changes.
void retextureKeepingSize(const Ref<scenegraph::Sprite>& sprite, const std::optional<SizeF>& size,
                          const std::string& texture) {
    if (!sprite)
        return;
    sprite->setTexture(texture);
    if (size)
        sprite->setDimensions(*size);
}

Ref<TreeTopBar> topBarOf(const Ref<ViewModel>& view) {
    return view ? view->view<TreeTopBar>() : nullptr;
}

} // namespace

void PlayerSkillTreeNode::update() {
    SkillTreeNode::update();
    const Ref<NodeViewModel> model = nodeViewModel;
    const auto skill = model.as<PlayerSkillViewModel>();
    // The ability look needs both its node and its sprite; if either is missing, the plain frame
    // stays visible even for an ability skill.
    const bool ability = skill && skill->is_ability_skill && abilityImgNode && abilitySprite;
    if (frameImgNode)
        frameImgNode->setVisible(!ability);
    if (abilityImgNode)
        abilityImgNode->setVisible(ability);
    if (!ability)
        return;
    // The lock is tested first, so a skill that is both locked and maxed wears the locked frame.
    const std::string frame = skill->isLocked()  ? "frame_ability_locked.png"
                              : skill->isMaxed() ? "frame_ability_max.png"
                                                 : "frame_ability.png";
    retexture(abilityImgNode, abilitySprite, abilitySpriteScale, frame);
}

// One instance held by the runtime rather than by the scene, so the static Open can fill it before
// the scene begins.
PlayerSkillTreeScene::Targets& PlayerSkillTreeScene::State() {
    return Runtime::get<Targets>();
}

PlayerSkillTreeScene::PlayerSkillTreeScene() : SkillTreeScene(std::string(SCENE_NAME)) {
    // Kept in a member because registering and unregistering must pass the same callback.
    update_callback = makePageUpdateCallback([this] { updateTreeForNewUnlocks(); });
}

void PlayerSkillTreeScene::Open(std::string_view category_uid, std::string_view skill_uid,
                                std::function<void()> goto_callback) {
    // The views are copied into strings because the task may run after the caller's text is gone.
    TaskScheduler::GetInstance().spawn(
        [category = std::string(category_uid), skill = std::string(skill_uid), callback = std::move(goto_callback)] {
            SceneManager& scenes = SceneManager::GetInstance();
            const Ref<SceneBase> active = scenes.getActiveScene();
            // Without an active scene the request is dropped and the callback is not called.
            if (!active)
                return;
            if (active->getName() == SCENE_NAME) {
                OpenCategory(category, skill);
            } else if (GetInstance()) {
                // The targets are written before the switch: the scene reads them while it loads,
                // and afterwards the active scene is the tree itself.
                State().PrevSceneName = active->getName();
                State().GotoCategory = category;
                State().GotoUid = skill;
                State().GotoCallback = callback;
                scenes.setActiveScene(std::string(SCENE_NAME));
            }
            TaskScheduler::GetInstance().yieldOnFrameTimeExceeded();
        },
        std::string(SCENE_NAME));
}

void PlayerSkillTreeScene::OpenCategory(std::string_view category_uid, std::string_view /*skill_uid*/) {
    const Ref<SceneBase> active = SceneManager::GetInstance().getActiveScene();
    if (!active || active->getName() != SCENE_NAME)
        return;
    const Ref<PlayerSkillTreeScene> tree = GetInstance();
    if (!tree)
        return;
    const PlayerSkillCategory* category = category_uid.empty() ? nullptr : PlayerSkillCategory::GetByUID(category_uid);
    if (!category) {
        const std::vector<const PlayerSkillCategory*> all = PlayerSkillCategory::GetAll();
        category = all.empty() ? nullptr : all.front();
    }
    if (category)
        tree->openCategory(category->uid());
}

void PlayerSkillTreeScene::onBeginScene() {
    SkillTreeScene::onBeginScene();
    _resetObserver = ZRNotificationCenter::GetInstance().addObserver(
        BoundPlayerSkill::RESET_POINTS_TRIGGERED,
        guard([this](const platform::Notification& notice) { onResetTriggered(notice); }));
    setTitle(std::string(kTitle));
}

void PlayerSkillTreeScene::onEndScene() {
    SkillTreeScene::onEndScene();
    killBgScript();
    _resetObserver.disconnect();
    // Comes last because getPrevSceneName reads this state; from here on it returns an empty name.
    State() = Targets();
}

void PlayerSkillTreeScene::onTreePrefabLoaded() {
    findPatternSprite(treePrefab, "research_bgpatternglow", bgGlowNode, bgGlowSprite, bgGlowDims);
    findPatternSprite(treePrefab, "research_bgpattern", bgPatternNode, bgPatternSprite, bgPatternDims);
    std::vector<Ref<TabViewModel>> tabs;
    for (const PlayerSkillCategory* category : PlayerSkillCategory::GetAll()) {
        const std::string uid = category->uid();
        // The handler holds its own copy of the uid, since the loop's string is gone by the time a
        // tab is chosen. The same uid identifies the tab for selectTab.
        tabs.push_back(make<TabViewModel>(localize(category->text("display_name"_k)), std::nullopt,
                                          guard([this, uid] { openCategory(uid); }), uid));
    }
    const Ref<TreeTopBar> bar = topBarOf(topBarView);
    if (bar)
        bar->addTabs(std::move(tabs));
    // Without a requested category the tree shows the one it showed last, or the first.
    std::string target = std::exchange(State().GotoCategory, {});
    // With no categories at all, category_uid is kept as it is; if that is empty too, no tab is
    // selected below.
    if (!PlayerSkillCategory::GetByUID(target))
        target = PlayerSkillCategory::GetByUID(category_uid) || PlayerSkillCategory::GetAll().empty()
                     ? category_uid
                     : PlayerSkillCategory::GetAll().front()->uid();
    if (bar && !target.empty())
        bar->selectTab(target);
}

void PlayerSkillTreeScene::openCategory(std::string_view uid) {
    // An unknown uid leaves the shown category and its page untouched.
    const PlayerSkillCategory* category = PlayerSkillCategory::GetByUID(uid);
    if (!category)
        return;
    category_uid = std::string(uid);
    setSkillSceneBg();
    // Asks for a listening page, as only such a page accepts the update callback that drawNodes
    // registers.
    updatePageViewModel(PlayerSkillPageViewModel::GetInstance(*category, nullptr, true));
    setSkillCategory();
}

void PlayerSkillTreeScene::drawNodes() {
    const PlayerSkillCategory* category = PlayerSkillCategory::GetByUID(category_uid);
    loadTreeFor(category ? PlayerSkillPage::GetByUID(category->text("page_ref"_k)) : nullptr, false);
    // Off, then on, so drawing the same page again leaves the callback registered once.
    _unregisterPageViewModelCallbacks(update_callback);
    _registerPageViewModelCallbacks(update_callback);
}

void PlayerSkillTreeScene::onNodesLoaded() {
    // Taken out of the state as it is read, so a later change of tab does not zoom to the old
    // skill again.
    if (const std::string uid = std::exchange(State().GotoUid, {}); !uid.empty())
        zoomToUid(uid);
    // Emptied before the call, so a callback that asks for another opening does not have its new
    // request wiped.
    if (const std::function<void()> callback = std::exchange(State().GotoCallback, nullptr))
        callback();
}

void PlayerSkillTreeScene::onNodeTap(const Ref<NodeViewModel>& view_model) {
    SkillTreeScene::onNodeTap(view_model);
    // A forced uid wins over the tapped node, for one tap only. Without either the uid is empty.
    const std::string uid = !State().ForceTapUid.empty() ? std::exchange(State().ForceTapUid, {})
                            : view_model                 ? view_model->uid
                                                         : std::string();
    PlayerSkillSceneVariant::OpenSkill(uid);
}

Ref<SkillTreeNodeBase> PlayerSkillTreeScene::createNode(const Ref<scenegraph::Node>& slot, const std::string& grid_key,
                                                        const Ref<NodeViewModel>& view_model) {
    return make<PlayerSkillTreeNode>(slot, grid_key, view_model);
}

void PlayerSkillTreeScene::updateTreeForNewUnlocks() {
    const auto page = page_view_model.as<PlayerSkillPageViewModel>();
    if (!page)
        return;
    // The models are evaluated first, because the nodes draw from them.
    page->updateAllNodeViewModels();
    updateNodes();
    setSkillCategory();
}

void PlayerSkillTreeScene::onResetTriggered(const platform::Notification& notification) {
    // A reset in another category leaves the edges on screen alone.
    if (notification.userInfo["category_uid"_k].text() == category_uid)
        resetAllEdges();
}

void PlayerSkillTreeScene::setSkillSceneBg() {
    // Every category other than combat gets the economy pattern and glow.
    const bool combat = category_uid == kCombatCategory;
    retextureKeepingSize(bgPatternSprite, bgPatternDims,
                         combat ? "research_bgpattern_combat.png" : "research_bgpattern_economy.png");
    retextureKeepingSize(bgGlowSprite, bgGlowDims,
                         combat ? "research_bgpattern_combat_glow.png" : "research_bgpattern_economy_glow.png");
    setSceneBg("skilltree_bg_default", "gold");
    // Before the prefab check, so the previous category's script ends even when no new one can
    // start.
    killBgScript();
    if (!treePrefab)
        return;
    bgScript = PrefabScript::Run(treePrefab, guard([this](PrefabScript& script) {
                                     script.playDrivenKey("background_fire");
                                     script.playDrivenKey("background_static");
                                     bgScript = nullptr;
                                 }));
}

void PlayerSkillTreeScene::killBgScript() {
    // The member is cleared before the kill, so a second call finds nothing to do.
    if (const Ref<PrefabScript> script = std::exchange(bgScript, nullptr))
        script->kill();
}

void PlayerSkillTreeScene::setSkillCategory() {
    if (const Ref<TreeTopBar> bar = topBarOf(topBarView))
        bar->setSkillCategory(category_uid);
}

void PlayerSkillTreeScene::_registerPageViewModelCallbacks(const PageUpdateCallback& callback) {
    if (const auto page = page_view_model.as<PlayerSkillPageViewModel>())
        page->registerAllSkillUpdate(callback);
}

void PlayerSkillTreeScene::_unregisterPageViewModelCallbacks(const PageUpdateCallback& callback) {
    if (const auto page = page_view_model.as<PlayerSkillPageViewModel>())
        page->unregisterAllSkillUpdate(callback);
}

// The uid's class decides the target: a category uid gives a category and no skill, a skill uid
// gives the skill and its owning category, and any other uid leaves both empty, so the tree picks
// the category itself.
void PlayerSkillGotoDestination::go(std::string_view uid, const Value& /*params*/, OnFinish onFinish) {
    std::string category;
    std::string skill;
    const std::string_view kind = StaticData::GetClassnameByUid(uid);
    if (kind == "PlayerSkillCategory") {
        category = std::string(uid);
    } else if (kind == "PlayerSkill") {
        if (const PlayerSkill* found = PlayerSkill::GetByUID(uid)) {
            skill = found->uid();
            const PlayerSkillCategory* owner = found->getSkillCategory();
            category = owner ? owner->uid() : std::string();
        }
    }
    PlayerSkillTreeScene::Open(category, skill, std::move(onFinish));
}

bool PlayerSkillGotoDestination::canAccess(std::string_view uid) const {
    return uid == kGenericUid || PlayerSkillCategory::GetByUID(uid) || PlayerSkill::GetByUID(uid);
}

// Answers for the same three kinds of uid that canAccess admits; only the generic one carries a
// description.
std::optional<GotoDestination::Info> PlayerSkillGotoDestination::destinationInfo(std::string_view uid) const {
    if (uid == kGenericUid)
        return Info{std::string(PAGENAME), std::string(DESC)};
    if (const PlayerSkillCategory* category = PlayerSkillCategory::GetByUID(uid))
        return Info{category->text("display_name"_k), {}};
    if (const PlayerSkill* skill = PlayerSkill::GetByUID(uid))
        return Info{skill->getName(), {}};
    return std::nullopt;
}

} // namespace veldrane
