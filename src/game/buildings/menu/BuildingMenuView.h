#pragma once

#include "base/math/Vector.h"
#include "framework/ui/views/View.h"

namespace veldrane {

class SyncedBuilding;

/// Draws the context menu of a building.
class BuildingMenuView final : public View {
public:
    static constexpr std::string_view kName = "building_context_menu";

    static ViewDeclaration Elements();

    /// Cheap enough for every frame, and keeps its buttons, so that a press survives it.
    void initWithData(const Ref<SyncedBuilding>& building);
    /// Centred, as far as the edges of the screen allow.
    void hangBelow(PointF anchor);
    void playIntroAnimation();
};

} // namespace veldrane
