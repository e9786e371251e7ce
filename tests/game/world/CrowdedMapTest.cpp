#include "TileFixture.h"
#include "game/world/WorldMapTileData.h"
#include "game/world/commands/WorldPopupCommands.h"
#include "game/world/commands/WorldRadialMenu.h"
#include "platform/gfx/Window.h"
#include "platform/rml/Element.h"
#include "platform/scenegraph/graph/Layer.h"
#include "support/WorldTaps.h"

#include <cstdlib>
#include <functional>

namespace veldrane {
namespace {

class CrowdedMapTest : public TileFixture {
protected:
    static Value creature(int object) {
        return {{"overlay", WorldMapTileObject::kObjectCreature},
                {"object_id", object},
                {"level", 3},
                {"health", 600},
                {"max_health", 1000}};
    }

    /// The middle of each of the open menu's button icons, in the pixels of a capture at scale 1.
    std::vector<PointF> iconCentres() const {
        std::vector<PointF> centres;
        const double height = gfx::Window::GetInstance().getFrame().size.h;
        const std::function<void(const scenegraph::Node&)> visit = [&](const scenegraph::Node& node) {
            if (node.getName() == "radialmenu_icon" && node.isVisible()) {
                const PointF at = node.getScreenPosition(*world->getCamera());
                centres.push_back({at.x, height - at.y});
            }
            for (const Ref<scenegraph::Node>& child : node.getChildren())
                visit(*child);
        };
        visit(*world->menuLayer());
        return centres;
    }
};

/// Creatures crowd round the drake, each a tall picture with its name and bar: the drake's menu is drawn over all of
/// them, so every button shows as it would over open ground.
TEST_F(CrowdedMapTest, ATilesMenuIsDrawnOverItsNeighboursArtAndLabels) {
    answerTiles({{40, creature(3)},
                 {24, creature(2)},
                 {25, creature(2)},
                 {39, creature(2)},
                 {41, creature(2)},
                 {56, creature(2)},
                 {23, creature(1)}});
    client.advance(2);
    world->moveMapToTile(kProvince, kChunk, 40);
    client.advance(2);
    tapTile(client, *tile(40));
    client.advance(2);
    ASSERT_TRUE(WorldRadialMenu::IsMenuOpen());
    const std::vector<PointF> centres = iconCentres();
    ASSERT_EQ(centres.size(), 3u) << "Hero, Attack and Info";
    screen.shoot("radial_menu_among_creatures");

    gfx::Window& window = gfx::Window::GetInstance();
    const gfx::Image shown = window.capture(1);
    world->tileObjectLayer()->setVisible(false);
    const gfx::Image bare = window.capture(1);
    world->tileObjectLayer()->setVisible(true);
    for (const PointF& centre : centres) {
        SCOPED_TRACE(testing::PrintToString(std::pair{centre.x, centre.y}));
        int differing = 0;
        for (int dy = -8; dy <= 8; ++dy)
            for (int dx = -8; dx <= 8; ++dx) {
                const int x = static_cast<int>(centre.x) + dx;
                const int y = static_cast<int>(centre.y) + dy;
                if (x >= 0 && y >= 0 && x < shown.width() && y < shown.height())
                    differing += shown.at(x, y) == bare.at(x, y) ? 0 : 1;
            }
        EXPECT_EQ(differing, 0) << "a neighbour is drawn over the button";
    }
}

} // namespace
} // namespace veldrane
