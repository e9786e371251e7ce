#pragma once

#include "framework/data/StaticData.h"

namespace veldrane {

/// An offer of a conversion store: costs and requirements for one reward.
class ItemConvertRecipe final : public StaticRecord<ItemConvertRecipe> {
public:
    static constexpr const char* STORE_TROOP_CONVERT = "troop_convert_hall";

    std::string store() const { return text("store"_k); }
    CountMap costs() const { return counts("costs"_k); }
    CountMap requirements() const { return counts("requirements"_k); }
    double convert_duration() const { return number("convert_duration"_k); }
};

} // namespace veldrane
