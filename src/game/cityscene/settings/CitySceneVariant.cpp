/*
 * Builds and tears down the effect and sky layers of a city scene, and carries out its update and
 * tint hooks. onInit stores the particle node of each effect layer, and the sky layer itself, in
 * the scene. Unloading a map empties them but leaves them attached for the next map, and
 * onFinalize removes them. Both of those steps accept fields that are null.
 */
#include "game/cityscene/settings/CitySceneVariant.h"

#include "framework/ui/documents/UIDocument.h"
#include "game/cityscene/actors/CityVehicle.h"
#include "game/cityscene/buildings/RenderBuilding.h"
#include "game/cityscene/map/MapScene.h"
#include "game/hud/GameAppDelegate.h"
#include "platform/scenegraph/map/TileMap.h"
#include "platform/scenegraph/particles/ParticleNode.h"

namespace veldrane::CitySceneVariant {

using namespace scenegraph;

namespace {

// The caller keeps just the particle node; its parent leads back to the layer when that has to be
// removed.
Ref<ParticleNode> addEffectsLayer(MapScene& scene, std::string name, int order) {
    const auto layer = make<Layer>(LayerOptions{.name = std::move(name), .sortMode = SortMode::None, .order = order});
    const auto effects = make<ParticleNode>(ParticleSpace::Isometric);
    layer->addChild(effects);
    scene.addLayer(layer);
    return effects;
}

// Gives the addresses of the scene's fields, so that onFinalize can clear the fields themselves
// and not copies.
std::array<Ref<ParticleNode>*, 3> effectsLayers(MapScene& scene) {
    return {&scene.groundEffectsLayer, &scene.skyEffectsLayer, &scene.buildingEffectsLayer};
}

} // namespace

void onInit(MapScene& scene) {
    scene.startCamPos = {-380, 105, 5};
    scene.startCamZoomedPct = 0;
    scene.showResBar = false;
    scene.groundEffectsLayer = addEffectsLayer(scene, "GroundEffects", 0);
    scene.buildingEffectsLayer = addEffectsLayer(scene, "BuildingEffects", 4);
    scene.skyEffectsLayer = addEffectsLayer(scene, "SkyEffects", 7);
    scene.skyLayer = make<Layer>(LayerOptions{.name = "SkyLayer", .sortMode = SortMode::BackToFrontZ, .order = 8});
    scene.addLayer(scene.skyLayer);
}

void onFinalize(MapScene& scene) {
    for (Ref<ParticleNode>* field : effectsLayers(scene)) {
        // The exchange clears the field first, so a second call finds null and removes nothing.
        // The local reference keeps the node while its parent is looked up.
        if (const Ref<ParticleNode> effects = std::exchange(*field, nullptr))
            scene.removeLayer(Ref<Node>(effects->getParent()).as<Layer>());
    }
    if (scene.skyLayer)
        scene.removeLayer(std::exchange(scene.skyLayer, nullptr));
}

void onCalculateMapDimensions(MapScene& scene) {
    scene.map_scroll_min = Vector2f(scene.map->getMinExtents());
    scene.map_scroll_max = Vector2f(scene.map->getMaxExtents());
}

void onUnloadCitySceneMap(MapScene& scene) {
    if (scene.skyLayer)
        scene.skyLayer->removeAllChildren();
    for (const Ref<ParticleNode>* effects : effectsLayers(scene)) {
        if (*effects)
            (*effects)->getParticleContext()->killAllEmitters();
    }
}

void onBeginCitySceneVariant(MapScene&) {
    callScript(g_appDelegate().res_bar(), "updateResources");
}

void onCitySceneUpdate(MapScene& scene, double) {
    MapScene::updateSceneObjectPositions(scene.vehicles);
    MapScene::updateSceneObjectPositions(scene.attackers);
    MapScene::updateSceneObjectPositions(scene.scouts);
    for (const Ref<CityVehicle>& person : scene.humans)
        person->adjustYPosition();
}

// Tints map layer 0 alone; buildings get their own colour, and only those among the actors at the
// time of the call.
void SetCityColor(MapScene& scene, const ColorB& city_color, const ColorB& building_color) {
    scene.map->setLayerTint(0, city_color);
    for (const Ref<RenderBuilding>& building : scene.getActors())
        building->setBaseColor(building_color);
}

} // namespace veldrane::CitySceneVariant
