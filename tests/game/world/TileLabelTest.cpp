#include "TileFixture.h"
#include "game/world/WorldMapTileData.h"
#include "game/world/WorldUtils.h"
#include "game/world/commands/WorldRadialMenu.h"
#include "game/world/tiles/TileConstants.h"
#include "game/world/tiles/delegates/WorldTileDelegate.h"
#include "platform/scenegraph/camera/Camera.h"
#include "platform/scenegraph/graph/Node.h"
#include "platform/scenegraph/graph/SpriteNode.h"
#include "platform/scenegraph/graph/TextNode.h"

#include <cmath>
#include <set>

namespace veldrane {
namespace {

class TileLabelTest : public TileFixture {
protected:
    static Value farm(int level) {
        return {{"overlay", 0}, {"r_level", level}, {"resource_tile_data_uid", "rtd_food"}, {"r_amount", 400}};
    }

    static Value city(std::int64_t user, int level) {
        return {{"overlay", WorldMapTileObject::kObjectCity},
                {"user_id", user},
                {"empire_id", user},
                {"city_level", level},
                {"empire_name", "Oslin"}};
    }

    /// The plaques that a tile shows: each a plate under its level layer.
    std::vector<Ref<scenegraph::Node>> plaques(int id) const {
        const Ref<WorldMapTile> shown = tile(id);
        if (!shown)
            return {};
        const Ref<scenegraph::Node> layer = WorldTileDelegate::getLevelOverlayNode(*shown);
        return layer ? layer->getChildren() : std::vector<Ref<scenegraph::Node>>{};
    }
};

TEST_F(TileLabelTest, EachLevelledTileShowsOnePlaqueBesideItsObjectWellInsideItsOwnTile) {
    // The player's city on tile 3 with its neighbours: resource tiles to the east, south and south-west, another
    // city below, and a plain tile.
    answerTiles({{4, farm(4)}, {19, farm(4)}, {18, farm(2)}, {35, city(50, 4)}, {20, Value::map()}});
    int total = 0;
    for (int id = 1; id <= WorldUtils::CHUNK_TILES_WIDTH * WorldUtils::CHUNK_TILES_HEIGHT; ++id) {
        const std::vector<Ref<scenegraph::Node>> shown = plaques(id);
        total += static_cast<int>(shown.size());
        for (const Ref<scenegraph::Node>& plaque : shown) {
            SCOPED_TRACE(id);
            const Vector3f at = plaque->getPosition();
            // Right of the object, and so far from the tile's corners that it cannot be taken for a neighbour's.
            EXPECT_GT(at.x, 0);
            EXPECT_LE(std::abs(at.x) / (WorldMapTile::TILE_WIDTH / 2) +
                          std::abs(at.y) / (WorldMapTile::TILE_HEIGHT / 2),
                      0.75);
        }
    }
    for (const int id : {3, 4, 18, 19, 35})
        EXPECT_EQ(plaques(id).size(), 1u) << id;
    EXPECT_TRUE(plaques(20).empty());
    EXPECT_EQ(total, 5);
}

TEST_F(TileLabelTest, ANamePlateSpansItsNameAndFifteenPercentMoreWhateverTheKindOfTile) {
    // A creature, a PvE city and another player's city, each by the node that shows its name.
    answerTiles(
        {{10,
          {{"overlay", WorldMapTileObject::kObjectCreature}, {"object_id", 1}, {"health", 600}, {"max_health", 1000}}},
         {50, {{"overlay", WorldMapTileObject::kObjectPveCity}, {"object_id", 4}, {"troops", Value{{"a", 10}}}}},
         {35, city(50, 4)}});
    for (const auto& [id, nameNode] :
         {std::pair<int, std::string_view>{10, "creature_name"}, {50, "pve_city_name"}, {35, "empire_name"}}) {
        SCOPED_TRACE(id);
        const Ref<WorldMapTile> shown = tile(id);
        ASSERT_TRUE(shown);
        const Ref<scenegraph::TextNode> name =
            WorldTileDelegate::findChild(*shown, nameNode).as<scenegraph::TextNode>();
        const Ref<scenegraph::SpriteNode> plate =
            WorldTileDelegate::getNameBackgroundOverlayNode(*shown).as<scenegraph::SpriteNode>();
        ASSERT_TRUE(name && plate && plate->getSprite());
        const double text = name->getTextSize().w;
        ASSERT_GT(text, 0);
        EXPECT_NEAR(plate->getScale().x * plate->getSprite()->getDimensions().w, text * 1.15, 0.01);
    }
    // The icon beside a creature's name stands just left of its plate, not a whole name further out.
    const Ref<scenegraph::Node> icon =
        WorldTileDelegate::findChild(*tile(10), TileConstants::kCreatureSkullOverlayName);
    const Ref<scenegraph::TextNode> name =
        WorldTileDelegate::findChild(*tile(10), "creature_name").as<scenegraph::TextNode>();
    ASSERT_TRUE(icon && name);
    EXPECT_NEAR(icon->getPosition().x, TileConstants::kCreatureTileSkullPosXBaseOffset - name->getTextSize().w / 2,
                0.01);
}

/// A creature with an icon of its own, the wolf, the golem and the drake, shows it beside its name about as large as
/// the default skull, where it was a dot of a few points with its level unreadable on it.
TEST_F(TileLabelTest, ACreaturesOwnIconIsDrawnAsLargeAsTheDefaultOne) {
    answerTiles({{10, {{"overlay", WorldMapTileObject::kObjectCreature}, {"object_id", 1}}},
                 {12, {{"overlay", WorldMapTileObject::kObjectCreature}, {"object_id", 2}}},
                 {14, {{"overlay", WorldMapTileObject::kObjectCreature}, {"object_id", 3}}}});
    const auto drawn = [&](int id) {
        const Ref<WorldMapTile> shown = tile(id);
        const Ref<scenegraph::SpriteNode> icon =
            shown ? WorldTileDelegate::findChild(*shown, TileConstants::kCreatureSkullOverlayName)
                        .as<scenegraph::SpriteNode>()
                  : Ref<scenegraph::SpriteNode>();
        if (!icon || !icon->getSprite())
            return SizeF{};
        const Ref<scenegraph::Sprite> sprite = icon->getSprite();
        return SizeF{sprite->getDimensions().w * sprite->getScale().x * icon->getScale().x,
                     sprite->getDimensions().h * sprite->getScale().y * icon->getScale().y};
    };
    const Ref<scenegraph::Sprite> byDefault = world->getSharedSprite("pve_level.png");
    ASSERT_TRUE(byDefault);
    const SizeF skull{byDefault->getDimensions().w * byDefault->getScale().x,
                      byDefault->getDimensions().h * byDefault->getScale().y *
                          TileConstants::kCreatureTileSkullYBaseScale};
    ASSERT_GT(skull.w, 0);
    for (const int id : {10, 12, 14}) {
        SCOPED_TRACE(id);
        const SizeF own = drawn(id);
        EXPECT_GE(own.w, skull.w * 0.9);
        EXPECT_GE(own.h, skull.h * 0.9) << "the level is written near the icon's top, so it needs the skull's height";
    }
    world->moveMapToTile(kProvince, kChunk, 12);
    client.frames(3);
    screen.shoot("creature_icons_beside_their_names");
}

/// The level that every creature carries on its icon, the wolf's and the market prowler's as well as the golem's and
/// the drake's, reads at the phone's size, where it was three points tall, and stays within the icon.
TEST_F(TileLabelTest, ALevelOnACreaturesIconIsReadableAndStaysOnTheIcon) {
    answerTiles({{10, {{"overlay", WorldMapTileObject::kObjectCreature}, {"object_id", 1}}},
                 {12, {{"overlay", WorldMapTileObject::kObjectCreature}, {"object_id", 2}}},
                 {14, {{"overlay", WorldMapTileObject::kObjectCreature}, {"object_id", 3}}},
                 {16, {{"overlay", WorldMapTileObject::kObjectCreature}, {"object_id", 10}}}});
    world->moveMapToTile(kProvince, kChunk, 12);
    client.frames(3);
    const scenegraph::Camera& camera = *world->getCamera();
    for (const int id : {10, 12, 14, 16}) {
        SCOPED_TRACE(id);
        const Ref<scenegraph::Node> icon =
            WorldTileDelegate::findChild(*tile(id), TileConstants::kCreatureSkullOverlayName);
        const Ref<scenegraph::TextNode> level =
            WorldTileDelegate::findChild(*tile(id), "creature_level").as<scenegraph::TextNode>();
        ASSERT_TRUE(icon && level);
        const std::optional<RectF> around = icon->getScreenRect(camera);
        const std::optional<RectF> digits = level->getScreenRect(camera);
        ASSERT_TRUE(around && digits);
        // The window is the phone's 320 by 568 points; a line of the small font at full size is some six of them.
        EXPECT_GE(digits->size.h, 5.5) << "the level is too small to read";
        EXPECT_NEAR(digits->size.w / digits->size.h, level->getTextSize().w / level->getTextSize().h, 0.05)
            << "the digits are squeezed";
        EXPECT_GE(digits->left(), around->left());
        EXPECT_LE(digits->right(), around->right());
        EXPECT_GE(digits->top(), around->top());
        EXPECT_LE(digits->bottom(), around->bottom());
    }
    screen.shoot("creature_levels_on_icons");
}

/// The coordinates plate of a creature's ring menu stands clear below the creature's name and health bar, where it lay
/// over the bar, just under the name.
TEST_F(TileLabelTest, ARingMenusCoordinatesStandBelowTheCreaturesLabels) {
    answerTiles({{10, {{"overlay", WorldMapTileObject::kObjectCreature}, {"object_id", 1}}}});
    world->moveMapToTile(kProvince, kChunk, 10);
    client.frames(3);
    world->selectTile(tile(10));
    ASSERT_TRUE(client.runUntil([] { return WorldRadialMenu::IsMenuOpen(); }, 2));
    client.advance(1);
    const scenegraph::Camera& camera = *world->getCamera();
    const Ref<scenegraph::Node> plate = world->menuLayer()->findNamedSubNode("background");
    ASSERT_TRUE(plate);
    const std::optional<RectF> shown = plate->getScreenRect(camera);
    ASSERT_TRUE(shown);
    for (const std::string_view label : {std::string_view("creature_name"), TileConstants::kHealthFrameOverlayName}) {
        SCOPED_TRACE(label);
        const Ref<scenegraph::Node> node = WorldTileDelegate::findChild(*tile(10), label);
        ASSERT_TRUE(node);
        const std::optional<RectF> drawn = node->getScreenRect(camera);
        ASSERT_TRUE(drawn);
        // With y up the screen, a rectangle's bottom() is its upper edge.
        EXPECT_LE(shown->bottom(), drawn->top()) << "the plate covers the label";
    }
    screen.shoot("creature_ring_coordinates");
}

TEST_F(TileLabelTest, ACreaturesOrCampsNameStandsOnItsPlateBesideItsIcon) {
    answerTiles(
        {{10,
          {{"overlay", WorldMapTileObject::kObjectCreature}, {"object_id", 1}, {"health", 600}, {"max_health", 1000}}},
         {50, {{"overlay", WorldMapTileObject::kObjectPveCity}, {"object_id", 4}, {"troops", Value{{"a", 10}}}}}});
    for (const auto& [id, nameNode] : {std::pair<int, std::string_view>{10, "creature_name"}, {50, "pve_city_name"}}) {
        SCOPED_TRACE(id);
        const Ref<WorldMapTile> shown = tile(id);
        ASSERT_TRUE(shown);
        const Ref<scenegraph::TextNode> name =
            WorldTileDelegate::findChild(*shown, nameNode).as<scenegraph::TextNode>();
        const Ref<scenegraph::Node> plate = WorldTileDelegate::getNameBackgroundOverlayNode(*shown);
        ASSERT_TRUE(name && plate);
        ASSERT_TRUE(plate->isVisible());
        const double height = name->getTextSize().h;
        ASSERT_GT(height, 0);
        // Where the middle of the drawn name comes, with y up.
        double middle = name->getWorldPosition().y;
        if (name->getVerticalAlign() == scenegraph::VerticalAlign::Top)
            middle -= height / 2;
        else if (name->getVerticalAlign() == scenegraph::VerticalAlign::Bottom)
            middle += height / 2;
        EXPECT_NEAR(plate->getWorldPosition().y, middle, height / 4) << "the plate is not behind the name";
        if (const Ref<scenegraph::Node> icon =
                WorldTileDelegate::findChild(*shown, TileConstants::kCreatureSkullOverlayName))
            EXPECT_NEAR(icon->getWorldPosition().y, middle, height / 4) << "the icon is not beside the name";
    }
}

TEST_F(TileLabelTest, NeitherItsOwnPlaqueNorANeighboursCoversMoreThanAnEdgeOfACitysName) {
    // A city with a long name in the middle of a crowd of levelled tiles: cities and resource tiles all round.
    constexpr int kMiddle = 3 * WorldUtils::CHUNK_TILES_WIDTH + 6 + 1;
    std::vector<std::pair<int, Value>> around;
    for (int row = 2; row <= 4; ++row)
        for (int column = 4; column <= 8; ++column) {
            const int id = row * WorldUtils::CHUNK_TILES_WIDTH + column + 1;
            if (id != kMiddle)
                around.emplace_back(id, (row + column) % 2 ? city(60 + id, 88) : farm(4));
        }
    Value named = city(50, 4);
    named.set("empire_name", "Bartholomew's Reach");
    std::vector<std::pair<int, Value>> all = around;
    all.emplace_back(kMiddle, named);
    answerTiles(all);
    client.advance(1);

    const Ref<scenegraph::TextNode> name =
        WorldTileDelegate::findChild(*tile(kMiddle), "empire_name").as<scenegraph::TextNode>();
    ASSERT_TRUE(name);
    const SizeF text = name->getTextSize();
    // The name hangs from its position. A plaque may reach a quarter into its line, the blank band above the
    // capitals or below the baseline, and no further.
    const Vector3f middle = name->getWorldPosition() - Vector3f{0, text.h / 2, 0};
    int checked = 0;
    around.emplace_back(kMiddle, named);
    for (const auto& [id, fields] : around)
        for (const Ref<scenegraph::Node>& plaque : plaques(id)) {
            const Ref<scenegraph::SpriteNode> plate = plaque.as<scenegraph::SpriteNode>();
            ASSERT_TRUE(plate && plate->getSprite());
            const Vector3f centre = plate->getWorldPosition();
            const SizeF size = plate->getSprite()->getDimensions();
            const bool besides = std::abs(centre.x - middle.x) >= (size.w + text.w) / 2;
            const bool clearOfMiddle = std::abs(centre.y - middle.y) >= size.h / 2 + text.h / 4;
            EXPECT_TRUE(besides || clearOfMiddle)
                << "the plaque of tile " << id << " reaches " << size.h / 2 + text.h / 2 - std::abs(centre.y - middle.y)
                << " into a line of " << text.h;
            ++checked;
        }
    EXPECT_EQ(checked, static_cast<int>(around.size()));
    // The plate behind the name sits behind its middle.
    const Ref<scenegraph::Node> plate = WorldTileDelegate::getNameBackgroundOverlayNode(*tile(kMiddle));
    ASSERT_TRUE(plate);
    EXPECT_NEAR(plate->getWorldPosition().y, middle.y, 0.01);
}

/// Whether the node shows: it and all above it are visible and not faded out.
bool showsAt(const scenegraph::Node& node) {
    for (const scenegraph::Node* at = &node; at; at = at->getParent())
        if (!at->isVisible() || at->getColor().a == 0)
            return false;
    return true;
}

/// A crowded field of creatures, camps, cities and resource fields, where long names hang over the plaques of the
/// tiles to their south-west: what shows of one tile's label never lies over another tile's label or plaque. A plaque
/// under a label fades out and comes back once the label's tile is empty again.
TEST_F(TileLabelTest, InACrowdedFieldNoTilesLabelLiesOverAnotherTilesLabelOrPlaque) {
    const auto fill = [](int row, int column) -> Value {
        switch ((row * 3 + column) % 5) {
        case 0:
            return {{"overlay", WorldMapTileObject::kObjectCreature},
                    {"object_id", 3},
                    {"health", 600},
                    {"max_health", 1000}};
        case 1: return farm(3);
        case 2:
            return {{"overlay", WorldMapTileObject::kObjectPveCity}, {"object_id", 4}, {"troops", Value{{"a", 10}}}};
        case 3: {
            Value named = city(60 + row * 16 + column, 12);
            named.set("empire_name", "Bartholomew's Reach");
            return named;
        }
        default: return {{"overlay", WorldMapTileObject::kObjectCreature}, {"object_id", 1}};
        }
    };
    std::vector<std::pair<int, Value>> tiles;
    for (int row = 0; row <= 7; ++row)
        for (int column = 0; column <= 9; ++column)
            if (const int id = row * WorldUtils::CHUNK_TILES_WIDTH + column + 1; id != 3)
                tiles.emplace_back(id, fill(row, column));
    answerTiles(tiles);
    world->moveMapToTile(kProvince, kChunk, 3 * WorldUtils::CHUNK_TILES_WIDTH + 5);
    client.frames(10);
    screen.shoot("crowded_field_labels");

    const scenegraph::Camera& camera = *world->getCamera();
    constexpr std::string_view kParts[] = {"empire_name",
                                           "creature_name",
                                           "pve_city_name",
                                           TileConstants::kNameBackgroundOverlayName,
                                           TileConstants::kNameBackgroundOverlayCreatureName,
                                           TileConstants::kCreatureSkullOverlayName,
                                           TileConstants::kHealthFrameOverlayName,
                                           TileConstants::kHealthOverlayName};
    struct Mark {
        int tile;
        std::string what;
        RectF box;
    };
    std::vector<Mark> shown;
    int fadedPlaques = 0;
    std::set<int> fadedFields;
    std::set<std::string> names;
    for (const auto& [id, fields] : tiles) {
        const Ref<WorldMapTile> drawn = tile(id);
        ASSERT_TRUE(drawn) << id;
        for (const std::string_view part : kParts)
            if (const Ref<scenegraph::Node> node = WorldTileDelegate::findChild(*drawn, part); node && showsAt(*node)) {
                if (const std::optional<RectF> box = node->getScreenRect(camera)) {
                    shown.push_back({id, std::string(part), *box});
                    if (part.ends_with("name"))
                        names.insert(std::string(part));
                }
            }
        for (const Ref<scenegraph::Node>& plaque : plaques(id)) {
            if (!showsAt(*plaque)) {
                ++fadedPlaques;
                if (fields["resource_tile_data_uid"_k].isText())
                    fadedFields.insert(id);
                continue;
            }
            if (const std::optional<RectF> box = plaque->getScreenRect(camera))
                shown.push_back({id, "plaque", *box});
        }
    }
    // Every kind of label still shows somewhere, and plaques did give way.
    EXPECT_EQ(names, (std::set<std::string>{"creature_name", "empire_name", "pve_city_name"}));
    EXPECT_GT(fadedPlaques, 0);
    const auto overlap = [](const RectF& a, const RectF& b) {
        return std::min(a.right(), b.right()) - std::max(a.left(), b.left()) > 1 &&
               std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top()) > 1;
    };
    for (std::size_t a = 0; a < shown.size(); ++a)
        for (std::size_t b = a + 1; b < shown.size(); ++b)
            if (shown[a].tile != shown[b].tile && (shown[a].what != "plaque" || shown[b].what != "plaque"))
                EXPECT_FALSE(overlap(shown[a].box, shown[b].box))
                    << shown[a].what << " of tile " << shown[a].tile << " lies over " << shown[b].what << " of tile "
                    << shown[b].tile;

    // The field empties but for the resource fields: every plaque shows again.
    Value emptied = Value::list();
    for (const auto& [id, value] : tiles)
        if (!value["resource_tile_data_uid"_k].isText())
            emptied.push(Value{{"id", id}, {"overlay", 0}, {"last_updated", 100}});
    client.server().pushEvent(
        "EVENT_TILE_UPDATED",
        {{"chunks", Value::list({Value{{"p_id", kProvince}, {"c_id", kChunk}, {"tiles", emptied}}})}});
    client.frames(30);
    ASSERT_FALSE(WorldTileDelegate::findChild(*tile(1), "creature_name") &&
                 WorldTileDelegate::findChild(*tile(1), "creature_name")->getParent())
        << "the creature stayed";
    ASSERT_FALSE(fadedFields.empty());
    for (const int id : fadedFields) {
        ASSERT_EQ(plaques(id).size(), 1u) << id;
        EXPECT_TRUE(showsAt(*plaques(id).front())) << "the plaque of tile " << id << " stays faded";
    }
}

} // namespace
} // namespace veldrane
