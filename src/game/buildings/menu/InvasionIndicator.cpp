#include "game/buildings/menu/InvasionIndicator.h"

#include "base/Sort.h"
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

/// A stretch of the edge that a pointer's centre must keep out of.
struct Span {
    double low, high;
};

/// The display's pieces, each grown by the pointer's radius: the pointer's centre must stay outside them all.
std::vector<RectF> closedAreas(double radius) {
    std::vector<RectF> areas = HudHooks::GetInstance().coveredAreas();
    for (RectF& area : areas)
        area = RectF(area.left() - radius, area.top() - radius, area.size.w + 2 * radius, area.size.h + 2 * radius);
    return areas;
}

bool isInside(const RectF& area, PointF point) {
    return point.x > area.left() && point.x < area.right() && point.y > area.top() && point.y < area.bottom();
}

/// The stretches of the edge through the point that the areas close, merged where they meet.
std::vector<Span> closedSpans(const std::vector<RectF>& areas, PointF point, bool onSide) {
    std::vector<Span> spans;
    for (const RectF& area : areas) {
        const bool across =
            onSide ? point.x > area.left() && point.x < area.right() : point.y > area.top() && point.y < area.bottom();
        if (across)
            spans.push_back(onSide ? Span{area.top(), area.bottom()} : Span{area.left(), area.right()});
    }
    stableSort(spans, [](const Span& a, const Span& b) { return a.low < b.low; });
    std::vector<Span> merged;
    for (const Span& span : spans) {
        if (!merged.empty() && span.low <= merged.back().high)
            merged.back().high = std::max(merged.back().high, span.high);
        else
            merged.push_back(span);
    }
    return merged;
}

/// Moves a pointer that stands on the display's pieces off them. First along the edge that it keeps to, to the
/// nearer end of the stretch that they close, as long as the edge reaches there: pieces that stand close together
/// close one stretch, so the pointer never comes to rest in a gap narrower than itself. Where the pieces close the
/// edge as far as it goes, the pointer steps in from the edge, past the pieces under it.
PointF clearOfDisplay(PointF point, const BuildingDocuments::EdgeBuffers& margins, double radius) {
    const SizeF screen = ZRGraphics::getDimensions();
    const std::vector<RectF> areas = closedAreas(radius);
    const auto under = [&](PointF at) {
        return std::ranges::find_if(areas, [&](const RectF& area) { return isInside(area, at); });
    };
    if (under(point) == areas.end())
        return point;

    // The pointer's place is on the inner box's edge; a place on a side is not on the top or the bottom.
    constexpr double kOnEdge = 0.5;
    const bool onSide = point.y > margins.top + kOnEdge && point.y < screen.h - margins.bottom - kOnEdge;
    const double first = onSide ? margins.top : margins.left;
    const double last = onSide ? screen.h - margins.bottom : screen.w - margins.right;
    double along = onSide ? point.y : point.x;
    for (const Span& span : closedSpans(areas, point, onSide)) {
        if (along <= span.low || along >= span.high)
            continue;
        const bool fitsLow = span.low >= first, fitsHigh = span.high <= last;
        if (fitsLow || fitsHigh) {
            along = fitsLow && (!fitsHigh || along - span.low <= span.high - along) ? span.low : span.high;
            (onSide ? point.y : point.x) = along;
            return point;
        }
        break;
    }

    // Inwards, towards the screen's centre, each step past the piece under the pointer; it moves one way only, so
    // one step per piece at most.
    const bool nearStart = onSide ? point.x < screen.w / 2 : point.y < screen.h / 2;
    PointF inward = point;
    for (std::size_t step = 0; step < areas.size(); ++step) {
        const auto area = under(inward);
        if (area == areas.end())
            return inward;
        double& across = onSide ? inward.x : inward.y;
        across = nearStart ? (onSide ? area->right() : area->bottom()) : (onSide ? area->left() : area->top());
        const double middle = onSide ? screen.w / 2 : screen.h / 2;
        if (nearStart ? across > middle : across < middle)
            break;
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
