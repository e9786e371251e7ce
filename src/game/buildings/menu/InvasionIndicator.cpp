#include "game/buildings/menu/InvasionIndicator.h"

#include "framework/engine/ZRGraphics.h"
#include "framework/scene/HudHooks.h"
#include "game/buildings/menu/BuildingOverlays.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/city/City.h"
#include "game/cityscene/CityScene.h"
#include "game/cityscene/buildings/RenderBuilding.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

namespace veldrane {

namespace {

/// In points: clear of the bars at the top and the bottom.
constexpr double kBarMargin = 90;
constexpr double kSideMargin = 24;
/// How far the pointer reaches from its centre, in points: it turns, so half its diagonal.
constexpr double kPointerRadius = 26;

/// Slides a pointer that stands on the display's icons along the edge that it keeps to, to the nearer end of the
/// icon, as long as the edge reaches there.
PointF clearOfDisplay(PointF point, const BuildingDocuments::EdgeBuffers& margins, double radius) {
    const SizeF screen = ZRGraphics::getDimensions();
    const double top = margins.top, bottom = screen.h - margins.bottom;
    const double left = margins.left, right = screen.w - margins.right;
    const bool onSide = point.x <= left || point.x >= right;
    const std::vector<RectF> covered = HudHooks::GetInstance().coveredAreas();
    // One icon may push the pointer onto the next: each pass moves it off one at most.
    for (std::size_t pass = 0; pass < covered.size(); ++pass) {
        const auto under = std::ranges::find_if(covered, [&](const RectF& area) {
            return point.x > area.left() - radius && point.x < area.right() + radius && point.y > area.top() - radius &&
                   point.y < area.bottom() + radius;
        });
        if (under == covered.end())
            break;
        const auto slide = [](double at, double low, double high, double first, double last) -> std::optional<double> {
            const bool fitsLow = low >= first, fitsHigh = high <= last;
            if (fitsLow && (!fitsHigh || at - low <= high - at))
                return low;
            return fitsHigh ? std::optional(high) : std::nullopt;
        };
        const std::optional<double> moved =
            onSide ? slide(point.y, under->top() - radius, under->bottom() + radius, top, bottom)
                   : slide(point.x, under->left() - radius, under->right() + radius, left, right);
        if (!moved)
            break;
        (onSide ? point.y : point.x) = *moved;
    }
    return point;
}

std::optional<BuildingDocuments::PointerPlace> placeFor(int slot) {
    const Ref<CityScene> scene = CityScene::GetInstance();
    const Ref<RenderBuilding> building = scene ? scene->getRenderSlotById(slot) : nullptr;
    if (!building)
        return std::nullopt;
    const double scale = ZRGraphics::getPTScale();
    const BuildingDocuments::EdgeBuffers margins{kBarMargin * scale, kBarMargin * scale, kSideMargin * scale,
                                                 kSideMargin * scale};
    std::optional<BuildingDocuments::PointerPlace> place =
        BuildingDocuments::GetClosestOnScreenPoint(building, margins);
    // Flat art has no rectangle, only a centre.
    if (!place) {
        if (const std::optional<PointF> centre = building->getScreenPosition(scene->getCamera().get()))
            place = BuildingDocuments::GetClosestOnScreenPoint(*centre, margins);
    }
    if (place && place->point && *place->point != place->target)
        place->point = clearOfDisplay(*place->point, margins, kPointerRadius * scale);
    return place;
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
