/*
 * Checks the debugging helpers: stack frames and tracebacks as text, protected calls, callbacks
 * wrapped around functions, and the layout of MVC debug texts. Many expectations name exact
 * frames, so the small helper functions are kept from being inlined and must stay distinct on the
 * stack. Log output is checked in two ways: expectLog announces a message before the call that
 * logs it, while LogLines collects what passes a minimum level. The log level is shared state, so
 * tests that change it put it back.
 */
#include "framework/diagnostics/DebugUtils.h"
#include "base/Errors.h"
#include "base/Log.h"
#include "base/StackTrace.h"
#include "base/Strings.h"
#include "framework/engine/ZRConfig.h"
#include "framework/ui/documents/scripts/GlobalFunctions.h"
#include "framework/ui/views/MVCDebugUtils.h"
#include "platform/app/ApplicationInfo.h"
#include "support/Screen.h"
#include "support/TestClient.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace veldrane {
namespace {

/// The lines of this level and above that were logged while it lived.
struct LogLines {
    // The callback keeps a pointer to this object, so an instance must stay where it was built and
    // not be copied or moved.
    explicit LogLines(log::Level minimum)
        : sink(log::addSink([this, minimum](const log::Line& line) {
              if (line.level >= minimum)
                  lines.push_back(line.text);
          })) {}

    bool has(std::string_view text) const {
        return std::ranges::any_of(lines, [&](const std::string& line) { return strings::contains(line, text); });
    }

    std::vector<std::string> lines;
    // Declared after lines, so it is created later and destroyed first; the callback never sees a
    // vector that is already gone.
    Connection sink;
};

// Counts newline characters, so a last line without one is left out. That does not matter where
// only differences are compared.
int countLines(const std::string& text) {
    return static_cast<int>(std::ranges::count(text, '\n'));
}

// Level 0 is GetStackFrame itself and level 1 the function calling it, so this must keep a frame
// of its own to be named.
[[gnu::noinline]] std::optional<std::string> describeCaller() {
    std::optional<std::string> frame = DebugUtils::GetStackFrame(1);
    return frame;
}

// Not inlined, so that the place of the throw shows up as a separate frame, which the traced call
// test expects first.
[[gnu::noinline]] void raiseTheFault() {
    throw ScriptError("the fault");
}

[[gnu::noinline]] void callTheRaiser() {
    raiseTheFault();
    // Keeps the call from becoming a jump, so that this frame stays on the stack.
    asm volatile("");
}

// Recurses to put depth + 1 frames of itself on the stack before taking the traceback: a depth of
// 300 gives 301 frames.
[[gnu::noinline]] std::string deepTraceback(int depth) {
    if (depth > 0) {
        std::string text = deepTraceback(depth - 1);
        return text;
    }
    return DebugUtils::FullTraceback("deep");
}

TEST(DebugUtilsTest, AnElementIsDescribedByTagIdAndClasses) {
    TestClient client;
    Screen screen(client);
    screen.openMarkup("<div id='main' class='a b'><p/></div>");
    EXPECT_EQ(DebugUtils::DescribeElement(*screen.find("main"), 1), "\t%div#main.a.b");
    // The dump is written to the log, so the level has to let Info through while it runs.
    const log::Level before = log::setLevel(log::Level::Info);
    const LogLines logged(log::Level::Info);
    DebugUtils::DumpRMLForElement(screen.find("main").get());
    // Restored before the assertion below, which leaves the test on failure and would otherwise
    // skip this.
    log::setLevel(before);
    ASSERT_EQ(logged.lines.size(), 2u);
    // The div comes first and its child second, with the child indented by two tabs.
    EXPECT_EQ(logged.lines[1], "\t\t%p");
}

TEST(DebugUtilsTest, FramesAreDescribedAndATracebackLeavesNoneOut) {
    TestClient client;
    const std::optional<std::string> own = DebugUtils::GetStackFrame(0);
    // An assertion and not an expectation, because the next line dereferences the value.
    ASSERT_TRUE(own);
    EXPECT_TRUE(own->starts_with("\t[C]: in function 'veldrane::DebugUtils::GetStackFrame")) << *own;
    EXPECT_EQ(describeCaller(), "\t[C]: in function 'veldrane::(anonymous namespace)::describeCaller[abi:cxx11]()'");
    // A level beyond the end of the stack gives an empty result and no error.
    EXPECT_FALSE(DebugUtils::GetStackFrame(100000));

    const std::string calling = DebugUtils::GetCallingFrame();
    EXPECT_TRUE(calling.starts_with("\t")) << calling;
    // Unlike the frames above, which are marked [C], this one has to name its source file.
    EXPECT_TRUE(strings::contains(calling, "DebugUtilsTest.cpp:")) << calling;
    EXPECT_TRUE(strings::contains(calling, "in function '")) << calling;

    // A plain trace stops after a few dozen calls; this one lists all of the 300 and more.
    const std::string deep = deepTraceback(300);
    EXPECT_TRUE(deep.starts_with("deep\nstack traceback:\n\t[C]: in function 'veldrane::(anonymous "
                                 "namespace)::deepTraceback[abi:cxx11](int)'\n"))
        << deep.substr(0, 200);
    EXPECT_GT(std::ranges::count(strings::split(deep, "\n"), "\t[C]: in function 'veldrane::(anonymous "
                                                             "namespace)::deepTraceback[abi:cxx11](int)'"),
              300);
    // The second argument sets where the trace begins. Both calls are made from the same place, so
    // going from 1 to 2 must drop exactly one line.
    EXPECT_EQ(countLines(DebugUtils::FullTraceback("x", 2)), countLines(DebugUtils::FullTraceback("x", 1)) - 1);

    EXPECT_EQ(DebugUtils::GetFileAndLine(Value::function([] {})), "[C]: ?");
    // The second argument names a source to leave out, so the function that gave a text above now
    // gives nothing. A value that is not a function gives nothing either.
    EXPECT_FALSE(DebugUtils::GetFileAndLine(Value::function([] {}), "[C]"));
    EXPECT_FALSE(DebugUtils::GetFileAndLine(Value(3)));
}

TEST(DebugUtilsTest, TheCallersFramesBeginAtItsReturnAddressWhetherOrNotASanitizerWrapsTheBacktrace) {
    // Only the addresses matter: they stand in for four different return addresses and are not
    // read through.
    int marks[4];
    void* const self = &marks[0];
    void* const wrapper = &marks[1];
    void* const caller = &marks[2];
    void* const outer = &marks[3];
    struct Case {
        const char* build;
        std::vector<void*> frames;
        // Expected position of the caller's address in frames. A wrapper in front moves it from 1
        // to 2, and 0 means it was not found, so no frame is skipped.
        std::size_t first;
    };
    const Case cases[] = {
        {"plain", {self, caller, outer}, 1},
        {"sanitized", {wrapper, self, caller, outer}, 2},
        {"no such frame", {wrapper, self, outer}, 0},
    };
    for (const Case& each : cases)
        EXPECT_EQ(firstCallerFrame(each.frames, caller), each.first) << each.build;
}

TEST(DebugUtilsTest, ATracedCallsTracebackStartsWhereTheErrorWasRaised) {
    TestClient client;
    // Announced first, as the traced call logs the error together with its traceback.
    client.expectLog("the fault\nstack traceback:");
    const std::optional<std::string> traced = DebugUtils::FullTracePcall([] { callTheRaiser(); });
    ASSERT_TRUE(traced);
    const std::vector<std::string> lines = strings::split(*traced, "\n");
    // Guards the index 3 used below; expectations alone would let the test run on into a missing
    // element.
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "the fault");
    EXPECT_EQ(lines[2], "\t[C]: in function 'veldrane::(anonymous namespace)::raiseTheFault()'") << *traced;
    EXPECT_EQ(lines[3], "\t[C]: in function 'veldrane::(anonymous namespace)::callTheRaiser()'") << *traced;

    ScriptError plain("made outside a traced call");
    EXPECT_TRUE(plain.raisedAt().empty()) << "nothing is kept where no traceback will be made";
}

TEST(DebugUtilsTest, ProtectedCallsReportRestoreAndRethrow) {
    TestClient client;
    const log::Level before = log::getLevel();
    EXPECT_EQ(DebugUtils::QuietPcall([] { throw ScriptError("hidden"); }), "hidden");
    // The quiet call must leave the shared log level as it found it, even when the function
    // throws.
    EXPECT_EQ(log::getLevel(), before);

    client.expectLog("first\nstack traceback:");
    const std::optional<std::string> traced = DebugUtils::FullTracePcall([] { throw ScriptError("first"); });
    ASSERT_TRUE(traced);
    EXPECT_TRUE(traced->starts_with("first\nstack traceback:\n"));
    // An error that carries its traceback already is neither extended nor logged again.
    const LogLines warnings(log::Level::Warning);
    // Throws the finished text again and expects exactly that text back, so a second heading or
    // more frames would fail here.
    EXPECT_EQ(DebugUtils::FullTracePcall([&] { throw ScriptError(*traced); }), traced);
    EXPECT_TRUE(warnings.lines.empty());

    std::vector<std::string> steps;
    const std::function<int()> failing = []() -> int { throw ScriptError("first"); };
    // The comma expression records the step and then yields 7, which becomes the result of the
    // whole call. The cleanup runs after the handler.
    EXPECT_EQ(DebugUtils::TryCatchFinally<int>(
                  failing, [&](const std::string&) { return steps.push_back("catch"), 7; },
                  [&] { steps.push_back("finally"); }),
              7);
    EXPECT_EQ(steps, (std::vector<std::string>{"catch", "finally"}));
    // Both handlers may be null, and a function that succeeds simply passes on its result.
    EXPECT_EQ(DebugUtils::TryCatchFinally<int>([] { return 3; }, nullptr, nullptr), 3);
    // Without a catch handler the error reaches the caller, but the cleanup still runs first, as
    // the last step shows.
    EXPECT_THROW(
        DebugUtils::TryCatchFinally([] { throw ScriptError("first"); }, nullptr, [&] { steps.push_back("again"); }),
        ScriptError);
    EXPECT_EQ(steps.back(), "again");
}

TEST(DebugUtilsTest, AWrappedFunctionCallsItsCallbackFirstAndAnswersAsBefore) {
    TestClient client;
    Value calculator{
        {"add", Value::function([](Arguments arguments) { return arguments[0].number() + arguments[1].number(); })}};
    std::vector<double> seen;
    ASSERT_TRUE(DebugUtils::InjectCallback(
        calculator, "add", Value::function([&](Arguments arguments) { seen.push_back(arguments[0].number()); })));
    // The callback receives the same arguments, so it records the 2, and the answer is still the
    // original function's 5.
    EXPECT_EQ(calculator["add"_k](2, 3), Value(5));
    EXPECT_EQ(seen, std::vector<double>{2});
    // The original stays reachable under the suffixed name. Calling it bypasses the callback, so
    // seen does not grow.
    EXPECT_EQ(calculator["add_uninjected"_k](4, 5), Value(9));
    EXPECT_EQ(seen.size(), 1u);

    // The trace is installed through the class name but tried out through calculator, so both must
    // refer to the same table.
    GlobalFunctions::Register("Calculator", calculator);
    ASSERT_TRUE(DebugUtils::TraceMethod("Calculator", "add"));
    const log::Level before = log::setLevel(log::Level::Debug);
    const LogLines logged(log::Level::Debug);
    // The logged signature ends before the first nil, so the true after it is not listed. The text
    // "2" counts as a number in the sum.
    EXPECT_EQ(calculator["add"_k](1, "2", Value(), true), Value(3));
    log::setLevel(before);
    EXPECT_TRUE(logged.has("Calling Calculator:add(number,string)\nstack traceback:\n"));
    // The trace wraps the function that was already wrapped, so the earlier callback still runs.
    EXPECT_EQ(seen.size(), 2u);

    client.expectLog("no class Nothing to trace");
    client.expectLog("no function missing to wrap");
    EXPECT_FALSE(DebugUtils::TraceMethod("Nothing", "add"));
    EXPECT_FALSE(DebugUtils::InjectCallback(calculator, "missing", Value::function([] {})));
}

TEST(DebugUtilsTest, AStoreBuildOnTheLiveServersReportsEveryUseAndStillWorks) {
    TestClient client;
    platform::ApplicationInfo::GetInstance().submissionBuild = true;
    // The reports need both conditions: the store build set above and the live environment set
    // here.
    ZRConfig::set("environment"_k, "live");
    client.expectLog("DebugUtils.FullTrace should not be used in live environments!");
    client.expectLog("DebugUtils.FullTraceback should not be used in live environments!");
    DebugUtils::FullTrace("still works");
    // Reporting the misuse does not replace the work; the full text is still returned.
    EXPECT_TRUE(DebugUtils::FullTraceback("x").starts_with("x\nstack traceback:"));
}

TEST(MVCDebugUtilsTest, TextsSpreadOverLinesOutsideAStoreBuild) {
    TestClient client;
    ASSERT_TRUE(MVCDebugUtils::VERBOSE_TO_STRING());
    // Each level indents by three spaces, so level 2 puts six in front of the text.
    EXPECT_EQ(MVCDebugUtils::Append("{", "a", 2), "{      a");
    EXPECT_EQ(MVCDebugUtils::AppendFirst("{", "a", 0), "{a\n");
    EXPECT_EQ(MVCDebugUtils::AppendLine("{", "a", 1), "{   a,\n");
    // Every field is put through the pattern as key and value, then indented and ended like a
    // single line.
    EXPECT_EQ(MVCDebugUtils::AppendLines("", Value{{"x", 1}, {"y", "b"}}, "%s = %s", 1), "   x = 1,\n   y = b,\n");
    EXPECT_EQ(MVCDebugUtils::FunctionToString(Value::function([] {})), "[C]: ?");
}

TEST(MVCDebugUtilsTest, TextsStayOnOneLineInAStoreBuild) {
    TestClient client;
    // Has to be set before anything asks for the layout, because the first answer is kept.
    platform::ApplicationInfo::GetInstance().submissionBuild = true;
    ASSERT_FALSE(MVCDebugUtils::VERBOSE_TO_STRING());
    // On one line the level no longer matters: a single space takes the place of the indentation.
    EXPECT_EQ(MVCDebugUtils::Append("{", "a", 2), "{ a");
    EXPECT_EQ(MVCDebugUtils::AppendFirst("{", "a", 2), "{ a");
    // The comma stays as separator, but the line break is gone.
    EXPECT_EQ(MVCDebugUtils::AppendLine("{", "a", 2), "{ a,");
    // Switching back later changes nothing: the layout is fixed at first use.
    platform::ApplicationInfo::GetInstance().submissionBuild = false;
    EXPECT_FALSE(MVCDebugUtils::VERBOSE_TO_STRING());
}

} // namespace
} // namespace veldrane
