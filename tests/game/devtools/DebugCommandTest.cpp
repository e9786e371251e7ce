/*
 * Checks debug commands from the typed line to the handler, first with small commands registered
 * by the tests, then with the game's own list. A line is matched against the registered forms, its
 * captures are passed on as values, and the name of the command that ran is returned. The
 * debug_commands setting decides whether registration has any effect, so it is set before commands
 * are initialised. Log level and log depth are shared state beyond a single fixture, and the tests
 * that change them here put back what they must.
 */
#include "game/devtools/commands/DebugCommand.h"
#include "base/Json.h"
#include "base/Log.h"
#include "framework/engine/ZRConfig.h"
#include "framework/ui/documents/scripts/GlobalFunctions.h"
#include "game/devtools/Register.h"
#include "game/devtools/commands/DebugCommandHelper.h"
#include "platform/app/Application.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/devtools/DebugCommandMatcher.h"
#include "platform/devtools/DeveloperConsole.h"
#include "platform/input/Input.h"
#include "support/Screen.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

using platform::DeveloperConsole;

/// Commands on, with a recorder of what ran.
class DebugCommandTest : public testing::Test {
protected:
    // The setting has to come first, because commands registered while it is off are refused and
    // stay unknown.
    void SetUp() override {
        ZRConfig::set("debug_commands"_k, true);
        DebugCommand::InitDebugCommands();
    }

    // Registers a command whose handler only notes its name and values, so a test can see which
    // one ran and with what.
    void record(const std::string& name, const std::string& form) {
        DebugCommand::RegisterCommand(
            name, form, [this](const CommandNotification& command) { runs.push_back({command.name, command.values}); });
    }

    struct Run {
        std::string name;
        Value values;
    };

    TestClient client;
    std::vector<Run> runs;
};

// A form must fit the whole line after the slash, with the same case. The table covers both the
// refusals and the way captures become values.
TEST_F(DebugCommandTest, OnlyAWholeCaseExactFitRunsACommand) {
    record("crashNow", "crashnow");
    record("max_hero_level", "max_hero_level ?([0-9]*)");
    record("capture_hero", "capture_hero ([^,]+),([^,]+)");
    record("set_theme", "theme ([0-9A-Za-z%. ]+)");
    record("force_ui_theme", "theme *([a-z]*)");
    record("param_test", "param_test ([0-9A-Za-z%.]+) ([0-9]+) ([A-Z]+) ([a-z]+)");

    struct Case {
        std::string typed;
        std::optional<std::string> ran;
        Value values;
    };
    // Captures are named data, data2, data3 and so on and stay texts, so 7 arrives as "7". An
    // optional capture that matches nothing is left out, which is why a bare /max_hero_level gives
    // an empty map. A missing slash, a capital or a trailing space is enough for no command to
    // run.
    const Case cases[] = {
        {"/crashnow", "crashNow", Value::map()},
        {"/crashNow", std::nullopt, {}},
        {"crashnow", std::nullopt, {}},
        {"/crashnow ", std::nullopt, {}},
        {"/max_hero_level", "max_hero_level", Value::map()},
        {"/max_hero_level 7", "max_hero_level", {{"data", "7"}}},
        {"/capture_hero Big Bad,Small One", "capture_hero", {{"data", "Big Bad"}, {"data2", "Small One"}}},
        // The one overlap of the list: the command registered first runs.
        {"/theme winter", "set_theme", {{"data", "winter"}}},
        {"/theme", "force_ui_theme", Value::map()},
        {"/theme Winter", "set_theme", {{"data", "Winter"}}},
        {"/param_test a.1 42 XY z", "param_test", {{"data", "a.1"}, {"data2", "42"}, {"data3", "XY"}, {"data4", "z"}}},
    };
    for (const Case& test : cases) {
        // The recorder is shared by the cases, so it is emptied before each one. The size is
        // asserted before the first run is read.
        runs.clear();
        EXPECT_EQ(DebugCommand::ProcessText(test.typed), test.ran) << test.typed;
        ASSERT_EQ(runs.size(), test.ran ? 1U : 0U) << test.typed;
        if (test.ran)
            EXPECT_EQ(json::encode(runs[0].values), json::encode(test.values)) << test.typed;
    }
}

// Tests the length limit from both sides.
TEST_F(DebugCommandTest, ALineTooLongToMatchSafelyRunsNothing) {
    record("startTutorialDev", "td(.*)");
    // The slash and td take three characters, so the line is exactly kMaxTextLength long and still
    // has to run.
    const std::string longest = "/td" + std::string(platform::DebugCommandMatcher::kMaxTextLength - 3, 'x');
    EXPECT_EQ(DebugCommand::ProcessText(longest), "startTutorialDev");
    // Far longer, the matcher would run out of stack.
    client.expectLog("A debug command of 200003 characters is too long to be matched");
    // Three characters and 200,000 more make the 200003 of the log line. The run count stays at
    // the one from the longest allowed line.
    EXPECT_FALSE(DebugCommand::ProcessText("/td" + std::string(200'000, 'x')));
    EXPECT_EQ(runs.size(), 1U);
}

// Command names and notification names are kept apart: posting a notification called resources
// must not start the command of that name.
TEST_F(DebugCommandTest, ANotificationOfACommandsNameRunsNothing) {
    record("resources", "resources");
    ZRNotificationCenter::GetInstance().post("resources", {{"data", "1"}});
    client.frame();
    EXPECT_TRUE(runs.empty());

    // The application's entry point runs the command at once, without a frame in between.
    platform::Application::GetInstance().invokeDebugCommand("/resources");
    EXPECT_EQ(runs.size(), 1U);
}

// Names are unique. The refused registration leaves nothing behind: its handler would fail the
// test, and its form is not recognised either.
TEST_F(DebugCommandTest, ASecondRegistrationIsRefusedAndTheFirstStays) {
    record("crashNow", "crashnow");
    client.expectLog("DebugCommand 'crashNow' already defined! Ignoring");
    DebugCommand::RegisterCommand("crashNow", "other", [](const CommandNotification&) { FAIL(); });
    EXPECT_EQ(DebugCommand::ProcessText("/crashnow"), "crashNow");
    EXPECT_FALSE(DebugCommand::ProcessText("/other"));
    EXPECT_EQ(runs.size(), 1U);
}

TEST_F(DebugCommandTest, MenuEntriesKeepTheirTextsWithASlash) {
    record("new_empire", "newempire[ ]*(.*)");
    record("chapter_quests", "chapter_quests");
    // The entry is checked by its text against command names, and newempire is not one, since the
    // command is called new_empire. The entry is kept despite the warning, and its text still runs
    // the command through the form, as the last check shows.
    client.expectLog("GUI DebugCommand 'newempire' references undefined command");
    DebugCommand::AddGuiCommand("New Empire", "newempire");
    DebugCommand::AddGuiCommand("Chapter Quests", "chapter_quests");
    // Nested menus get the slash on their inner entries too. An entry that is neither text nor a
    // nested table is dropped, here Odd, and Number at the top level below.
    DebugCommand::AddGuiCommand("Nested", Value{{"Inner", "chapter_quests"}, {"Odd", 3}});
    client.expectLog("Slash Command is unhandled type: number");
    DebugCommand::AddGuiCommand("Number", 3);

    const Value& menu = DebugCommand::GetGuiCommands();
    EXPECT_EQ(menu["New Empire"_k].text(), "/newempire");
    EXPECT_EQ(menu["Chapter Quests"_k].text(), "/chapter_quests");
    EXPECT_EQ(json::encode(menu["Nested"_k]), R"({"Inner":"/chapter_quests"})");
    EXPECT_FALSE(menu["Number"_k].isPresent());
    EXPECT_EQ(DebugCommand::ProcessText(menu["New Empire"_k].text()), "new_empire");
}

// With the setting off every call is accepted quietly, but nothing is stored: no command, no menu
// entry and no match.
TEST(DebugCommandOffTest, LeavesNoTrace) {
    TestClient client;
    ZRConfig::set("debug_commands"_k, false);
    DebugCommand::InitDebugCommands();
    bool ran = false;
    DebugCommand::RegisterCommand("crashNow", "crashnow", [&](const CommandNotification&) { ran = true; });
    DebugCommand::AddGuiCommand("Crash", "crashnow");
    EXPECT_FALSE(DebugCommand::IsEnabled());
    EXPECT_FALSE(DebugCommand::ProcessText("/crashnow"));
    EXPECT_TRUE(DebugCommand::GetGuiCommands().empty());
    EXPECT_FALSE(DebugCommand::IsRegistered("crashNow"));
    // Turned on later, the command that was refused is still unknown.
    ZRConfig::set("debug_commands"_k, true);
    EXPECT_FALSE(DebugCommand::ProcessText("/crashnow"));
    EXPECT_FALSE(ran);
}

TEST(DebugCommandLogTest, PrettyFormatStopsAtTheDepth) {
    const Value nested{{"a", 1}, {"b", Value{{"c", Value{{"d", "x"}}}}}};
    // At depth 1 the outer table is written out and a table inside it shrinks to dots. The former
    // depth is kept and restored at the end because the setting outlives this test.
    const std::optional<int> before = log::setPrettyFormatDepth(1);
    EXPECT_EQ(log::pformat(nested), "{a = 1, b = {...}}");
    log::setPrettyFormatDepth(std::nullopt);
    EXPECT_EQ(log::pformat(nested), R"({a = 1, b = {c = {d = "x"}}})");
    log::setPrettyFormatDepth(before);

    // A level can be given by name, as a number or as a number in text; 4 and "4" both mean Error.
    // An unknown name gives no value instead of a default.
    EXPECT_EQ(log::determineLevel("Warning"), log::Level::Warning);
    EXPECT_EQ(log::determineLevel(4), log::Level::Error);
    EXPECT_EQ(log::determineLevel("4"), log::Level::Error);
    EXPECT_FALSE(log::determineLevel("loud"));
}

/// The game's own command list, with the client's features.
class GameCommandTest : public testing::Test {
protected:
    // The client member is already built when this body runs. Commands are switched on before the
    // tools are installed and started, since registration is refused otherwise.
    GameCommandTest() {
        ZRConfig::set("debug_commands"_k, true);
        DevTools::Install();
        DevTools::Start();
    }
    // Several tests here change the global log level, so it is set back to Trace after each one.
    ~GameCommandTest() override { log::setLevel(log::Level::Trace); }

    /// Types the line into the console, as a developer would.
    void type(const std::string& line) {
        DeveloperConsole::GetInstance().submit(line);
        client.frame();
    }

    TestClient client{{.game = true}};
    Screen screen{client};
};

// Sets the level by name and by number, then tries an unknown name, which must leave the last good
// level, Info, in place and show an error.
TEST_F(GameCommandTest, TheLogLevelIsSetByNameOrNumber) {
    type("/log_level error");
    EXPECT_EQ(log::getLevel(), log::Level::Error);
    EXPECT_EQ(screen.text("description"), "Set Log Level to error");
    // Closes the first popup, so that the texts read later come from the error popup.
    screen.tap("ok");

    type("/log_level 2");
    EXPECT_EQ(log::getLevel(), log::Level::Info);

    type("/log_level loud");
    EXPECT_EQ(log::getLevel(), log::Level::Info);
    EXPECT_EQ(screen.text("title"), "Log Level Set Error");
    EXPECT_EQ(screen.text("description"), "Could not find log level for loud");
}

// The number may follow directly or after several spaces. Without one the depth becomes empty,
// which means no limit and not 0.
TEST_F(GameCommandTest, TheLogDepthIsUnlimitedWithoutANumber) {
    type("/log_depth3");
    EXPECT_EQ(log::getPrettyFormatDepth(), 3);
    EXPECT_EQ(screen.text("description"), "Log Pretty Formatting Depth is '3'");
    type("/log_depth   5");
    EXPECT_EQ(log::getPrettyFormatDepth(), 5);
    type("/log_depth");
    EXPECT_EQ(log::getPrettyFormatDepth(), std::nullopt);
}

// The argument is the last counter, not the number of pings: 3 sends counters 0 to 3, four in all.
TEST_F(GameCommandTest, TheStressTestSendsOnePingAfterAnother) {
    type("/stressnet 3");
    for (int counter = 0; counter <= 3; ++counter) {
        // The count is one more than the counter at each turn, which shows that the next ping
        // waits until the one before has been answered.
        EXPECT_EQ(client.server().count("ping/pinger"), counter + 1);
        ScriptedRequest& ping = client.server().next("ping/pinger");
        EXPECT_EQ(ping.params["counter"_k].integer(), counter);
        // One ping is made to fail to show that a failure does not end the series.
        if (counter == 1)
            ping.fail("busy");
        else
            ping.answer();
        client.frame();
    }
    // After the last answer and a further frame no fifth ping has been sent.
    EXPECT_EQ(client.server().count("ping/pinger"), 4);
}

// Uses the console as a player would, with text, button and key, and checks the log viewer that a
// typed command opens.
TEST_F(GameCommandTest, TheConsoleRunsTypedLinesAndOpensTheLogViewer) {
    DeveloperConsole::GetInstance().toggle();
    client.frame();
    ASSERT_TRUE(screen.isOpen("debug_console.rml"));
    // Written before the viewer is opened, so its appearance there shows that earlier lines are
    // kept for it.
    log::warning("a line for the viewer");
    screen.type("command", "/logs");
    screen.tap("run");
    EXPECT_TRUE(screen.isOpen("logs.rml"));
    EXPECT_NE(screen.text("lines").find("a line for the viewer"), std::string::npos);
    screen.tap("level_error");
    EXPECT_EQ(log::getLevel(), log::Level::Error);
    EXPECT_TRUE(screen.hasClass("level_error", "selected"));
    screen.shoot("devtools_logs");
    screen.tap("close");

    screen.type("command", "/nothing");
    // Enter must do the same as the run button used above.
    input::Input::GetInstance().pressKey(input::Key::Enter, false);
    client.frame();
    EXPECT_EQ(screen.text("outcome"), "No command fits /nothing");
    // A line goes into the history even when no command fits it.
    EXPECT_EQ(DeveloperConsole::GetInstance().history().back(), "/nothing");
    screen.shoot("devtools_console");
}

// Counts what eval really runs by registering a function that adds its argument. The total must
// stay at 2 after the first line, as each later line is refused as a whole: not even the valid
// countCall(2) before the semicolon is run.
TEST_F(GameCommandTest, EvalRunsAnActionListOfTheGlobalFunctions) {
    int calls = 0;
    GlobalFunctions::Register("countCall", [&calls](int by) { calls += by; });
    type("/eval countCall(2)");
    EXPECT_EQ(calls, 2);
    // A semicolon or a bracket is outside the typed form, so nothing runs.
    type("/eval countCall(2); countCall(3)");
    type("/eval countCall([1])");
    EXPECT_EQ(calls, 2);
    // A text of the form that is no action list reaches the script error handling, and runs nothing.
    client.expectLog("eval: not an action list: countCall(");
    type("/eval countCall(");
    EXPECT_EQ(calls, 2);
}

} // namespace
} // namespace veldrane
