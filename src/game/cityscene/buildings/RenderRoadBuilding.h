#pragma once

#include "game/cityscene/buildings/RenderBuilding.h"

namespace veldrane {

/// A piece of road, which has its place on screen even before its art has loaded.
class RenderRoadBuilding final : public RenderBuilding {
public:
    using RenderBuilding::RenderBuilding;

    std::optional<RectF> getScreenRect() const override { return _view ? _view->getScreenRect(*this) : std::nullopt; }
};

} // namespace veldrane
