#pragma once

#include "framework/data/StaticData.h"

namespace veldrane {

/// What a producing building makes at each production level.
class ProductionItem final : public StaticRecord<ProductionItem> {
public:
    /// Whole amounts by uid, after the city's bonuses: an hour's yield, and the most that piles up.
    CountMap getRate(int level) const;
    CountMap getCapacity(int level) const;

    std::string full_cap_image(int level) const { return levelData(level).text("full_cap_image"_k); }
    std::string partial_cap_image(int level) const { return levelData(level).text("partial_cap_image"_k); }
};

} // namespace veldrane
