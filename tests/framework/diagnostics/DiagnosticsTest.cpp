
/*
 * Drives the diagnostics modules through a simulated client and checks what comes out of them:
 * records pushed to the metrics channel, developer alerts, log lines and text on the screen. The
 * fixture collects the pushed records by id, so a test sets configuration, lets frames or seconds
 * pass and then counts what arrived. Several modules choose between alert and channel by the
 * submissionBuild flag, which is why tests set it before the calls they watch. Heap figures and
 * debug commands come from fakes installed through Runtime.
 */
#include "framework/diagnostics/Diagnostics.h"
#include "base/Log.h"
#include "framework/data/Fields.h"
#include "framework/diagnostics/Adjust.h"
#include "framework/diagnostics/ClientLogRecorder.h"
#include "framework/diagnostics/KavrinMetrics.h"
#include "framework/diagnostics/Metrics.h"
#include "framework/diagnostics/UserActions.h"
#include "framework/diagnostics/crashes/CrashHandler.h"
#include "framework/diagnostics/crashes/CrashLogAggregator.h"
#include "framework/diagnostics/crashes/ErrorHandler.h"
#include "framework/diagnostics/memory/AppHealthMetric.h"
#include "framework/diagnostics/memory/AppMemAllocStack.h"
#include "framework/diagnostics/memory/AppMemGcBalancer.h"
#include "framework/diagnostics/memory/DocumentLeakCheck.h"
#include "framework/diagnostics/memory/GCTracker.h"
#include "framework/diagnostics/performance/AppFps.h"
#include "framework/diagnostics/performance/PerfBudgetHandler.h"
#include "framework/diagnostics/performance/PerfErrorReporting.h"
#include "framework/diagnostics/performance/ZRPerformanceMetrics.h"
#include "framework/engine/ZRConfig.h"
#include "framework/net/NetController.h"
#include "framework/scene/SceneManager.h"
#include "framework/startup/StartupHooks.h"
#include "framework/ui/documents/Documents.h"
#include "platform/app/Application.h"
#include "platform/app/ApplicationInfo.h"
#include "platform/app/Clock.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/device/ExternalServices.h"
#include "platform/diagnostics/HeapProbe.h"
#include "platform/diagnostics/MetricsChannel.h"
#include "platform/gfx/Alert.h"
#include "platform/gfx/DeveloperAlerts.h"
#include "platform/rml/Context.h"
#include "platform/rml/Document.h"
#include "support/Screen.h"
#include "support/TestClient.h"

#include <gmock/gmock.h>

#include <cmath>

namespace veldrane {

namespace {

using namespace platform;

// Stands in for the heap so that a test decides how much memory is in use and whether a cycle has
// ended. It is put in place with Runtime::install, and the returned reference stays the handle for
// changing the values midway.
struct FakeHeap final : HeapProbe {
    double getAllocatedKilobytes() const override { return kilobytes; }
    bool didFinishCycle() const override { return finished; }

    double kilobytes = 0;
    bool finished = false;
};

// Members are built from top to bottom and destroyed in reverse. The client therefore exists
// before the channel is asked for, and the connection goes before the map its callback writes to.
struct DiagnosticsTest : testing::Test {
    TestClient client;
    // Keeps each id's records in order of arrival. Reading with operator[] creates an empty list
    // for an id that was not seen, so a size of 0 can be checked directly, and references into the
    // map stay valid while other ids are added.
    std::map<std::string, std::vector<Value>> sent;
    Connection listening = MetricsChannel::GetInstance().pushed.connect(
        [this](std::string_view id, const Value& data) { sent[std::string(id)].push_back(data); });
};

TEST_F(DiagnosticsTest, MetadataWinsAndTheChannelNeedsAllOfItsSettings) {
    // The same key is given twice, as registered metadata and in the record itself; the registered
    // value replaces the record's own. The short id "perf" reaches the channel as "game_perf_id".
    Metrics::RegisterMetadata("sub_session", "new");
    Metrics::Publish("perf", {{"sub_session", "old"}});
    EXPECT_EQ(sent["game_perf_id"].at(0)["sub_session"].text(), "new");

    const MetricsChannel& channel = MetricsChannel::GetInstance();
    // Everything but the appkey is present, and that one gap leaves the channel without any
    // configuration rather than with a partial one.
    Value record = {{"enable", false},  {"endpoint", "wss://m"}, {"channel", "c"},
                    {"role_name", "r"}, {"role_secret", "s"},    {"per_message_deflate", false}};
    KavrinMetrics::configure(record);
    EXPECT_FALSE(channel.getConfiguration());
    EXPECT_FALSE(channel.isEnabled());
    record.set("appkey", "k");
    KavrinMetrics::configure(record);
    EXPECT_FALSE(channel.getConfiguration().value().perMessageDeflate);
    // The record still says false for per_message_deflate, so the true read back afterwards comes
    // from ZRConfig, which overrides the record when configure runs.
    ZRConfig::set("kavrin_metrics_per_message_deflate", true);
    KavrinMetrics::configure(record);
    EXPECT_TRUE(channel.getConfiguration().value().perMessageDeflate);
}

TEST_F(DiagnosticsTest, RollingLogsKeepTheNewestAndTheIssueSearchIsEscaped) {
    ClientLogRecorder recorder("test", 2);
    recorder.start();
    recorder.start();
    // Eleven entries go into a history that holds ten, so the 0 drops out and 1 to 10 remain.
    for (int i = 0; i <= 10; ++i) {
        CrashLogAggregator::AddToLog("UIHistory", std::to_string(i));
        log::info("line %d", i);
    }
    EXPECT_EQ(NativeCrashHandler::GetInstance().get(CrashSlot::GameData), R"({"UIHistory":"1,2,3,4,5,6,7,8,9,10"})");
    // popLogs hands the lines out oldest first and empties the recorder, which the following
    // getLogs confirms. Just the end of the line is compared because text may stand before the
    // message.
    EXPECT_TRUE(recorder.popLogs().at(0).ends_with("line 9"));
    EXPECT_TRUE(recorder.getLogs().empty());

    ZRConfig::set("crash_issues_url", "https://issues.invalid/");
    // Both values hold characters with a meaning in a query: the space must become %20 and the
    // ampersand %26. The colons and plus signs that structure the search are not escaped, since
    // they separate its terms.
    ZRConfig::set("environment", "a&b");
    CrashHandler::OpenSentry("4 2");
    EXPECT_EQ(Device::GetInstance().getLastOpenedURL(),
              "https://issues.invalid/?query=userid:4%202+environment:a%26b+game:yarl");
}

TEST_F(DiagnosticsTest, OnlyAStoreBuildOffersARestartAfterAnError) {
    client.expectLog("<no error msg>");
    client.expectLog("odd");
    ErrorHandler::zrApplicationErrorHandler("");
    // The text is cut at the backtrace marker for the log, which gets "odd", while the developer
    // alert keeps the whole message including the frames.
    ErrorHandler::zrApplicationWarningHandler("odd=== Backtrace: ===frames");
    EXPECT_FALSE(client.logged("===frames"));
    const auto& alerts = gfx::DeveloperAlerts::GetInstance().list();
    EXPECT_EQ(alerts.at(0).category, "NoisyTypes");
    EXPECT_EQ(alerts.at(1).message, "odd=== Backtrace: ===frames");
    EXPECT_FALSE(gfx::Alert::Top());
    // Up to here both handlers have raised developer alerts but no gfx::Alert. With the flag set,
    // the same error call puts one on top.
    ApplicationInfo::GetInstance().submissionBuild = true;
    ErrorHandler::zrApplicationErrorHandler("");
    EXPECT_TRUE(gfx::Alert::Top());
}

TEST_F(DiagnosticsTest, AWrongKindIsANoisyTypeAndAMisusedCallAWarning) {
    // Routes the platform's warnings into the handler, so that the ignored update interval further
    // down ends up as an alert.
    Application::GetInstance().delegate().warning = ErrorHandler::zrApplicationWarningHandler;
    const Fields record(Value{{"level", Value{{"of", 1}}}, {"name", Value{{"of", 1}}}, {"size", "big"}, {"cap", ""}});
    // Before InstallNoisytypes a mismatch is just logged, and the caller gets the fallback it
    // passed, here 7.
    EXPECT_EQ(record.integer("level"_k, 7), 7);
    EXPECT_TRUE(client.logged("The field 'level' is a table where a number was expected"));

    ErrorHandler::InstallNoisytypes();
    // The same wrong field is read twice but leaves a single alert, so repeated reads do not flood
    // the list. The reads of "cap" and "absent" add none either.
    EXPECT_EQ(record.number("size"_k, 2), 2);
    EXPECT_EQ(record.number("size"_k, 2), 2);
    EXPECT_EQ(record.number("cap"_k, 3), 3);
    EXPECT_FALSE(record.optionalNumber("absent"_k));
    // Refers to the live list, so the later size checks see alerts added after this line.
    const auto& alerts = gfx::DeveloperAlerts::GetInstance().list();
    ASSERT_EQ(alerts.size(), 1U);
    EXPECT_EQ(alerts[0].category, "NoisyTypes");
    EXPECT_TRUE(alerts[0].message.starts_with("The field 'size' is a text where a number was expected\n"));

    client.expectLog("Ignoring the update interval 0");
    // A misused call takes the warning path instead of the type path: the log gets the bare
    // message, the alert adds the backtrace, and the category is "Uncategorized".
    Application::GetInstance().setUpdateInterval(0);
    EXPECT_FALSE(client.logged("=== Backtrace: ==="));
    ASSERT_EQ(alerts.size(), 2U);
    EXPECT_EQ(alerts[1].category, "Uncategorized");
    EXPECT_TRUE(alerts[1].message.starts_with("Ignoring the update interval 0\n=== Backtrace: ===\n"));

    // Installing again with the flag set sends mismatches to the metrics channel, and the alert
    // count stays at two. The field "name" has not been read before, which matters because a
    // repeated mismatch was reported once above.
    ApplicationInfo::GetInstance().submissionBuild = true;
    ErrorHandler::InstallNoisytypes();
    EXPECT_EQ(record.text("name"_k, "none"), "none");
    ASSERT_EQ(sent["game_noisytypes_id"].size(), 1U);
    EXPECT_TRUE(sent["game_noisytypes_id"][0]["traceback"_k].text().starts_with(
        "The field 'name' is a table where a text was expected\n"));
    EXPECT_EQ(alerts.size(), 2U);
}

// Each tag runs for four windows of 0.2 second frames, enough for four violations. City reports
// three and then stops. Map adds none because it is blacklisted, even with a threshold of 0. Keep
// has its own count and adds three more, and since the totals are cumulative the expected sizes
// are 3, 3 and 6.
TEST_F(DiagnosticsTest, SlowFramesAreReportedThreeTimesForEachTag) {
    ApplicationInfo::GetInstance().submissionBuild = true;
    // City and Keep have no entry of their own and use the Default threshold of 0.5.
    client.writeContent(
        "perf_budgets.metrics",
        R"({"fpsdroprate": {"Default": {"HitchThreshold": 0.5}, "Map": {"BlackList": 1, "HitchThreshold": 0}}})");
    PerfBudgetHandler::loadPerfBudgetFile();
    PerfErrorReporting::Init();
    for (const auto& [tag, total] : {std::pair{"City", 3U}, {"Map", 3U}, {"Keep", 6U}}) {
        ZRPerformanceMetrics::setMetricsTag(tag);
        for (int i = 0; i < 4 * PerformanceMonitor::kWindowFrames; ++i)
            client.skip(0.2);
        EXPECT_EQ(sent["game_perf_id"].size(), total) << tag;
    }
    EXPECT_EQ(sent["game_perf_id"].at(0)["info"]["message"].text(), "Timing: Hitch Rate Violation : Scene -> City");
}

// A tag's own entry comes first and the Default entry fills in for tags without one. A blacklisted
// tag ignores its own thresholds and gets limits meant not to be exceeded: 1 for a rate and
// 2147483647 for a time.
TEST_F(DiagnosticsTest, BudgetsFallBackOnTheirDefaultEntryAndOnlyTheNumberOneBlacklists) {
    using namespace PerfBudgetHandler;
    client.writeContent("perf_budgets.metrics", R"({
        "fpsdroprate": {"Default": {"StutterThreshold": 0.25, "HitchThreshold": 0.05},
                        "Map": {"BlackList": 1, "StutterThreshold": 0.5, "HitchThreshold": 0.5},
                        "Keep": {"BlackList": true, "StutterThreshold": 0.3, "HitchThreshold": 0.1},
                        "Shop": {"BlackList": "1", "StutterThreshold": 0.4, "HitchThreshold": 0.2}},
        "pageloadorstartstopduration": {"Default": {"Threshold": 1000, "NumFrames": 3},
                                        "List": {"BlackList": 1, "Threshold": 5, "NumFrames": 1},
                                        "Page": {"Threshold": 250, "NumFrames": 2}}})");
    client.writeContent("memory_budgets.metrics", R"({"feature": {"default": {"lua": 10}, "city": {"lua": 20}}})");
    loadPerfBudgetFile();
    struct FrameDrops {
        const char* tag;
        bool blacklisted;
        double stutter, hitch;
    };
    // Map has the number 1 and is blacklisted, so its 0.5 turns into 1. Keep has true and Shop the
    // text "1"; neither counts, and both keep their own thresholds. City has no entry and takes
    // 0.25 and 0.05 from Default.
    for (const FrameDrops& each : {FrameDrops{"City", false, 0.25, 0.05}, FrameDrops{"Map", true, 1, 1},
                                   FrameDrops{"Keep", false, 0.3, 0.1}, FrameDrops{"Shop", false, 0.4, 0.2}}) {
        EXPECT_EQ(isFPSDropDetectionBlacklisted(each.tag), each.blacklisted) << each.tag;
        EXPECT_EQ(getStutterRateThreshold(each.tag), each.stutter) << each.tag;
        EXPECT_EQ(getHitchRateThreshold(each.tag), each.hitch) << each.tag;
    }
    EXPECT_EQ((std::vector{getTagTimeThreshold("List"), getTagTimeThreshold("Page"), getTagTimeThreshold("Other")}),
              (std::vector<double>{2147483647, 250, 1000}));
    // List is blacklisted, so its own frame count of 1 is passed over for the default 3, while
    // Page keeps its 2.
    EXPECT_EQ((std::vector{getPageLoadTagNumFrames("List"), getPageLoadTagNumFrames("Page")}), (std::vector{3, 2}));
    EXPECT_TRUE(isDurationTagBlackListed("List"));
    // The shop has no entry and takes 10 from "default". The "scene" kind appears in neither entry
    // and yields 0, as does a game budget when the file has no such section.
    EXPECT_EQ((std::vector{getFeatureMemBudget("city", "lua"), getFeatureMemBudget("shop", "lua"),
                           getFeatureMemBudget("city", "scene"), getGameMemBudgets("total_mem")}),
              (std::vector<double>{20, 10, 0, 0}));
    // The default entry supplies a number for the shop but does not count as the shop having a
    // budget, so a caller cannot use the two functions interchangeably.
    EXPECT_TRUE(hasFeatureMemBudget("city") && !hasFeatureMemBudget("shop") && !hasGameMemBudgets());

    client.expectLog("Budget file 'perf_budgets.metrics' is corrupted");
    // The file is valid JSON but a list instead of an object. Loading it drops the earlier budgets
    // and treats every tag asked for here as blacklisted: City had 0.25 and 0.05 before and now
    // gets 1 and 1.
    client.writeContent("perf_budgets.metrics", "[1, 2]");
    loadPerfBudgetFile();
    EXPECT_TRUE(isFPSDropDetectionBlacklisted("City") && isDurationTagBlackListed("City"));
    EXPECT_EQ(
        (std::vector{getStutterRateThreshold("City"), getHitchRateThreshold("City"), getTagTimeThreshold("City")}),
        (std::vector<double>{1, 1, 2147483647}));
}

TEST_F(DiagnosticsTest, AViolationWithoutATagIsNeitherReportedNorCounted) {
    ApplicationInfo::GetInstance().submissionBuild = true;
    // Turning this on next to submissionBuild opens both outputs, so one violation gives a channel
    // record and an alert. The first call has no tag and must leave both empty.
    PerfErrorReporting::setPerfReportingInRedbox(true);
    PerfErrorReporting::SetActiveUIScene("City");
    client.expectLog("Tag should not be nil or empty");
    PerfErrorReporting::OnTimingThresholdViolationDetected({.kind = TimingViolation::Kind::StartStop, .tag = ""});
    EXPECT_TRUE(sent["game_perf_id"].empty());
    EXPECT_TRUE(gfx::DeveloperAlerts::GetInstance().list().empty());

    // Both channels count a report, so a scene's hitch reports end after two.
    for (int i = 0; i < 3; ++i)
        PerfErrorReporting::OnTimingThresholdViolationDetected(
            {.kind = TimingViolation::Kind::HitchRate, .tag = "City", .value = 0.123, .threshold = 0.1});
    // With the limit of three seen in the slow frame test, the first report brings the count to 2
    // and the second to 4, so the third is dropped.
    ASSERT_EQ(sent["game_perf_id"].size(), 2U);
    // The measured value 0.123 goes out as text with two decimals.
    EXPECT_EQ(sent["game_perf_id"][0]["tags"]["t_value"], "0.12");
    EXPECT_TRUE(sent["game_perf_id"][0]["tags"]["t_tag"].isAbsent());
    // Equal alerts are merged into one entry with a counter instead of being listed twice.
    EXPECT_EQ(gfx::DeveloperAlerts::GetInstance().list().at(0).count, 2);
}

// Benchmark markers come in start and stop pairs that follow both the active tag and the loading
// phase. Leaving the loading phase starts the active tag's group again; before a tag has been set
// there is nothing to resume, so the first loading pair stands alone.
TEST_F(DiagnosticsTest, MarkersFollowTheTagAndTheLoadingPhase) {
    std::vector<std::string> lines;
    // Keeps just the lines tagged "Benchmark" and nothing else, so ordinary log output does not
    // disturb the exact sequence compared below.
    const Connection benchmark = log::addSink([&](const log::Line& line) {
        if (line.tags == log::Tags{"Benchmark"})
            lines.push_back(line.text);
    });
    using namespace ZRPerformanceMetrics;
    loadingStart();
    loadingStop();
    setMetricsTag("City");
    // "UINav" writes no marker and does not replace City, which is why the next call is refused as
    // setting the tag already active.
    setMetricsTag("UINav");
    setMetricsTag("City");
    loadingStart();
    // A second start while loading, like the second stop below, writes nothing.
    loadingStart();
    // A tag change during loading writes its own pair at once: "stop City" and "start Map". The
    // end of loading then starts the active tag, so "start Map" appears a second time.
    setMetricsTag("Map");
    loadingStop();
    loadingStop();
    setGameBenchTags({{"scene", "City"}, {"level", 3}});
    setGameBenchTags({});
    EXPECT_THAT(lines, testing::ElementsAre(
                           "start Loading - group=Loading", "stop Loading - group=Loading", "start City - group=City",
                           "stop City - group=City", "start Loading - group=Loading", "stop City - group=City",
                           "start Map - group=Map", "stop Loading - group=Loading", "start Map - group=Map",
                           "gb_set_tag - scene=City,level=3", "gb_set_tag - "));
    EXPECT_EQ(getMetricsTag(), "Map");
    EXPECT_TRUE(client.logged("Ignoring attempt to set  City as the metrics tag when it is already the active tag"));
}

TEST_F(DiagnosticsTest, ASlowStretchRaisesAnAlert) {
    PerfBudgetHandler::loadPerfBudgetFile();
    PerfErrorReporting::Init();
    PerfErrorReporting::setPerfReportingInRedbox(true);
    // The two calls are paired by tag, and the two skipped seconds between them become the 2000
    // milliseconds in the message. The submission flag is not set here, so the violation shows up
    // as an alert and nothing is sent.
    ZRPerformanceMetrics::startUIProfiling("list");
    client.skip(2);
    ZRPerformanceMetrics::stopUIProfiling("list");
    EXPECT_TRUE(gfx::DeveloperAlerts::GetInstance().list().at(0).message.ends_with(
        "\n Total duration 2000 milliseconds exceeded threshold 1000 milliseconds for tag : list"));
    EXPECT_TRUE(sent["game_perf_id"].empty());
}

TEST_F(DiagnosticsTest, DocumentsHeldAfterTheirUnloadAreReportedOnce) {
    Documents::Install();
    Diagnostics::Register();
    AppMemAllocStack::Init();
    client.writeContent("held.rml", "<rml><body/></rml>");
    std::vector<Ref<rml::Document>> held;
    // The reference is stored before Close() runs on it, so all four documents outlive their
    // unloading and look leaked.
    for (int i = 0; i < 4; ++i)
        held.emplace_back(SceneManager::GetInstance().getUIContext().loadDocument("held.rml"))->Close();
    AppFps::RunDebugCommand();
    EXPECT_TRUE(Screen(client).text("fps").starts_with("FPS: "));
    AppFps::RunDebugCommand();
    client.advance(10);
    // Ten seconds are still within the grace period. After twenty more the leak is confirmed, and
    // the four copies give one name and one record.
    EXPECT_TRUE(AppMemAllocStack::GetLeakedDocuments().empty());
    client.expectLog("Document held.rml was leaked");
    client.advance(20);
    EXPECT_EQ(AppMemAllocStack::GetLeakedDocuments(), std::vector<std::string>{"held.rml"});
    EXPECT_EQ(sent["game_doc_memory_leak_id"].size(), 1U);
    // Dropping the references frees the documents, and a check within the next two seconds takes
    // the name off the list.
    held.clear();
    client.advance(2);
    EXPECT_TRUE(AppMemAllocStack::GetLeakedDocuments().empty());
}

// Each call to check() is one cycle and receives the names of unloaded documents that are still
// alive, one entry per instance. A count has to stay raised for twelve cycles in a row before it
// is confirmed.
TEST_F(DiagnosticsTest, ALeakIsConfirmedOnItsTwelfthCycleAndPublishedOnceAtFourInstances) {
    DocumentLeakCheck check;
    const auto run = [&](int cycles, std::vector<std::string> unloaded) {
        for (int cycle = 0; cycle < cycles; ++cycle)
            check.check(unloaded);
    };
    run(11, {"a", "a"});
    EXPECT_TRUE(check.leaked().empty());
    run(1, {"a", "a"});
    // Two instances are enough to confirm and log a leak but not to publish it, as the empty
    // record list further down shows.
    EXPECT_EQ(client.countLogged("Document a was leaked (2 times)"), 1);
    EXPECT_EQ(check.leaked(), std::vector<std::string>{"a"});

    // A rise that falls back before its deadline has to wait the whole grace again.
    run(6, {"a", "a", "a"});
    // The count returns to the confirmed 2 for one cycle, which discards the six cycles already
    // waited. Without that reset the eleven cycles that follow would make seventeen and confirm
    // too early.
    run(1, {"a", "a"});
    run(11, {"a", "a", "a", "a"});
    EXPECT_TRUE(sent["game_doc_memory_leak_id"].empty());
    client.expectLog("Document a was leaked");
    run(1, {"a", "a", "a", "a"});
    ASSERT_EQ(sent["game_doc_memory_leak_id"].size(), 1U);
    EXPECT_EQ(sent["game_doc_memory_leak_id"][0]["info"]["message"], "Document a was leaked");

    // A further rise to five is confirmed and logged again, but the record for this document has
    // already gone out and is not repeated.
    run(12, {"a", "a", "a", "a", "a"});
    EXPECT_EQ(sent["game_doc_memory_leak_id"].size(), 1U);
    EXPECT_EQ(client.countLogged("Document a was leaked (5 times)"), 1);
    // A name missing from a single cycle is dropped at once; the grace applies to rises.
    run(1, {});
    EXPECT_TRUE(check.leaked().empty());
}

TEST_F(DiagnosticsTest, MemoryIsPutDownToThePageOnTopAndEachStepIsReportedOnce) {
    FakeHeap& heap = Runtime::install<HeapProbe, FakeHeap>();
    AppMemAllocStack::SetActiveScene("UINav");
    // The scene began at 0, so the growth up to 10 belongs to it when the page is pushed. The rise
    // from 10 to 50 happens under the page, so after the pop the scene still has 10 tracked and
    // measures onward from 50.
    heap.kilobytes = 10;
    AppMemAllocStack::PushUI("UINav", "page");
    heap.kilobytes = 50;
    AppMemAllocStack::PopUI("UINav");
    EXPECT_EQ(AppMemAllocStack::GetStack().back().trackedMem, 10);
    EXPECT_EQ(AppMemAllocStack::GetStack().back().startMem, 50);

    // 2.4 steps count as bucket 3 and are reported, and 4.2 gives the second report. 1.8 and 3.2
    // lie below what was already reached and send nothing.
    for (const double buckets : {2.4, 4.2, 1.8, 3.2}) {
        heap.kilobytes = buckets * AppHealthMetric::MEMORY_BUCKETS;
        AppHealthMetric::Trigger({}, "page");
    }
    ASSERT_EQ(sent["game_lua_health_threshold"].size(), 2U);
    EXPECT_EQ(sent["game_lua_health_threshold"][0]["bucket"].integer(), 3);
}

TEST_F(DiagnosticsTest, TrackingFollowsTheEnvironmentAndRefusesPagesThatDoNotFit) {
    struct Case {
        Value popup;
        Value environment;
        bool submission;
        bool tracked;
    };
    // In the rows without a popup value a scene is tracked when exactly one of two things holds:
    // the environment is "live", or the build is a submission. The values 1 and "yes" are not
    // booleans, and their rows come out as environment and build alone would give.
    const Case cases[] = {{{}, {}, true, true},      {{}, "test", false, false}, {{}, "live", true, false},
                          {{}, "live", false, true}, {true, "test", true, true}, {false, "dev", false, false},
                          {1, "test", false, false}, {"yes", "dev", true, true}};
    int number = 0;
    for (const Case& each : cases) {
        ZRConfig::set("enable_memory_popup", each.popup);
        ZRConfig::set("environment", each.environment);
        ApplicationInfo::GetInstance().submissionBuild = each.submission;
        // A new name for each row keeps a scene left on the stack by an earlier row from passing
        // as this one's.
        const std::string scene = formatText("scene%d", ++number);
        AppMemAllocStack::SetActiveScene(scene);
        const auto& stack = AppMemAllocStack::GetStack();
        EXPECT_EQ(!stack.empty() && stack.front().name == scene, each.tracked) << scene;
    }

    ZRConfig::set("enable_memory_popup", true);
    AppMemAllocStack::SetActiveScene("City");
    AppMemAllocStack::PushUI("City", "page");
    // Naming the active scene again must not reset the stack, so the scene and its page both
    // remain.
    AppMemAllocStack::SetActiveScene("City");
    EXPECT_EQ(AppMemAllocStack::GetStack().size(), 2U);
    // A page for another scene is refused with a log line. The first pop then removes the page and
    // the second finds nothing to remove, since the scene's own entry stays.
    AppMemAllocStack::PushUI("Map", "other");
    AppMemAllocStack::PopUI("City");
    AppMemAllocStack::PopUI("City");
    EXPECT_EQ(AppMemAllocStack::GetStack().size(), 1U);
    EXPECT_TRUE(client.logged("scenes do not match (expected: City, provided: Map)!"));
    EXPECT_TRUE(client.logged("no ui to pop for scene: City!"));
}

TEST_F(DiagnosticsTest, TheBalancerCatchesUpAfterAMissedLatencyAndThenEasesOff) {
    FakeHeap& heap = Runtime::install<HeapProbe, FakeHeap>();
    AppMemGcBalancer::TargetLatencyMode(10, 30);
    // One frame more than the 30 passed above goes by without a finished cycle, which raises the
    // modifier to 1.
    client.frames(31);
    EXPECT_EQ(heap.timeModifier, 1);
    // From here each frame sees a finished cycle, and the modifier falls to 0.001 and then to 0.
    heap.finished = true;
    client.frame();
    EXPECT_EQ(heap.timeModifier, 0.001);
    client.frame();
    EXPECT_EQ(heap.timeModifier, 0);
    EXPECT_DOUBLE_EQ(heap.timeScale, 0.75 * 0.95);
}

TEST_F(DiagnosticsTest, HealthGoesOutOnEachWholeMinuteAndAtTheFirstMemoryWarning) {
    // Memory sits exactly on the threshold, which no longer counts as under it, as the false in
    // the second report shows.
    Runtime::install<HeapProbe, FakeHeap>().kilobytes = AppHealthMetric::MEMORY_THRESHOLD;
    // Moves the clock to five seconds past a whole minute, whatever time the run began. Skipping
    // 54 seconds then stops at second 59 with no report, 2 more cross the first minute, and 61
    // more cross the second.
    client.skip(125 - std::fmod(Clock::GetInstance().getSystemTime(), 60));
    AppHealthMetric::Init();
    // This lookup creates the list before anything is sent, and the reference follows it as
    // reports arrive.
    const std::vector<Value>& reports = sent["game_lua_health_minutes"];
    for (const auto& [seconds, count] : {std::pair{54, 0U}, {2, 1U}, {61, 2U}}) {
        client.skip(seconds);
        ASSERT_EQ(reports.size(), count);
    }
    EXPECT_EQ(reports[1]["under_thold"], false);

    // Two warnings are posted but one record is sent, carrying the two minutes counted so far.
    for (int warning = 0; warning < 2; ++warning)
        ZRNotificationCenter::GetInstance().post("ApplicationMemoryWarning");
    ASSERT_EQ(sent["game_lua_health_mem_warning"].size(), 1U);
    EXPECT_EQ(sent["game_lua_health_mem_warning"][0]["minutes"], 2);
}

TEST_F(DiagnosticsTest, TheOverlayShowsThePictureAndAMemoryReportNamesTheBudgetsReached) {
    // Captures the handler of a registered debug command so the test can run it. It has to be
    // installed before the setup calls below, or their registration would go elsewhere and meminfo
    // would stay empty. A later registration replaces an earlier one.
    struct Console final : DeveloperHooks {
        void addDebugCommand(const std::string&, const std::string&, std::function<void()> handler) override {
            meminfo = std::move(handler);
        }
        std::function<void()> meminfo;
    };
    const Console& console = Runtime::install<DeveloperHooks, Console>();
    Documents::Install();
    Diagnostics::Register();
    AppMemAllocStack::Init();
    AppMemAllocStack::SetActiveScene("City");
    Screen screen(client);
    EXPECT_FALSE(screen.isVisible("drawer"));
    console.meminfo();
    // The text is given a little over a second to be filled in before it is read.
    client.advance(1.1);
    EXPECT_TRUE(screen.isVisible("drawer"));
    EXPECT_THAT(screen.text("memory"), testing::StartsWith("City: "));

    PerfErrorReporting::setPerfReportingInRedbox(true);
    // A budget counts as reached when usage equals it. The total at 700 of 650 and Lua at 200 of
    // 200 are named, while audio at 9 of 10 is left out.
    PerfErrorReporting::ReportError({{"message", "Too much"}}, {{"t_type", "memory"},
                                                                {"total_mem", 700},
                                                                {"total_error_budget", 650},
                                                                {"total_lua", 200},
                                                                {"total_lua_budget", 200},
                                                                {"total_audio", 9},
                                                                {"total_audio_budget", 10}});
    EXPECT_EQ(screen.text("violation"), "Too much");
    EXPECT_EQ(gfx::DeveloperAlerts::GetInstance().list().at(0).message,
              "Too much\n Total memory usage: 700/650 MB\n    total_lua: 200/200 MB");
}

TEST_F(DiagnosticsTest, ATrackedTableIsNamedUntilItIsFreed) {
    // A plain number cannot be tracked, which is reported by the id -1.
    EXPECT_EQ(GCTracker::GC_Begin(5).assistId, -1);
    Value table = GCTracker::GC_Begin(Value::map(), "cache").object;
    EXPECT_THAT(HeapProbe::GetInstance().getTrackedSurvivors(), testing::ElementsAre("cache"));
    // Releases the only reference, and the name leaves the survivors at once without waiting for a
    // cycle.
    table = {};
    EXPECT_THAT(HeapProbe::GetInstance().getTrackedSurvivors(), testing::IsEmpty());
}

TEST_F(DiagnosticsTest, TheStatusOfAnObjectListsThePlacesThatHoldIt) {
    const Value kept = Value::map();
    Value cache = GCTracker::GC_Begin(Value::map(), "cache").object;
    cache.set("hero"_k, kept);
    Value list = Value::list();
    list.push(5);
    list.push(kept);
    cache.set("others"_k, list);
    // Makes the table contain itself, so the search has to cope with a loop and still finish.
    cache.set("self"_k, cache);
    // The returned table is not kept, so it is gone by the end of this statement and "page.first"
    // is not among the places found.
    GCTracker::GC_Begin(Value{{"first", kept}}, "page");

    const Value status = GCTracker::GC_Status(kept);
    EXPECT_EQ(status["Target"_k].object(), kept.object());
    std::vector<std::string> places;
    for (const Value& place : status.items())
        places.push_back(place.text());
    // Positions in a list are counted from one: the number 5 is the first item and the object the
    // second, hence [2].
    EXPECT_THAT(places, testing::ElementsAre("cache.hero", "cache.others[2]"));
    EXPECT_EQ(GCTracker::GC_Status(Value::map()).size(), 0u);
    // Breaks the loop; a table holding a reference to itself would otherwise not be released with
    // the local variables.
    cache.set("self"_k, Value());
}

TEST_F(DiagnosticsTest, TheActionLogHoldsClicksRequestsAndSuspensionsButNoPolls) {
    Diagnostics::Install();
    Documents::Install();
    client.writeContent("page.rml", R"(<rml><body><div id="go" style="display: block; height: 40px"/></body></rml>)");
    SceneManager::GetInstance().getUIContext().loadDocument("page.rml")->Show();
    Screen(client).tap("go");
    NetController::GetInstance().netRequest({.controller = "city", .action = "build"});
    // Requests marked quiet, such as polls, are left out of the log, so the expected list goes
    // straight from the build request to the suspension.
    NetController::GetInstance().netRequest({.controller = "city", .action = "poll", ._quietreq = true});
    Application::GetInstance().setState(ApplicationState::Background);

    std::vector<std::string> records;
    // Joins both fields because a click names a document and a request a message. The suspension
    // has neither, which leaves "suspend " with its trailing space.
    for (const Value& action : UserActions::GetInstance().actions())
        records.push_back(action["event"].text() + " " + action["document"].text() + action["message"].text());
    EXPECT_THAT(records, testing::ElementsAre("click page.rml", "request city:build", "suspend "));
}

TEST_F(DiagnosticsTest, AnAttributionEventCarriesOnlyWhatWasSet) {
    AdjustEvent event("abc");
    event.addPartnerParameters({{"k", "v"}});
    event.send();
    // Both parameter maps are written even when nothing was added, so callbackParameters appears
    // as an empty object.
    EXPECT_EQ(Attribution::GetInstance().calls().back().arguments.at(0),
              R"({"eventToken":"abc","callbackParameters":{},"partnerParameters":{"k":"v"}})");
}

} // namespace

} // namespace veldrane
