/*
 * Checks what the game learns about its device and how outside services hand over their results.
 * Device answers from a description that a test can swap, either a sample of a device family or
 * the real host. Service deliveries are held until the next frame and then sent through the
 * notification center, while the values they carry can be read from the services afterwards.
 */
#include "platform/device/Device.h"

#include "base/Json.h"
#include "platform/app/ApplicationInfo.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/device/ExternalServices.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane::platform {
namespace {

// The encoding after the dot and the modifier after the @ are dropped, and a locale without a
// language falls back to English. The region counts only where the texts differ by it: pt_BR is
// plain "pt" but pt_PT becomes "pt-PT", and for Chinese it selects the script.
TEST(Device, ReadsTheLanguageOfALocale) {
    const std::pair<const char*, const char*> cases[] = {
        {"C.UTF-8", "en"},        {"", "en"},           {"de_DE@euro", "de"}, {"pt_BR", "pt"},
        {"pt_PT.UTF-8", "pt-PT"}, {"zh_CN", "zh-Hans"}, {"zh_TW", "zh-Hant"}};
    for (const auto& [locale, language] : cases)
        EXPECT_EQ(languageOfLocale(locale), language) << locale;
}

TEST(Device, MeasuresAndroidInPixelsAndTheOthersInPoints) {
    TestClient client({.device = DeviceDescription::Sample(DeviceFamily::Android)});
    Device& device = Device::GetInstance();
    EXPECT_EQ(device.getResolution(), (ScreenSize{720, 1280}));
    // The ratio is the resolution in lowest terms: 720 and 1280 share the factor 80, which leaves
    // 9 and 16.
    EXPECT_EQ(device.getAspectRatio(), (ScreenSize{9, 16}));

    device.setDescription(DeviceDescription::Sample(DeviceFamily::IOS));
    EXPECT_EQ(device.getResolution(), (ScreenSize{640, 1136}));

    // The host is whatever machine runs the test, so only relations between its numbers can be
    // checked.
    device.setDescription(DeviceDescription::Host());
    EXPECT_GT(device.getUsedMemory(), 0U);
    EXPECT_GT(device.description().totalMemory, device.getUsedMemory());
}

TEST(Device, OpensOnlyWebAndMailAddresses) {
    TestClient client;
    Device& device = Device::GetInstance();
    EXPECT_TRUE(device.openURL("https://example.org"));
    EXPECT_FALSE(device.openURL("file:///etc/passwd"));
    EXPECT_FALSE(device.openURL("--help"));
    // The refused addresses must not replace the last one that was opened.
    EXPECT_EQ(device.getLastOpenedURL(), "https://example.org");
}

TEST(ExternalServices, DeliveriesArriveAsNotificationsOnTheNextFrame) {
    TestClient client;
    std::string heard;
    Connections observers;
    for (const char* name : {"PushNotificationToken", "PushNotificationRegisterFailed", "ApplicationPushNotification",
                             "DeeplinkUpdateAvailable", "IAP.productsLoaded"}) {
        // The connections are kept together so that the observers stay for the whole test. The
        // string is declared before them and so outlives the callbacks that write to it.
        observers += ZRNotificationCenter::GetInstance().addObserver(
            name, [&](const Notification& note) { heard += json::encode(note.userInfo); });
    }

    PushService::GetInstance().deliverToken("t", "gcm");
    PushService::GetInstance().deliverRegistrationFailure("denied");
    PushService::GetInstance().deliverNotification({{"qd", {{"uid", "u"}}}});
    Attribution::GetInstance().deliverDeferredDeeplink("game://giftcard/x");
    PurchaseService::GetInstance().deliverProducts({{.storeId = "gold", .priceText = "$4.99"}});
    // Nothing is heard during the delivery itself, so observers never run inside the service's own
    // call.
    EXPECT_EQ(heard, "");
    client.frame();

    // The notes come in the order of delivery. The last two, for the deep link and the products,
    // carry no data of their own, so observers must fetch it from the objects checked below.
    EXPECT_EQ(heard, R"({"token":"t","push_service":"gcm"}{"error":{"message":"denied"}})"
                     R"({"data":{"qd":{"uid":"u"}}}{}{})");
    EXPECT_EQ(PushService::GetInstance().getPushToken(), "t");
    EXPECT_EQ(ApplicationInfo::GetInstance().directDeeplinkUrl, "game://giftcard/x");
    EXPECT_EQ(PurchaseService::GetInstance().findProduct("gold").value().priceText, "$4.99");
}

} // namespace
} // namespace veldrane::platform
