#include "game/modes/dungeon/scene/DungeonScene.h"
#include "framework/scene/SceneManager.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"
#include "support/Screen.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

TEST(DungeonSceneDocuments, TheTopStripLoads) {
    TestClient client({.game = true});
    syncPlainPlayer();
    Screen screen(client);
    screen.open("explorer_dungeon_top.rml");
    client.frame();
    EXPECT_TRUE(screen.isOpen("explorer_dungeon_top.rml"));
}

} // namespace
} // namespace veldrane
