#pragma once

#include "base/Value.h"
#include "platform/diagnostics/PerformanceMonitor.h"

/// Reports broken budgets: to the metrics service from a store build, and to the developer where that is switched on.
namespace veldrane::PerfErrorReporting {

/// The overlay's `pushError`, which gets `{info, tags}`.
using DeveloperOverlay = std::function<void(const Value& error)>;

void Init();
void Cleanup();
void OnTimingThresholdViolationDetected(const platform::TimingViolation& violation);
/// `tags` has the `t_type` "timing" or "memory".
void ReportError(const Value& info, Value tags);

/// Begins a new allowance of hitch and stutter reports.
void SetActiveUIScene(std::string_view name);
void setPerfReportingInRedbox(bool enabled);
void setDevHQController(DeveloperOverlay overlay);

} // namespace veldrane::PerfErrorReporting
