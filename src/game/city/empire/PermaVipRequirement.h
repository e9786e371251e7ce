#pragma once

#include "framework/data/StaticData.h"

namespace veldrane {

/// Met at a level of the permanent VIP, once the player has unlocked it.
class PermaVipRequirement final : public StaticRecord<PermaVipRequirement> {
public:
    static constexpr std::string_view UID = "perma_vip_lvl";

    RequirementAnswer meetsRequirement(double requirement) const override;
};

} // namespace veldrane
