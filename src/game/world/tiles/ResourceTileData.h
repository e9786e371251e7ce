#pragma once

#include "framework/data/StaticData.h"

namespace veldrane {

/// A kind of resource tile, by level: what it yields (`resource_type`) and how its troops gather.
class ResourceTileData final : public StaticRecord<ResourceTileData> {};

} // namespace veldrane
