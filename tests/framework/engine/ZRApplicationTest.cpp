#include "framework/engine/ZRApplication.h"

#include "base/Errors.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

TEST(ZRApplication, ListenersRunOnceAFrameWhateverTheOthersDo) {
    TestClient client;
    ZRApplication::Init();
    int updates = 0;
    const Connection failing = ZRApplication::AddUpdateListener([] { throw ScriptError("broken listener"); });
    Connection counting = ZRApplication::AddUpdateListener([&] { ++updates; });
    client.expectLog("broken listener");

    client.frames(3);
    ZRApplication::RemoveUpdateListener(counting);
    client.frame();

    EXPECT_EQ(updates, 3);
}

} // namespace
} // namespace veldrane
