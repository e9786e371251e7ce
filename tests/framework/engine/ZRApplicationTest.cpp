/*
 * Checks that a failing frame listener does not disturb the others, and that developer alerts
 * treat their message as a format only when arguments follow it.
 */
#include "framework/engine/ZRApplication.h"

#include "base/Errors.h"
#include "framework/engine/ZrengineClient.h"
#include "platform/gfx/DeveloperAlerts.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

TEST(ZRApplication, ListenersRunOnceAFrameWhateverTheOthersDo) {
    TestClient client;
    ZRApplication::Init();
    int updates = 0;
    // Added before the counter and throwing in the same frames, so the count reaches 3 only if the
    // error is contained within its own listener. The fourth frame comes after the removal and
    // adds nothing.
    const Connection failing = ZRApplication::AddUpdateListener([] { throw ScriptError("broken listener"); });
    Connection counting = ZRApplication::AddUpdateListener([&] { ++updates; });
    client.expectLog("broken listener");

    client.frames(3);
    ZRApplication::RemoveUpdateListener(counting);
    client.frame();

    EXPECT_EQ(updates, 3);
}

TEST(ZrengineClient, AnAlertIsAFormatOnlyWhenItHasArguments) {
    TestClient client;
    ZrengineClient::AlertInfo("Test", "100%s");
    ZrengineClient::AlertInfo("Test", "%d%%", 50);

    const auto& alerts = gfx::DeveloperAlerts::GetInstance().list();
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[0].message, "100%s");
    EXPECT_EQ(alerts[1].message, "50%");
}

} // namespace
} // namespace veldrane
