/*
 * Starts a client with the deployment "launcher" through enterClient, then checks the menu filled
 * from the games argument and the state that a tap leaves behind. The list is a JSON object from
 * deployment code to shown title. Each test runs one frame before it looks for the games_launcher
 * document; two of them then tap the first entry and read the outcome back from ZRConfig.
 */
#include "game/app/flow/GamesLauncher.h"

#include "framework/engine/ZRConfig.h"
#include "framework/startup/SelfUpdateUtils.h"
#include "game/boot/Entry.h"
#include "platform/storage/FileManager.h"
#include "support/Screen.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

TEST(GamesLauncherTest, ListsTheGamesAndStartsThePickedOneInItsOwnFolder) {
    TestClient client(
        {.arguments = {"-udeployment=\"launcher\"", R"(-ugames={"yarl": "Yarl <One>"})"}, .entry = enterClient});
    Screen screen(client);
    client.frame();
    ASSERT_TRUE(screen.isOpen("games_launcher"));
    EXPECT_EQ(screen.text("games_menu"), "Yarl <One>");
    EXPECT_EQ(screen.document("games_launcher")->GetElementsByClassName("title").at(0)->GetInnerText(),
              "Choose a Game");
    // The log holds the title escaped while the menu's text reads "Yarl <One>", so the angle
    // brackets reach the page as text and not as an element.
    EXPECT_TRUE(client.logged("Yarl &lt;One&gt;"));

    // Read before the tap, because the pick moves the document directory: the old path gains
    // "/yarl", the code and not the title.
    const std::string documents = platform::FileManager::GetInstance().getDocumentDirectory();
    screen.tap(screen.document("games_launcher")->GetElementsByClassName("demo_container").at(0));
    EXPECT_EQ(screen.text("games_menu"), "");
    EXPECT_EQ(ZRConfig::text("deployment"_k), "yarl");
    EXPECT_TRUE(ZRConfig::isOn("force_engine_readiness"_k));
    EXPECT_TRUE(SelfUpdateUtils::GetInstance().contentEngineReady);
    EXPECT_EQ(platform::FileManager::GetInstance().getDocumentDirectory(), documents + "/yarl");
    client.allowLog("Request failed");
    client.allowLog("Error");
}

TEST(GamesLauncherTest, ACodeWithQuotesReachesTheLaunchWhole) {
    // The quote and parenthesis in this code would end a quoted script argument early if it were
    // pasted into one, so the code has to arrive character for character.
    TestClient client({.arguments = {"-udeployment=\"launcher\"", R"(-ugames={"o');closeAllPopups('": "Odd"})"},
                       .entry = enterClient});
    Screen screen(client);
    client.frame();
    ASSERT_TRUE(screen.isOpen("games_launcher"));
    screen.tap(screen.document("games_launcher")->GetElementsByClassName("demo_container").at(0));
    EXPECT_EQ(ZRConfig::text("deployment"_k), "o');closeAllPopups('");
    client.allowLog("Request failed");
    client.allowLog("Error");
}

TEST(GamesLauncherTest, AnEmptyListLeavesTheMenuEmpty) {
    TestClient client({.arguments = {"-udeployment=\"launcher\""}, .entry = enterClient});
    Screen screen(client);
    client.frame();
    ASSERT_TRUE(screen.isOpen("games_launcher"));
    EXPECT_EQ(screen.text("games_menu"), "");
}

} // namespace
} // namespace veldrane
