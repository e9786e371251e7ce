#pragma once

namespace veldrane::TutorialFeature {

void Register();

} // namespace veldrane::TutorialFeature
