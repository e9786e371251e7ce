#pragma once

#include <cstdint>
#include <string_view>

/// What code that depends on the application's version or on the device's memory asks.
namespace veldrane::EngineVersion {

/// 1 if the application is newer than `version`, -1 if it is older, else 0. The parts between the dots compare as
/// numbers; one that is missing or no number counts as 0.
int CompareTo(std::string_view version);
inline bool GreaterThanEqualTo(std::string_view version) {
    return CompareTo(version) >= 0;
}
inline bool LessThan(std::string_view version) {
    return CompareTo(version) < 0;
}

/// In bytes.
std::uint64_t GetDeviceMemory();
std::uint64_t GetLowMemoryThreshold();
/// Decided once per run.
bool IsLowMemory();

} // namespace veldrane::EngineVersion
