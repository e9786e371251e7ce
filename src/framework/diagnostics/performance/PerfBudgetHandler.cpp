/*
 * Answers what a tag, a feature or the game may use, from two JSON files that loadPerfBudgetFile
 * reads into the runtime. Time and frame limits are found by section and tag through entryOf,
 * memory limits under "feature" or "game". A file that cannot be used leaves an empty value, and
 * the lookups then run through to their fallbacks; the same holds before the first load.
 */
#include "framework/diagnostics/performance/PerfBudgetHandler.h"

#include "base/Json.h"
#include "base/Log.h"
#include "platform/diagnostics/PerformanceMonitor.h"
#include "platform/storage/FileManager.h"

namespace veldrane::PerfBudgetHandler {

namespace {

constexpr double kNoTimeLimit = 2147483647;
constexpr int kDefaultFrames = 3;

struct Budgets {
    Value performance;
    Value memory;
};

Value load(std::string_view file) {
    const platform::FileManager& content = platform::FileManager::GetInstance();
    if (!content.findContent(file)) {
        log::critical("Failed to FIND budget file '%s'. Continuing with default budget", file);
        return {};
    }
    const std::string text = content.readContent(file).value_or("");
    if (text.empty()) {
        log::critical("Failed to READ budget file '%s'. Continuing with default budget", file);
        return {};
    }
    // Text that does not parse and valid JSON that is not an object both end in the message below.
    const Value budget = json::decode(text).value_or(Value());
    if (json::isObject(budget))
        return budget;
    log::critical("Budget file '%s' is corrupted. Continuing with default budgets", file);
    return {};
}

/// Absent for a tag that is blacklisted, or for which the section has not even a default.
Value entryOf(Key sectionName, std::string_view tag) {
    const Value section = Runtime::get<Budgets>().performance[sectionName];
    // The tag's entry replaces the default one as a whole: if it has a StutterThreshold but no
    // HitchThreshold, the hitch limit is 1 and not the figure under "Default".
    const Value entry = section[tag] ? section[tag] : section["Default"_k];
    return entry["BlackList"_k] == Value(1) ? Value() : entry;
}

Value frameDropEntry(std::string_view tag) {
    return entryOf("fpsdroprate"_k, tag);
}

Value durationEntry(std::string_view tag) {
    return entryOf("pageloadorstartstopduration"_k, tag);
}

Value memorySection(Key name) {
    return Runtime::get<Budgets>().memory[name];
}

} // namespace

void loadPerfBudgetFile() {
    // Both halves are replaced, so a file that fails now also drops what an earlier load had read
    // from it.
    Runtime::get<Budgets>() = {load("perf_budgets.metrics"), load("memory_budgets.metrics")};
}

// Also true when the budget file gave nothing, since the entry is absent then too.
bool isFPSDropDetectionBlacklisted(std::string_view tag) {
    return !frameDropEntry(tag);
}

double getStutterRateThreshold(std::string_view tag) {
    return frameDropEntry(tag)["StutterThreshold"_k].number(1);
}

double getHitchRateThreshold(std::string_view tag) {
    return frameDropEntry(tag)["HitchThreshold"_k].number(1);
}

// A blacklisted tag still sets limits, namely the fallback of 1 for both rates.
void setFPSDropThresholdsForScene(std::string_view tag) {
    platform::PerformanceMonitor::GetInstance().setFrameDropLimits(tag, getStutterRateThreshold(tag),
                                                                   getHitchRateThreshold(tag));
}

bool isDurationTagBlackListed(std::string_view tag) {
    return !durationEntry(tag);
}

double getTagTimeThreshold(std::string_view tag) {
    return durationEntry(tag)["Threshold"_k].number(kNoTimeLimit);
}

int getPageLoadTagNumFrames(std::string_view tag) {
    return durationEntry(tag)["NumFrames"_k].integer(kDefaultFrames);
}

// Asks for the feature's own entry. getFeatureMemBudget can still find a figure under "default"
// when this is false.
bool hasFeatureMemBudget(std::string_view feature) {
    return memorySection("feature"_k)[feature].truthy();
}

double getFeatureMemBudget(std::string_view feature, std::string_view budgetName) {
    const Value features = memorySection("feature"_k);
    // Here the fallback is made for each budget name, unlike in entryOf: an entry that lacks just
    // this name takes the default's figure for it.
    return features[feature][budgetName].number(features["default"_k][budgetName].number());
}

bool hasGameMemBudgets() {
    return memorySection("game"_k).truthy();
}

double getGameMemBudgets(std::string_view budgetName) {
    return memorySection("game"_k)[budgetName].number();
}

} // namespace veldrane::PerfBudgetHandler
