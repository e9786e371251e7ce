/*
 * Renders the world map with tiles set close together and judges by the pixels of captured images
 * which thing is drawn over which. The usual method is to capture the same view twice, with one
 * layer or node hidden in between, and count the pixels that differ. Scene positions run upwards
 * from the bottom while image rows run downwards from the top, so each conversion takes the window
 * height minus y. What a test hides it shows again, because later captures or loop rounds need the
 * full scene. The last test measures a popup's picture against its frame instead.
 */
#include "TileFixture.h"
#include "game/world/WorldMapTileData.h"
#include "game/world/commands/WorldPopupCommands.h"
#include "game/world/commands/WorldRadialMenu.h"
#include "game/world/tiles/delegates/WorldTileDelegate.h"
#include "platform/gfx/Texture.h"
#include "platform/gfx/Window.h"
#include "platform/rml/Element.h"
#include "platform/scenegraph/graph/Layer.h"
#include "platform/scenegraph/graph/Sprite.h"
#include "platform/scenegraph/graph/SpriteNode.h"
#include "support/WorldTaps.h"

#include <cstdlib>
#include <functional>

namespace veldrane {
namespace {

class CrowdedMapTest : public TileFixture {
protected:
    // The health of 600 out of 1000 leaves the creature wounded, so a bar drawn from these fields
    // is neither full nor empty.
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
        // The frame height turns the scene's upward y into an image row: in a window 600 high, a
        // node at y 200 lies on row 400.
        const double height = gfx::Window::GetInstance().getFrame().size.h;
        // The walk calls itself for the children, which a lambda held in auto could not do by
        // name; hence the std::function captured by reference.
        const std::function<void(const scenegraph::Node&)> visit = [&](const scenegraph::Node& node) {
            // A hidden icon adds no centre, but its children are still visited. The parents'
            // visibility is not looked at either.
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
    // Tile 40 is brought into view before the tap, and the time advanced after the move lets the
    // map settle there.
    world->moveMapToTile(kProvince, kChunk, 40);
    client.advance(2);
    tapTile(client, *tile(40));
    client.advance(2);
    // With the menu closed there would be no icons to compare, so the test stops here.
    ASSERT_TRUE(WorldRadialMenu::IsMenuOpen());
    const std::vector<PointF> centres = iconCentres();
    // The exact count matters as much as the pixels: the loop below runs once per centre, and an
    // empty list would pass it without comparing anything.
    ASSERT_EQ(centres.size(), 3u) << "Hero, Attack and Info";
    screen.shoot("radial_menu_among_creatures");

    gfx::Window& window = gfx::Window::GetInstance();
    // No client time is advanced between the two captures, so the visibility of the object layer
    // is the one thing changed here. If the menu lies on top, hiding the tile objects cannot alter
    // a pixel of its buttons.
    const gfx::Image shown = window.capture(1);
    world->tileObjectLayer()->setVisible(false);
    const gfx::Image bare = window.capture(1);
    // The layer comes back before the comparison, which needs just the two stored images.
    world->tileObjectLayer()->setVisible(true);
    for (const PointF& centre : centres) {
        SCOPED_TRACE(testing::PrintToString(std::pair{centre.x, centre.y}));
        int differing = 0;
        // Compares a square of 17 by 17 pixels, 289 in all, round the centre. A centre at x 100.7
        // is cut to 100 and covers columns 92 to 108. Pixels outside the image are skipped and
        // count as equal.
        for (int dy = -8; dy <= 8; ++dy)
            for (int dx = -8; dx <= 8; ++dx) {
                const int x = static_cast<int>(centre.x) + dx;
                const int y = static_cast<int>(centre.y) + dy;
                if (x >= 0 && y >= 0 && x < shown.width() && y < shown.height())
                    differing += shown.at(x, y) == bare.at(x, y) ? 0 : 1;
            }
        // There is no tolerance: a half-transparent edge of a neighbour that shifts one pixel's
        // colour is enough to fail.
        EXPECT_EQ(differing, 0) << "a neighbour is drawn over the button";
    }
}

/// In the same crowd every creature's name and level stand over the neighbours' pictures, where a southern
/// neighbour's wing lay over a northern name.
TEST_F(CrowdedMapTest, NoNeighboursArtIsDrawnOverATilesLabel) {
    // The ids must match the tiles answered below, since showNeighbours follows the node of each
    // of them without checking for null.
    const std::vector<int> crowd{40, 24, 25, 39, 41, 56, 23};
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
    screen.shoot("labels_among_creatures");

    gfx::Window& window = gfx::Window::GetInstance();
    const double height = window.getFrame().size.h;
    using Layer = WorldTileDelegate::Layer;
    int labelsSeen = 0;
    // Each creature takes its turn as the owner of the label, with the other six as its
    // neighbours.
    for (const int id : crowd) {
        SCOPED_TRACE(id);
        const Ref<WorldMapTile> own = tile(id);
        ASSERT_TRUE(own && own->node);
        // The boxes are collected while the label is still visible, from the parts that show in
        // the Level and Text layers. Parts without a screen rectangle add nothing.
        std::vector<RectF> boxes;
        for (const auto layer : {Layer::Level, Layer::Text})
            if (const Ref<scenegraph::Node> holder = WorldTileDelegate::getLayerNode(*own, layer))
                for (const Ref<scenegraph::Node>& part : holder->getChildren())
                    if (part->isVisible())
                        if (const std::optional<RectF> box = part->getScreenRect(*world->getCamera()))
                            boxes.push_back(*box);
        // A tile without a visible label has nothing to cover and is passed over; the count after
        // the loop keeps too many of these from going unnoticed.
        if (boxes.empty())
            continue;
        ++labelsSeen;
        // Hides more layers than the boxes were taken from. The backing and the overlays belong to
        // the label as well, and if they stayed visible, the image without the label would still
        // hold part of it.
        const auto showLabel = [&](bool visible) {
            for (const auto layer :
                 {Layer::Level, Layer::NameBackground, Layer::UnderText, Layer::Text, Layer::OverText})
                if (const Ref<scenegraph::Node> holder = WorldTileDelegate::getLayerNode(*own, layer))
                    holder->setVisible(visible);
        };
        const auto showNeighbours = [&](bool visible) {
            for (const int other : crowd)
                if (other != id)
                    tile(other)->node->setVisible(visible);
        };
        // The four captures go through every combination, changing one thing at a time: label and
        // neighbours, neighbours alone, neither, label alone. The label is back before the last
        // capture and the neighbours after it, so the next creature starts from the full scene.
        const gfx::Image shown = window.capture(1);
        showLabel(false);
        const gfx::Image shownBare = window.capture(1);
        showNeighbours(false);
        const gfx::Image aloneBare = window.capture(1);
        showLabel(true);
        const gfx::Image alone = window.capture(1);
        showNeighbours(true);
        // A pixel where the label shows over its own tile alone, but that the crowded map draws as if the label were
        // not there, is one that a neighbour covers.
        int covered = 0;
        // Suppose the label is white over green ground and a neighbour is red. If the neighbour
        // covers it, the images read white and green without the crowd, red and red with it, and
        // the pixel counts. If the label is on top, the crowded image reads white and differs from
        // the one without the label, so it does not count. The last condition drops pixels where
        // the neighbour happens to have the label's own colour.
        for (const RectF& box : boxes)
            for (int y = static_cast<int>(height - box.pos.y - box.size.h); y < static_cast<int>(height - box.pos.y);
                 ++y)
                for (int x = static_cast<int>(box.pos.x); x < static_cast<int>(box.pos.x + box.size.w); ++x)
                    if (x >= 0 && y >= 0 && x < shown.width() && y < shown.height() &&
                        alone.at(x, y) != aloneBare.at(x, y) && shown.at(x, y) == shownBare.at(x, y) &&
                        shown.at(x, y) != alone.at(x, y))
                        ++covered;
        EXPECT_EQ(covered, 0) << "a neighbour's art is drawn over the tile's label";
    }
    // At least five of the seven creatures must have had a label to measure; otherwise the loop
    // could pass by skipping them.
    EXPECT_GE(labelsSeen, 5);
}

/// A tile's army, such as the beasts that stand with a city's defence, stands over the tile's own label; a march that
/// passes by, or stands at the city it reached, leaves the city's name readable. An opaque figure a little larger than
/// the player's city's label, in the army's layer, hides the label; in the marches' layer, the label shows over it.
TEST_F(CrowdedMapTest, ATilesArmyStandsOverItsOwnLabelAndAMarchUnderIt) {
    answerTiles({});
    world->moveMapToTile(kProvince, kChunk, 3);
    client.advance(2);
    const Ref<WorldMapTile> city = tile(3);
    ASSERT_TRUE(city);
    using Layer = WorldTileDelegate::Layer;
    const Ref<scenegraph::Node> army = WorldTileDelegate::getArmyLayerNode(*city);
    ASSERT_TRUE(army);
    const scenegraph::Camera& camera = *world->getCamera();
    // Grows into the smallest rectangle that holds all visible parts of the name and level. Parts
    // reaching from x 10 to 30 and from 20 to 60 give one from 10 to 60, with a width of 50.
    std::optional<RectF> label;
    for (const auto layer : {Layer::Level, Layer::Text})
        if (const Ref<scenegraph::Node> holder = WorldTileDelegate::getLayerNode(*city, layer))
            for (const Ref<scenegraph::Node>& part : holder->getChildren())
                if (const std::optional<RectF> box = part->isVisible() ? part->getScreenRect(camera) : std::nullopt)
                    label = label ? RectF(std::min(label->left(), box->left()), std::min(label->top(), box->top()),
                                          std::max(label->right(), box->right()) - std::min(label->left(), box->left()),
                                          std::max(label->bottom(), box->bottom()) - std::min(label->top(), box->top()))
                                  : *box;
    ASSERT_TRUE(label) << "the city has a name and a plaque";

    // Widens the label by 4 pixels on each side and takes the two corners into world units, since
    // the figure is placed and sized in the world and not on the screen.
    const std::optional<Vector3f> low = camera.windowToWorld({label->left() - 4, label->top() - 4});
    const std::optional<Vector3f> high = camera.windowToWorld({label->right() + 4, label->bottom() + 4});
    ASSERT_TRUE(low && high);
    const auto sprite = make<scenegraph::Sprite>();
    sprite->setTexture(gfx::Texture::FromSvg(
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8"><rect width="8" height="8" fill="#d02090"/></svg>)"));
    // The absolute values keep the size positive whichever way the world's axes run against the
    // screen's.
    sprite->setDimensions({std::abs(high->x - low->x), std::abs(high->y - low->y)});
    const auto showLabel = [&](bool visible) {
        for (const auto layer : {Layer::Level, Layer::NameBackground, Layer::UnderText, Layer::Text, Layer::OverText})
            if (const Ref<scenegraph::Node> holder = WorldTileDelegate::getLayerNode(*city, layer))
                holder->setVisible(visible);
    };
    // The pixels of the label's box that the label changes, with the figure under the given parent.
    const auto labelPixelsShown = [&](scenegraph::Node& parent, const std::string& shot) {
        // The figure is a new node for each call, but both calls share the one sprite, so the two
        // parents are tested with the same picture at the same size.
        const auto figure = make<scenegraph::SpriteNode>(sprite);
        // The middle of the two corners is a world position, while a node is placed relative to
        // its parent; subtracting the parent's own position puts the figure on the same spot under
        // either layer. This holds for a parent that is neither scaled nor turned.
        figure->setPosition((*low + *high) / 2 - parent.getWorldPosition());
        parent.addChild(figure);
        client.frame();
        screen.shoot(shot);
        gfx::Window& window = gfx::Window::GetInstance();
        const gfx::Image shown = window.capture(1);
        // The figure stays in place while the label is hidden, so a pixel differs only where the
        // label shows over or through the figure.
        showLabel(false);
        const gfx::Image withoutLabel = window.capture(1);
        showLabel(true);
        // Taken away again so that the figure of the first call does not cover the label in the
        // second.
        figure->removeFromParent();
        client.frame();
        const double height = window.getFrame().size.h;
        int seen = 0;
        // For a box the larger y is the upper edge on the screen, so bottom() gives the first
        // image row: with a height of 600 and y from 200 to 230, the rows are 370 to 399.
        for (int y = static_cast<int>(height - label->bottom()); y < static_cast<int>(height - label->top()); ++y)
            for (int x = static_cast<int>(label->left()); x < static_cast<int>(label->right()); ++x)
                if (x >= 0 && y >= 0 && x < shown.width() && y < shown.height() &&
                    shown.at(x, y) != withoutLabel.at(x, y))
                    ++seen;
        return seen;
    };
    EXPECT_EQ(labelPixelsShown(*army, "army_over_its_label"), 0) << "the label shows through the army over it";
    // Letters fill just part of their box, so a tenth of its area is enough to prove the label
    // visible: a box of 100 by 30 needs more than 300 changed pixels.
    const int box = static_cast<int>(label->size.w * label->size.h);
    EXPECT_GT(labelPixelsShown(*world->marchLayer, "march_under_a_label"), box / 10)
        << "a march hides the name of the city it passes";
}

/// The creatures that the map draws from a picture of their own show it at the size of their popup's frame for it, not
/// as a figure lost in the middle of it.
TEST_F(CrowdedMapTest, ACreaturesPopupShowsItsPictureFillingItsFrame) {
    answerTiles({{40, creature(3)}, {41, creature(2)}});
    // The element's bounds are divided by this to match a capture at scale 1. With a scale of 2, a
    // left edge at 200 becomes column 100, and the inset of one pixel below makes it 101.
    const double scale = gfx::Window::GetInstance().getContentScale();
    for (const int id : {40, 41}) {
        SCOPED_TRACE(id);
        // The popup is opened through its command, without a tap or the radial menu, so neither
        // tile has to be on screen.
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
        // The pixel in the frame's upper left corner stands for the background, which works as
        // long as the picture leaves that corner free.
        const gfx::Rgba ground = shown.at(left, top);
        // Adds up the differences of the three colour channels: 20, 15 and 10 make 45 and count as
        // picture, while a faint shade with a sum of 40 or less is still background.
        const auto apart = [&](const gfx::Rgba& pixel) {
            return std::abs(int(pixel.r) - int(ground.r)) + std::abs(int(pixel.g) - int(ground.g)) +
                       std::abs(int(pixel.b) - int(ground.b)) >
                   40;
        };
        // The limits start crossed over. If no pixel stands out, the height comes out negative,
        // such as 10 - 110 = -100, and the check fails as it should.
        int highest = bottom;
        int lowest = top;
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
                if (apart(shown.at(x, y))) {
                    highest = std::min(highest, y);
                    lowest = std::max(lowest, y);
                }
        // Whole-number arithmetic: a frame 100 rows high asks for a picture of at least 60 from
        // its highest to its lowest pixel. Gaps in between do not matter.
        EXPECT_GE(lowest - highest, (bottom - top) * 6 / 10)
            << "the picture stands " << lowest - highest << " points tall in a frame of " << bottom - top;
        // Closed before the next round, so that the checks there see the second creature's popup
        // and not this one.
        screen.tap("close_btn");
        client.frames(2);
    }
}

} // namespace
} // namespace veldrane
