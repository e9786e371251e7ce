#pragma once

namespace veldrane::ResearchFeature {

void Register();

} // namespace veldrane::ResearchFeature
