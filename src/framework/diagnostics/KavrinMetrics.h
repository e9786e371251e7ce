#pragma once

#include "base/Value.h"

#include <string_view>

/// The engine's own metrics, and the set-up of the channel that carries all metrics. The session's id is
/// `ApplicationInfo::metricsSessionId`.
namespace veldrane::KavrinMetrics {

void buildDeviceInfo();
/// Takes the `kavrin_metrics` record of the session start, which may be absent.
void configure(const Value& serverRecord);
void push(std::string_view id, const Value& data);

void publishTrafficFigures();
/// These two read `SelfUpdateUtils`.
void publishEngineStartup();
void publishContentIntegrityCheck();

} // namespace veldrane::KavrinMetrics
