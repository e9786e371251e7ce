#pragma once

#include "base/Value.h"
#include "base/math/Rect.h"

namespace veldrane {

class RenderBuilding;
class SyncedBuilding;
class ViewModel;

/// What hangs over the city's buildings: the radial menu, and pointers to buildings off screen. Positions are in the
/// pixels of documents.
namespace BuildingDocuments {

/// Replaces the open menu with that view, around the building of the data.
void ShowRadialMenu(std::string_view view, const Value& building_data);
void CloseRadialMenu();
Ref<ViewModel> GetRadialMenu();
bool IsRadialMenuUp();
void UpdateRadialMenu();

/// Where a building is drawn.
struct BuildingOutline {
    RectF rect;
    std::optional<PointF> menuNode;
    std::optional<PointF> menuTopNode;
};
RectF GetRadialMenuBoundingBox(const BuildingOutline& outline, double y_adjust = 0);
/// Nothing while the building is not drawn.
std::optional<RectF> GetRadialMenuBoundingBox(const Ref<RenderBuilding>& render_building, double y_adjust = 0);

/// Opens that view with `building` and `close_callback`, unless the slot has a pointer.
void AddBuildingPointer(const Ref<SyncedBuilding>& synced_building, std::string_view pointer_view);
Ref<ViewModel> GetBuildingPointer(int slot);
/// Forgets the pointer without closing it.
void RemoveBuildingPointer(int slot);
/// Whether any pointer points at something that the city scene has.
bool CheckBuildingPointers();
/// Calls `updatePositionAndRotation` on the model of each pointer.
void updateBuildingPointers();

/// The margins that a pointer keeps.
struct EdgeBuffers {
    double top = 0;
    double bottom = 0;
    double left = 0;
    double right = 0;
};
struct PointerPlace {
    /// Nothing when the margins leave no room.
    std::optional<PointF> point;
    PointF target;
};
PointF GetScreenCenter();
PointerPlace GetClosestOnScreenPoint(PointF target, const EdgeBuffers& edge_buffers);
/// Towards the building's centre; nothing while it is not drawn.
std::optional<PointerPlace> GetClosestOnScreenPoint(const Ref<RenderBuilding>& render_building,
                                                    const EdgeBuffers& edge_buffers);

} // namespace BuildingDocuments

} // namespace veldrane
