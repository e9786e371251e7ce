#pragma once

namespace veldrane::SkillRequirementRows {

/// Adds how the rows of hero and beast skills look.
void Register();

} // namespace veldrane::SkillRequirementRows
