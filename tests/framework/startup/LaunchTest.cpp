/*
 * Drives the client's start up to the launch of the game: how options from the command line, files
 * and links end up in ZRConfig, how the delegate launches and leaves, and what the client tells
 * about itself and its token. The tests put their input in place through TestClient, whose entry
 * runs again on a restart, and then read the singletons. A restart begins without the old ZRConfig
 * values, so they have to come from the arguments again.
 */
#include "base/Errors.h"
#include "framework/engine/ZRConfig.h"
#include "framework/startup/AppDelegate.h"
#include "framework/startup/launch/LaunchOptions.h"
#include "framework/startup/session/ClientData.h"
#include "framework/startup/session/IOSClientTokenBackup.h"
#include "framework/startup/session/ZRUtilities.h"
#include "platform/app/Application.h"
#include "platform/app/ApplicationInfo.h"
#include "platform/app/Process.h"
#include "platform/device/Device.h"
#include "platform/device/ExternalServices.h"
#include "platform/storage/FileManager.h"
#include "platform/storage/SecureStores.h"
#include "support/TemporaryDirectory.h"
#include "support/TestClient.h"

#include <sys/stat.h>

#include <gmock/gmock.h>

namespace veldrane {
namespace {

using namespace platform;
using testing::ElementsAre;

TEST(LaunchOptions, ApplyInOrderAndKeepSecretsOutOfTheLog) {
    const TemporaryDirectory folder;
    const std::string replacement = folder.path() + "/C.json", update = folder.path() + "/c.json";
    files::write(replacement, R"({"a": 1, "b": 1, "c": 1, "d": 1, "deep": [{"role_secret": "hush"}]})");
    files::write(update, R"({"b": 2, "c": 2, "lua_sentry_dsn": "hush"})");
    // The options are not applied in the order written: the replacement file gives 1 to a, b, c
    // and d, the update file raises b and c to 2, and the -u options come last, which makes c 3
    // although -uc stands first.
    TestClient client({.arguments = {"-uc=3,4", "-u", "d", "-ue=\"x=y\"", "-ua=x=y", "-umy_secret=hush", "-c", update,
                                     "-C" + replacement, "-z", "word"}});
    client.expectLog("Failed to parse property value 'x=y' for property a");
    client.expectLog("for property my_secret");
    applyOptions(parseCliArguments());

    // A -u name without a value removes the property, so d reads as its fallback. The name ends at
    // the first equals sign: e becomes x=y because the value is quoted, while the bare x=y does
    // not parse and leaves a at 1.
    EXPECT_THAT((std::vector{ZRConfig::text("a"), ZRConfig::text("b"), ZRConfig::text("c"), ZRConfig::text("d", "-"),
                             ZRConfig::text("e"), ZRConfig::text("deployment", "-"), ZRConfig::text("lua_sentry_dsn")}),
                ElementsAre("1", "2", "3", "-", "x=y", "-", "hush"));
    // Covers the secret nested in a list, the one in the update file and the one on the command
    // line.
    EXPECT_FALSE(client.logged("hush"));

    client.expectLog("Failed to read script file");
    applyOptions({.replace_zrconfig_file = folder.path() + "/none"});
    EXPECT_EQ(ZRConfig::get("a"), 1);
}

TEST(LaunchOptions, ALinkWinsOverTheCommandLineAndAReleaseBuildReadsNeither) {
    bool release = false;
    // Decoded, the link carries [["b",2]], a list of name and value pairs, and its 2 replaces the
    // 1 of -ub.
    TestClient client({.arguments = {"-ua=1", "-ub=1", "-udeployment=\"other\"",
                                     "veldrane://zrengine/opts?zrconfig_properties=%5B[\"b\",2]]"},
                       .entry = [&] {
                           ApplicationInfo::GetInstance().submissionBuild = release;
                           createAppDelegate();
                       }});
    EXPECT_EQ(ZRConfig::text("a") + ZRConfig::text("b"), "12");
    EXPECT_EQ(ApplicationInfo::GetInstance().gameId, "yarl");
    EXPECT_FALSE(parseUrlArguments("veldrane://zrengine/optsx?check_reachability=true"));

    // The entry reads the flag by reference and sets submissionBuild before createAppDelegate, so
    // the restart already launches as a release build.
    release = true;
    client.restart();
    EXPECT_EQ(ZRConfig::text("a") + ZRConfig::text("b"), "");
}

TEST(AppDelegate, LaunchesOnceAndLeavesInTheBackground) {
    TestClient client({.entry = createAppDelegate});
    Application& application = Application::GetInstance();
    EXPECT_THROW(getDelegate().launchGame(), ScriptError);
    ZRConfig::set("enable_backgrounding", true);
    application.setState(ApplicationState::Background);
    application.setState(ApplicationState::Active);
    EXPECT_FALSE(application.isStopping());
    ZRConfig::set("enable_backgrounding", {});
    application.setState(ApplicationState::Background);
    EXPECT_EQ(application.getExitStatus(), 0);

    client.expectLog("frame_rate too small: 1001");
    // 1001 is refused and the rate falls back to 30, while 1000 is still taken, an interval of
    // 0.001 seconds.
    for (const auto& [rate, expected] : {std::pair{"1001", 30}, {"1000", 1000}}) {
        Process::Current().arguments = {std::string("-uframe_rate=") + rate};
        client.restart();
        EXPECT_DOUBLE_EQ(Application::GetInstance().getUpdateInterval(), 1.0 / expected);
    }
}

TEST(ClientData, TellsTheFamilyAndTheOptionsAndTheConfigurationHasTheLastWord) {
    struct Case {
        DeviceFamily family;
        std::string familyString;
        Value iapCountry;
    };
    // A Mac counts as ios. The purchase country is told for the Apple families, is an empty string
    // on Android and is absent on Linux.
    for (const Case& each : {Case{DeviceFamily::MacOS, "ios", "SE"}, Case{DeviceFamily::IOS, "ios", "SE"},
                             Case{DeviceFamily::Android, "android", ""}, Case{DeviceFamily::Linux, "linux", {}}}) {
        TestClient client({.device = DeviceDescription::Sample(each.family)});
        PurchaseService::GetInstance().countryCode = "SE";
        const Value data = ClientData::getClientData();
        EXPECT_EQ(data["family_string"], each.familyString);
        EXPECT_EQ(data["iap_country"], each.iapCountry) << each.familyString;
        EXPECT_TRUE(data["payload_size"].isAbsent());
    }

    TestClient client;
    client.expectLog("OPTION - count *** NON-STRING VALUE ***");
    ApplicationInfo::GetInstance().launchOptions = {{"url", "veldrane://x"}, {"count", 3}};
    ClientData::setClientDataOverrides({{"version", "8"}, {"model", "m"}});
    // Two layers of overrides meet here: version is 9 from ZRConfig over the 8 set in code, and
    // model keeps the m that ZRConfig does not name.
    ZRConfig::set("client_data_overrides", {{"version", "9"}});
    const Value data = ClientData::getClientData();
    EXPECT_EQ(data["launch_options"]["url"], "veldrane://x");
    EXPECT_EQ(data["launch_options"]["count"], "*** NON-STRING VALUE ***");
    EXPECT_EQ(data["version"].text() + data["model"].text(), "9m");
}

// The phase decides what Get returns: an empty string during it, which is the default, and the
// token after it. An Update after the phase leaves nothing to read.
TEST(IOSClientTokenBackup, IsPrivateAndIsReadOnlyAfterTheBackupPhase) {
    const TestClient client({.device = DeviceDescription::Sample(DeviceFamily::IOS)});
    IdentifierStore::GetInstance().setPersistentUID("token");
    IOSClientTokenBackup::Update();
    struct stat status{};
    ASSERT_EQ(stat((FileManager::GetInstance().getDocumentDirectory() + "/client_token_backup").c_str(), &status), 0);
    // The mask drops the file type bits and leaves the permissions.
    EXPECT_EQ(status.st_mode & 0777, 0600U);
    EXPECT_EQ(IOSClientTokenBackup::Get(), "");
    EXPECT_EQ(IOSClientTokenBackup::Get(/*inBackupPhase=*/false), "token");
    IOSClientTokenBackup::Update(/*inBackupPhase=*/false);
    EXPECT_EQ(IOSClientTokenBackup::Get(/*inBackupPhase=*/false), "");
}

TEST(ZRUtilities, NameTheArchitectureAndTheLastPathComponent) {
    const TestClient client({.device = DeviceDescription::Sample(DeviceFamily::Android)});
    EXPECT_EQ(getOpcode(), "op3");
    Device::GetInstance().description().is64Bit = false;
    EXPECT_EQ(getOpcode(), "op2");
    for (const auto& [path, name] : {std::pair{"a/b/c.json", "c.json"}, {"c.json", "c.json"}, {"a/b/", ""}})
        EXPECT_EQ(getBasePathName(path), name) << path;

    // Android writes no backup file, and the token is still found through the identifier store.
    IdentifierStore::GetInstance().setPersistentUID("token");
    IOSClientTokenBackup::Update();
    EXPECT_FALSE(files::isFile(FileManager::GetInstance().getDocumentDirectory() + "/client_token_backup"));
    EXPECT_EQ(getClientToken(), "token");
}

} // namespace
} // namespace veldrane
