/*
 * Builds the cave's stage from prefabs that arrive through callbacks. Loading the scene requests
 * the container; only once it has arrived are the background and the hero requested, while the
 * monster is requested whenever showMonster runs. An unload cancels whatever is still in
 * pendingLoads. Arrived parts hang on named nodes inside the container, the hero and the monster
 * start on their idle sequence, and hits and deaths play other sequences on the same nodes.
 */
#include "game/modes/caves/scene/PrizeCaveSceneV3Prefab.h"

#include "base/Log.h"
#include "framework/engine/Localizator.h"
#include "framework/render/prefabs/PrefabLoader.h"
#include "framework/ui/documents/UIDocument.h"
#include "framework/ui/widgets/Popup.h"
#include "game/modes/caves/model/EmpireDungeon.h"
#include "game/modes/caves/model/PrizeCave.h"
#include "game/modes/caves/scene/PrizeCaveSceneVariant.h"
#include "platform/rml/Element.h"
#include "platform/scenegraph/graph/Layer.h"
#include "platform/scenegraph/graph/TextNode.h"
#include "platform/scenegraph/prefab/PrefabComponent.h"

namespace veldrane {
namespace {

constexpr std::string_view kContainer = "speed_dungeon_previewer.cqdpf";
constexpr std::string_view kDefaultBackground = "speed_dungeon_background_01.cqdpf";
constexpr std::string_view kDefaultTarget = "speed_dungeon_target_01.cqdpf";
constexpr std::string_view kHero = "hero_fmranged_rusmob01_1star.cqdpf";

} // namespace

PrizeCaveSceneV3Prefab::PrizeCaveSceneV3Prefab() : PrizeCaveSceneBase(std::string(GetName())) {
    backgroundLayer = make<scenegraph::Layer>(scenegraph::LayerOptions{
        .sortMode = scenegraph::SortMode::BackToFront, .order = -1, .blend = gfx::kAlphaBlend});
}

bool PrizeCaveSceneV3Prefab::onLoad() {
    if (!PrizeCaveSceneBase::onLoad())
        return false;
    add3DBackground();
    return true;
}

void PrizeCaveSceneV3Prefab::onUnload() {
    // Loads still under way would hang their prefabs on a stage that is gone.
    for (const auto& [file, id] : pendingLoads)
        PrefabLoader::CancelPrefabLoad(file, id);
    pendingLoads.clear();
    prefabRequestId.reset();
    PrizeCaveSceneBase::onUnload();
}

void PrizeCaveSceneV3Prefab::onBeginScene() {
    PrizeCaveSceneBase::onBeginScene();
    // The label is null when there is no bottom section, and can be null with the bar that
    // HealthBarRML builds under DungeonHUDWeaponFeature, which has no progress_ratio element.
    if (const Ref<rml::Element> label = PrizeCaveSceneVariant::GetProgressRatio(*this))
        label->SetInnerRML(Markup::escape(localize("battle_report_title_monster_health")));
}

bool PrizeCaveSceneV3Prefab::blockTap() {
    // The attack panel asks this too before it switches the mode, so a walk holds back that switch
    // as well as taps.
    return PrizeCaveSceneBase::blockTap() || walking;
}

void PrizeCaveSceneV3Prefab::add3DBackground() {
    const PrizeCave* cave = cave_id ? PrizeCave::Get(*cave_id) : nullptr;
    // The default covers three cases: no cave id, an id without a record, and a record with an
    // empty mesh name. The string is an owned copy because the container's callback needs it after
    // this method has returned.
    const std::string background =
        cave && !cave->background_mesh().empty() ? cave->background_mesh() : std::string(kDefaultBackground);
    log::info("background prefab file name read as %s", background);
    prefabRequestId = request(std::string(kContainer), [this, background](const LoadedPrefab& loaded) {
        // Cleared before the node is checked, so a failed load does not leave a finished id
        // behind.
        prefabRequestId.reset();
        if (!loaded.node) {
            log::warning("not adding prefab %s at origin, could not load prefab", kContainer);
            return;
        }
        // Must be set before the two requests below: mount looks for its parent under prefabNode,
        // and without it the background and the hero would be dropped.
        prefabNode = loaded.node;
        backgroundLayer->addChild(prefabNode);
        const Ref<scenegraph::PrefabComponent>& prefab = prefabNode->getPrefabComponent();
        if (!prefab)
            return;
        if (!prefab->setDrivenKey("camera", 1.0))
            log::warning("could not set camera driven key: %s", "camera");
        // The background and the hero may arrive in either order, since each hangs on its own
        // mount point.
        request(background, [this](const LoadedPrefab& part) {
            if (part.node) {
                backgroundNode = part.node;
                mount("backgroundParent", part.node);
            }
        });
        request(std::string(kHero), [this](const LoadedPrefab& part) {
            if (!part.node)
                return;
            heroNode = part.node;
            mount("heroParent", part.node);
            const Ref<scenegraph::PrefabComponent>& hero = part.node->getPrefabComponent();
            if (!hero || !hero->runActionSequence("idle"))
                log::warning("Could not play idle drivenkey on hero prefab.");
        });
    });
    addLayer(backgroundLayer);
}

// Each hit asks for a new target, so a load is forgotten once it has answered.
int PrizeCaveSceneV3Prefab::request(const std::string& file, std::function<void(const LoadedPrefab&)> arrived) {
    const int id = PrefabLoader::LoadPrefab(
        guard([this, arrived = std::move(arrived)](const LoadedPrefab& loaded) {
            // Matched by id and not by file, because one file can be loading twice: two monsters
            // without a mesh both ask for the default target.
            std::erase_if(pendingLoads, [&loaded](const auto& pending) { return pending.second == loaded.requestId; });
            arrived(loaded);
        }),
        file);
    pendingLoads.emplace_back(file, id);
    return id;
}

void PrizeCaveSceneV3Prefab::mount(std::string_view mountPoint, const Ref<scenegraph::Node>& prefab) {
    // A prefab that arrives before its container has nowhere to hang and is dropped.
    const Ref<scenegraph::Node> parent = prefabNode ? prefabNode->findNamedSubNode(mountPoint) : nullptr;
    if (!parent)
        return;
    // Without this the former monster would stay on the stage beside the new one.
    parent->removeAllChildren();
    parent->addChild(prefab);
}

void PrizeCaveSceneV3Prefab::runSequence(const Ref<scenegraph::Node>& prefab, std::string_view sequence) {
    // A hit may come before the hero or the target has loaded; its sequence is then skipped.
    if (!prefab)
        return;
    if (const Ref<scenegraph::PrefabComponent>& component = prefab->getPrefabComponent())
        component->runActionSequence(sequence);
}

void PrizeCaveSceneV3Prefab::showMonster() {
    const PrizeCaveMonster* data = PrizeCaveMonster::GetByUID(monster_uid);
    if (!data) {
        log::error("Monster data nil in showMonster() uid = %s", monster_uid.empty() ? "nil" : monster_uid);
        return;
    }
    const std::string file = data->mesh().empty() ? std::string(kDefaultTarget) : data->mesh();
    const std::string meshName = data->mesh();
    request(file, [this, meshName](const LoadedPrefab& part) {
        if (!part.node) {
            log::warning("Could not load prefab %s", meshName);
            return;
        }
        targetNode = part.node;
        mount("targetParent", part.node);
        const Ref<scenegraph::PrefabComponent>& target = part.node->getPrefabComponent();
        if (!target || !target->runActionSequence("idle"))
            log::warning("Could not play idle drivenkey on target prefab.");
    });
    // The panels are told right away and don't wait for the mesh, so the name can change before
    // the new model appears. The attack panel publishes updateForMonster for this call.
    callScript(top_section, "updateForMonster", monster_uid);
    callScript(bot_section, "updateForMonster", monster_uid);
    updateCave();
    updateRunBar();
    updateHealthBar();
    checkMonsterText();
}

void PrizeCaveSceneV3Prefab::startMonster() {
    updateCave();
    go_to_next_run = false;
    updateRunBar();
    // showMonster refreshes the health bar too, but before go_to_next_monster is cleared below, so
    // the bar is refreshed once more afterwards.
    showMonster();
    go_to_next_monster = false;
    updateHealthBar();
}

void PrizeCaveSceneV3Prefab::startTap() {
    PrizeCaveSceneBase::startTap();
    const Ref<EmpireDungeon> cave = EmpireDungeon::current();
    // With a health of 5 the death sequence plays from a hit count of 5 on, but not at 4. While
    // health is unset it does not play.
    if (cave && health && cave->getHitCount() >= *health)
        runSequence(targetNode, "death");
}

void PrizeCaveSceneV3Prefab::startHit() {
    hitting = true;
    if (monsterText)
        monsterText->setVisible(false);
    PlayAttackSound();
    startDamage();
}

void PrizeCaveSceneV3Prefab::startDamage() {
    runSequence(heroNode, "attack");
    runSequence(targetNode, "damaged");
}

void PrizeCaveSceneV3Prefab::showChest() {
    const Ref<EmpireDungeon> cave = EmpireDungeon::current();
    // The popup gets the scene as a parameter and calls its onChestFinished once the chest is
    // done. An unset cave_id travels as an empty Value.
    Popup::LoadModal("prize_cave_chest.rml", {{"scene", this},
                                              {"chest", chest.value_or("")},
                                              {"cave_id", cave_id ? Value(*cave_id) : Value()},
                                              {"high_roller_enabled", cave && !cave->inBasicMode()},
                                              {"autoplay", isAutoplayActive()}});
    cancelChestTimer();
}

} // namespace veldrane
