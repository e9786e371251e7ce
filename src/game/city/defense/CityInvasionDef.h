#pragma once

#include "framework/data/StaticData.h"

namespace veldrane {

/// A kind of invasion. The level of a section's gate picks one of its levels.
class CityInvasionDef final : public StaticRecord<CityInvasionDef> {
public:
    int getMaxLevel() const { return levelCount(); }
};

} // namespace veldrane
