#pragma once

namespace veldrane::EventsFeature {

void Register();

} // namespace veldrane::EventsFeature
