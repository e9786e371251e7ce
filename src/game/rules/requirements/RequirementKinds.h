#pragma once

#include "framework/data/StaticData.h"

// Requirements that are conditions rather than things owned, and that no feature of this deployment answers.

namespace veldrane {

/// Answered by RequirementsVariant::checkEmpirePowerCount.
class EmpirePowerRequirement final : public StaticRecord<EmpirePowerRequirement> {
public:
    static constexpr std::string_view UID = "req_battle_power";
};

} // namespace veldrane
