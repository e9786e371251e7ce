#pragma once

#include "framework/data/StaticData.h"

namespace veldrane {

/// A grade of crafted gear; its id is the quality.
class CraftItemQuality final : public StaticRecord<CraftItemQuality> {
public:
    std::string background() const { return text("background"_k); }
};

} // namespace veldrane
