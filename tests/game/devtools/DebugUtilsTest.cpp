/*
 * Checks how an element is turned into a line of text, and how the protected-call helpers turn a
 * thrown ScriptError into a returned message, a traced log entry or a rethrow. The expected log
 * text is announced before the call that writes it.
 */
#include "game/devtools/utils/DebugUtils.h"
#include "base/Errors.h"
#include "base/Log.h"
#include "support/Screen.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

TEST(DebugUtilsTest, AnElementIsDescribedByTagIdAndClasses) {
    TestClient client;
    Screen screen(client);
    screen.openMarkup("<div id='main' class='a b'/>");
    // The depth 1 comes back as one leading tab, and a dot stands before each class.
    EXPECT_EQ(DebugUtils::DescribeElement(*screen.find("main"), 1), "\t%div#main.a.b");
}

TEST(DebugUtilsTest, ProtectedCallsReportRestoreAndRethrow) {
    TestClient client;
    const log::Level before = log::getLevel();
    EXPECT_EQ(DebugUtils::QuietPcall([] { throw ScriptError("hidden"); }), "hidden");
    EXPECT_EQ(log::getLevel(), before);

    client.expectLog("first\nstack traceback:");
    const std::optional<std::string> traced = DebugUtils::FullTracePcall([] { throw ScriptError("first"); });
    ASSERT_TRUE(traced);
    EXPECT_TRUE(traced->starts_with("first\nstack traceback:\n"));
    // An error that carries its traceback already is neither extended nor logged again.
    EXPECT_EQ(DebugUtils::FullTracePcall([&] { throw ScriptError(*traced); }), traced);

    std::vector<std::string> steps;
    DebugUtils::TryCatchFinally([] { throw ScriptError("first"); },
                                [&](const std::string&) { steps.push_back("catch"); },
                                [&] { steps.push_back("finally"); });
    EXPECT_EQ(steps, (std::vector<std::string>{"catch", "finally"}));
    // With nullptr in place of the catch handler the error leaves the call, yet the finally step
    // has run by then, as the last entry of steps shows.
    EXPECT_THROW(
        DebugUtils::TryCatchFinally([] { throw ScriptError("first"); }, nullptr, [&] { steps.push_back("again"); }),
        ScriptError);
    EXPECT_EQ(steps.back(), "again");
}

} // namespace
} // namespace veldrane
