#pragma once

namespace veldrane::AllianceCaveFeature {

/// The alliance prize cave.
void Register();

} // namespace veldrane::AllianceCaveFeature
