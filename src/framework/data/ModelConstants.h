#pragma once

/// Values that records of every kind share.
namespace veldrane::ModelConstants {

/// The `_status` of a record that is in force.
inline constexpr int ACTIVE_STATUS = 1;

} // namespace veldrane::ModelConstants
