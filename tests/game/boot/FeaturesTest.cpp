/*
 * Starts a game client and checks that its first frame sends the server nothing, and that as many
 * sheets are loaded as there are entries in the sheets folder.
 */
#include "framework/data/StaticRegistry.h"
#include "platform/storage/FileManager.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

TEST(Features, RegisterWithoutRequestsAndAcceptEverySampleSheet) {
    TestClient client({.game = true});
    client.frame();
    EXPECT_TRUE(client.server().names().empty());

    std::size_t loaded = 0;
    for (const Ref<StaticClass>& sheetClass : StaticRegistry::GetInstance().classes())
        loaded += sheetClass->sheet().isPresent() ? 1 : 0;
    // A sample sheet that no class takes in leaves the loaded count too low.
    EXPECT_EQ(loaded, platform::FileManager::GetInstance().listContent("sheets").size());
}

} // namespace
} // namespace veldrane
