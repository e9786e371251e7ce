/*
 * Compares dotted versions part by part, and judges the device's memory against a limit set by
 * platform, keeping that verdict in a singleton so that it is worked out and logged once.
 */
#include "framework/engine/EngineVersion.h"

#include "base/Log.h"
#include "base/Numbers.h"
#include "base/Runtime.h"
#include "platform/app/ApplicationInfo.h"
#include "platform/device/Device.h"

namespace veldrane::EngineVersion {
namespace {

constexpr std::uint64_t kGibibyte = 1ULL << 30;

struct MemoryVerdict final : Singleton<MemoryVerdict> {
    MemoryVerdict() { log::info("Device IsLowMemory: %s", isLow); }

    // Initialised before the constructor's body runs, so the log line shows the final value.
    // Memory equal to the threshold counts as low.
    const bool isLow = GetDeviceMemory() <= GetLowMemoryThreshold();
};

// Cuts the first part off `version` itself: "1.10" gives 1 and leaves "10".
double takeFirstPart(std::string_view& version) {
    const std::size_t dot = version.find('.');
    const std::string_view part = version.substr(0, dot);
    version = dot == std::string_view::npos ? "" : version.substr(dot + 1);
    return parseNumber(part).value_or(0);
}

} // namespace

int CompareTo(std::string_view version) {
    std::string_view own = platform::ApplicationInfo::GetInstance().version;
    // Runs until both are used up, so "1.2" equals "1.2.0"; "1.10" is above "1.9" because 10
    // exceeds 9.
    while (!own.empty() || !version.empty()) {
        const double ownPart = takeFirstPart(own);
        const double otherPart = takeFirstPart(version);
        if (ownPart != otherPart)
            return ownPart > otherPart ? 1 : -1;
    }
    return 0;
}

std::uint64_t GetDeviceMemory() {
    return platform::Device::GetInstance().description().totalMemory;
}

std::uint64_t GetLowMemoryThreshold() {
    return platform::Device::GetInstance().isAndroid() ? 2 * kGibibyte : kGibibyte;
}

bool IsLowMemory() {
    return MemoryVerdict::GetInstance().isLow;
}

} // namespace veldrane::EngineVersion
