/*
 * Moves a row of corridor pieces past a camera that has two fixed poses. Loading sets up the
 * camera, the pieces and the layers, and beginning the scene adds the hero. startMonster() starts
 * a walk, updateBackground() turns its elapsed time into piece positions, and
 * resizeMonsterToBackground() hangs the monsters on the piece that monsterTile names. Hits start
 * the hero's attack and, once health is used up, the monster's death; the update methods end both
 * by time. The last monsterStates entry and monsterLayer's first child describe the current
 * monster and must stay in step.
 */
#include "game/modes/caves/scene/PrizeCaveSceneV2.h"

#include "base/Log.h"
#include "base/Strings.h"
#include "framework/data/SheetConstants.h"
#include "framework/engine/Localizator.h"
#include "framework/engine/audio/AudioEngine.h"
#include "framework/render/prefabs/PrefabLoader.h"
#include "framework/ui/documents/UIDocument.h"
#include "framework/ui/widgets/Popup.h"
#include "game/military/heroes/Hero.h"
#include "game/modes/caves/model/EmpireDungeon.h"
#include "game/modes/caves/model/PrizeCave.h"
#include "game/modes/caves/scene/PrizeCaveSceneVariant.h"
#include "platform/rml/Element.h"
#include "platform/scenegraph/camera/Camera.h"
#include "platform/scenegraph/graph/Layer.h"
#include "platform/scenegraph/graph/TextNode.h"
#include "platform/scenegraph/mesh/AnimatedMeshActor.h"
#include "platform/scenegraph/mesh/Light.h"

#include <cmath>
#include <numbers>

namespace veldrane {
namespace {

constexpr double kSlideTime = 1.5;
// These two bounds are shares of the slide, not seconds: with a slide of 1.5 s the camera looks
// back from 0.15 s until 0.75 s.
constexpr double kReverseFrom = 0.1;
constexpr double kReverseUntil = 0.5;
constexpr double kMinimumAttackTime = 0.3;
constexpr double kDeathFade = 2.0;
constexpr double kFrameRate = 30;
constexpr double kSpotlightBehindPiece = 500;
constexpr std::string_view kFallbackBackground = "dungeon_proving_grounds";
constexpr std::string_view kLightingPrefab = "speed_dungeon_lighting.cqdpf";
constexpr std::string_view kDefaultWeapon = "weapon_sniperrifle_kgb28_a01_base.cqdsm";
// Indexed by HeroSlot in showHero(), so the order here must follow the enum from kIdle to kLand.
constexpr Key kHeroAnimations[] = {"model_ani_idle"_k,     "model_ani_start_run"_k, "model_ani_run"_k,
                                   "model_ani_stop_run"_k, "model_ani_attack1"_k,   "model_ani_attack2"_k,
                                   "model_ani_attack3"_k,  "model_ani_land"_k};

/// Shared by every instance, and read again from the hero's model data at each begin.
struct HeroMeasures {
    double maxAttackTime = 0;
    Vector3f defaultPosition;
    Vector3f attackPosition;
};

double pieceLength() {
    return PrizeCaveSceneVariant::Get().BACKGROUND_PIECE_LENGTH;
}

/// "x,y,z"; a part that is missing or no number reads as 0.
Vector3f parseVector(const std::string& text) {
    const std::vector<std::string> parts = strings::split(text, ",");
    const auto at = [&parts](std::size_t i) { return i < parts.size() ? Value(parts[i]).number() : 0.0; };
    return {at(0), at(1), at(2)};
}

/// The weights of a spotlight's cone of `angle` degrees whose edge softens over `edge` degrees.
std::pair<double, double> spotlight(double angle, double edge) {
    // The pair maps a cosine c to t * c + offset, which is 0 at `angle` and 1 at `angle - edge`.
    // For 25 and 7 degrees, a is 0.906 and b is 0.951, giving about 22.3 and -20.3. An edge of 0
    // becomes 0.01 so that b - a is not zero.
    const double a = std::cos(angle * std::numbers::pi / 180);
    const double b = std::cos((angle - (edge == 0 ? 0.01 : edge)) * std::numbers::pi / 180);
    const double t = 1 / (b - a);
    return {t, -a * t};
}

// An override has three parts only, so the fourth component comes from the fallback in either
// case.
ColorF color(const std::optional<Vector3f>& override, ColorF fallback) {
    return override ? ColorF{override->x, override->y, override->z, fallback.a} : fallback;
}

Ref<scenegraph::Light> dimLight(bool overridable) {
    const auto light = make<scenegraph::Light>("Light0", 0);
    light->direction = Vector3f{0, -1, -1}.normalize();
    const ColorF dim{0.075, 0.075, 0.075, 0};
    // Monsters and the hero pass true and follow the variant's override; corridor pieces pass
    // false and keep the fixed dim colour.
    light->diffuse = overridable ? color(PrizeCaveSceneVariant::Get().diffuseLightOverride, dim) : dim;
    light->ambient = {0.15, 0.15, 0.15, 0};
    light->specular = {0, 0, 0, 0};
    return light;
}

Ref<scenegraph::Light> spotLight() {
    const auto light = make<scenegraph::Light>("Light1", 1);
    light->position = {0, 1200, 0};
    light->direction = {0, -1, 0};
    light->diffuse = color(PrizeCaveSceneVariant::Get().diffuseShadowLightOverride, {220, 220, 220, 10000});
    const auto [t, offset] = spotlight(25, 7);
    // These four numbers are not a colour: the first two are the cone's weights, the others are
    // distances that scale with the length of a piece.
    light->ambient = {t, offset, 0.25 * pieceLength(), 0.5 * pieceLength()};
    light->specular = {0, 0, 0, 0.7};
    return light;
}

// The angle is given in half turns, so 0.05 is 9 degrees and 0.9 is 162 degrees.
Quaternion turn(const Vector3f& axis, double timesPi) {
    return Quaternion(axis, timesPi * std::numbers::pi);
}

} // namespace

PrizeCaveSceneV2::PrizeCaveSceneV2() : PrizeCaveSceneBase(std::string(GetName())) {
    // Order -1 puts the corridor before the monster layer at 0 and the hero layer at 1, which
    // add3DBackground() creates.
    backgroundLayer =
        make<scenegraph::Layer>(scenegraph::LayerOptions{.sortMode = scenegraph::SortMode::BackToFront, .order = -1});
}

bool PrizeCaveSceneV2::onLoad() {
    if (!PrizeCaveSceneBase::onLoad())
        return false;
    add3DBackground();
    return true;
}

void PrizeCaveSceneV2::add3DBackground() {
    const PrizeCaveSceneVariant& variant = PrizeCaveSceneVariant::Get();
    backgroundLayer->setBlend({gfx::BlendFactor::One, gfx::BlendFactor::OneMinusSourceAlpha});
    // The engine draws every layer of a scene through the scene's camera, so the corridor's camera is that one.
    camera3D = getCamera();
    // The near and far planes are 20 and 10000, so a piece length or scale that pushes pieces
    // beyond them gets them clipped.
    camera3D->setPerspective(60, width / height, 20, 10000);
    updateCamera(false);
    addLayer(backgroundLayer);
    // A scene without a cave id, an unknown cave and a cave without a mesh name all end up with
    // the fallback corridor.
    const PrizeCave* cave = cave_id ? PrizeCave::Get(*cave_id) : nullptr;
    const std::string mesh =
        cave && !cave->background_mesh().empty() ? cave->background_mesh() : std::string(kFallbackBackground);
    pieces.clear();
    // Names and start positions count from 1, while `pieces` counts from 0: piece i is stored at
    // index i - 1, and monsterTile uses the index.
    for (int i = 1; i <= variant.BACKGROUND_PIECES; ++i) {
        const auto piece =
            make<scenegraph::MeshActor>("ProvingGroundsBG" + std::to_string(i), mesh + variant.BACKGROUND_MESH_EXT);
        piece->setScale(
            {variant.BACKGROUND_PIECE_SCALE, variant.BACKGROUND_PIECE_SCALE, variant.BACKGROUND_PIECE_SCALE});
        piece->setRotation(turn({0, 1, 0}, variant.BACKGROUND_ROTATION));
        piece->setPosition(PrizeCaveSceneVariant::GetBackgroundPosition(i));
        backgroundLayer->addChild(piece);
        pieces.push_back(piece);
        if (variant.USE_PBR_LIGHTING) {
            // With PBR the light comes from prefab nodes in the layer and the pieces get no lights
            // here, which is why placePieces() then leaves out placeSpotlights(). The callback
            // checks the layer again because it runs on the loader's call.
            PrefabLoader::LoadPrefab(guard([this](const LoadedPrefab& loaded) {
                                         if (loaded.node && backgroundLayer)
                                             backgroundLayer->addChild(loaded.node);
                                     }),
                                     std::string(kLightingPrefab));
        } else {
            // The spotlight must be added before the dim light, since placeSpotlights() moves
            // light 0 of a piece. Actors use the opposite order.
            piece->addLight(spotLight());
            piece->addLight(dimLight(false));
        }
    }
    monsterLayer = make<scenegraph::Layer>(
        scenegraph::LayerOptions{.sortMode = scenegraph::SortMode::BackToFront, .order = 0, .blend = gfx::kAlphaBlend});
    addLayer(monsterLayer);
    heroLayer = make<scenegraph::Layer>(
        scenegraph::LayerOptions{.sortMode = scenegraph::SortMode::BackToFront,
                                 .order = 1,
                                 .blend = {gfx::BlendFactor::One, gfx::BlendFactor::OneMinusSourceAlpha}});
    addLayer(heroLayer);
}

void PrizeCaveSceneV2::updateCamera(bool reverse) {
    if (!camera3D)
        return;
    // The flag is more than a note of the pose: placePieces() and resizeMonsterToBackground()
    // shift by three piece lengths according to it.
    reverseCameraAngle = reverse;
    const double L = pieceLength();
    if (!reverse) {
        camera3D->setPosition({150, 0, 0.8 * L});
        camera3D->setRotation(turn({0, 1, 0}, 0.05) * turn({1, 0, 0}, -0.05));
    } else {
        camera3D->setPosition({200, 0, 0.1 * L});
        camera3D->setRotation(turn({0, 1, 0}, 0.9) * turn({1, 0, 0}, -0.1));
    }
}

void PrizeCaveSceneV2::adjustCameraAngle(double progress) {
    // The flag makes each switch happen once instead of on every frame. Both bounds of the
    // backward look are exclusive, and a long frame that jumps from 0.05 to 0.6 skips it
    // altogether.
    if (progress > kReverseFrom && progress < kReverseUntil && !reverseCameraAngle)
        updateCamera(true);
    else if (reverseCameraAngle && progress >= kReverseUntil)
        updateCamera(false);
}

void PrizeCaveSceneV2::onBeginScene() {
    PrizeCaveSceneBase::onBeginScene();
    if (const Ref<rml::Element> label = PrizeCaveSceneVariant::GetProgressRatio(*this))
        label->SetInnerRML(Markup::escape(localize("battle_report_title_monster_health")));
    // Called at each begin, not only the first, so that the hero's measures are read again; the
    // actor itself is built once.
    showHero();
}

void PrizeCaveSceneV2::onUpdate(double dt) {
    PrizeCaveSceneBase::onUpdate(dt);
    if (attackInProgress != kNoAttack)
        updateAttack(dt);
}

bool PrizeCaveSceneV2::blockTap() {
    // Taps stay blocked until updateBackground() ends the walk, so no hit lands while the next
    // monster is still sliding in.
    return PrizeCaveSceneBase::blockTap() || walking;
}

Ref<scenegraph::Node> PrizeCaveSceneV2::getMonsterSceneNode(const Ref<scenegraph::Layer>&) const {
    // The layer argument is ignored, as all 3D monsters share monsterLayer. The first child is the
    // current one; a monster on its way out comes second.
    return monsterLayer && !monsterLayer->getChildren().empty() ? monsterLayer->getChildren().front() : nullptr;
}

void PrizeCaveSceneV2::playHero(int slot, bool loop, bool queued) const {
    // Animations are registered under their slot number as text, so slot 4 plays "4". Without
    // model data there is no hero, and the call does nothing.
    if (heroNode)
        heroNode->play(std::to_string(slot), {.loop = loop, .framesPerSecond = kFrameRate, .queued = queued});
}

void PrizeCaveSceneV2::showHero() {
    const StaticData* data = Hero::GetPrizeCaveModelData();
    if (!data)
        return;
    // The measures are refreshed before the check for an existing hero, so a repeated begin picks
    // up new numbers without adding a second actor.
    HeroMeasures& shared = Runtime::get<HeroMeasures>();
    shared.maxAttackTime = data->number("max_attack_time"_k);
    shared.defaultPosition = parseVector(data->text("default_pos"_k));
    shared.attackPosition = parseVector(data->text("attack_pos"_k));
    if (heroNode)
        return;
    const PrizeCaveSceneVariant& variant = PrizeCaveSceneVariant::Get();
    heroNode = make<scenegraph::AnimatedMeshActor>("hero3D", data->text("model_name"_k));
    // Relies on the slots from kIdle to kLand being consecutive and matching the order of
    // kHeroAnimations.
    for (int slot = kIdle; slot <= kLand; ++slot)
        heroNode->addAnimation(std::to_string(slot), data->text(kHeroAnimations[slot]));
    heroNode->programs().shadow = "projected_shadow.prog";
    if (!variant.disable_preshader)
        heroNode->programs().depthPrepass = "depth_only.prog";
    heroNode->setPosition(shared.defaultPosition);
    heroNode->setScale({variant.HERO_SCALE, variant.HERO_SCALE, variant.HERO_SCALE});
    heroNode->setRotation(turn({0, 1, 0}, variant.HERO_ROTATION));
    if (variant.USE_PBR_LIGHTING) {
        PrefabLoader::LoadPrefab(guard([this](const LoadedPrefab& loaded) {
                                     if (loaded.node && heroLayer)
                                         heroLayer->addChild(loaded.node);
                                 }),
                                 std::string(kLightingPrefab));
    } else {
        initMonsterLighting(heroNode);
    }
    // The start plays once and the looping run is queued behind it; without the queued flag the
    // second call would not wait for the first.
    playHero(kStartRun, false);
    playHero(kRun, true, true);
    const std::string weapon = data->text("weapon_name"_k);
    const auto gun = make<scenegraph::MeshActor>("GunMesh", weapon.empty() ? std::string(kDefaultWeapon) : weapon);
    heroNode->attachToJoint(gun, "extraJA_ENV");
    heroLayer->addChild(heroNode);
}

void PrizeCaveSceneV2::initMonsterLighting(const Ref<scenegraph::Node>& node) const {
    const Ref<scenegraph::MeshActor> mesh = node.as<scenegraph::MeshActor>();
    if (!mesh)
        return;
    // Used for the hero as well as for monsters. The dim light goes first, so the spotlight is
    // light 1, the index that placeSpotlights() expects on actors.
    mesh->addLight(dimLight(true));
    mesh->addLight(spotLight());
}

void PrizeCaveSceneV2::set3DSpriteAnimation(const Ref<scenegraph::Node>& node, int slot, bool loop) const {
    const Ref<scenegraph::AnimatedMeshActor> mesh = node.as<scenegraph::AnimatedMeshActor>();
    if (!mesh)
        return;
    // Idle, or nothing at all, is interrupted at once, while any other animation is allowed to
    // finish. A "damaged" request during idle therefore starts immediately, but a "death" request
    // during "damaged" waits its turn.
    const bool idle = mesh->getCurrentAnimation().empty() || mesh->getCurrentAnimation() == "0";
    mesh->play(std::to_string(slot), {.loop = loop, .framesPerSecond = kFrameRate, .queued = !idle});
}

void PrizeCaveSceneV2::startMonsterAnimation(std::string_view state, bool loop) {
    const MonsterState* current = monsterStates.empty() ? nullptr : &monsterStates.back();
    if (!current || !current->data || current->data->image_type() != "3D")
        return;
    // Slots are 0 for idle, 1 for damaged and 2 for death. Every state name other than the first
    // two falls through to 2, so a new state needs its own case here.
    set3DSpriteAnimation(getMonsterSceneNode(), state == "idle" ? 0 : state == "damaged" ? 1 : 2, loop);
}

void PrizeCaveSceneV2::showMonster() {
    const PrizeCaveMonster* data = PrizeCaveMonster::GetByUID(monster_uid);
    // An unknown uid returns before anything changes, so the former monster's state and actor stay
    // in place.
    if (!data) {
        log::error("Monster data nil in showMonster() uid = %s", monster_uid.empty() ? "nil" : monster_uid);
        return;
    }
    const PrizeCaveSceneVariant& variant = PrizeCaveSceneVariant::Get();
    if (monsterLayers.empty() || go_to_next_monster) {
        // This scene draws nothing in the per-run layers, but its monsters are placed once there is one.
        const auto layer = make<scenegraph::Layer>(
            scenegraph::LayerOptions{.sortMode = scenegraph::SortMode::BackToFrontZ, .order = 16});
        addLayer(layer);
        monsterLayers.push_back(layer);
    }
    // Has to come before startMonsterAnimation() below, which reads the image type from the last
    // state.
    monsterStates.push_back({.data = data});
    if (variant.slide_monster && variant.caveMonsterEnter)
        AudioEngine::GetInstance().playSound(variant.caveMonsterEnter);
    if (data->image_type() == "3D") {
        const auto actor = make<scenegraph::AnimatedMeshActor>("monster3D", data->mesh() + ".cqddm");
        actor->addAnimation("0", data->text("idle_image"_k) + ".cqdsk");
        actor->addAnimation("1", data->text("damaged_image"_k) + ".cqdsk");
        actor->addAnimation("2", data->text("death_image"_k) + ".cqdsk");
        const std::string shader = data->monster_shader().empty() ? "hallway_monster" : data->monster_shader();
        const std::string shadow = data->shadow_shader().empty() ? "projected_shadow" : data->shadow_shader();
        actor->programs() = {.main = shader + ".prog", .shadow = shadow + ".prog"};
        initMonsterLighting(actor);
        actor->setPosition(variant.MONSTER_DEFAULT_POSITION);
        // A monster without a scale of its own gets 0.5 * 1.5 = 0.75.
        const double scale = data->node_scale().value_or(0.5) * 1.5;
        actor->setScale({scale, scale, scale});
        // The new monster is the layer's first child; the one before it follows while it leaves the view.
        std::vector<Ref<scenegraph::Node>> earlier = monsterLayer->getChildren();
        // Only the former first child is carried over, so the layer holds two actors at most. With
        // B in front of A, adding C leaves C and B, and A is dropped even if it was still leaving.
        monsterLayer->removeAllChildren();
        monsterLayer->addChild(actor);
        if (!earlier.empty())
            monsterLayer->addChild(earlier.front());
    }
    callScript(top_section, "updateForMonster", monster_uid);
    callScript(bot_section, "updateForMonster", monster_uid);
    startMonsterAnimation("idle", true);
    updateCave();
    updateRunBar();
    updateHealthBar();
    checkMonsterText();
}

void PrizeCaveSceneV2::startMonster() {
    updateCave();
    go_to_next_run = false;
    updateRunBar();
    walking = true;
    moveTime = 0;
    // Each walk covers two pieces, and the index wraps at the end of the row. With five pieces it
    // runs 1, 3, 0, 2, 4 and back to 1.
    monsterTile += 2;
    if (monsterTile >= PrizeCaveSceneVariant::Get().BACKGROUND_PIECES)
        monsterTile -= PrizeCaveSceneVariant::Get().BACKGROUND_PIECES;
    showMonster();
    // Cleared only after showMonster(), which reads the flag to decide whether to add another
    // per-run layer.
    go_to_next_monster = false;
    updateHealthBar();
    playHero(kStartRun, false);
    playHero(kRun, true, true);
}

void PrizeCaveSceneV2::updateBackground(double dt) {
    if (!walking)
        return;
    // Clamped to 1 so that a long frame can't carry the corridor beyond its goal. A frame of 0.03
    // s adds 0.02.
    moveTime = std::min(1.0, moveTime + dt / kSlideTime);
    // The camera is settled before placePieces(), because the placement depends on which way it
    // looks. The sheet constant switches the backward look off.
    if (!SheetConstants::Get("DUNGEON", "FORWARD_CAMERA_ONLY"))
        adjustCameraAngle(moveTime);
    if (moveTime >= 1) {
        playHero(kStopRun, false);
        playHero(kIdle, true, true);
        walking = false;
    }
    // Runs on the closing frame too, after walking is cleared, so the pieces come to rest exactly
    // at moveTime 1.
    placePieces();
}

void PrizeCaveSceneV2::placePieces() {
    const double L = pieceLength();
    const int count = static_cast<int>(pieces.size());
    for (int i = 0; i < count; ++i) {
        // Distance from the resting place, in piece lengths. For i = 3 and monsterTile = 3 it
        // starts at 5 - 2 = 3, which wraps to -2, and ends at 5, which wraps to 0: the monster's
        // piece slides two lengths forward. Pieces that pass 1.5 reappear five lengths back, so
        // the loop looks endless; the 5 is the length of the cycle and is tied to the number of
        // pieces.
        double offset = 5 + i - monsterTile - 2 * (1 - moveTime);
        while (offset > 1.5)
            offset -= 5;
        // Moves the whole row from the range -3.5 to 1.5 to the range -0.5 to 4.5, in front of the
        // camera that looks the other way.
        if (reverseCameraAngle)
            offset += 3;
        Vector3f position = pieces[static_cast<std::size_t>(i)]->getPosition();
        position.z = offset * L;
        pieces[static_cast<std::size_t>(i)]->setPosition(position);
    }
    if (!PrizeCaveSceneVariant::Get().USE_PBR_LIGHTING)
        placeSpotlights();
}

// Each piece's spotlight hangs a little behind it; the monsters and the hero are lit by the first piece's.
void PrizeCaveSceneV2::placeSpotlights() {
    // Stays null when no piece has lights, and then the actors' lights are left where they are.
    Ref<scenegraph::Light> first;
    for (const Ref<scenegraph::Node>& piece : pieces) {
        const Ref<scenegraph::MeshActor> mesh = piece.as<scenegraph::MeshActor>();
        if (!mesh || mesh->lights().empty())
            continue;
        mesh->lights()[0]->position.z = piece->getPosition().z - kSpotlightBehindPiece;
        if (!first)
            first = mesh->lights()[0];
    }
    if (!first)
        return;
    for (const Ref<scenegraph::Layer>& layer : {monsterLayer, heroLayer}) {
        if (!layer)
            continue;
        for (const Ref<scenegraph::Node>& child : layer->getChildren()) {
            const Ref<scenegraph::MeshActor> mesh = child.as<scenegraph::MeshActor>();
            // Light 1 is the spotlight that initMonsterLighting() added second. The size check
            // passes over actors that were given no lights.
            if (mesh && mesh->lights().size() > 1)
                mesh->lights()[1]->position = first->position;
        }
    }
}

void PrizeCaveSceneV2::resizeMonsterToBackground() {
    // The tile is checked against the pieces that really exist, since it indexes them directly
    // below.
    if (monsterLayers.empty() || monsterTile < 0 || monsterTile >= static_cast<int>(pieces.size()) || !monsterLayer)
        return;
    const double L = pieceLength();
    Vector3f at = pieces[static_cast<std::size_t>(monsterTile)]->getPosition() +
                  PrizeCaveSceneVariant::Get().MONSTER_DEFAULT_POSITION;
    // Takes back the shift that placePieces() adds for the backward look, so the monster keeps its
    // true place in the corridor.
    if (reverseCameraAngle)
        at.z -= 3 * L;
    const std::vector<Ref<scenegraph::Node>> monsters = monsterLayer->getChildren();
    if (!monsters.empty())
        monsters[0]->setPosition(at);
    if (monsters.size() > 1) {
        Vector3f leaving = at;
        // The former monster stood two pieces further on, the distance monsterTile advanced. If
        // the default position has z = 0, it goes from 0 to 1.5 piece lengths and is removed once
        // moveTime passes 0.75.
        leaving.z += 2 * L;
        if (leaving.z > 1.5 * L)
            monsterLayer->removeChild(monsters[1]);
        else
            monsters[1]->setPosition(leaving);
    }
}

void PrizeCaveSceneV2::updateMonster(double dt) {
    resizeMonsterToBackground();
    if (monsterStates.empty())
        return;
    MonsterState& current = monsterStates.back();
    // Falls by 2 per second, so a progress of 1 is used up in half a second.
    current.progress = std::max(0.0, current.progress - 2 * dt);
    const Ref<scenegraph::Node> monster = getMonsterSceneNode();
    if (!current.death_fade || !monster)
        return;
    // Goes from 1 to 0 in two seconds; an empty value means that no fade is running.
    current.death_fade = std::max(0.0, *current.death_fade - dt / kDeathFade);
    Set3DSpriteAlpha(monster, *current.death_fade);
    if (*current.death_fade <= 0) {
        // Hides the monster but keeps it as the layer's first child, so getMonsterSceneNode()
        // still finds it and the next showMonster() can carry it over.
        monster->setScale({0, 0, 0});
        current.death_fade.reset();
    }
}

void PrizeCaveSceneV2::startTap() {
    PrizeCaveSceneBase::startTap();
    const Ref<EmpireDungeon> cave = EmpireDungeon::current();
    // Death begins when the hit count reaches the health: with a health of 10, a count of 9
    // returns here and 10 goes on.
    if (!cave || !health || cave->getHitCount() < *health || monsterStates.empty())
        return;
    MonsterState& current = monsterStates.back();
    // Further taps during the fade must not set it back to 1 or queue the death animation again.
    if (current.death_fade)
        return;
    set3DSpriteAnimation(getMonsterSceneNode(), 2, false);
    current.animation = "death";
    current.death_fade = 1;
}

void PrizeCaveSceneV2::startHit() {
    if (monsterText)
        monsterText->setVisible(false);
    hitting = true;
    PlayAttackSound();
    // A hit within the first 0.3 s of an attack still deals its damage below but leaves the hero's
    // movement alone. Hits at 0, 0.2 and 0.5 s start attack 1, nothing and attack 2, if the
    // longest attack time has not run out before.
    if (heroNode && (attackInProgress == kNoAttack || attackDuration > kMinimumAttackTime)) {
        // Goes through the three attacks in turn and starts over after the third. The +1 needs the
        // attack slots to be consecutive.
        attackInProgress =
            attackInProgress == kNoAttack || attackInProgress >= kAttack3 ? kAttack1 : attackInProgress + 1;
        playHero(attackInProgress, false);
        heroNode->setPosition(Runtime::get<HeroMeasures>().attackPosition);
        // Each new attack restarts the clock, so a quick series of hits keeps the hero at the
        // attack position.
        attackDuration = 0;
    }
    startDamage();
}

void PrizeCaveSceneV2::updateAttack(double dt) {
    attackDuration += dt;
    // Reached only when no new attack has started for longer than the model's maximum time; then
    // the hero lands, idles and returns to the default position.
    if (attackDuration <= Runtime::get<HeroMeasures>().maxAttackTime)
        return;
    playHero(kLand, false);
    playHero(kIdle, true, true);
    attackInProgress = kNoAttack;
    if (heroNode)
        heroNode->setPosition(Runtime::get<HeroMeasures>().defaultPosition);
}

void PrizeCaveSceneV2::showChest() {
    const Ref<EmpireDungeon> cave = EmpireDungeon::current();
    // A missing chest is passed as empty text and a missing cave id as an empty value. Without a
    // current dungeon the high roller entry is false.
    Popup::LoadModal("prize_cave_chest.rml", {{"scene", this},
                                              {"chest", chest.value_or("")},
                                              {"cave_id", cave_id ? Value(*cave_id) : Value()},
                                              {"high_roller_enabled", cave && !cave->inBasicMode()},
                                              {"autoplay", isAutoplayActive()}});
    cancelChestTimer();
}

} // namespace veldrane
