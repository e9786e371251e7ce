#include "game/buildings/menu/InvasionIndicator.h"

#include "framework/engine/ZRGraphics.h"
#include "game/buildings/menu/BuildingOverlays.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/city/City.h"
#include "game/cityscene/CityScene.h"
#include "game/cityscene/buildings/RenderBuilding.h"

#include <cmath>
#include <numbers>

namespace veldrane {

namespace {

/// In points: clear of the bars at the top and the bottom.
constexpr double kBarMargin = 90;
constexpr double kSideMargin = 24;

std::optional<BuildingDocuments::PointerPlace> placeFor(int slot) {
    const Ref<CityScene> scene = CityScene::GetInstance();
    const Ref<RenderBuilding> building = scene ? scene->getRenderSlotById(slot) : nullptr;
    if (!building)
        return std::nullopt;
    const double scale = ZRGraphics::getPTScale();
    const BuildingDocuments::EdgeBuffers margins{kBarMargin * scale, kBarMargin * scale, kSideMargin * scale,
                                                 kSideMargin * scale};
    if (const auto place = BuildingDocuments::GetClosestOnScreenPoint(building, margins))
        return place;
    // Flat art has no rectangle, only a centre.
    const std::optional<PointF> centre = building->getScreenPosition(scene->getCamera().get());
    return centre ? std::optional(BuildingDocuments::GetClosestOnScreenPoint(*centre, margins)) : std::nullopt;
}

} // namespace

ViewDeclaration InvasionIndicator::Elements() {
    return {MVC::BOUNDS, {"indicator", MVC::VISIBLE, MVC::PROPERTY("rotation")}};
}

void InvasionIndicator::onLoad(const Value& params) {
    _slot = params["building"_k]["slot"_k].integer();
    _closeCallback = params["close_callback"_k];
    model().setCommand("updatePositionAndRotation"_k, [this](const Value&) { updatePositionAndRotation(); });
    child("indicator").setVisible(false).onClick([this] {
        CityScene::GetInstance()->highlightBuilding(_slot);
        close();
    });
    updatePositionAndRotation();
}

void InvasionIndicator::onUnload() {
    _closeCallback();
}

void InvasionIndicator::updatePositionAndRotation() {
    const Ref<SyncedBuilding> building = City::current()->getBuildingAtSlot(_slot);
    if (!building || !building->isValid())
        return close();

    const std::optional<BuildingDocuments::PointerPlace> place = placeFor(_slot);
    const bool isOffScreen = place && place->point && *place->point != place->target;
    child("indicator").setVisible(isOffScreen);
    if (!isOffScreen)
        return;
    const PointF direction = place->target - BuildingDocuments::GetScreenCenter();
    model().set("left"_k, place->point->x).set("top"_k, place->point->y);
    child("indicator").set("rotation"_k, std::atan2(direction.y, direction.x) * 180 / std::numbers::pi);
}

} // namespace veldrane
