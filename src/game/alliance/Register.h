#pragma once

namespace veldrane::AllianceFeature {

void Register();

} // namespace veldrane::AllianceFeature
