#pragma once

namespace veldrane::HeroScreens {

/// The hero documents, and the stand-ins of those that the sample content lacks.
void Register();

} // namespace veldrane::HeroScreens
