#pragma once

#include "framework/data/StaticData.h"

// Requirements that are conditions rather than things owned.

namespace veldrane {

class Hero;

class CityWallNotOnFireRequirement final : public StaticRecord<CityWallNotOnFireRequirement> {
public:
    static constexpr std::string_view STATIC_UID = "req_city_wall_not_on_fire";

    RequirementAnswer meetsRequirement(double requirement) const override;
    bool hideRequirementIfMet() const { return true; }
    std::string getRequirementDesc() const;
    std::string getIcon() const { return "mark_x.png"; }
};

class PermaVipRequirement final : public StaticRecord<PermaVipRequirement> {
public:
    static constexpr std::string_view UID = "perma_vip_lvl";

    RequirementAnswer meetsRequirement(double requirement) const override;
};

/// Answered by RequirementsVariant::checkEmpirePowerCount.
class EmpirePowerRequirement final : public StaticRecord<EmpirePowerRequirement> {
public:
    static constexpr std::string_view UID = "req_battle_power";
};

/// Further bonuses that a hero gets once others have reached their thresholds.
class BonusRequirement final : public StaticRecord<BonusRequirement> {
public:
    /// Each gets the total of the last threshold's bonus; empty while a threshold is not reached.
    CountMap getAppliedBenefits(const Hero& hero) const;
};

} // namespace veldrane
