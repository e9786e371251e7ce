#pragma once

#include <optional>
#include <string>
#include <string_view>

/// Reports the size of the heap: at each change of screen, every minute, and at the first memory warning.
namespace veldrane::AppHealthMetric {

/// Kilobytes.
inline constexpr double MEMORY_THRESHOLD = 200000;
inline constexpr double MEMORY_BUCKETS = 50000;

void Init();
void Trigger(const std::optional<std::string>& previousUI, std::string_view currentUI);
void OnMemoryWarning();
void FirstMinuteTrigger();
void MinuteTrigger();

} // namespace veldrane::AppHealthMetric
