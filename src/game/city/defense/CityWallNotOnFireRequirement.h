#pragma once

#include "framework/data/StaticData.h"

namespace veldrane {

/// Met while the city's wall is not burning.
class CityWallNotOnFireRequirement final : public StaticRecord<CityWallNotOnFireRequirement> {
public:
    static constexpr std::string_view STATIC_UID = "req_city_wall_not_on_fire";

    RequirementAnswer meetsRequirement(double requirement) const override;
    bool hideRequirementIfMet() const { return true; }
    std::string getRequirementDesc() const;
    std::string getIcon() const { return "mark_x.png"; }
};

} // namespace veldrane
