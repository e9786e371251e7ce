/*
 * Runs the mode in which the player picks a building and then a partner to change places with,
 * showing by tint and flicker what can be chosen. A press selects, deselects, refuses or offers
 * the swap in the item shop. The answer to that request and the updates of the two slots may come
 * in either order, so two lists of slots track which updates are still due. The colours for a new
 * choice return once both slots have been updated.
 */
#include "framework/engine/Localizator.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "game/app/PlayerContext.h"
#include "game/app/utils/PopupUtils.h"
#include "game/buildings/model/Building.h"
#include "game/buildings/model/BuildingSlot.h"
#include "game/cityscene/buildings/RenderBuilding.h"
#include "game/cityscene/map/CityBuildingEdit.h"
#include "game/cityscene/map/MapScene.h"
#include "game/hud/GameAppDelegate.h"
#include "game/hud/UINavMenu.h"
#include "game/items/catalogue/costs/ItemShop.h"
#include "game/items/catalogue/use/UseData.h"
#include "platform/input/Events.h"

#include <algorithm>

namespace veldrane {

namespace {

// The tint multiplies the art, so pure red or green would leave one channel of it and the player could no longer tell
// the buildings apart while choosing. These keep the signal and enough of the art; the flickers add to it likewise.
constexpr ColorB kUsable{255, 255, 255};
constexpr ColorB kRefused{255, 160, 160};
// Keeps 140 of 255, about 55 %, of red and blue.
constexpr ColorB kPartner{140, 255, 140};
constexpr ColorB kUsableFlicker{110, 110, 110};
constexpr ColorB kPartnerFlicker{0, 64, 0};

void refuse(std::string_view titleKey, std::string_view descriptionKey) {
    CommonPopups::Error({.title = titleKey, .description = descriptionKey});
}

} // namespace

bool MapScene::CanUseEditMode(const RenderBuilding& building) {
    return !building.constructing && !building.locked;
}

// A uid without a building definition counts as movable.
bool MapScene::IsImmovable(const RenderBuilding& building) {
    const Building* kind = Building::GetByUID(building.uid);
    return kind && kind->immovable();
}

// An empty slot will do as a partner, although a press refuses it as the first choice.
bool MapScene::IsSelectable(const RenderBuilding& building) {
    return building.isEmptySlot() || !IsImmovable(building);
}

// The selection matches itself, so callers have to deal with it first.
bool MapScene::isBuildingSameLevel(const RenderBuilding& building) const {
    return _editSelectedBuilding && building.uid == _editSelectedBuilding->uid &&
           building.level == _editSelectedBuilding->level;
}

// Type means the location of the slot here, not the kind of building.
bool MapScene::isBuildingSameType(const RenderBuilding& building) const {
    if (!_editSelectedBuilding)
        return false;
    // The slots' own definitions say where each stands (urban, rural ...); a slot without one stands nowhere.
    const auto location = [](int slotId) {
        const BuildingSlot* slot = getBuildingSlot(slotId);
        return slot ? slot->location() : std::string();
    };
    return location(building.getSlotId()) == location(_editSelectedBuilding->getSlotId());
}

// A second call does nothing, so it cannot drop a selection already made.
void MapScene::beginBuildingEditMode() {
    if (_editMode || PlayerContext::tutorialLeads())
        return;
    updateState(CityState::kDefaultStateStr, false, true);
    _editMode = true;
    UINavMenu::GetInstance().setToggleByClass("swap");
    setInitialEditColors();
}

void MapScene::endBuildingEditMode() {
    if (!_editMode)
        return;
    _editMode = false;
    _editSelectedBuilding.reset();
    UINavMenu::GetInstance().setToggleByClass("world");
    g_appDelegate().showAllOverlays();
    updateState(CityState::kDefaultStateStr, false, true);
    // Forgets a move still waiting for its answer or updates, so that none of it carries over into
    // the next time edit mode begins.
    clearSwappedIndex();
    resetBuildingColors();
    handleSlots();
}

bool MapScene::onBackPressed() {
    if (!_editMode)
        return QelvaneScene::onBackPressed();
    // The base class is not asked here, so this press does no more than leave edit mode.
    endBuildingEditMode();
    return false;
}

void MapScene::setInitialEditColors() {
    // Old flickers have to end first, because a slot that flickers already would keep its old
    // colour.
    endAllFlickers();
    for (const auto& [slotId, building] : renderBuildings) {
        const bool usable = !IsImmovable(*building) && CanUseEditMode(*building);
        building->setBaseColor(usable ? kUsable : kRefused);
        // A usable empty slot gets the plain tint but no flicker, as it cannot be chosen first.
        if (usable && !building->isEmptySlot())
            flickerOnSlot(slotId, kUsableFlicker);
    }
    // This also makes the method the way to deselect.
    _editSelectedBuilding.reset();
}

void MapScene::resetBuildingColors() {
    for (const auto& [slotId, building] : renderBuildings)
        building->setBaseColor(kUsable);
    endAllFlickers();
}

// Needs a selection, since without one no building passes the location test and all are refused. A
// building of the same uid and level is refused because the swap would change nothing. A usable
// selection meets neither branch and keeps the colours it has, as does an immovable building at
// the same location.
void MapScene::filterBuildingColors() {
    for (const auto& [slotId, building] : renderBuildings) {
        const bool isOther = building != _editSelectedBuilding;
        if (!CanUseEditMode(*building) || (isOther && isBuildingSameLevel(*building)) ||
            !isBuildingSameType(*building)) {
            building->setBaseColor(kRefused);
            endFlicker(slotId);
        } else if (isOther && IsSelectable(*building)) {
            building->setBaseColor(kPartner);
            flickerOnSlot(slotId, kPartnerFlicker);
        }
    }
}

void MapScene::onEditCursorPress(const input::Cursor& cursor) {
    // Where buildings overlap, the press goes to the frontmost one.
    const RenderBuildings buildings = buildingsFrontToBack();
    const auto hit = std::ranges::find_if(buildings, [&](const Ref<RenderBuilding>& building) {
        return building->touchedInRadius(*getCamera(), cursor.changedLocation);
    });
    if (hit == buildings.end())
        return;

    const Ref<RenderBuilding>& building = *hit;
    // The order of the tests matters. The building's own state comes first, then whether there is
    // a selection, which the comparisons after that need. The selection is recognised before the
    // level is compared: it equals itself in uid and level, so a second press would otherwise be
    // refused instead of deselecting it.
    if (!CanUseEditMode(*building))
        refuse("cityscene_building_swap_construction_title",
               building->locked ? "cityscene_building_swap_locked" : "cityscene_building_swap_construction");
    else if (IsImmovable(*building))
        refuse("cityscene_building_swap_immoveable_title", "cityscene_building_swap_immoveable");
    else if (!_editSelectedBuilding && building->isEmptySlot())
        refuse("cityscene_building_swap_empty_title", "cityscene_building_swap_empty");
    else if (!_editSelectedBuilding)
        selectForEdit(building);
    else if (!isBuildingSameType(*building))
        refuse("cityscene_building_swap_invalid_title", "cityscene_building_swap_invalid_swap");
    else if (building == _editSelectedBuilding)
        setInitialEditColors();
    else if (isBuildingSameLevel(*building))
        refuse("cityscene_building_swap_same_uid_title", "cityscene_building_swap_same_uid");
    else
        offerSwap(building);
}

void MapScene::selectForEdit(const Ref<RenderBuilding>& building) {
    // Must be set before the filter runs, which compares each building with it.
    _editSelectedBuilding = building;
    endAllFlickers();
    flickerOnSlot(building->slot, kUsableFlicker);
    building->setBaseColor(kUsable);
    filterBuildingColors();
}

void MapScene::offerSwap(const Ref<RenderBuilding>& partner) {
    // From here until the answer, a partner that is set marks a move on its way, and updates of
    // its two slots are noted in the list emptied below.
    _editSwapBuilding = partner;
    _slotsUpdatedBeforeAnswer.clear();
    // The answer reaches the city through the game utilities, which find it again if it is still there.
    const UseData use{.callback = reinitializeCityBuildingForEdit,
                      ._onError = clearCityBuildingForEdit,
                      .context = {{"title", localize("building_move")},
                                  {"this_slot", _editSelectedBuilding->slot},
                                  {"other_slot", partner->slot}}};
    ItemShop::PopupItemShop({.favor_type = std::string(FavorItem::kTypeBuildingMove), .params = use.toValue()});
}

// If slots 3 and 7 change places and the update of 7 came before the answer, 3 alone is still
// awaited. An answer that arrives after edit mode has ended is ignored.
void MapScene::saveSwappedIndex() {
    if (!_editMode)
        return;
    // Worked out now because both references are reset before it is used again.
    const bool moved = _editSelectedBuilding && _editSwapBuilding;
    if (moved) {
        _swappedSlots = {_editSelectedBuilding->slot, _editSwapBuilding->slot};
        for (const int slotId : _slotsUpdatedBeforeAnswer)
            std::erase(_swappedSlots, slotId);
    }
    _slotsUpdatedBeforeAnswer.clear();
    _editSelectedBuilding.reset();
    _editSwapBuilding.reset();
    // The buildings stay plain, without flickers, until the awaited updates are in.
    resetBuildingColors();
    // Both slots already show the move, so no update is left to bring the colours back.
    if (moved && _swappedSlots.empty())
        setInitialEditColors();
}

// Leaves the selection alone, so after an error the player can go on to choose another partner.
void MapScene::clearSwappedIndex() {
    _swappedSlots.clear();
    _slotsUpdatedBeforeAnswer.clear();
    _editSwapBuilding.reset();
}

// While slots of a finished move are awaited, updates of other slots change no colours, and the
// last awaited one brings back the initial ones. Otherwise the colours are worked out again,
// around the selection if there is one.
void MapScene::recolorAfterUpdate(int slotId) {
    if (!_swappedSlots.empty()) {
        std::erase(_swappedSlots, slotId);
        if (_swappedSlots.empty())
            setInitialEditColors();
    } else if (_editSelectedBuilding) {
        // Without a partner no move is on its way, so the update has nothing to be matched with
        // later.
        if (_editSwapBuilding && (slotId == _editSelectedBuilding->slot || slotId == _editSwapBuilding->slot))
            _slotsUpdatedBeforeAnswer.push_back(slotId);
        filterBuildingColors();
    } else {
        setInitialEditColors();
    }
}

} // namespace veldrane
