/*
 * Checks how the simulated device decides the model, the scales and the splash image, and how the
 * engine version and memory limits are judged. Every device case builds its own TestClient,
 * because the device is fixed by the client's options and results such as the UI scale are kept
 * once calculated.
 */
#include "framework/engine/DeviceConfig.h"

#include "framework/engine/EngineVersion.h"
#include "framework/settings/Settings.h"
#include "platform/app/ApplicationInfo.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

using namespace platform;
using enum DeviceFamily;

// Builds client options for one device; the defaults suit cases where the platform name alone
// decides.
TestClientOptions on(DeviceFamily family, std::string platform, ScreenSize size = {1, 2}, double scale = 1,
                     DeviceLayout layout = DeviceLayout::Phone) {
    return {.device = {.family = family,
                       .layout = layout,
                       .platform = std::move(platform),
                       .screenSize = size,
                       .screenScale = scale}};
}

TEST(DeviceConfig, ChoosesTheModelByPlatformOrElseByScreen) {
    // A known platform name settles the model, and otherwise the screen does. The UI scale is the
    // shorter side over 320 for phones and over 768 for tablets, so a landscape 667 by 375 still
    // gives 375/320. A desktop window can match a model, as with iPhone6, but keeps both scales at
    // 1.
    const struct {
        TestClientOptions options;
        const char* model;
        double contentScale, uiScale;
    } cases[] = {
        {on(IOS, "iPhone12,1", {375, 812}, 3), "iPhoneXR", 2, 375.0 / 320},
        {on(IOS, "new", {667, 375}, 3), "iPhone6PlusZoomed", 3, 375.0 / 320},
        {on(IOS, "new", {834, 1112}, 2, DeviceLayout::Tablet), "iPadPro10", 2, 834.0 / 768},
        {on(Android, "android_large_medium", {1080, 1920}, 3), "android_high", 1, 1080.0 / 320},
        {on(MacOS, "", {375, 667}, 2), "iPhone6", 1, 1},
        {on(Linux, "", {320, 568}, 1), "none", 1, 1},
    };
    for (const auto& expected : cases) {
        SCOPED_TRACE(expected.model);
        TestClient client(expected.options);
        EXPECT_EQ(DeviceConfig::getModel().value_or("none"), expected.model);
        EXPECT_EQ(DeviceConfig::getContentScale(), expected.contentScale);
        EXPECT_EQ(DeviceConfig::getUIScale(), expected.uiScale);
        EXPECT_EQ(DeviceConfig::getCapabilitiesFlag(), DeviceConfig::isAndroidDevice() ? 0b101u : 0b111u);
        // Asks again to show that the scale is worked out at most once per client.
        DeviceConfig::getUIScale();
        EXPECT_LE(client.countLogged("Calculated UI scale"), 1);
    }
}

TEST(DeviceConfig, StoresTheSplashThatSuitsTheModel) {
    // The platform name picks the suffix, even for an Android name on an iOS family. An unknown
    // device gets the general "splash@2x" whatever name was requested.
    const std::pair<const char*, const char*> cases[] = {{"iPad7,11", "winter_ipad"},
                                                         {"android_small_low", "winter_android"},
                                                         {"iPod5,1", "winter"},
                                                         {"unknown", "splash@2x"}};
    for (const auto& [platform, stored] : cases) {
        TestClient client(on(IOS, platform));
        DeviceConfig::setSplash("winter");
        EXPECT_EQ(Settings::GetInstance().getOption("splash_screen").text(), stored);
    }
}

TEST(DeviceConfig, ShowsTheStoredSplashOnceItsTextureIsThere) {
    TestClient client(on(IOS, "iPhone5,2"));
    DeviceConfig::setSplash();
    // The choice has to survive a restart, so it is read back from the settings and not from
    // memory.
    client.restart();
    EXPECT_TRUE(DeviceConfig::isSplashUpdated());
    EXPECT_EQ(DeviceConfig::getSplash(), "SplashImage~iphone.qdtx");
    EXPECT_EQ(DeviceConfig::getSplash(), "SplashImage~iphone.qdtx");
    EXPECT_EQ(client.countLogged("Splash Screen is not set in Settings"), 1) << "the default is named once a run";
    EXPECT_EQ(DeviceConfig::getSplashDimensions(), SizeI(640, 1136));

    // Until this texture exists getSplash returns the built-in image; once it does, the same call
    // returns the texture.
    client.writeContent("splash_default_iphone.qdtx", "");
    EXPECT_EQ(DeviceConfig::getSplash(), "splash_default_iphone.qdtx");
    DeviceConfig::resetSplash();
    EXPECT_FALSE(DeviceConfig::isSplashUpdated());
}

TEST(EngineVersion, ComparesPartByPartAsNumbers) {
    TestClient client;
    ApplicationInfo::GetInstance().version = "2.5.1";
    const std::pair<const char*, int> cases[] = {{"2.5", 1}, {"2.5.1.0", 0}, {"2.10", -1}, {"2.5.1..1", -1}, {"x", 1}};
    for (const auto& [version, order] : cases)
        EXPECT_EQ(EngineVersion::CompareTo(version), order) << version;
}

TEST(EngineVersion, MemoryAtThePlatformsThresholdIsLow) {
    constexpr std::uint64_t kGibibyte = 1 << 30;
    // The limit itself still counts as low: exactly 1 GiB on iOS is low and one byte more is not.
    // Android's 2 GiB is low as well.
    const std::tuple<DeviceFamily, std::uint64_t, bool> cases[] = {
        {IOS, kGibibyte, true}, {IOS, kGibibyte + 1, false}, {Android, 2 * kGibibyte, true}};
    for (const auto& [family, memory, low] : cases) {
        TestClient client({.device = {.family = family, .totalMemory = memory}});
        EXPECT_EQ(EngineVersion::IsLowMemory(), low) << memory;
    }
}

} // namespace
} // namespace veldrane
