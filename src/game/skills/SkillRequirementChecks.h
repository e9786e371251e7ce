#pragma once

namespace veldrane::SkillRequirementChecks {

/// Adds the checks of learned hero, beast and player skills.
void Register();

} // namespace veldrane::SkillRequirementChecks
