/*
 * Keeps one RenderBuilding for each usable slot of the map and redraws it from what the city holds
 * in that slot. initTiles fills renderBuildings from the map's targets; from then on changes go
 * through updateSlot, which decides between an empty slot, a hidden special building and a full
 * drawing. The slot id is the key that joins the map, the city's records and the drawn buildings.
 * The lookups lower down search the same container and answer with null, an empty optional or an
 * empty list when nothing fits.
 */
#include "framework/data/GameFeatureProvince.h"
#include "framework/data/SheetConstants.h"
#include "framework/scene/SceneManager.h"
#include "game/app/flow/ResumeController.h"
#include "game/buildings/BuildingUtilsVariant.h"
#include "game/buildings/model/Building.h"
#include "game/buildings/model/BuildingSlot.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/city/City.h"
#include "game/cityscene/buildings/RenderBuilding.h"
#include "game/cityscene/buildings/RenderBuildingBehaviors.h"
#include "game/cityscene/buildings/RenderBuildingLoader.h"
#include "game/cityscene/buildings/views/CompositeBuildingView.h"
#include "game/cityscene/map/MapScene.h"
#include "game/military/heroes/CapturedHero.h"
#include "game/modes/attractions/EmpireCas.h"
#include "game/tutorial/TutorialManager.h"
#include "game/world/LevelPlaque.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/scenegraph/map/TileMap.h"

#include <algorithm>
#include <fmt/core.h>

namespace veldrane {

namespace {

constexpr std::string_view kBannerStandUid = "building_u_banner_stand";
constexpr std::string_view kTreasuryUid = "building_u_treasury";
constexpr std::string_view kExplorerDungeonUid = "building_u_explorer_dungeon";
constexpr std::string_view kPrisonUid = "building_c_urban_prison";

/// Has a scene keep the textures that are loaded while this lives.
class TextureGroupScope {
public:
    explicit TextureGroupScope(SceneBase& scene) : _scene(scene) { _scene.pushTextureGroup(); }
    // A copy would pop a second time for a single push.
    TextureGroupScope(const TextureGroupScope&) = delete;
    ~TextureGroupScope() { _scene.popTextureGroup(); }

private:
    SceneBase& _scene;
};

// Null both for a location that has no slot id and for an id without a slot, so callers have to
// test the result.
const BuildingSlot* slotAt(std::string_view location) {
    const std::optional<int> slotId = BuildingSlot::getSlotIdByLocation(location);
    return slotId ? BuildingSlot::Get(*slotId) : nullptr;
}

Ref<scenegraph::Layer> layerOf(const MapScene& scene, const RenderBuilding& building) {
    // The cast to an unsigned type lets one comparison catch both ends: a layer id of -1 becomes a
    // huge number, fails the test and gives null, as does an id past the last layer.
    const auto index = static_cast<std::size_t>(building.getLayerId());
    return index < scene.spriteLayers.size() ? scene.spriteLayers[index] : nullptr;
}

} // namespace

void MapScene::initTiles() {
    removeTiles();
    for (const scenegraph::MapTarget& target : map->getTargets()) {
        const scenegraph::MapObject* object = map->findObject(target.objectId);
        const std::optional<int> slotId = Value(object->getProperty("slot").value_or("")).optionalInteger();
        // The first target for a slot wins. A later one with the same number is passed over, as is
        // a number for which BuildingSlot has no entry.
        if (slotId && !renderBuildings.contains(*slotId) && BuildingSlot::Get(*slotId))
            addRenderBuilding(*slotId, target.position, object->layerId);
    }
}

void MapScene::addRenderBuilding(int slotId, const Vector3f& position, int layerId) {
    // What stands in the slot now decides once whether it is a gift or a road building.
    const Ref<RenderBuilding> building = RenderBuildingLoader::CreateBuilding(CompositeBuildingView::Create, position,
                                                                              slotId, {}, {}, getCityBuilding(slotId));
    building->setLayerId(layerId);
    renderBuildings[slotId] = building;
    addToRenderLayer(*building);
    building->setAutomationId(fmt::format("slot_{}", slotId));
    // Captures the slot id and looks the building up at the click. A captured Ref would have the
    // building's own listener refer back to the building, and would go on naming it after the slot
    // was given another one.
    building->addOnClickListener([this, slotId] { touchBuilding(getRenderSlotById(slotId)); });
    building->setParticleContext(cxt);
}

void MapScene::removeTiles() {
    // The container is emptied before the loop starts, so a lookup by slot id made during the
    // unloading finds nothing instead of a half-removed building.
    for (const auto& [slotId, building] : std::exchange(renderBuildings, {})) {
        removeFromRenderLayer(*building);
        building->removeOverlay(overlayLayer);
        building->unload();
    }
    // The highlights, the pending tap and the edit selection hold references to buildings that
    // were just unloaded, so they are dropped along with them.
    resetHighlights();
    _tapBuilding.reset();
    _editSelectedBuilding.reset();
    clearSwappedIndex();
}

void MapScene::addToRenderLayer(RenderBuilding& building) {
    building.addToLayer(layerOf(*this, building));
}

void MapScene::removeFromRenderLayer(RenderBuilding& building) {
    building.removeFromLayer(layerOf(*this, building));
}

// Hiding also turns the building into an empty slot, while showing only puts it back on its layer;
// its art comes from the showBuilding call that follows in redrawSlot.
void MapScene::toggleRenderBuilding(RenderBuilding& building, bool show) {
    if (show) {
        addToRenderLayer(building);
        return;
    }
    removeFromRenderLayer(building);
    building.setEmptySlot(overlayLayer, levelSprites.get());
}

void MapScene::toggleDebugSlots(bool on) {
    for (const auto& [slotId, building] : renderBuildings)
        building->showSlotNumber(on, textLayer);
}

// Only a slot that redrawSlot declines ends the update early. A slot without a render building
// skips the drawing but still reaches the recolouring in edit mode.
void MapScene::updateSlot(int slotId) {
    const Ref<RenderBuilding> building = getRenderSlotById(slotId);
    if (building && !redrawSlot(slotId, *building))
        return;
    if (_editMode)
        recolorAfterUpdate(slotId);
}

/// False when the slot is one that is not to be shown for now.
bool MapScene::redrawSlot(int slotId, RenderBuilding& renderBuilding) {
    if (renderBuilding.getSlotLocation() == BuildingSlot::CASINO && !EmpireCas::IsCasinoBuildingEnabled())
        return false;

    // Opened here so that it covers every way out below, the early returns included.
    const TextureGroupScope textures(*this);
    renderBuilding.setParticleContext(cxt);
    const Ref<SyncedBuilding> building = getCityBuilding(slotId);
    // No current city, no record in the slot and a record with a blank uid are all drawn as an
    // empty slot.
    if (!building || building->getUID().empty()) {
        showEmptySlot(slotId, renderBuilding);
        return true;
    }
    if (!revealSpecialBuilding(renderBuilding, *building))
        return false;
    showBuilding(slotId, renderBuilding, *building);
    return true;
}

/// Shows or hides the buildings that have conditions of their own, and answers whether this one is to be drawn.
bool MapScene::revealSpecialBuilding(RenderBuilding& renderBuilding, const SyncedBuilding& building) {
    const std::string uid = building.getUID();
    if (uid == kBannerStandUid || uid == kTreasuryUid) {
        const bool visible =
            uid == kTreasuryUid ? GameFeatureProvince::isActive("TreasuryFeature") : isBannerStandVisible(building);
        // The layer is changed before the answer is given, so a building that is refused here has
        // already been taken off the screen when redrawSlot stops.
        toggleRenderBuilding(renderBuilding, visible);
        return visible;
    }
    if (uid == kExplorerDungeonUid) {
        const BuildingSlot* dungeon = slotAt(BuildingSlot::EXPLORER_DUNGEON);
        // Only answers the question and leaves the layer alone, unlike the branch above.
        return dungeon && dungeon->canDisplay();
    }
    if (uid == Building::kStrongholdUid) {
        const std::optional<int> stand = BuildingSlot::getSlotIdByLocation(BuildingSlot::BANNER_STAND);
        // Whether a locked banner stand shows depends on the stronghold's level, so a redraw of
        // the stronghold redraws the stand too. The comparison keeps a shared slot from updating
        // itself without end.
        if (stand && *stand != building.slot())
            updateSlot(*stand);
    }
    return true;
}

bool MapScene::isBannerStandVisible(const SyncedBuilding& stand) const {
    const BuildingSlot* slot = slotAt(BuildingSlot::BANNER_STAND);
    if (!slot || !slot->canDisplay())
        return false;
    const std::optional<int> strongholdSlot = BuildingSlot::getSlotIdByLocation(BuildingSlot::STRONGHOLD);
    const Ref<SyncedBuilding> stronghold = strongholdSlot ? getCityBuilding(*strongholdSlot) : nullptr;
    // A locked stand is held back only when it has a render building and the stronghold is known
    // but below the unlock level. With that level at 5, a stronghold of level 4 hides a locked
    // stand and one of level 5 shows it; an unlocked stand shows at either.
    return !stand.is_locked() || !getRenderSlotById(slot->id()) || !stronghold ||
           stronghold->getLevel() >= SheetConstants::GetNumber("USER", "BANNER_STAND_UNLOCK_LEVEL", 5);
}

void MapScene::showBuilding(int slotId, RenderBuilding& renderBuilding, SyncedBuilding& building) {
    renderBuilding.setBuildingAsset(building.getUID(), building.getAsset(), building.getLevel(), overlayLayer,
                                    levelSprites.get());
    renderBuilding.inBuildAction = building.inBuildAction();

    // A torched building that is not under construction is not at rest either, so it takes neither
    // branch below: its construction display is left as it is and no instant effect starts.
    const bool isAtRest = !building.isConstructing() && !building.torched();
    if (building.isConstructing())
        renderBuilding.setConstructing(building.isDestroy(), building.torched(), textLayer);
    if (isAtRest) {
        renderBuilding.removeConstruction();
        if (building.instant()) {
            setInstantUpgradeEffect(slotId);
            // Cleared once the effect has started, so that the next redraw of the slot does not
            // play it again.
            building.clearInstant();
        }
    }
    renderBuilding.updateDynamicBehaviors();
    updateBuildingForState(renderBuilding);

    // Redraws also happen while another scene is active; the contextual tutorial starts only when
    // the city is the one on screen.
    if (isAtRest && SceneManager::GetInstance().getActiveSceneName() == City::GetSceneName())
        TutorialManager::getInstance().startContextual();
}

void MapScene::showEmptySlot(int slotId, RenderBuilding& renderBuilding) {
    // The level text is added only where exactly one building is possible; with two or more there
    // is no single one to announce.
    if (BuildingUtilsVariant::SHOW_BUILD_NEW_BUILDING && Building::GetAllForSlot(slotId).size() == 1)
        renderBuilding.addLevelText(1, 1, overlayLayer, levelSprites.get());
    renderBuilding.setEmptySlot(overlayLayer, levelSprites.get());
}

void MapScene::updateRenderBuildings() {
    // Walks the copy made by getActors, so that a redraw which changes renderBuildings cannot
    // upset the loop.
    for (const Ref<RenderBuilding>& building : getActors()) {
        building->updateDynamicBehaviors();
        updateSlot(building->slot);
    }
}

void MapScene::resetCity() {
    // Disconnected first and connected again as the last step, so that the city's own updates do
    // not call back into the slots while they are being redrawn.
    _cityListener.disconnect();
    for (const auto& [slotId, building] : renderBuildings)
        building->killFX();
    handleSlots();
    for (const auto& [slotId, building] : renderBuildings)
        building->updateUpgradeIcon();
    ZRNotificationCenter::GetInstance().post(CITY_REFRESHED);
    listenToCity();
}

void MapScene::handleSlots() {
    for (const Ref<RenderBuilding>& building : getActors()) {
        building->restoreColor();
        updateSlot(building->slot);
    }
    // Comes after the loop because it finds the prison by the uid its render building carries,
    // which the redraw may just have changed.
    updateCaptureState();
}

void MapScene::updateCaptureState() {
    const RenderBuildings prisons = getRenderBuildingsByUID(kPrisonUid);
    const Ref<City> city = City::current();
    if (prisons.empty() || !city)
        return;
    const auto isHeldHere = [&](const Ref<CapturedHero>& hero) { return hero->keyInteger(0) == city->id(); };
    // Only the first prison found shows the state. It is set to false as well as true, so the
    // prisoner disappears once no captured hero names this city.
    prisons.front()->setState("CapturedPrisoner", std::ranges::any_of(CapturedHero::GetAll(), isHeldHere));
}

// A pause stops everything here, the graveyard and the treasury included.
void MapScene::periodicUpdate() {
    if (ResumeController::GetInstance().isPaused())
        return;
    for (const auto& [slotId, building] : renderBuildings) {
        building->positionEmitters();
        if (building->hasLevelText())
            building->updateUpgradeIcon();
        if (building->uid != RenderBuilding::kBlankUid)
            building->onUpdateBuildingState();
    }
    updateGraveyard();
    updateTreasury();
}

Ref<SyncedBuilding> MapScene::getCityBuilding(int slotId) {
    const Ref<City> city = City::current();
    return city ? city->getBuildingAtSlot(slotId) : nullptr;
}

Ref<SyncedBuilding> MapScene::getBuildingBySlotId(int slotId) {
    return getCityBuilding(slotId);
}

const BuildingSlot* MapScene::getBuildingSlot(int slotId) {
    return City::getBuildingSlot(slotId);
}

Ref<RenderBuilding> MapScene::getRenderSlotById(int slotId) const {
    const auto found = renderBuildings.find(slotId);
    return found != renderBuildings.end() ? found->second : nullptr;
}

// With several matches the answer is the first in the order of renderBuildings, not the nearest or
// the highest in level.
std::optional<int> MapScene::getRenderSlotByUID(std::string_view uid, std::optional<int> maxLevel,
                                                bool noConstruction) const {
    const RenderBuildings matches = getRenderBuildingsByUID(uid, maxLevel, noConstruction);
    return matches.empty() ? std::nullopt : std::optional(matches.front()->slot);
}

// The level limit is inclusive: a maxLevel of 3 keeps level 3 and drops level 4. Uid and level are
// those of the drawn building, while noConstruction asks the city's record and so also drops a
// slot that has none.
MapScene::RenderBuildings MapScene::getRenderBuildingsByUID(std::string_view uid, std::optional<int> maxLevel,
                                                            bool noConstruction) const {
    const auto isAtRest = [](int slotId) {
        const Ref<SyncedBuilding> building = getCityBuilding(slotId);
        return building && !building->isConstructing();
    };
    RenderBuildings matches;
    for (const auto& [slotId, building] : renderBuildings) {
        if (building->uid == uid && (!maxLevel || building->level <= *maxLevel) &&
            (!noConstruction || isAtRest(slotId)))
            matches.push_back(building);
    }
    return matches;
}

std::vector<int> MapScene::availableSlots(std::string_view location) const {
    std::vector<int> slots;
    for (const auto& [slotId, building] : renderBuildings) {
        const BuildingSlot* slot = building->getSlot();
        // The slot is tested for null before its location is read, and a locked extra slot does
        // not count as available even though it is empty.
        if (building->isEmptySlot() && slot && slot->location() == location && !slot->isExtraSlotLocked())
            slots.push_back(slotId);
    }
    return slots;
}

std::optional<int> MapScene::getavailableSlotBySlotLocation(std::string_view location) const {
    const std::vector<int> slots = availableSlots(location);
    return slots.empty() ? std::nullopt : std::optional(slots.front());
}

int MapScene::getavailableSlotCount(std::string_view location) const {
    return static_cast<int>(availableSlots(location).size());
}

// Stops at the first slot under construction, so further ones go unreported.
std::optional<int> MapScene::getConstructingBuildingSlotId() const {
    for (const auto& [slotId, renderBuilding] : renderBuildings) {
        if (const Ref<SyncedBuilding> building = getCityBuilding(slotId); building && building->isConstructing())
            return slotId;
    }
    return std::nullopt;
}

} // namespace veldrane
