#pragma once

#include "framework/data/StaticData.h"

namespace veldrane {

/// How rare a unit is. Read through the sheet's look-ups only.
class UnitRarity final : public StaticRecord<UnitRarity> {};

} // namespace veldrane
