#pragma once

namespace veldrane::TroopsFeature {

/// The troops' sheets, records and pages.
void Register();

} // namespace veldrane::TroopsFeature
