#include "framework/scene/SceneManager.h"
#include "framework/ui/widgets/Popup.h"
#include "game/city/City.h"
#include "game/devtools/sandbox/SandboxDemoWorldController.h"
#include "game/devtools/testing/TestMenu.h"
#include "game/world/WorldScene.h"
#include "platform/devtools/DeveloperConsole.h"
#include "support/Journey.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

constexpr std::string_view kConsole = "debug_console.rml";

/// A developer's client: the commands on, and a kingdom that answers their requests.
struct DeveloperJourney {
    DeveloperJourney() : journey({"-udebug_commands=true"}) { journey.sandbox.developerRequests(true); }

    /// The developer key (F2) shows the console, or hides it.
    void pressConsoleKey() {
        platform::DeveloperConsole::GetInstance().toggle();
        journey.client.frames(2);
    }

    /// Types a line into the open console and runs it with its Run button.
    void run(const std::string& line) {
        journey.screen.type("command", line);
        journey.screen.tap("run");
        journey.client.frames(2);
    }

    /// Opens the console if it is closed, and runs one line.
    void command(const std::string& line) {
        if (!journey.screen.isOpen(kConsole))
            pressConsoleKey();
        run(line);
    }

    Journey journey;
};

/// Whether the element is there and reads so.
bool reads(const Screen& screen, std::string_view id, std::string_view text) {
    return screen.find(id) && screen.text(id) == text;
}

double food() {
    return City::current()->getResourceByUID("cur_food");
}

/// The developer key opens the console; a line runs the command whose form fits it, the kingdom answers its request,
/// and the console says what ran and keeps the line. Its Logs button shows the log and sets its level, its Menu the
/// debug menu, whose "Create Jira Issue" files an issue with the kingdom.
TEST(DeveloperConsoleJourney, ALineTypedInTheConsoleRunsItsCommandAndTheMenuFilesAnIssue) {
    DeveloperJourney developer;
    Journey& journey = developer.journey;
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(client.runUntil([] { return bool(City::current()); }));

    developer.pressConsoleKey();
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen(kConsole); }));
    EXPECT_EQ(screen.text("outcome"), "Type a command such as /logs, then Run.");
    const double before = food();
    developer.run("/resources");
    EXPECT_EQ(screen.text("outcome"), "Ran increase_resources");
    ASSERT_TRUE(client.runUntil([&] { return food() >= before + 100'000; })) << "the kingdom grants the resources";
    EXPECT_EQ(screen.text("command"), "");

    developer.run("/resourcez");
    EXPECT_EQ(screen.text("outcome"), "No command fits /resourcez");
    EXPECT_EQ(screen.text("history"), "/resourcez/resources") << "newest first";
    screen.tap(screen.find("history")->GetLastChild());
    EXPECT_EQ(screen.text("command"), "/resources") << "a tap on a kept line brings it back";
    screen.tap("run");
    ASSERT_TRUE(client.runUntil([&] { return food() >= before + 200'000; })) << "and Run runs it again";
    screen.shoot("journey_developer_console");

    screen.tap("logs");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("logs.rml"); }));
    EXPECT_NE(screen.text("lines").find("increase_resources"), std::string::npos) << "the lines kept since start";
    screen.tap("level_warning");
    client.frames(2);
    EXPECT_TRUE(screen.hasClass("level_warning", "selected"));
    EXPECT_FALSE(screen.hasClass("level_info", "selected"));
    screen.tap("level_info");
    client.frames(2);
    EXPECT_TRUE(screen.hasClass("level_info", "selected"));
    screen.tap("clear");
    client.frames(2);
    screen.shoot("journey_developer_logs");
    screen.tap("close");
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("logs.rml"); }));

    developer.run("/log_depth 3");
    ASSERT_TRUE(client.runUntil([&] { return bool(Popup::GetPopup("error_popup.rml")); }));
    EXPECT_NE(screen.text("description").find("'3'"), std::string::npos);
    screen.tap("ok");
    ASSERT_TRUE(client.runUntil([] { return !Popup::GetPopup("error_popup.rml"); }));

    screen.tap("menu");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("debug_menu.rml"); }));
    EXPECT_EQ(screen.text("title"), "Debug menu");
    Ref<rml::Element> fileIssue;
    for (Ref<rml::Element> entry = screen.find("entries")->GetFirstChild(); entry; entry = entry->GetNextSibling())
        if (entry->GetInnerText() == "Create Jira Issue")
            fileIssue = entry;
    ASSERT_TRUE(fileIssue) << screen.text("entries");
    screen.shoot("journey_developer_menu");
    screen.tap(fileIssue);
    ASSERT_TRUE(client.runUntil([&] { return bool(screen.find("send_button")); }));
    EXPECT_FALSE(screen.isOpen("debug_menu.rml"));

    screen.tap("send_button");
    client.frames(2);
    EXPECT_EQ(screen.text("status"), "Write a summary first.");
    screen.type("summary", "The farm flickers");
    screen.type("details", "Seen after a long march.");
    screen.tap("send_button");
    ASSERT_TRUE(client.runUntil([&] { return screen.text("status") == "Filed as DEV-1"; })) << screen.text("status");
    screen.shoot("journey_developer_issue");
    screen.tap("close_button");
    client.frames(2);

    // A comment names the issue it adds the client's state to; the kingdom knows only the one filed.
    developer.command("/jira dev-9");
    ASSERT_TRUE(client.runUntil([&] { return reads(screen, "description", "There is no issue of that key."); }));
    screen.tap("ok");
    ASSERT_TRUE(client.runUntil([] { return !Popup::GetPopup("error_popup.rml"); }));
    developer.run("/jirad dev-1");
    ASSERT_TRUE(client.settle());
    EXPECT_FALSE(Popup::GetPopup("error_popup.rml"));

    developer.pressConsoleKey();
    EXPECT_FALSE(screen.isOpen(kConsole)) << "the key hides it again";
}

/// The overlays of the console lay the ids over the screen; the test tool opens from its command and stays for the
/// next starts until its Hide button, and its demo world shows a made-up player's province.
TEST(DeveloperConsoleJourney, TheOverlaysAndTheTestToolOpenFromTheirCommands) {
    DeveloperJourney developer;
    Journey& journey = developer.journey;
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(client.runUntil([] { return bool(City::current()); }));

    developer.command("/sad");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("id_overlay.rml"); }));
    ASSERT_TRUE(client.runUntil([&] {
        return screen.text("labels").find("devtools.console.run") != std::string::npos;
    })) << "the console's own automation ids are laid over it";
    screen.shoot("journey_developer_overlay");
    developer.run("/sad");
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("id_overlay.rml"); }));
    developer.run("/sd");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("id_overlay.rml"); }));
    ASSERT_TRUE(client.runUntil([&] { return screen.text("labels").find("run") != std::string::npos; }));
    developer.run("/sd");
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("id_overlay.rml"); }));

    developer.run("/testtool");
    developer.pressConsoleKey();
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("test_menu.rml"); }));
    EXPECT_EQ(screen.text("auto_tutorial"), "Start tutorial test");
    EXPECT_EQ(screen.text("results"), "0 slices recorded");
    screen.tap("auto_tutorial");
    ASSERT_TRUE(client.runUntil([&] { return screen.text("auto_tutorial") == "Stop tutorial test"; }));
    EXPECT_TRUE(TestTutorial::IsRunning());
    screen.tap("auto_tutorial");
    ASSERT_TRUE(client.runUntil([&] { return screen.text("auto_tutorial") == "Start tutorial test"; }));
    screen.tap("clear_results");
    client.frames(2);
    screen.shoot("journey_developer_test_tool");

    client.restart();
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("test_menu.rml"); })) << "it stays for the next start";

    screen.tap("demo_world");
    ASSERT_TRUE(client.runUntil([&] {
        const Ref<WorldScene> world = WorldScene::GetInstance();
        return world && world->isReady() && dynamic_cast<SandboxDemoWorldController*>(world->getController().get()) &&
               SceneManager::GetInstance().getActiveSceneName() == std::optional<std::string>("Field");
    }));
    EXPECT_FALSE(screen.isOpen("test_menu.rml")) << "Demo world hides the menu";
    client.frames(10);
    screen.shoot("journey_developer_demo_world");
    screen.tap("nav_scene");
    ASSERT_TRUE(client.runUntil([] {
        return SceneManager::GetInstance().getActiveSceneName() == std::optional<std::string>("City");
    })) << "the city button leads home from the demo world";
    ASSERT_TRUE(client.settle());

    developer.command("/testtool");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("test_menu.rml"); }));
    screen.tap("close");
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("test_menu.rml"); }));
    client.restart();
    ASSERT_TRUE(journey.reachGame());
    client.frames(30);
    EXPECT_FALSE(screen.isOpen("test_menu.rml")) << "Hide keeps it away at the next start";
}

/// The capture of a page's requirements starts with one run of its command and shows what the client asked for at
/// the next; the menu switches the document event tracker, and the memory link says that nothing is tracked.
TEST(DeveloperConsoleJourney, TheCaptureOfAPageListsTheBonusesItReadAndTheMenuTracksEvents) {
    DeveloperJourney developer;
    Journey& journey = developer.journey;
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(client.runUntil([] { return bool(City::current()); }));

    developer.command("/capture_feature");
    ASSERT_TRUE(client.runUntil([&] { return screen.find("text") && screen.find("close_button"); }));
    EXPECT_NE(screen.text("text").find("Tracking Features"), std::string::npos) << screen.text("text");
    screen.tap("close_button");
    client.frames(2);
    developer.pressConsoleKey();
    // The page under study: the city's storehouse of items, whose counts and limits read the city's bonuses.
    screen.tap("nav_items");
    ASSERT_TRUE(client.settle());
    client.advance(2);
    developer.command("/capture_feature");
    ASSERT_TRUE(client.runUntil(
        [&] { return screen.find("text") && screen.text("text").find("Captured Requirements") != std::string::npos; }));
    EXPECT_NE(screen.text("text").find("BONUSES"), std::string::npos) << screen.text("text");
    screen.shoot("journey_developer_capture");
    screen.tap("close_button");
    client.frames(2);

    developer.run("/get_link_source 12");
    ASSERT_TRUE(client.runUntil([&] { return reads(screen, "title", "No live objects"); }));
    screen.tap("ok");
    ASSERT_TRUE(client.runUntil([] { return !Popup::GetPopup("error_popup.rml"); }));

    const auto tracking = [] { return SceneManager::GetInstance().getUIContext().get()->IsEventTrackerEnabled(); };
    const bool before = tracking();
    screen.tap("menu");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("debug_menu.rml"); }));
    Ref<rml::Element> toggle;
    for (Ref<rml::Element> entry = screen.find("entries")->GetFirstChild(); entry; entry = entry->GetNextSibling())
        if (entry->GetInnerText() == "Toggle Event Tracker")
            toggle = entry;
    ASSERT_TRUE(toggle) << screen.text("entries");
    screen.tap(toggle);
    client.frames(2);
    EXPECT_NE(tracking(), before) << "the entry runs its command";
}

/// A kingdom that does not take developer commands refuses their requests, and the console's client says so.
TEST(DeveloperConsoleJourney, AKingdomWithoutDeveloperRequestsRefusesTheCommands) {
    DeveloperJourney developer;
    Journey& journey = developer.journey;
    journey.sandbox.developerRequests(false);
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(journey.client.runUntil([] { return bool(City::current()); }));
    const double before = food();
    developer.command("/resources");
    ASSERT_TRUE(journey.client.runUntil(
        [&] { return reads(journey.screen, "description", "This kingdom does not take developer commands."); }));
    EXPECT_EQ(food(), before);
}

} // namespace
} // namespace veldrane
