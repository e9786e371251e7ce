#pragma once

#include "game/rules/bonuses/NamedBonusTarget.h"

namespace veldrane {

/// Which catches a fishing bonus covers: by location, fish, bait and quality.
class FishingTarget final : public StaticRecord<FishingTarget, NamedBonusTarget> {
public:
    static constexpr std::string_view Target = "fishing";

    /// Leaves out what is not given.
    static BonusParams GetParams(std::optional<std::string_view> location, std::optional<std::string_view> fish,
                                 std::optional<std::string_view> bait = {}, std::optional<double> quality_level = {}) {
        BonusParams params = Value::map();
        if (location)
            params.set("location"_k, *location);
        if (fish)
            params.set("fish"_k, *fish);
        if (bait)
            params.set("bait"_k, *bait);
        if (quality_level)
            params.set("quality_level"_k, *quality_level);
        return params;
    }
};

} // namespace veldrane
