#pragma once

namespace veldrane::SkillsFeature {

void Register();

} // namespace veldrane::SkillsFeature
