/*
 * Checks when the preloader calls its continuation: at once while no prefabs are set, otherwise
 * after the loads have ended, a failed one included, or after a time limit.
 */
#include "framework/startup/AppStartPrefabPreloader.h"

#include "base/Errors.h"
#include "framework/render/prefabs/PrefabCache.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane::AppStartPrefabPreloader {
namespace {

TEST(AppStartPrefabPreloader, GoesOnWhenAllHaveLoadedOrTheTimeIsUp) {
    TestClient client;
    client.writeContent("gate.qdpf", R"({"root": {"name": "gate"}})");
    int continued = 0;
    Start([&] { ++continued; });
    EXPECT_EQ(continued, 1);

    SetPrefabs({"gate.qdpf", "missing.qdpf"});
    EXPECT_THROW(SetPrefabs({}), ScriptError);
    Start([&] { ++continued; });
    client.advance(0.5);
    EXPECT_EQ(continued, 2);
    EXPECT_TRUE(PrefabCache::GetInstance().isCached("gate.qdpf"));

    // The cache does not call back for what it has already.
    Start([&] { ++continued; });
    // Start's limit lies between 6.9 and 7.9 seconds: no call at the first, the third call by the
    // second.
    client.advance(6.9);
    EXPECT_EQ(continued, 2);
    client.advance(1);
    EXPECT_EQ(continued, 3);
}

} // namespace
} // namespace veldrane::AppStartPrefabPreloader
