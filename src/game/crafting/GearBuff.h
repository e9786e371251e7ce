#pragma once

#include "framework/data/StaticData.h"

namespace veldrane {

/// A buff that a set of gear gives the city that wears it.
class GearBuff final : public StaticRecord<GearBuff> {};

} // namespace veldrane
