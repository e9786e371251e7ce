/*
 * Turns broken budgets into reports and sends them to metrics, the developer overlay or an alert.
 * Init connects the performance monitor to OnTimingThresholdViolationDetected, which finds the row
 * for the kind in kTimingReports, holds back rates that have used up the scene's allowance, and
 * passes the rest to ReportError. ReportError finds the row again by its error type and serves
 * each channel that is open. The scene, the counts and the channels are shared through the
 * runtime's Reporter.
 */
#include "framework/diagnostics/performance/PerfErrorReporting.h"

#include "base/Log.h"
#include "base/Numbers.h"
#include "framework/diagnostics/Metrics.h"
#include "framework/engine/ZRConfig.h"
#include "framework/engine/ZrengineClient.h"
#include "platform/app/ApplicationInfo.h"
#include "platform/device/Device.h"
#include "platform/gfx/DeveloperAlerts.h"

#include <algorithm>
#include <iterator>

namespace veldrane::PerfErrorReporting {

using namespace platform;

namespace {

using Kind = TimingViolation::Kind;

constexpr int kReportsPerScene = 3;

struct TimingReport {
    Kind kind;
    std::string_view errorType;
    std::string_view title;
    /// Takes the value, the threshold and the tag.
    std::string_view details;
    /// Rates are reported a few times for each scene; durations always, and with their tag.
    bool isRate = false;
};

// A row is looked up by kind when a violation arrives and by errorType when it is reported. The
// first match wins, so both must stay unique.
constexpr TimingReport kTimingReports[] = {
    {Kind::HitchRate, "HitchViolation", "Hitch Rate",
     "\n Definition : Percentage of frames at FPS 8 or below\n Hitch rate : %s exceeded Threshold %s", true},
    {Kind::StutterRate, "StutterViolation", "Stutter Rate",
     "\n Definition : Percentage of frames below FPS 20\n Stutter rate : %s exceeded Threshold %s", true},
    {Kind::UILoad, "TriggerUIViolation", "TriggerUI Threshold",
     "\n Page loaded in %s milliseconds exceeded threshold %s milliseconds for page : %s"},
    {Kind::StartStop, "StartStopViolation", "StartStop Threshold",
     "\n Total duration %s milliseconds exceeded threshold %s milliseconds for tag : %s"},
};

Value describeDevice() {
    const DeviceDescription& device = Device::GetInstance().description();
    return {{"device_family", Device::GetInstance().getFamilyString()},
            {"device_architecture", device.is64Bit ? "64-bit" : "32-bit"},
            {"platform", device.platform},
            {"device_model", device.model},
            {"device_hw_model", device.hardwareModel},
            {"os_name", device.osName},
            {"os_build", device.osBuild},
            {"os_version", device.osVersion},
            {"os_country", device.country},
            {"os_lang", device.language},
            {"product_name", device.android.productName}};
}

struct Reporter {
    std::string activeScene;
    std::map<Kind, int> counts;
    bool alerts = false;
    DeveloperOverlay overlay;
    // Described once, when the Reporter is made, and reused for each published report.
    Value device = describeDevice();
    Connection violations;
};

template <class Predicate> const TimingReport* findReport(Predicate matches) {
    const auto* found = std::find_if(std::begin(kTimingReports), std::end(kTimingReports), matches);
    return found == std::end(kTimingReports) ? nullptr : found;
}

// Lists the keys that have reached their budget: total_lua at 100 with total_lua_budget at 100
// gives the line "total_lua: 100/100 MB", and at 99 gives none. A key that lacks its figure or its
// budget is passed over.
std::string budgetLines(const Value& tags, std::initializer_list<std::string> keys) {
    std::string lines;
    for (const std::string& key : keys) {
        const Value used = tags[key];
        const Value budget = tags[key + "_budget"];
        if (used && budget && used.number() >= budget.number())
            lines += formatText("\n    %s: %s/%s MB", key, used, budget);
    }
    return lines;
}

std::string memoryDetails(const Value& tags) {
    std::string text = formatText("\n Total memory usage: %s/%s MB", tags["total_mem"_k], tags["total_error_budget"_k]);
    text += budgetLines(tags, {"total_lua", "total_static_data", "total_scene", "total_audio", "total_os"});
    // The feature part appears only if its use is known. A use of 40 reads "40/50 MB" with a
    // budget of 50, and "40 MB" without one.
    if (const Value used = tags["feature_mem"_k]) {
        const Value budget = tags["feature_budget"_k];
        text += formatText("\n Feature memory usage: %s%s MB", used, budget ? "/" + budget.text() : "");
        text += budgetLines(tags, {"feature_lua", "feature_scene", "feature_audio"});
    }
    return text;
}

// The text that follows the message in an alert. A timing report fills in its row's text, a memory
// report lists its budgets, and other types add nothing.
std::string details(const TimingReport* timing, const Value& tags) {
    if (timing)
        return formatText(timing->details, tags["t_value"_k], tags["t_threshold"_k], tags["t_tag"_k]);
    return tags["t_type"_k].view() == "memory" ? memoryDetails(tags) : "";
}

} // namespace

void Init() {
    Runtime::get<Reporter>().violations =
        PerformanceMonitor::GetInstance().timingThresholdViolated.connect(OnTimingThresholdViolationDetected);
}

// Ends the connection only; the scene, the counts, the alerts and the overlay stay as they were.
void Cleanup() {
    Runtime::get<Reporter>().violations.disconnect();
}

void OnTimingThresholdViolationDetected(const TimingViolation& violation) {
    // This holds for rates as well, although their tag is not passed on.
    if (violation.tag.empty())
        return log::error("Tag should not be nil or empty Type : %s", violation.kind);
    const TimingReport* report = findReport([&](const TimingReport& row) { return row.kind == violation.kind; });
    if (!report)
        return log::error("Perf Error Type is not supported. Type : %s", violation.kind);
    Reporter& reporter = Runtime::get<Reporter>();
    // The count is tested before the report is made: 0, 1 and 2 pass, and 3 is held back until
    // SetActiveUIScene clears the counts.
    if (report->isRate && reporter.counts[report->kind] >= kReportsPerScene)
        return;

    // A rate is placed by its scene alone and leaves t_tag empty; a duration names its tag.
    ReportError({{"level_str", "error"},
                 {"message", formatText("Timing: %s Violation : Scene -> %s", report->title, reporter.activeScene)}},
                {{"t_type", "timing"},
                 {"t_activeUIScene", reporter.activeScene},
                 {"t_value", numberToText(roundp(violation.value, 2))},
                 {"t_threshold", numberToText(roundp(violation.threshold, 2))},
                 {"t_errorType", report->errorType},
                 {"t_tag", report->isRate ? Value() : Value(violation.tag)}});
}

void ReportError(const Value& info, Value tags) {
    Reporter& reporter = Runtime::get<Reporter>();
    const Value errorType = tags["t_errorType"_k];
    // An error type that is in no row leaves this null, and the report is then not counted.
    const TimingReport* timing = findReport([&](const TimingReport& row) { return row.errorType == errorType.view(); });
    // Only rates count. The limit itself is tested in OnTimingThresholdViolationDetected, so a
    // rate passed straight to ReportError adds to the count but is not held back by it.
    const auto count = [&] {
        if (timing && timing->isRate)
            ++reporter.counts[timing->kind];
    };

    if (!ZREnv::IsDev() && ApplicationInfo::GetInstance().submissionBuild) {
        count();
        // The device fields stay in the tags, so an overlay called further down gets them too.
        tags.table()->merge(*reporter.device.table());
        Metrics::Publish("perf", {{"info", info}, {"tags", tags}});
    }
    // Where nothing is published and neither channel is open, nothing is counted, so the scene's
    // allowance is still whole when a channel is switched on.
    if (reporter.overlay || reporter.alerts)
        count();
    if (reporter.overlay)
        reporter.overlay({{"info", info}, {"tags", tags}});
    if (reporter.alerts)
        ZrengineClient::AlertInfo(gfx::DeveloperAlerts::kUncategorized,
                                  info["message"_k].text() + details(timing, tags));
}

void SetActiveUIScene(std::string_view name) {
    Reporter& reporter = Runtime::get<Reporter>();
    reporter.activeScene = name;
    // The allowance is renewed even if the name is the same as before.
    reporter.counts.clear();
}

void setPerfReportingInRedbox(bool enabled) {
    Runtime::get<Reporter>().alerts = enabled;
}

void setDevHQController(DeveloperOverlay overlay) {
    Runtime::get<Reporter>().overlay = std::move(overlay);
}

} // namespace veldrane::PerfErrorReporting
