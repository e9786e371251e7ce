/*
 * Opens and places two kinds of overlay over the city: one context menu, and pointers towards
 * buildings out of view. Both live in a single `Overlays` record fetched from the runtime. Showing
 * a menu closes the previous one, loads the new view, stores it and then lays it out; later
 * updates find the building again through the slot in the menu's parameters. Pointers are stored
 * by slot until their close callback erases them. The rest is geometry, which turns a drawn
 * building's rectangle into a menu box or a point on the screen's edge.
 */
#include "game/buildings/menu/BuildingOverlays.h"

#include "framework/core/containers/Collections.h"
#include "framework/engine/ZRGraphics.h"
#include "framework/ui/views/PageView.h"
#include "game/buildings/model/Building.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/cityscene/CityScene.h"
#include "game/cityscene/buildings/RenderBuilding.h"
#include "platform/app/ZRTimer.h"
#include "platform/rml/Element.h"

#include <algorithm>

namespace veldrane::BuildingDocuments {

namespace {

// An entry exists only for a view that loaded, so a null menu or an absent slot means that nothing
// is up.
struct Overlays {
    Ref<ViewModel> radialMenu;
    std::map<int, Ref<ViewModel>> pointers;
};

Overlays& overlays() {
    return Runtime::get<Overlays>();
}

// Null both without a city scene and without a drawing for the slot, so callers need a single
// test.
Ref<RenderBuilding> drawnAt(int slot) {
    const Ref<CityScene> scene = CityScene::GetInstance();
    return scene ? scene->getRenderSlotById(slot) : nullptr;
}

/// Of two endless lines, each through two points; nothing when they are parallel.
std::optional<PointF> intersection(PointF p, PointF q, PointF r, PointF s) {
    // Each line is written as a * x + b * y = c and the pair is solved by Cramer's rule. The
    // diagonal through (0,0) and (2,2) and the upright through (4,0) and (4,4) give a determinant
    // of 8 and the point (4,4).
    const double a1 = q.y - p.y, b1 = p.x - q.x, c1 = a1 * p.x + b1 * p.y;
    const double a2 = s.y - r.y, b2 = r.x - s.x, c2 = a2 * r.x + b2 * r.y;
    const double determinant = a1 * b2 - a2 * b1;
    // Also zero when the two points of a line coincide, since its a and b are then both 0.
    if (determinant == 0)
        return std::nullopt;
    return PointF((b2 * c1 - b1 * c2) / determinant, (a1 * c2 - a2 * c1) / determinant);
}

} // namespace

void ShowRadialMenu(std::string_view view, const Value& building_data) {
    // Runs before the checks, so the old menu goes even when the new building is refused.
    CloseRadialMenu();
    const Ref<SyncedBuilding> building = building_data["building"_k].as<SyncedBuilding>();
    const Ref<Building> kind = building_data["buildingType"_k].as<Building>();
    if (!building || !kind || kind->isObstacle() || kind->isInvader() || building->isRepair())
        return;

    // The scene is looked up when the timer fires, not captured, because the city may be gone by
    // then.
    make<ZRTimer>([building] {
        if (const Ref<CityScene> scene = CityScene::GetInstance())
            scene->moveBuildingIntoScreen(*building);
    });
    const Ref<ViewModel> menu = PageView::LoadModal(view, building_data, {}, true);
    if (!menu->hasImpl())
        return;
    // Must be stored before the update below, which finds the menu through `overlays()`.
    overlays().radialMenu = menu;
    UpdateRadialMenu();
    // The comparison keeps a late close of an old menu from clearing its successor. The capture is
    // a raw pointer, as a `Ref` held by the menu's own callback would keep the menu alive.
    menu->onClose = [closed = menu.get()] {
        if (overlays().radialMenu.get() == closed)
            overlays().radialMenu = nullptr;
    };
}

void CloseRadialMenu() {
    // The field is emptied before the close, so `IsRadialMenuUp` is already false while the menu's
    // close handler runs.
    if (const Ref<ViewModel> menu = std::exchange(overlays().radialMenu, nullptr))
        menu->close();
}

Ref<ViewModel> GetRadialMenu() {
    return overlays().radialMenu;
}

bool IsRadialMenuUp() {
    return bool(GetRadialMenu());
}

void UpdateRadialMenu() {
    const Ref<ViewModel> menu = GetRadialMenu();
    const Ref<rml::Element> document = menu ? menu->getImpl() : nullptr;
    // The data given to `ShowRadialMenu` must therefore carry `slot` beside `building` and
    // `buildingType`.
    const Ref<RenderBuilding> building = document ? drawnAt(menu->getParams()["slot"_k].integer()) : nullptr;
    if (!building)
        return;
    // The scene needs no null test here: `drawnAt` returned a building, so there is one.
    if (const std::optional<RectF> box = GetRadialMenuBoundingBox(building, CityScene::GetInstance()->getNotchTop())) {
        document->SetProperty("top", box->pos.y);
        document->SetProperty("width", box->size.w);
        document->SetProperty("height", box->size.h);
        document->SetProperty("left", box->pos.x);
    }
}

RectF GetRadialMenuBoundingBox(const BuildingOutline& outline, double y_adjust) {
    const auto& [rect, node, topNode] = outline;
    // The nodes set the size only as a pair, and then as a square; a menu node alone still sets
    // the anchor.
    const double h = node && topNode ? node->y - topNode->y : rect.size.h;
    const double w = node && topNode ? h : rect.size.w;
    const SizeF screen = ZRGraphics::getDimensions();
    // On a 1000 by 800 screen, a 200 by 100 rectangle at (400,300) without nodes asks for a width
    // of 300 and gets the minimum of 500. The height is half of that, 250, under the cap of 400.
    // The box starts at (250,225), centred on the rectangle when `y_adjust` is 0.
    const double width = std::clamp(1.5 * w, 0.5 * screen.w, 0.8 * screen.w);
    const double height = std::min(std::max(1.2 * h, width / 2), 0.5 * screen.h);
    const PointF anchor = node.value_or(PointF(rect.pos.x, rect.pos.y + rect.size.h / 2));
    return {anchor.x + (w - width) / 2, anchor.y - y_adjust - height / 2, width, height};
}

std::optional<RectF> GetRadialMenuBoundingBox(const Ref<RenderBuilding>& render_building, double y_adjust) {
    const std::optional<RectF> rect = render_building ? render_building->getScreenRect() : std::nullopt;
    if (!rect)
        return std::nullopt;
    return GetRadialMenuBoundingBox({*rect, render_building->getBuildingContextMenuScreenPosition(),
                                     render_building->getBuildingContextMenuTopScreenPosition()},
                                    y_adjust);
}

void AddBuildingPointer(const Ref<SyncedBuilding>& synced_building, std::string_view pointer_view) {
    // A slot stays taken until the close callback erases its entry, so repeated calls do not stack
    // popups.
    if (!synced_building || GetBuildingPointer(synced_building->slot()))
        return;
    const int slot = synced_building->slot();
    const Ref<ViewModel> pointer = PageView::LoadPopup(
        pointer_view,
        {{"building", synced_building}, {"close_callback", Value::function([slot] { RemoveBuildingPointer(slot); })}});
    // A refused popup would never call back, and so would hold its slot for good.
    if (pointer->hasImpl())
        overlays().pointers[slot] = pointer;
}

Ref<ViewModel> GetBuildingPointer(int slot) {
    return collections::valueOr(overlays().pointers, slot);
}

void RemoveBuildingPointer(int slot) {
    overlays().pointers.erase(slot);
}

bool CheckBuildingPointers() {
    return collections::findIf(overlays().pointers, [](const auto& entry) { return bool(drawnAt(entry.first)); });
}

void updateBuildingPointers() {
    for (const Ref<ViewModel>& pointer : collections::values(overlays().pointers))
        pointer->call("updatePositionAndRotation"_k);
}

PointF GetScreenCenter() {
    const SizeF screen = ZRGraphics::getDimensions();
    return {screen.w / 2, screen.h / 2};
}

// Follows the line from the centre of the inner box to the target and stops at the box's edge.
// With a 1000 by 800 screen and margins of 100, a target at (1300,600) gives (900,500).
PointerPlace GetClosestOnScreenPoint(PointF target, const EdgeBuffers& edge_buffers) {
    const SizeF screen = ZRGraphics::getDimensions();
    const double top = edge_buffers.top, bottom = screen.h - edge_buffers.bottom;
    const double left = edge_buffers.left, right = screen.w - edge_buffers.right;
    const auto isLevel = [&](PointF point) { return point.y >= top && point.y <= bottom; };
    const bool isBeside = target.x < left || target.x > right;
    // Equal point and target tell the caller that the target is in view; `InvasionIndicator` hides
    // on that.
    if (!isBeside && isLevel(target))
        return {target, target};

    const PointF centre((left + right) / 2, (top + bottom) / 2);
    if (isBeside) {
        const double side = target.x < left ? left : right;
        if (const auto point = intersection(centre, target, {side, top}, {side, bottom}); point && isLevel(*point))
            return {point, target};
    }
    // Reached when the target is straight above or below, or when the line meets the side beyond a
    // corner. In the example above, a target at (1300,2000) would meet the right side at y = 1200,
    // so the bottom edge is used, at (650,700).
    const double edge = target.y < top ? top : bottom;
    return {intersection(centre, target, {left, edge}, {right, edge}), target};
}

std::optional<PointerPlace> GetClosestOnScreenPoint(const Ref<RenderBuilding>& render_building,
                                                    const EdgeBuffers& edge_buffers) {
    const std::optional<RectF> rect = render_building ? render_building->getScreenRect() : std::nullopt;
    if (!rect)
        return std::nullopt;
    return GetClosestOnScreenPoint(PointF(rect->pos.x + rect->size.w / 2, rect->pos.y + rect->size.h / 2),
                                   edge_buffers);
}

} // namespace veldrane::BuildingDocuments
