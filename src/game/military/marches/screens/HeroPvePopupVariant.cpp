/*
 * Supplies the creature attack popup with its title, picture, march time and attack limit. Nothing
 * is kept in this namespace: what has to last longer than a call sits in the document's scope,
 * namely the picture's release function, stored by DisplayCreature and used up by OnUnload, and
 * the refill countdown, which setUpAttackLimitInfo closes and replaces. A picture that comes with
 * a scene also gets light, color and scale, the last two at once or when its prefab has loaded.
 */
#include "game/military/marches/screens/HeroPvePopupVariant.h"

#include "framework/core/format/NumberFormatter.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/engine/Localizator.h"
#include "framework/scene/rtt/PrefabRTTScene.h"
#include "framework/ui/documents/Subtree.h"
#include "framework/ui/documents/UIDocument.h"
#include "framework/ui/views/ImageXMLUtil.h"
#include "framework/ui/widgets/timers/CountDownTimer.h"
#include "framework/ui/widgets/timers/TimePanel.h"
#include "game/app/utils/BonusText.h"
#include "game/military/heroes/Hero.h"
#include "game/world/model/WorldMapObjects.h"
#include "game/world/scene/WorldSceneVariant.h"
#include "game/world/tiles/delegates/WorldTileDelegate.h"
#include "platform/rml/Document.h"
#include "platform/scenegraph/graph/Layer.h"
#include "platform/scenegraph/mesh/MeshActor.h"
#include "platform/scenegraph/prefab/PrefabManager.h"

namespace veldrane::HeroPvePopupVariant {

namespace {

constexpr Key kUnbindFunc = "unbind_func"_k;
/// The running refill countdown, so that a second set-up replaces it.
constexpr Key kRefillCountdown = "_attack_limit_countdown"_k;

Subtree elementsOf(const Ref<rml::Document>& document) {
    return Subtree(document);
}

/// The same light as the world map's, where the world has a light prefab.
void addWorldLight(PrefabRTTScene& scene) {
    if (WorldSceneVariant::LIGHT_PREFAB_FILE.empty())
        return;
    const Ref<const scenegraph::PrefabPrototype> prototype =
        scenegraph::PrefabManager::GetInstance().getPrototype(WorldSceneVariant::LIGHT_PREFAB_FILE);
    // A missing prototype or layer just leaves the scene without this light.
    const Ref<scenegraph::Node> light = prototype ? prototype->createInstance() : Ref<scenegraph::Node>();
    const Ref<scenegraph::Layer> layer = scene.getZRObj()->getLayerByName("prefabrttlayer");
    if (light && layer)
        layer->addChild(light);
}

void dressCreature(PrefabRTTScene& scene, const std::string& color, double scale) {
    const Ref<scenegraph::Node> body = scene.pfInstance ? scene.pfInstance->findNamedSubNode("Node 2") : nullptr;
    if (!body)
        return;
    if (!color.empty())
        WorldTileDelegate::SetMeshColor(*body, color);
    if (auto* mesh = dynamic_cast<scenegraph::MeshActor*>(body.get())) {
        // The main program is replaced only while usePrefabBackgroundTiles is off; the shadow
        // program is set in either case.
        if (!WorldSceneVariant::usePrefabBackgroundTiles)
            mesh->programs().main = "normalmappedwsl.prog";
        mesh->programs().shadow = "projected_shadow.prog";
    }
    // Multiplies the prefab's own scale: 2 with a factor of 1.5 becomes 3, and a second run would
    // make it 4.5. A factor of 0 or less leaves it alone.
    if (scale > 0)
        body->setScale(body->getScale() * scale);
}

} // namespace

std::string GetCreatureLevelStr(const WorldMapCombatObjects& wmco) {
    // Checked first, so an ancient creature shows its name alone whatever its level. Heroic levels
    // come next, and only the remaining creatures show a number: the label followed by " 7" for
    // level 7.
    if (wmco.pve_type() == WorldMapCombatObjects::kPveTypeAncient)
        return localize(wmco.type());
    if (WorldMapCombatObjects::isHeroicMonsterLevel(wmco.level()))
        return localize("popup_world_boss_title", {{"creature_type", " - " + localize(wmco.type())}});
    return localize("pve_popup_lvl_text") + " " + std::to_string(wmco.level());
}

void SetCreatureStreakLevelText(const Ref<rml::Document>& document, int level) {
    elementsOf(document).setText("monster_streak_text", std::to_string(level));
}

void SetMarchTimeAndBoost(const Ref<rml::Document>& document, double marchTime, double boost,
                          std::optional<double> debuff, double timeBeforeBoosts) {
    const Subtree elements = elementsOf(document);
    elements.setText("march_time_one", NumberFormatter::formatTimer(marchTime));
    elements.setText("march_boost_one", localizeBonusByUnit(boost, "percent"));
    // A layout without the debuff element ends here, so its time panel is not set up either.
    if (!elements.find("march_boost_debuff_one"))
        return;
    // A debuff of 0 counts as none and hides the element.
    const bool debuffed = debuff && *debuff != 0;
    elements.setVisible("march_boost_debuff_one", debuffed);
    if (debuffed)
        elements.setText("march_boost_debuff_one", " / -" + localizeBonusByUnit(*debuff, "percent"));
    // With timeBeforeBoosts 600 and marchTime 480, the panel gets 600 as the original time and 480
    // as the reduced one, both formatted.
    if (const Ref<rml::Element> panel = elements.find("boost_upgrade_time_panel"))
        TimePanel::SetupTimePanel(panel, {.original_time = NumberFormatter::formatTimer(timeBeforeBoosts),
                                          .reduced_time = NumberFormatter::formatTimer(marchTime)});
}

void DisplayCreature(const Ref<rml::Document>& document, const WorldMapCombatObjects& combatObject) {
    const Ref<rml::Element> picture = document->GetElementById("image_xml");
    PrefabRTTOptions copy;
    if (const std::string mesh = combatObject.mesh(); !mesh.empty())
        copy.mesh = ImageXMLUtil::AddPrefabExtension(mesh);
    copy.camera_pos_node = true;
    copy.target_pos_node = true;
    // As on the map: an idle that names its file, a still picture for one, is shown as it is; a bare name is that of
    // an animation.
    const std::string idle = combatObject.idle();
    // For example, "wolf.png" is passed on unchanged, while "wolf_idle" becomes "wolf_idle.xml".
    const bool named = idle.find('.') != std::string::npos;
    const ImageXMLUtil::Rendering shown =
        ImageXMLUtil::SetImage(picture, named ? idle : idle + ".xml", {.skip_elem_comp = true}, copy);
    if (shown.release)
        document->GetScope().set(kUnbindFunc, Value::function(shown.release));
    // Without a scene there is nothing to light or dress; the release has already been stored by
    // then.
    const Ref<PrefabRTTScene> scene = shown.scene;
    if (!scene)
        return;
    addWorldLight(*scene);
    // Color and scale are copied because this may run after combatObject is gone, and the scene is
    // held weakly because its own listener will hold this function.
    const auto dress = [weak = Weak<PrefabRTTScene>(scene), color = combatObject.color(),
                        scale = combatObject.ui_scale()] {
        if (const Ref<PrefabRTTScene> loaded = weak.lock())
            dressCreature(*loaded, color, scale);
    };
    if (scene->pfInstance)
        dress();
    else
        // The scene goes with the popup, and its listener with it.
        scene->onPrefabLoaded.connect(dress).keep();
}

void OnLoad(const Ref<rml::Document>& document) {
    const Subtree elements = elementsOf(document);
    if (!GameFeatureProvince::isActive("HeroPveEnergyItemsFeature"))
        elements.hide("btn_rally");
    if (const Ref<Hero> hero = Hero::current())
        elements.setAttribute("hero_image", "src", hero->text("full_body"_k));
}

void OnUnload(const Ref<rml::Document>& document) {
    const Value release = document->GetScope()[kUnbindFunc];
    // Emptied before the call, so a second unload finds no function and releases nothing.
    document->GetScope().set(kUnbindFunc, Value());
    if (release.isFunction())
        release();
}

void setUpAttackLimitInfo(const Ref<rml::Document>& document, const WorldMapObjects& wmo) {
    const Subtree elements = elementsOf(document);
    const int max = wmo.getMaxAttacksAllowed(false);
    const int remaining = wmo.getAttacksRemaining(false);
    const double timer = wmo.getAttackTimer(false);
    // Closed before the early returns below, so an old countdown does not run on after the block
    // has been hidden or redrawn.
    if (const Ref<CountDownTimer> running = document->GetScope()[kRefillCountdown].as<CountDownTimer>())
        running->close();
    document->GetScope().set(kRefillCountdown, Value());
    if (wmo.solo_attack_data_limit_uid().empty()) {
        elements.hide("remain_info_container");
        return;
    }
    elements.show("remain_info_container");
    elements.setLocalizedText("remain_num", "count_of_total", {{"count", remaining}, {"total", max}});
    // "next in" stands only beside a refill that is counting down: without one it would name no time.
    const bool counting = remaining != max && timer > 0;
    // With 3 of 5 attacks left and a timer of 120 both parts show; with 5 of 5, or a timer of 0,
    // both are hidden.
    elements.setVisible("countdown_timer", counting);
    elements.setVisible("countdown_timer_label", counting);
    // A countdown of nothing would set the block up again at once, and again, without end.
    if (!counting)
        return;
    const Ref<rml::Element> countdown = elements.find("countdown_timer");
    if (!countdown)
        return;
    // The document's scope holds the countdown and the countdown holds this function, so a strong
    // reference could keep a closed popup alive.
    const auto redo = [weak = Weak<rml::Document>(document)] {
        if (const Ref<rml::Document> open = weak.lock())
            callScript(open, "setUpAttackLimitInfo"_k);
    };
    document->GetScope().set(kRefillCountdown, Value(make<CountDownTimer>(countdown, timer, redo)));
}

} // namespace veldrane::HeroPvePopupVariant
