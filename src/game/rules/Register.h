#pragma once

namespace veldrane::RulesFeature {

void Register();

} // namespace veldrane::RulesFeature
