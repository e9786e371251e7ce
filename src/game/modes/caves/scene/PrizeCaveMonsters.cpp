/*
 * Keeps two stacks, the monsters shown and the slices of background behind them, and derives the
 * place and size of both from one base scale. showMonster adds a node and its state, the hit
 * methods animate the newest one, and updateMonster fades, moves and drops them frame by frame.
 * startMonster lowers bg_focus_offset, which shrinks the base scale; updateBackground then grows
 * it back, and that growth is the zoom. monsterStates is one flat list over the layers, oldest
 * first, in the order of the monster nodes, so adding or removing a node has to do the same to the
 * list.
 */
#include "base/Log.h"
#include "base/Random.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/engine/Font.h"
#include "framework/engine/audio/AudioEngine.h"
#include "framework/engine/audio/Sounds.h"
#include "framework/ui/documents/UIDocument.h"
#include "game/modes/caves/model/EmpireDungeon.h"
#include "game/modes/caves/model/PrizeCave.h"
#include "game/modes/caves/scene/PrizeCaveHUDWeapon.h"
#include "game/modes/caves/scene/PrizeCaveSceneBase.h"
#include "game/modes/caves/scene/PrizeCaveSceneVariant.h"
#include "platform/app/ZRTimer.h"
#include "platform/scenegraph/graph/AnimatedSprite.h"
#include "platform/scenegraph/graph/Layer.h"
#include "platform/scenegraph/graph/SpriteNode.h"
#include "platform/scenegraph/graph/TextNode.h"
#include "platform/scenegraph/mesh/AnimatedMeshActor.h"
#include "platform/scenegraph/mesh/Light.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// How the cave scene shows its monsters: built from their definitions, animated, slid in, faded and replaced, and
// the tunnel of background slices that zooms towards the next one.

namespace veldrane {
namespace {

constexpr int kMonsterLayerOrder = 16;
constexpr double kSpriteFrameRate = 15;
constexpr double kMeshFrameRate = 30;
constexpr std::string_view kMonsterNode = "monster";
constexpr std::string_view kMonster3DNode = "monster3D";
constexpr std::string_view kHitNode = "hit";

Ref<EmpireDungeon> model() {
    return EmpireDungeon::current();
}

// Without a model the mode counts as basic. High roller and ultimate attack both answer false, so
// they share the high roller art wherever this decides.
bool basicMode() {
    const Ref<EmpireDungeon> cave = model();
    return !cave || cave->inBasicMode();
}

/// The definition's image of a state, in the art of the mode.
std::string stateImage(const PrizeCaveMonster& monster, std::string_view state) {
    return monster.text(Key(PrizeCaveSceneBase::GetHighRollerPrefix() + std::string(state) + "_image"));
}

/// Each depth level owns three slots: background, fog, monster.
int slotOrder(int level, int slot) {
    // Level 2 has 6, 7 and 8, so its monsters come out above its own background and below the
    // background of level 3, which is 9.
    return level * 3 + slot;
}

ColorB withAlpha(ColorB color, double alpha) {
    color.a = std::clamp(alpha, 0.0, 255.0);
    return color;
}

// The fade has no counter of its own: updateMonster reads the alpha back from the node, on a scale
// of 0 to 255, and steps it. A node with neither kind of monster counts as faded out.
double nodeAlpha(const Ref<scenegraph::Node>& monsterNode) {
    if (const Ref<scenegraph::Sprite> sprite = PrizeCaveSceneBase::GetMonsterSprite(monsterNode))
        return sprite->getTint().a;
    if (const Ref<scenegraph::Node> actor = PrizeCaveSceneBase::GetMonster3DSprite(monsterNode))
        return actor->getColor().a;
    return 0;
}

} // namespace

const PrizeCaveSceneBase::Measures& PrizeCaveSceneBase::measures() {
    struct Fixed {
        Fixed() {
            const PrizeCaveSceneVariant& variant = PrizeCaveSceneVariant::Get();
            Measures& m = value;
            // The screen's values come first, and monster_scale before the chest pile and text
            // measures that are derived from it. With top 100, bot 60 and S 2, pc_center is -40:
            // half the difference of the two margins, scaled.
            m.S = getScreenScale();
            m.W = getScreenSize().w;
            m.H = getScreenSize().h;
            m.pc_center = (variant.bot - variant.top) * m.S / 2;
            m.pc_width = m.W * m.S;
            m.pc_height = (m.H - variant.top - variant.bot) * m.S;
            m.monster_scale = variant.monster_base_scale * m.S;
            m.hit_scale = variant.hit_base_scale * m.S;
            m.chest_pile_scale = m.monster_scale * variant.chest_pile_ratio;
            m.monster_offset = variant.monster_offset * m.S;
            m.cave_offset = 50 * m.S;
            m.monster_text_offset = 50 * m.monster_scale;
            m.chest_pile_offset = variant.chest_pile_offset * m.S;
            m.walk_height = 30 * m.S;
            m.background_scale = 1.0 * m.S;
            m.bg_scale_threshold = 2.1 * m.S;
            m.reward_height = 92 * m.S * m.S;
        }
        Measures value;
    };
    return Runtime::get<Fixed>().value;
}

// Hits.

void PrizeCaveSceneBase::PlayAttackSound() {
    const PrizeCaveSceneVariant& variant = PrizeCaveSceneVariant::Get();
    const bool onHud = GameFeatureProvince::isActive("DungeonHUDWeaponFeature");
    const Ref<EmpireDungeon> cave = model();
    const int mode = cave ? cave->getDungeonMode() : EmpireDungeon::kBasic;
    const SoundEntry& sounds =
        mode == EmpireDungeon::kHighRoller       ? (onHud ? variant.caveHrAttacksOnHud : variant.caveHrAttacks)
        : mode == EmpireDungeon::kUltimateAttack ? (onHud ? variant.caveUaAttacksOnHud : variant.caveUaAttacks)
                                                 : (onHud ? variant.caveAttacksOnHud : variant.caveAttacks);
    if (sounds)
        AudioEngine::GetInstance().playSound(sounds);
}

std::string PrizeCaveSceneBase::GetMonsterHitSpriteName(const PrizeCaveMonster& monster) {
    const bool onHud = GameFeatureProvince::isActive("DungeonHUDWeaponFeature");
    const Ref<EmpireDungeon> cave = model();
    const int mode = cave ? cave->getDungeonMode() : EmpireDungeon::kBasic;
    const std::string_view field = mode == EmpireDungeon::kHighRoller ? (onHud ? "hr_hit_on_hud_image" : "hr_hit_image")
                                   : mode == EmpireDungeon::kUltimateAttack
                                       ? (onHud ? "ua_hit_on_hud_image" : "ua_hit_image")
                                       : (onHud ? "hit_on_hud_image" : "hit_image");
    const std::string name = monster.text(Key(field));
    return name.empty() ? "cave_cuts" : name;
}

// Starts the three parts of a hit, each of which can be missing: the effect over the monster, the
// gun, and the monster's own animation. endDamage takes back the first and decides what follows
// the last.
void PrizeCaveSceneBase::startDamage() {
    if (const Ref<scenegraph::SpriteNode> hit = getHitSpriteNode()) {
        if (!PrizeCaveSceneVariant::Get().disable_rotate_hit_animation)
            hit->setRotation(Quaternion({0, 0, 1}, Random::GetInstance().integer(0, 360) * std::numbers::pi / 180));
        hit->setVisible(true);
        if (const Ref<scenegraph::AnimatedSprite> sprite = getHitSprite()) {
            sprite->setLoop(false);
            sprite->play("default");
        }
    }
    if (HUDWeapon)
        HUDWeapon->attack();
    startMonsterAnimation("damaged", false);
}

void PrizeCaveSceneBase::endDamage() {
    if (const Ref<scenegraph::SpriteNode> hit = getHitSpriteNode()) {
        hit->setVisible(false);
        if (const Ref<scenegraph::AnimatedSprite> sprite = getHitSprite())
            sprite->stop();
    }
    MonsterState* state = getMonsterState();
    if (!getMonsterSceneNode() || !state)
        return;
    if (PrizeCaveSceneVariant::Get().death_per_hit || go_to_next_monster) {
        if (const SoundEntry& death = PrizeCaveSceneVariant::Get().caveMonsterDeath)
            AudioEngine::GetInstance().playSound(death);
        // A monster already dying keeps its animation and its timer; another hit that ends in the
        // meantime would otherwise start both again. startMonsterAnimation does not record the
        // state, so it is written here, and updateMonster reads it to advance the monster's way
        // out.
        if (state->animation != "death") {
            startMonsterAnimation("death", false);
            state->animation = "death";
            oneShot(&PrizeCaveSceneBase::death_timer, death_time, &PrizeCaveSceneBase::endDeath);
        }
    } else {
        startMonsterAnimation("idle", true);
    }
}

void PrizeCaveSceneBase::endDeath() {
    cancelDeathTimer();
    AudioEngine::GetInstance().playSound(Sounds::caveKill);
}

// Monster nodes.

Ref<scenegraph::Layer> PrizeCaveSceneBase::getMonsterLayer() const {
    return monsterLayers.empty() ? nullptr : monsterLayers.back();
}

Ref<scenegraph::Node> PrizeCaveSceneBase::getMonsterSceneNode(const Ref<scenegraph::Layer>& layer) const {
    const Ref<scenegraph::Layer> of = layer ? layer : getMonsterLayer();
    const Ref<scenegraph::Node> monsters = of ? of->getChildByName("monsters") : nullptr;
    return monsters && !monsters->getChildren().empty() ? monsters->getChildren().back() : nullptr;
}

// Belongs to the node that getMonsterSceneNode returns for the newest layer. The pointer goes into
// a vector, so it must not be kept across a call that adds or drops monsters.
PrizeCaveSceneBase::MonsterState* PrizeCaveSceneBase::getMonsterState() {
    return monsterStates.empty() ? nullptr : &monsterStates.back();
}

Ref<scenegraph::SpriteNode> PrizeCaveSceneBase::getHitSpriteNode() const {
    const Ref<scenegraph::Node> monster = getMonsterSceneNode();
    return monster ? monster->getChildByName(kHitNode).as<scenegraph::SpriteNode>() : nullptr;
}

Ref<scenegraph::AnimatedSprite> PrizeCaveSceneBase::getHitSprite() const {
    const Ref<scenegraph::SpriteNode> hit = getHitSpriteNode();
    return hit ? hit->getSprite<scenegraph::AnimatedSprite>() : nullptr;
}

Ref<scenegraph::Sprite> PrizeCaveSceneBase::GetMonsterSprite(const Ref<scenegraph::Node>& monsterNode) {
    const Ref<scenegraph::Node> child = monsterNode ? monsterNode->getChildByName(kMonsterNode) : nullptr;
    const Ref<scenegraph::SpriteNode> node = child.as<scenegraph::SpriteNode>();
    return node ? node->getSprite() : nullptr;
}

Ref<scenegraph::Node> PrizeCaveSceneBase::GetMonster3DSprite(const Ref<scenegraph::Node>& monsterNode) {
    return monsterNode ? monsterNode->getChildByName(kMonster3DNode) : nullptr;
}

// Each digit 1 in the name gives way to the set's number: "wolf1_idle" with set 3 is "wolf3_idle".
// The loop reads the original name, so the 1 of set 12 is not replaced again.
std::string PrizeCaveSceneBase::GetImageSetName(const std::string& name, std::optional<int> set) {
    if (name.empty() || !set)
        return name;
    std::string named;
    for (const char c : name)
        named += c == '1' ? std::to_string(*set) : std::string(1, c);
    return named;
}

std::string PrizeCaveSceneBase::GetHighRollerPrefix() {
    return basicMode() ? "" : std::string(kHighRollerPrefix);
}

// Takes 0 to 1, while sprites and setNodeAlpha use 0 to 255; the callers convert.
void PrizeCaveSceneBase::Set3DSpriteAlpha(const Ref<scenegraph::Node>& actor, double alpha) {
    if (actor)
        actor->setColor(withAlpha(actor->getColor(), alpha * 255));
}

void PrizeCaveSceneBase::Set3DSpriteAnimation(const Ref<scenegraph::Node>& actor, std::string_view state, bool loop) {
    const Ref<scenegraph::AnimatedMeshActor> mesh = actor.as<scenegraph::AnimatedMeshActor>();
    if (!mesh)
        return;
    // The slot names match those that showMonster gives the actor's animations; a state other than
    // idle or damaged falls to the death slot.
    const std::string slot = state == "idle" ? "0" : state == "damaged" ? "1" : "2";
    // Only the idle animation gives way at once; the others wait for the one that plays.
    const bool now = mesh->getCurrentAnimation().empty() || mesh->getCurrentAnimation() == "0";
    mesh->play(slot, {.loop = loop, .framesPerSecond = kMeshFrameRate, .queued = !now});
}

void PrizeCaveSceneBase::InitMonsterLighting(const Ref<scenegraph::Node>& actor) {
    const Ref<scenegraph::MeshActor> mesh = actor.as<scenegraph::MeshActor>();
    if (!mesh)
        return;
    const auto light0 = make<scenegraph::Light>("Light0", 0);
    light0->direction = Vector3f{0, -1, -1}.normalize();
    light0->diffuse = {0.5, 0.5, 0.5, 0};
    light0->ambient = {0.3, 0.3, 0.3, 0};
    light0->specular = {0, 0, 0, 0};
    const auto light1 = make<scenegraph::Light>("Light1", 1);
    light1->diffuse = {1.8, 1.8, 1.8, 0};
    light1->specular = {0, 0, 0, 0.8};
    light1->direction = Vector3f{0.1, -1, 0}.normalize();
    mesh->addLight(light0);
    mesh->addLight(light1);
}

// Works down to the leaves. The 3D actor is caught by name before its children are looked at, and
// its alpha is converted: 51 becomes 0.2. Another node with children passes the alpha on without
// being changed itself.
void PrizeCaveSceneBase::setNodeAlpha(const Ref<scenegraph::Node>& node, double alpha) {
    if (!node)
        return;
    for (const Ref<scenegraph::Node>& child : node->getChildren()) {
        if (child->getName() == kMonster3DNode)
            Set3DSpriteAlpha(child, alpha / 255);
        else if (!child->getChildren().empty())
            setNodeAlpha(child, alpha);
        else if (const Ref<scenegraph::SpriteNode> sprite = child.as<scenegraph::SpriteNode>())
            SetSpriteAlpha(sprite->getSprite(), alpha);
        else
            SetTextAlpha(child.as<scenegraph::TextNode>(), alpha);
    }
}

// Acts on the newest monster only, and how depends on its image type: a 3D actor plays a slot, a
// png swaps its texture and so has nothing to loop, and the rest play a named animation. It leaves
// the animation field of the state alone.
void PrizeCaveSceneBase::startMonsterAnimation(std::string_view state, bool loop) {
    const Ref<scenegraph::Node> node = getMonsterSceneNode();
    MonsterState* current = getMonsterState();
    if (!node || !current || !current->data)
        return;
    const std::string type = current->data->image_type();
    if (type == "3D") {
        Set3DSpriteAnimation(GetMonster3DSprite(node), state, loop);
    } else if (type == "png") {
        if (const Ref<scenegraph::Sprite> sprite = GetMonsterSprite(node))
            sprite->setTexture(GetImageSetName(stateImage(*current->data, state), current->set) + ".png");
    } else {
        setSpriteAnimation(GetMonsterSprite(node).as<scenegraph::AnimatedSprite>(), state, loop);
    }
}

// Adds a monster on top of the previous ones without taking those away; updateMonster fades them
// out. An unknown uid is logged and leaves the scene as it was.
void PrizeCaveSceneBase::showMonster() {
    const PrizeCaveMonster* data = PrizeCaveMonster::GetByUID(monster_uid);
    if (!data) {
        log::error("Monster data nil in showMonster() uid = %s", monster_uid.empty() ? "nil" : monster_uid);
        return;
    }
    const Measures& m = measures();
    const PrizeCaveSceneVariant& variant = PrizeCaveSceneVariant::Get();
    const bool basic = basicMode();
    // A next monster gets a layer of its own, deeper in the tunnel; otherwise the new one joins
    // the layer of the monster it replaces. HideChestPile has to run before the push, while
    // getMonsterLayer still gives the old layer.
    if (monsterLayers.empty() || go_to_next_monster) {
        HideChestPile(getMonsterLayer());
        const auto layer = make<scenegraph::Layer>(
            scenegraph::LayerOptions{.sortMode = scenegraph::SortMode::BackToFrontZ, .order = kMonsterLayerOrder});
        addLayer(layer);
        monsterLayers.push_back(layer);
        const std::string pile = data->text(basic ? "chest_pile"_k : "hr_chest_pile"_k);
        const auto pileNode = make<scenegraph::SpriteNode>(make<scenegraph::Sprite>(pile.empty() ? "" : pile + ".png"));
        pileNode->setName("chest_pile");
        pileNode->setSortOrder(1);
        pileNode->setScale({m.chest_pile_scale, m.chest_pile_scale, 1});
        pileNode->setVisible(!pile.empty());
        layer->addChild(pileNode);
        const auto monsters = make<scenegraph::Node>("monsters");
        monsters->setSortOrder(2);
        layer->addChild(monsters);
    }
    const Ref<scenegraph::Node> monsters = getMonsterLayer()->getChildByName("monsters");
    const auto monsterNode = make<scenegraph::Node>();
    // Counted before the node is added, so the first gets 0 and a later one is drawn above those
    // before it.
    monsterNode->setSortOrder(static_cast<double>(monsters->getChildren().size()));
    monsters->addChild(monsterNode);

    MonsterState state{.data = data};
    if (variant.slide_monster) {
        Random& dice = Random::GetInstance();
        // Three equal chances: 1 in 3 for the first, then half of the remaining two thirds for
        // each of the others.
        state.direction = dice.integer(1, 3) == 1 ? "up" : dice.integer(1, 2) == 1 ? "left" : "right";
        state.location = dice.integer(1, 3) == 1 ? "center" : dice.integer(1, 2) == 1 ? "left" : "right";
        if (variant.caveMonsterEnter)
            AudioEngine::GetInstance().playSound(variant.caveMonsterEnter);
    }
    const std::optional<int> sets = data->optionalInteger(basic ? "image_sets"_k : "hr_image_sets"_k);
    if (sets && *sets > 0)
        state.set = Random::GetInstance().integer(1, *sets);

    double scale = m.monster_scale;
    // Fits the monster to the play area's proportions: 900 high and 1200 wide gives a factor of
    // 0.75. The check on the width keeps the division from a divisor of 0.
    if (variant.scale_monster_with_height && m.pc_width > 0)
        scale *= m.pc_height / m.pc_width;
    const std::string type = data->image_type();
    if (type == "3D") {
        const auto actor = make<scenegraph::AnimatedMeshActor>(std::string(kMonster3DNode), data->mesh() + ".cqddm");
        actor->addAnimation("0", data->text("idle_image"_k) + ".cqdsk");
        actor->addAnimation("1", data->text("damaged_image"_k) + ".cqdsk");
        actor->addAnimation("2", data->text("death_image"_k) + ".cqdsk");
        actor->programs() = {.main = "normalmappedwsl.prog", .shadow = "projected_shadow.prog"};
        InitMonsterLighting(actor);
        const double size = data->node_scale().value_or(0.5) * scale;
        actor->setScale({size, size, size});
        actor->setRotation(Quaternion({1, 0, 0}, 0.05 * std::numbers::pi));
        actor->setSortOrder(2);
        // Starts transparent; updateMonster raises the alpha of the newest monster, as it does for
        // the sprites below.
        actor->setColor(withAlpha(actor->getColor(), 0));
        monsterNode->addChild(actor);
    } else {
        Ref<scenegraph::Sprite> sprite;
        if (type == "png") {
            sprite = make<scenegraph::Sprite>(GetImageSetName(stateImage(*data, "idle"), state.set) + ".png");
        } else {
            const auto animated = make<scenegraph::AnimatedSprite>();
            animated->setFrameRate(kSpriteFrameRate);
            for (const std::string_view name : {"idle", "death", "damaged"})
                animated->addAnimation(std::string(name), stateImage(*data, name) + ".xml");
            sprite = animated;
        }
        sprite->setTint(withAlpha(sprite->getTint(), 0));
        const auto spriteNode = make<scenegraph::SpriteNode>(sprite);
        spriteNode->setName(std::string(kMonsterNode));
        spriteNode->setScale({scale, scale, 1});
        spriteNode->setSortOrder(2);
        monsterNode->addChild(spriteNode);
    }
    const auto hitSprite = make<scenegraph::AnimatedSprite>();
    hitSprite->setFrameRate(kSpriteFrameRate);
    hitSprite->addAnimation("default", GetMonsterHitSpriteName(*data) + ".xml");
    const auto hitNode = make<scenegraph::SpriteNode>(hitSprite);
    hitNode->setName(std::string(kHitNode));
    hitNode->setScale({m.hit_scale, m.hit_scale, 1});
    hitNode->setSortOrder(3);
    hitNode->setVisible(false);
    monsterNode->addChild(hitNode);

    // Until this push the newest state is still the previous monster's, while the newest node is
    // already the new one. startMonsterAnimation looks up both, so it can only run once they match
    // and the node has its children.
    monsterStates.push_back(state);
    startMonsterAnimation("idle", true);
    updateCave();
    updateRunBar();
    updateHealthBar();
    checkMonsterText();
    callScript(top_section, "updateForMonster", monster_uid);
    callScript(bot_section, "updateForMonster", monster_uid);
    resizeMonsterToBackground();
}

void PrizeCaveSceneBase::startMonster() {
    updateCave();
    go_to_next_run = false;
    updateRunBar();
    // Lowering the offset by 2 divides the base scale by 4, while the layer that showMonster adds
    // multiplies the older ones by 4. With such a change nothing jumps, and only the growth in
    // updateBackground moves them.
    bg_focus_offset -= measures().bg_focus_index_change;
    walking = true;
    walkingSteps = measures().walk_steps;
    walkingDelay = 0;
    // go_to_next_monster must still be set while this runs, or the monster would join the old
    // layer; it is cleared right after.
    showMonster();
    go_to_next_monster = false;
    updateHealthBar();
}

void PrizeCaveSceneBase::updateWalk(double dt) {
    const Ref<scenegraph::Camera> camera = getCamera();
    const Measures& m = measures();
    Vector3f position = camera->getPosition();
    const double before = position.y;
    const double step = m.walk_height > 0 ? dt / walk_time * m.walk_height : 0;
    if (walking) {
        position.y = std::min(position.y + step, m.walk_height);
        if (position.y >= m.walk_height) {
            walking = false;
            // A step is counted at its top, so after the last one the camera still comes down.
            --walkingSteps;
        }
    } else if (position.y > 0) {
        position.y = std::max(position.y - step, 0.0);
    } else if (walkingSteps > 0 && walkingDelay < walk_delay) {
        walkingDelay += dt;
    } else if (walkingSteps > 0) {
        walking = true;
        walkingDelay = 0;
        if (walkingSteps == 1)
            AudioEngine::GetInstance().playSound(Sounds::caveWalk);
    }
    camera->setPosition(position);
    const double moved = position.y - before;
    if (moved == 0)
        return;
    // The vignette and the monster text stay still on the screen.
    for (const Ref<scenegraph::SpriteNode>& half : vignettes) {
        Vector3f at = half->getPosition();
        at.y += moved;
        half->setPosition(at);
    }
    if (monsterText) {
        Vector3f at = monsterText->getPosition();
        at.y += moved;
        monsterText->setPosition(at);
    }
}

void PrizeCaveSceneBase::updateMonster(double dt) {
    // May drop layers and their states, so it comes before the reference to the newest state is
    // taken; dropSpentMonsters, which erases from the same vector, comes after its last use.
    resizeMonsterToBackground();
    if (monsterStates.empty())
        return;
    MonsterState& current = monsterStates.back();
    // Runs down to 0 at 2 per second, so a full 1 takes half a second. Unless a chest is showing,
    // a dying monster gets the same amount back below, and so stays near its place until a newer
    // one follows it.
    current.progress = std::max(0.0, current.progress - 2 * dt);
    const Ref<scenegraph::Node> currentNode = getMonsterSceneNode();
    std::size_t index = 0;
    for (const Ref<scenegraph::Layer>& layer : monsterLayers) {
        const Ref<scenegraph::Node> monsters = layer->getChildByName("monsters");
        for (const Ref<scenegraph::Node>& node : monsters->getChildren()) {
            MonsterState& state = monsterStates[std::min(index++, monsterStates.size() - 1)];
            const double alpha = nodeAlpha(node);
            if (node == currentNode) {
                if (const Ref<scenegraph::Sprite> sprite = GetMonsterSprite(node))
                    SetSpriteAlpha(sprite, std::min(255.0, alpha + dt / fade_time * 255));
                else
                    Set3DSpriteAlpha(GetMonster3DSprite(node), std::min(1.0, alpha / 255 + dt / fade_time));
            } else {
                // From opaque to nothing in half of slide_time: with 1 second and a dt of 0.1, 51
                // of 255 a call.
                setNodeAlpha(node, std::max(0.0, alpha - dt / slide_time * 2 * 255));
            }
            if (state.animation == "death" && !showingChest())
                state.progress = std::min(1.0, state.progress + 2 * dt);
        }
    }
    dropSpentMonsters();
}

// Removes a monster once it is no longer the newest, has faded out and has reached progress 1.
// Until then its node and state both stay, even when it can no longer be seen.
void PrizeCaveSceneBase::dropSpentMonsters() {
    const Ref<scenegraph::Node> currentNode = getMonsterSceneNode();
    std::size_t index = 0;
    for (const Ref<scenegraph::Layer>& layer : monsterLayers) {
        const Ref<scenegraph::Node> monsters = layer->getChildByName("monsters");
        // A copy, since removeChild changes the list that is walked.
        const std::vector<Ref<scenegraph::Node>> nodes = monsters->getChildren();
        bool dropped = false;
        for (const Ref<scenegraph::Node>& node : nodes) {
            if (index >= monsterStates.size())
                break;
            const MonsterState& state = monsterStates[index];
            const bool spent = node != currentNode && nodeAlpha(node) <= 0 && state.progress >= 1.0;
            if (!spent) {
                ++index;
                continue;
            }
            monsters->removeChild(node);
            // The next state moves into this index, so the index is not advanced; node and state
            // leave together to keep the two in step.
            monsterStates.erase(monsterStates.begin() + static_cast<std::ptrdiff_t>(index));
            dropped = true;
        }
        // A monster is drawn over the ones shown before it, so each keeps its place among those that are left.
        if (dropped) {
            // Orders 0, 1 and 2 without the first are 1 and 2, and the next monster, numbered by
            // the count of nodes, would get 2 as well.
            double order = 0;
            for (const Ref<scenegraph::Node>& node : monsters->getChildren())
                node->setSortOrder(order++);
        }
        if (index >= monsterStates.size())
            return;
    }
}

void PrizeCaveSceneBase::resizeMonsterToBackground() {
    if (monsterLayers.empty())
        return;
    const Measures& m = measures();
    const PrizeCaveSceneVariant& variant = PrizeCaveSceneVariant::Get();
    const double b = getBaseScale();
    const int n = static_cast<int>(monsterLayers.size());
    std::size_t stateIndex = 0;
    for (int i = 1; i <= n; ++i) {
        const Ref<scenegraph::Layer>& layer = monsterLayers[static_cast<std::size_t>(i - 1)];
        // With two layers and no offset the older one gets level 4, order 14, and the newest level
        // 2, order 8: the nearer layer covers the deeper.
        if (!variant.sort_monster_on_top)
            layer->setSortOrder(slotOrder(2 + bg_focus_offset + 2 * (n - i), 2));
        // Each layer is four times the size of the one after it: with a base of 1 and three
        // layers, 16, 4 and 1.
        const double scale = b * std::pow(2, 2 * (n - i));
        if (const Ref<scenegraph::Node> pile = layer->getChildByName("chest_pile")) {
            pile->setScale({scale, scale, 1});
            pile->setPosition(
                {0,
                 m.pc_center + m.cave_offset + (m.monster_offset - m.cave_offset + m.chest_pile_offset * m.S) * scale,
                 0});
        }
        for (const Ref<scenegraph::Node>& node : layer->getChildByName("monsters")->getChildren()) {
            if (stateIndex >= monsterStates.size())
                break;
            const MonsterState& state = monsterStates[stateIndex++];
            // With a width of 1200, a monster at the left stands at -200, and with direction left
            // and progress 1 at -800, both before scaling.
            double x = state.location == "left" ? -m.pc_width / 6 : state.location == "right" ? m.pc_width / 6 : 0;
            double y = m.monster_offset - m.cave_offset;
            if (state.direction == "left")
                x -= state.progress * m.pc_width / 2;
            else if (state.direction == "right")
                x += state.progress * m.pc_width / 2;
            else if (state.direction == "up")
                y -= state.progress * m.pc_height / 4;
            const bool is3D = bool(GetMonster3DSprite(node));
            node->setScale({scale, scale, is3D ? scale : 1});
            node->setPosition({x * scale, m.pc_center + m.cave_offset + y * scale, node->getPosition().z});
        }
    }
    while (!monsterLayers.empty()) {
        const Ref<scenegraph::Node> newest = getMonsterSceneNode(monsterLayers.front());
        if (variant.always_show_close_monsters || !newest || newest->getScale().x <= m.bg_scale_threshold)
            break;
        // Counted before the layer goes. The list is ordered by layer, so the oldest layer's
        // states are the first ones: three nodes mean the first three states.
        const std::size_t dropped = monsterLayers.front()->getChildByName("monsters")->getChildren().size();
        removeLayer(monsterLayers.front());
        monsterLayers.erase(monsterLayers.begin());
        monsterStates.erase(monsterStates.begin(), monsterStates.begin() + static_cast<std::ptrdiff_t>(std::min(
                                                                               dropped, monsterStates.size())));
    }
}

// The tunnel.

double PrizeCaveSceneBase::getBaseScale() const {
    // Slices count from 1.
    const std::size_t focus = static_cast<std::size_t>(measures().bg_focus_index - 1);
    if (backgroundLayers.size() <= focus)
        return measures().background_scale;
    // The scale is not stored but worked out backwards from the focused slice, which
    // resizeBackgroundNodes gave scale / 2^(i + offset - 2). Times 2^offset that leaves scale /
    // 2^(i - 2), the scale itself for i = 2. Lowering the offset without resizing therefore lowers
    // the result.
    const Ref<scenegraph::Node> left = backgroundLayers[focus]->getChildByName("left");
    return (left ? left->getScale().x : 1) * std::pow(2, bg_focus_offset);
}

void PrizeCaveSceneBase::changeBackgroundTexture() {
    for (const Ref<scenegraph::Layer>& layer : backgroundLayers) {
        for (const std::string_view half : {"left", "right"}) {
            if (const auto node = layer->getChildByName(half).as<scenegraph::SpriteNode>())
                setBackgroundTexture(node->getSprite());
            setBackgroundMask(layer->getChildByName(std::string(half) + "_mask"));
        }
    }
}

void PrizeCaveSceneBase::setBackgroundTexture(const Ref<scenegraph::Sprite>& sprite) {
    const PrizeCave* cave = cave_id ? PrizeCave::Get(*cave_id) : nullptr;
    if (!sprite || !cave)
        return;
    const Measures& m = measures();
    sprite->setTexture(cave->background() + ".png");
    // A slice is made of two halves, so each takes half the picture's width: a height of 800 and a
    // ratio of 1.5 give 600 by 800.
    sprite->setDimensions({m.pc_height * m.background_ratio / 2, m.pc_height});
}

void PrizeCaveSceneBase::setBackgroundMask(const Ref<scenegraph::Node>& maskNode) {
    const Ref<scenegraph::SpriteNode> node = maskNode.as<scenegraph::SpriteNode>();
    const PrizeCave* cave = cave_id ? PrizeCave::Get(*cave_id) : nullptr;
    if (!node || !cave)
        return;
    const Ref<scenegraph::Sprite> sprite = node->getSprite();
    if (!sprite)
        return;
    const Measures& m = measures();
    sprite->setTexture(cave->background_mask() + ".png");
    sprite->setDimensions({m.pc_height * m.background_ratio / 2, m.pc_height});
    const std::string color = cave->color();
    // std::stoi throws on text that does not start with a number, so the whole colour is checked
    // first. FF8000 gives 255, 128 and 0.
    const bool tinted = color.size() == 6 && color.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
    node->setVisible(tinted);
    if (tinted) {
        const auto channel = [&color](std::size_t at) { return std::stoi(color.substr(at, 2), nullptr, 16); };
        sprite->setTint(ColorB{static_cast<double>(channel(0)), static_cast<double>(channel(2)),
                               static_cast<double>(channel(4)), 0});
    }
}

// Grows the scale to its full size and then does nothing. With S and slide_time at 1, the way from
// 0.25 to 1 takes 1.5 seconds.
void PrizeCaveSceneBase::updateBackground(double dt) {
    if (backgroundLayers.empty())
        return;
    const Measures& m = measures();
    const double scale = getBaseScale();
    if (scale < m.background_scale)
        resizeBackgroundNodes(std::min(scale + dt / slide_time / 2 * m.S, m.background_scale));
}

void PrizeCaveSceneBase::resizeBackgroundNodes(double scale) {
    if (backgroundLayers.empty())
        return;
    const Measures& m = measures();
    const PrizeCaveSceneVariant& variant = PrizeCaveSceneVariant::Get();
    const auto frontScale = [&] {
        const Ref<scenegraph::Node> left = backgroundLayers.front()->getChildByName("left");
        return left ? left->getScale().x : 0.0;
    };
    // A slice that has grown past the threshold is taken from the front and put at the far end.
    // Raising the offset with it leaves i + offset the same for the other slices, so they keep
    // their places: the second, 2 + 0, becomes the first, 1 + 1.
    while (frontScale() > m.bg_scale_threshold) {
        std::rotate(backgroundLayers.begin(), backgroundLayers.begin() + 1, backgroundLayers.end());
        ++bg_focus_offset;
        if (frontScale() <= m.bg_scale_threshold)
            break;
    }
    const double v = m.pc_height + variant.background_offset_x;
    for (std::size_t index = 0; index < backgroundLayers.size(); ++index) {
        const int i = static_cast<int>(index) + 1;
        const Ref<scenegraph::Layer>& layer = backgroundLayers[index];
        // The first slice gets the highest order and so covers the ones behind it: of 8 pieces,
        // the first has 21 and the second 18.
        layer->setSortOrder(slotOrder(m.bg_pieces - i, 0));
        const int k = i + bg_focus_offset;
        const double divisor = std::pow(2, k);
        const double y = m.pc_center + m.cave_offset;
        // Each slice is half the size of the one in front; at k = 2 it has exactly the given
        // scale, at k = 3 half of it.
        const double size = scale / std::pow(2, k - 2);
        const auto place = [&](std::string_view name, double x) {
            if (const Ref<scenegraph::Node> node = layer->getChildByName(name)) {
                node->setPosition({x, y, 0});
                node->setScale({size, size, 1});
            }
        };
        place("left", -scale * v * m.background_ratio / divisor);
        place("right", scale * v * m.background_ratio / divisor);
        // Half the mask's drawn width, so that two masks placed by their centres meet in the
        // middle: at scale 1, k = 2 and a height times ratio of 800, the size is 1, the width 400
        // and x is 200 to each side.
        place("left_mask", -scale * m.pc_height * m.background_ratio / divisor);
        place("right_mask", scale * m.pc_height * m.background_ratio / divisor);
    }
}

} // namespace veldrane
