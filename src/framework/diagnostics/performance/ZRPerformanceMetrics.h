#pragma once

#include "framework/diagnostics/performance/PerfErrorReporting.h"

/// Measures performance under one tag at a time: the scene or the page that the player is looking at.
namespace veldrane::ZRPerformanceMetrics {

void setMetricsTag(const std::string& name);
const std::optional<std::string>& getMetricsTag();

void markerStart(std::string_view name);
void markerStop(std::string_view name);
/// The marker "Loading" runs in place of the tag's from the one to the other.
void loadingStart();
void loadingStop();

void startUIProfiling(const std::string& tag);
void stopUIProfiling(const std::string& tag);
void triggerUILoadProfiling(const std::string& tag);
void captureProfile(std::string_view name);
/// Writes the keys and values to the benchmark log, for outside tools.
void setGameBenchTags(const std::vector<Field>& tags);

using PerfErrorReporting::setDevHQController;

} // namespace veldrane::ZRPerformanceMetrics
