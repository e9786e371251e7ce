// The hammer, the smoke and the animations of a building at which work goes on.

#include "framework/render/prefabs/PrefabLoader.h"
#include "game/buildings/model/Building.h"
#include "game/cityscene/buildings/RenderBuildingBase.h"
#include "game/cityscene/buildings/settings/RenderBuildingVariant.h"
#include "platform/scenegraph/graph/AnimatedSprite.h"

namespace veldrane {

namespace {

using namespace RenderBuildingConstructionVariant;

// Matches the whole uid, so a uid other than these two, even an empty one, gets the ordinary
// hammer.
std::string_view hammerFor(std::string_view uid) {
    if (uid == Building::kStrongholdUid)
        return "vfx_mesh_building_upgrade_hammer_large.qdpf";
    if (uid == Building::kBarracksUid)
        return "vfx_mesh_building_upgrade_hammer_medium.qdpf";
    return "vfx_mesh_building_upgrade_hammer.qdpf";
}

void detach(scenegraph::SpriteNode& node) {
    node.getSprite<scenegraph::AnimatedSprite>()->stop();
    node.removeFromParent();
}

} // namespace

void RenderBuildingBase::setConstructing(bool is_destruct, bool instant_destruct, const Ref<Node>& spriteLayer) {
    if (!_view)
        return;
    // Both flags are set before the calls below: updateUpgradeIcon reads constructing to hide the
    // arrow, and updateConstructing reads _upgradeAnimation to decide on the frame animations.
    // Instant destruction leaves constructing false, so it does not hide the arrow.
    _upgradeAnimation = true;
    constructing = !instant_destruct;
    updateUpgradeIcon();
    updateConstructing(is_destruct, instant_destruct, spriteLayer);
}

// Swaps the idle and damaged art for the state of the work. Only construction brings a hammer;
// destruction, instant or not, gets none.
void RenderBuildingBase::updateConstructing(bool is_destruct, bool instant_destruct, const Ref<Node>& spriteLayer) {
    removeState(State::ANIMATION);
    removeState(State::DAMAGED);
    if (is_destruct) {
        addState(instant_destruct ? State::INSTANT_DESTRUCTION : State::DESTRUCTION);
    } else {
        addState(State::CONSTRUCTION);
        newConstructionAnim(spriteLayer, hammerFor(uid));
    }
    updateConstructionEffectVariant(instant_destruct);
    // _upgradeAnimation stays set until removeConstruction, so a later call of this method alone
    // still brings the frames while the work lasts.
    if (_upgradeAnimation && !instant_destruct)
        addConstructionAnim();
}

// Undoes setConstructing. constructing is cleared first, since updateUpgradeIcon keeps the arrow
// hidden while it is set; killFX at the end takes the hammer as well as the emitters.
void RenderBuildingBase::removeConstruction() {
    constructing = false;
    updateUpgradeIcon();
    addState(State::ANIMATION);
    removeCompositeAnimation();
    refreshFromInstance();
    removeConstructionAnim();
    _upgradeAnimation = false;
    killFX();
}

void RenderBuildingBase::removeCompositeAnimation() {
    showOnly({}, {State::CONSTRUCTION, State::INSTANT_DESTRUCTION, State::DESTRUCTION});
}

// Lets the arrow return but leaves the states, hammer, emitters and frames for removeConstruction
// to clear.
void RenderBuildingBase::triggerInstantUpgradeEffect() {
    constructing = false;
    updateUpgradeIcon();
}

// The hammer

void RenderBuildingBase::newConstructionAnim(const Ref<Node>& layer, std::string_view hammerPrefab) {
    // The exchange tests and sets the flag in one step: of two calls in a row, the first finds
    // false and loads, the second finds true and returns. With a hammer already up, the flag is
    // not touched.
    if (_hammer || std::exchange(_hammerLoading, true))
        return;
    // The layer is held weakly, so a load in progress does not keep it alive; if it is gone by
    // then, showHammer gets null and adds the hammer to no parent.
    const auto onLoaded = [this, layer = Weak<Node>(layer)](const LoadedPrefab& loaded) {
        // Cleared even when the load brought no node, so that a later call can try again.
        _hammerLoading = false;
        if (loaded.node)
            showHammer(loaded.node, layer.lock());
    };
    PrefabLoader::LoadPrefab(_hammerLoad.guard(onLoaded), std::string(hammerPrefab));
}

void RenderBuildingBase::showHammer(const Ref<Node>& hammer, const Ref<Node>& layer) {
    _hammer = hammer;
    hammer->getPrefabComponent()->playDrivenKey("fire", scenegraph::PlayMode::Loop);
    if (layer)
        layer->addChild(hammer);
    hammer->setPosition(tilePosition);
    hammer->setScale({1, 1, 1});
}

// The loading flag is cleared along with the load, because a flag left set would make
// newConstructionAnim return early for the next hammer.
void RenderBuildingBase::removeHammer() {
    _hammerLoad.reset();
    _hammerLoading = false;
    if (_hammer)
        std::exchange(_hammer, nullptr)->removeFromParent();
}

// Particles

void RenderBuildingBase::setParticleContext(const Ref<scenegraph::ParticleContext>& context) {
    if (!_view)
        return;
    _emitterContainer.setParticleContext(context);
    _view->setParticleContext(context);
}

void RenderBuildingBase::updateConstructionEffectVariant(bool instant_destruct) {
    if (!kTileParams::kShowConstructionEffect)
        return;
    if (instant_destruct) {
        createEmitterForEffect(Effects::kTorchSmoke);
        createEmitterForEffect(Effects::kTorch);
    } else {
        createEmitterForEffect(Effects::kConstruction);
    }
}

void RenderBuildingBase::createEmitterForEffect(std::string_view effect) {
    _emitterContainer.createEmitterForEffect(std::string(effect), getPosition());
}

void RenderBuildingBase::killFX() {
    _emitterContainer.killAllFX();
    removeHammer();
}

// Frame animations

Vector3f RenderBuildingBase::getConstructionAnimPosition() const {
    return RenderBuildingVariant::GetConstructionAnimPosition(*StaticDataClass);
}

void RenderBuildingBase::createConstructionAnim() {
    _constructionNode = attachSprite(
        "constructing",
        {.filename = kTileParams::kAnim, .fps = 10, .position = getConstructionAnimPosition(), .order = 1});
}

void RenderBuildingBase::addConstructionAnim() {
    // The node doubles as the mark that the frames are up, so repeated calls add no second set.
    if (!kTileParams::kShowConstructionAnim || _constructionNode)
        return;
    createConstructionAnim();
    if (_constructingAnims.empty())
        _constructingAnims = attachAnimation(kConstructionAnims);
}

// Can be called with nothing attached: a null node is skipped and an empty list detaches nothing.
// Each exchange empties its member, so that addConstructionAnim can start afresh.
void RenderBuildingBase::removeConstructionAnim() {
    if (_constructionNode)
        detach(*std::exchange(_constructionNode, nullptr));
    detachAnimation(std::exchange(_constructingAnims, {}));
}

// Needs a view, as getViewImpl() is used without a test; attachAnimation and setConstructing
// return early when there is none. The caller keeps the returned node, which detach needs to take
// the sprite down.
Ref<scenegraph::SpriteNode> RenderBuildingBase::attachSprite(const std::string& name, const AnimationConfig& config) {
    const auto sprite = make<scenegraph::AnimatedSprite>();
    sprite->addAnimation(name, config.filename);
    sprite->setFrameRate(config.fps);
    sprite->setScale(config.scale);
    sprite->setPosition(config.position);
    sprite->play();

    const auto node = make<scenegraph::SpriteNode>(sprite);
    node->setSortOrder(config.order);
    getViewImpl()->addChild(node);
    return node;
}

RenderBuildingBase::AttachedAnimations RenderBuildingBase::attachAnimation(std::span<const AnimationConfig> configs) {
    if (!_view)
        return {};
    AttachedAnimations handle;
    for (const AnimationConfig& config : configs)
        handle.push_back(attachSprite("anim", config));
    return handle;
}

void RenderBuildingBase::detachAnimation(const AttachedAnimations& handle) {
    for (const Ref<scenegraph::SpriteNode>& node : handle)
        detach(*node);
}

} // namespace veldrane
