/*
 * Checks local state across a restart of the test client: data handed over by an app restart, a
 * saved option and a hidden hotkey. A last test picks attribution tokens by device family and
 * bundle id. The entry given to TestClient sets up the listener or the options that the test
 * relies on.
 */
#include "framework/settings/GameSettings.h"
#include "game/app/AppRestartData.h"
#include "game/app/GameOptions.h"
#include "game/app/Globals.h"
#include "game/app/HowToPlayHotKeyController.h"
#include "platform/app/ApplicationInfo.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

struct Carried {
    static Value GetData() { return {{"page", "mail"}}; }
};

TEST(AppRestartData, CrossesOneRestart) {
    TestClient client({.entry = &StoredAppRestartData::Listen});
    AppRestartSerializeClassData::Add<Carried>("Carried");
    // Adding a class only names a source of data; nothing can be read back until a restart has
    // carried it over.
    EXPECT_TRUE(StoredAppRestartData::GetDataForClass("Carried").isAbsent());

    AppRestartSerializeClassData::Restart();
    client.restart();
    EXPECT_EQ(StoredAppRestartData::GetDataForClass("Carried")["page"], "mail");

    client.expectLog("Ignoring restart data");
    // Text that does not parse is logged, and it also clears what the previous restart brought, so
    // stale data is not taken for new.
    StoredAppRestartData::RestoreAppStateData("{");
    EXPECT_TRUE(StoredAppRestartData::GetDataForClass("Carried").isAbsent());
}

TEST(GameOptions, AChangedOptionSurvivesARelaunch) {
    TestClient client({.entry = &GameOptions::Declare});
    EXPECT_TRUE(GameSettings::SetBinaryOption("upgrade_arrow", 0));
    // The option has to be saved before the restart. The other option, never touched, must still
    // read as on afterwards.
    GameSettings::SaveToLocal();

    client.restart();
    EXPECT_FALSE(GameSettings::IsBinaryOptionOn("upgrade_arrow"));
    EXPECT_TRUE(GameSettings::IsBinaryOptionOn("gold_confirm_popup"));
}

TEST(HowToPlayHotKeyController, StaysHiddenAfterARelaunch) {
    TestClient client;
    EXPECT_FALSE(HowToPlayHotKeyController::isHowToPlayHotKeyHidden());
    // No save call follows, so marking must store the flag by itself.
    HowToPlayHotKeyController::markHowToPlayHotkeyAsHidden();
    client.restart();
    EXPECT_TRUE(HowToPlayHotKeyController::isHowToPlayHotKeyHidden());
}

TEST(Globals, AttributionTokensFollowTheStore) {
    using enum platform::DeviceFamily;
    const struct {
        platform::DeviceFamily family;
        const char *bundleId, *login, *purchase;
    } cases[] = {
        {Android, "org.veldrane.client.amz", "login1", "buy001"},
        {Android, "org.veldrane.amz", "login2", "buy001"},
        {IOS, "org.veldrane.client.amz", "login3", "buy002"},
    };
    // Each case needs a client of its own, since the device is fixed when it is built. On Android
    // the bundle id changes the login token but not the purchase token. The first and third cases
    // share a bundle id and differ in both tokens, so the family counts as well.
    for (const auto& [family, bundleId, login, purchase] : cases) {
        TestClient client({.device = platform::DeviceDescription::Sample(family)});
        platform::ApplicationInfo::GetInstance().bundleId = bundleId;
        EXPECT_EQ(Globals::AdjustLoginToken(), login);
        EXPECT_EQ(Globals::AdjustPurchaseToken(), purchase);
    }
}

} // namespace
} // namespace veldrane
