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

/// The creatures that the map draws from a picture of their own show it at the size of their popup's frame for it, not
/// as a figure lost in the middle of it.
TEST_F(CrowdedMapTest, ACreaturesPopupShowsItsPictureFillingItsFrame) {
    answerTiles({{40, creature(3)}, {41, creature(2)}});
    const double scale = gfx::Window::GetInstance().getContentScale();
    for (const int id : {40, 41}) {
        SCOPED_TRACE(id);
        WorldPopupCommands::onClickedHeroAttack(*tile(id));
        client.frames(4);
        ASSERT_TRUE(screen.isOpen("hero_pve_popup.rml"));
        ASSERT_TRUE(screen.isVisible("image_rtt"));
        screen.shoot("creature_popup_" + std::to_string(id));
        const RectF frame = screen.find("image_rtt")->GetRenderedBounds();
        const gfx::Image shown = gfx::Window::GetInstance().capture(1);
        const int left = static_cast<int>(frame.left() / scale) + 1;
        const int top = static_cast<int>(frame.top() / scale) + 1;
        const int right = static_cast<int>(frame.right() / scale) - 1;
        const int bottom = static_cast<int>(frame.bottom() / scale) - 1;
        ASSERT_LT(left, right);
        const gfx::Rgba ground = shown.at(left, top);
        const auto apart = [&](const gfx::Rgba& pixel) {
            return std::abs(int(pixel.r) - int(ground.r)) + std::abs(int(pixel.g) - int(ground.g)) +
                       std::abs(int(pixel.b) - int(ground.b)) >
                   40;
        };
        int highest = bottom;
        int lowest = top;
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
                if (apart(shown.at(x, y))) {
                    highest = std::min(highest, y);
                    lowest = std::max(lowest, y);
                }
        EXPECT_GE(lowest - highest, (bottom - top) * 6 / 10)
            << "the picture stands " << lowest - highest << " points tall in a frame of " << bottom - top;
        screen.tap("close_btn");
        client.frames(2);
    }
}

} // namespace
} // namespace veldrane
