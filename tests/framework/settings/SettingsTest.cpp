/*
 * Checks the three kinds of settings: a fixed set of options in a JSON file, game options declared
 * at run time, and single texts stored at once. The tests change values, restart the client and
 * read them again, which separates what was only in memory from what was stored. After a restart
 * they fetch the instance anew instead of using an earlier reference.
 */
#include "framework/settings/Settings.h"

#include "base/Json.h"
#include "framework/settings/AppSettings.h"
#include "framework/settings/GameSettings.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/storage/Files.h"
#include "support/TestClient.h"

#include <gmock/gmock.h>

namespace veldrane {
namespace {

namespace files = platform::files;

// Reads the file and not the options in memory; value() throws if the file is missing or cannot be
// decoded.
Value savedSettings() {
    return json::decode(files::read(Settings::GetInstance().getPath()).value()).value();
}

TEST(Settings, AChangeNotifiesAtOnceAndLastsOnlyOnceSaved) {
    TestClient client;
    Settings& settings = Settings::GetInstance();
    EXPECT_EQ(savedSettings().table()->fieldCount(), 17u);
    int changes = 0;
    const Connection observer =
        ZRNotificationCenter::GetInstance().addObserver(kSettingsChangedNotification, [&] { ++changes; });

    EXPECT_FALSE(settings.setOption("unknown", 1));
    // The unknown name is passed over without stopping the other two, and the whole batch sends
    // one notification.
    settings.setOptions({{"unknown", 1}, {"sound_fx", 0}, {"telemetry_active", true}});
    EXPECT_EQ(changes, 1);
    settings.saveToLocal();
    // Comes after the save, so the change is notified but gone after the restart.
    EXPECT_TRUE(settings.setOption("sound_city", 0));
    EXPECT_EQ(changes, 2);

    client.restart();
    EXPECT_FALSE(Settings::GetInstance().isOn("sound_fx"));
    EXPECT_TRUE(Settings::GetInstance().isOn("sound_city"));
    EXPECT_EQ(Settings::GetInstance().getOption("telemetry_active"), true);
}

TEST(Settings, DropsUnknownOptionsAndReplacesADamagedFile) {
    TestClient client;
    const std::string path = Settings::GetInstance().getPath();

    ASSERT_TRUE(files::write(path, R"({"sound_fx": 0, "retired": 1})"));
    client.expectLog("in settings file, invalid option specified: retired");
    client.restart();
    // Until this call the file is still the one written above; saving replaces it without the
    // retired option.
    Settings::GetInstance().saveToLocal();
    EXPECT_EQ(savedSettings()["sound_fx"], 0);
    EXPECT_TRUE(savedSettings()["retired"].isAbsent());

    ASSERT_TRUE(files::write(path, R"({"sound_fx": 0)"));
    client.restart();
    // No save is called here: the start itself has replaced the cut-off file with the defaults.
    EXPECT_EQ(savedSettings()["sound_fx"], 1);
    // One message is from the first start, which had no file, and one from the damaged file.
    EXPECT_EQ(client.countLogged("invalid or missing settings file"), 2);
}

TEST(GameSettings, SavedValuesLieOverTheDeclaredDefaults) {
    TestClient client;
    // Nothing is declared yet, so the option is unknown and is refused.
    EXPECT_FALSE(GameSettings::SetOption("hints", 0));
    GameSettings::GetInstance().configure({{"hints", 1}, {"retired", 1}});
    EXPECT_TRUE(GameSettings::SetOption("hints", 0));
    EXPECT_TRUE(GameSettings::SaveToLocal());

    client.restart();
    GameSettings::GetInstance().configure({{"hints", 1}});
    EXPECT_FALSE(GameSettings::IsBinaryOptionOn("hints"));
    // Was declared in the run before but not in this one, so it is absent.
    EXPECT_TRUE(GameSettings::GetOption("retired").isAbsent());

    GameSettings::GetInstance().resetAndSave();
    client.expectLog("Redefining option hints from default 1 to 0");
    GameSettings::GetInstance().configure({{"hints", 0}});
    // The reset left hints at its default of 1, and that value stays although the new default is
    // 0.
    EXPECT_TRUE(GameSettings::IsBinaryOptionOn("hints"));
}

TEST(GameSettings, OnlyAValidBinaryChangeIsAnnounced) {
    TestClient client;
    GameSettings::GetInstance().configure({{"hints", 0}});
    std::vector<std::string> announced;
    const Connection observer = ZRNotificationCenter::GetInstance().addObserver(
        GameSettings::kBinaryOptionChange,
        [&](const Notification& change) { announced.push_back(change.userInfo["option"].text()); });

    // A text "1" counts as on, but SetOption does not announce the change.
    GameSettings::SetOption("hints", "1");
    EXPECT_FALSE(GameSettings::SetBinaryOption("hints", 2));
    EXPECT_FALSE(GameSettings::SetBinaryOption("unknown", 1));
    EXPECT_TRUE(GameSettings::IsBinaryOptionOn("hints"));
    EXPECT_TRUE(GameSettings::SetBinaryOption("hints", 0));

    // One entry, from the valid change to 0; the two refused calls announce nothing.
    EXPECT_THAT(announced, testing::ElementsAre("hints"));
}

TEST(GameSettings, DamagedOptionsGiveTheDefaults) {
    TestClient client;
    // Has to be written before configure, which reads the stored options.
    PersistentDataStore("GameSettings").set("gamesettings", "{");
    client.expectLog("Ignoring the damaged game options");
    GameSettings::GetInstance().configure({{"hints", 1}});
    EXPECT_TRUE(GameSettings::IsBinaryOptionOn("hints"));
}

TEST(AppSettings, StoresTextsAtOnce) {
    TestClient client;
    AppSettings::Set(AppSettings::LAUNCH_COUNT, 4);
    client.restart();
    // The number comes back as text, without any call to save. Setting an empty value below
    // removes the entry.
    EXPECT_EQ(AppSettings::Get(AppSettings::LAUNCH_COUNT), "4");
    AppSettings::Set(AppSettings::LAUNCH_COUNT, {});
    EXPECT_EQ(AppSettings::Get(AppSettings::LAUNCH_COUNT), std::nullopt);
}

} // namespace
} // namespace veldrane
