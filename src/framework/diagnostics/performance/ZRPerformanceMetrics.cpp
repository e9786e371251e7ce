/*
 * Keeps one marker running in the performance monitor for whatever is on screen. setMetricsTag
 * moves the marker from the old tag to the new one and sets up the new scene's reports, limits and
 * load profiling; loadingStart and loadingStop put the "Loading" marker in its place for a while.
 * The current tag and the loading flag live in the runtime's State.
 */
#include "framework/diagnostics/performance/ZRPerformanceMetrics.h"

#include "base/Log.h"
#include "base/Strings.h"
#include "framework/diagnostics/performance/PerfBudgetHandler.h"

namespace veldrane::ZRPerformanceMetrics {

using platform::PerformanceMonitor;

namespace {

constexpr std::string_view kLoadingMarker = "Loading";

struct State {
    std::optional<std::string> tag;
    bool loading = false;
};

// Start and stop must build the same text to meet: "Shop" becomes "Shop - group=Shop" in both.
std::string markerName(std::string_view name) {
    return formatText("%s - group=%s", name, name);
}

} // namespace

void setMetricsTag(const std::string& name) {
    if (name == "UINav")
        return log::info("UINav Scenes are tracked by document");
    std::optional<std::string>& tag = Runtime::get<State>().tag;
    // Returning here also keeps a repeated name from renewing the scene's allowance of reports.
    if (tag == name)
        return log::warning("Ignoring attempt to set  %s as the metrics tag when it is already the active tag", name);
    if (tag)
        markerStop(*tag);
    PerfErrorReporting::SetActiveUIScene(name);
    PerfBudgetHandler::setFPSDropThresholdsForScene(name);
    triggerUILoadProfiling(name);
    markerStart(name);
    tag = name;
}

const std::optional<std::string>& getMetricsTag() {
    return Runtime::get<State>().tag;
}

void markerStart(std::string_view name) {
    PerformanceMonitor::GetInstance().startMarker(markerName(name));
}

void markerStop(std::string_view name) {
    PerformanceMonitor::GetInstance().stopMarker(markerName(name));
}

void loadingStart() {
    State& state = Runtime::get<State>();
    // Starts are not counted: after two in a row, a single loadingStop ends the loading.
    if (std::exchange(state.loading, true))
        return;
    if (state.tag)
        markerStop(*state.tag);
    markerStart(kLoadingMarker);
}

void loadingStop() {
    State& state = Runtime::get<State>();
    if (!std::exchange(state.loading, false))
        return;
    markerStop(kLoadingMarker);
    if (state.tag)
        markerStart(*state.tag);
}

void startUIProfiling(const std::string& tag) {
    if (!PerfBudgetHandler::isDurationTagBlackListed(tag))
        PerformanceMonitor::GetInstance().startUIProfiling(tag, PerfBudgetHandler::getTagTimeThreshold(tag));
}

// Makes the same test as startUIProfiling, so a blacklisted tag is neither started nor stopped.
void stopUIProfiling(const std::string& tag) {
    if (!PerfBudgetHandler::isDurationTagBlackListed(tag))
        PerformanceMonitor::GetInstance().stopUIProfiling(tag);
}

// Makes no blacklist test; a blacklisted tag goes in with the fallbacks, 2147483647 ms and 3
// frames.
void triggerUILoadProfiling(const std::string& tag) {
    PerformanceMonitor::GetInstance().triggerUILoadProfiling(tag, PerfBudgetHandler::getTagTimeThreshold(tag),
                                                             PerfBudgetHandler::getPageLoadTagNumFrames(tag));
}

void captureProfile(std::string_view name) {
    PerformanceMonitor::GetInstance().captureProfile(name);
}

// The pairs scene, Shop and level, 3 are written as "gb_set_tag - scene=Shop,level=3".
void setGameBenchTags(const std::vector<Field>& tags) {
    std::vector<std::string> pairs;
    for (const auto& [key, value] : tags)
        pairs.push_back(formatText("%s=%s", key, value));
    PerformanceMonitor::GetInstance().writeBenchmarkLog("gb_set_tag - " + strings::join(pairs, ","));
}

} // namespace veldrane::ZRPerformanceMetrics
