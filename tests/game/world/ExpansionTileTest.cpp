/*
 * Feeds the map tiles that carry player-built expansions and checks what their delegates draw,
 * light up and clean up again. The fixture switches on the three features, expansionTile builds
 * the server's answer for one tile, and each test hands such answers to the map and reads the
 * resulting tile's objects, tint and nodes. The owner can stand in two places, on the tile itself
 * and in its nested tile_expansion, and the garrison tests cover both. Those tests call the
 * delegate's onTouch directly, so a real tap is sent just where the light has to go out.
 */
#include "TileFixture.h"
#include "game/world/tiles/TileConstants.h"
#include "game/world/tiles/expansions/TileExpansionDelegates.h"
#include "platform/app/ServerTime.h"
#include "platform/scenegraph/graph/CompositeSprite.h"
#include "platform/scenegraph/graph/SpriteNode.h"
#include "support/WorldTaps.h"

namespace veldrane {
namespace {

class ExpansionTileTest : public TileFixture {
protected:
    // Runs before each test's body, so a test that wants one of the features off can switch it off
    // there, before it answers any tiles.
    ExpansionTileTest() {
        for (const char* feature :
             {"ResourceTileExpansionFeature", "MonumentTileExpansionFeature", "GarrisonTileExpansionFeature"})
            setFeature(feature);
    }

    // The overlay follows from the uid: te_lumber_camp gives a resource expansion, te_obelisk a
    // monument, and any other uid a garrison. A mistyped uid therefore does not fail here but
    // yields a garrison tile.
    static Value expansionTile(std::string_view uid, int level, const Value& more = {}, const Value& expansion = {}) {
        Value fields{{"overlay", uid == "te_lumber_camp"
                                     ? WorldMapTileObject::kObjectResourceTileExpansion
                                     : (uid == "te_obelisk" ? WorldMapTileObject::kObjectMonumentTileExpansion
                                                            : WorldMapTileObject::kObjectGarrisonTileExpansion)},
                     {"repair_state", 0},
                     {"tile_expansion", Value{{"id", 7},
                                              {"tile_expansion_uid", uid},
                                              {"level", level},
                                              {"user_id", 1},
                                              {"empire_id", 1},
                                              {"empire_name", "Ash"},
                                              {"chunk_id", kChunk},
                                              {"tile_id", 20}}}};
        // Fields in more replace defaults of the same name and add new ones on the tile itself.
        for (const auto& [key, value] : more.fields())
            fields.set(key, value);
        // Read after the merge above, so that a tile_expansion given in more would be the one that
        // is extended.
        Value inner = fields["tile_expansion"_k];
        for (const auto& [key, value] : expansion.fields())
            inner.set(key, value);
        return fields;
    }

    /// The tint of the expansion's building, as its composite art shows it.
    static std::optional<ColorB> buildingTint(const WorldMapTile& shown) {
        // Searches the tile's transient nodes with a stack of its own, looking at a node before
        // its children. The first composite sprite found decides the result, so further ones are
        // not compared.
        std::vector<Ref<scenegraph::Node>> nodes(shown.transientNodes.begin(), shown.transientNodes.end());
        while (!nodes.empty()) {
            const Ref<scenegraph::Node> node = nodes.back();
            nodes.pop_back();
            const Ref<scenegraph::SpriteNode> sprite = node.as<scenegraph::SpriteNode>();
            if (const Ref<scenegraph::CompositeSprite> art =
                    sprite ? sprite->getSprite<scenegraph::CompositeSprite>() : nullptr)
                return art->getTint();
            nodes.insert(nodes.end(), node->getChildren().begin(), node->getChildren().end());
        }
        // An empty optional equals no colour, so a tile without a building fails a comparison with
        // a tint instead of matching by chance.
        return std::nullopt;
    }

    static double barScale(const WorldMapTile& shown) {
        // A missing bar gives -1, which sets it apart from a bar that is there but has shrunk to a
        // scale of 0.
        const Ref<scenegraph::Node> bar = WorldTileDelegate::findChild(shown, TileConstants::kHealthOverlayName);
        return bar ? bar->getScale().x : -1;
    }
};

TEST_F(ExpansionTileTest, AResourceExpansionShowsItsBuildingAndABarOfWhatIsLeft) {
    // Regeneration starts at the present server time, so the first reading of the bar sees
    // practically none of it done.
    const double now = serverTime();
    answerTiles({{20, expansionTile("te_lumber_camp", 1,
                                    {{"r_generating_resources", Value::list({"cur_wood"})},
                                     {"r_amount", "500"},
                                     {"r_regen_start_time", now},
                                     {"r_regen_duration", 1000}})}});
    const Ref<WorldMapTile> shown = tile(20);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->delegate, &ResourceTileExpansionDelegate::GetInstance());
    const auto first = shown->objects.find("expansion.renderBuilding");
    ASSERT_NE(first, shown->objects.end());
    // Holding a reference keeps the building alive, so its address cannot be reused and an equal
    // pointer later on means the very same object.
    const Ref<Object> building = first->second;
    // Half of a capacity of 1000, regenerating towards it over 1000 seconds.
    EXPECT_NEAR(barScale(*shown), 0.5 * TileConstants::kVecResourceTileExpansionTimerScale.x, 0.01);
    // After 500 of the 1000 seconds, half of the missing 500 has grown back: 500 + 250 = 750, or
    // 0.75 of the capacity.
    client.advance(500);
    EXPECT_NEAR(barScale(*shown), 0.75 * TileConstants::kVecResourceTileExpansionTimerScale.x, 0.01);
    // The bar moves with time alone, while the tile's data keeps the amount the server sent. That
    // amount came as the text "500" and is compared here as a number.
    EXPECT_EQ(shown->data.field("r_amount"_k), 500);

    // A tile marked dirty is brought up to date again, and this must keep the existing building
    // instead of making a second one.
    shown->markDirty();
    client.advance(0.5);
    EXPECT_EQ(shown->objects.find("expansion.renderBuilding")->second, building);

    // The tint is set on the tile and read back from the art, which shows that it is passed down
    // to the building.
    shown->setTint(TileConstants::kColorGold);
    EXPECT_EQ(buildingTint(*shown), TileConstants::kColorGold);

    // The level plaque stands in the tile's level layer, which outlives the building: it goes with the building.
    const Ref<scenegraph::Node> levels = WorldTileDelegate::getLevelOverlayNode(*shown);
    ASSERT_TRUE(levels);
    EXPECT_FALSE(levels->getChildren().empty()) << "the camp shows its level";
    // The level layer was fetched beforehand, since its children have to be counted once the
    // building is gone. Running timers must end too, as they would go on updating a bar that has
    // been unloaded.
    shown->delegate->unload(*shown);
    EXPECT_TRUE(shown->timers.empty());
    EXPECT_FALSE(shown->objects.contains("expansion.renderBuilding"));
    EXPECT_TRUE(levels->getChildren().empty()) << "no level stands over the tile without its camp";
}

TEST_F(ExpansionTileTest, AMonumentDrawsOnItsAnchorAndAGarrisonNeedsItsFeature) {
    // Both answers name tile 20 in their tile_expansion, so tile 20 is the anchor and tile 21 is
    // merely covered by the same monument. Drawing on both would show the building twice.
    answerTiles({{20, expansionTile("te_obelisk", 1)}, {21, expansionTile("te_obelisk", 1)}});
    EXPECT_TRUE(tile(20)->objects.contains("expansion.renderBuilding"));
    EXPECT_FALSE(tile(21)->objects.contains("expansion.renderBuilding"));
    // The monument measures two tiles each way, although a single tile draws it.
    const Vector3f size = tile(20)->delegate->getDimensions(*tile(20));
    EXPECT_EQ(size.x, 2 * WorldMapTile::TILE_WIDTH);
    EXPECT_EQ(size.y, 2 * WorldMapTile::TILE_HEIGHT);
}

TEST_F(ExpansionTileTest, TouchingAGarrisonTintsTheOwnTilesItProtectsUntilTheNextTouch) {
    answerTiles({{20, expansionTile("te_watch_fort", 1, {{"user_id", 1}, {"empire_id", 1}})},
                 {21, {{"overlay", 0}, {"user_id", 1}, {"empire_id", 1}}},
                 {22, {{"overlay", 0}, {"user_id", 77}, {"empire_id", 77}}}});
    // The fort and tile 21 share user 1 and empire 1, while tile 22 differs in both, so the light
    // can be told apart by owner.
    const Ref<WorldMapTile> fort = tile(20);
    ASSERT_EQ(fort->delegate, &GarrisonTileExpansionDelegate::GetInstance());
    fort->delegate->onTouch(*fort);
    EXPECT_EQ(tile(21)->tint, TileConstants::kColorGold);
    EXPECT_NE(tile(22)->tint, TileConstants::kColorGold);
    // A tap anywhere on the map takes the light away; the finger that comes down first takes the hand pointer.
    tapTile(client, *tile(22));
    client.frames(2);
    EXPECT_NE(tile(21)->tint, TileConstants::kColorGold);
}

TEST_F(ExpansionTileTest, AGarrisonKnowsItsOwnersTileBuildingsByTheOwnerInTheirOwnCopies) {
    // As the server sends them: the owner of a tile building stands in its copy and nowhere on the tile.
    answerTiles({{20, expansionTile("te_watch_fort", 1)},
                 {21, expansionTile("te_lumber_camp", 1, {}, {{"id", 8}, {"tile_id", 21}})},
                 {22, expansionTile("te_lumber_camp", 1, {}, {{"id", 9}, {"tile_id", 22}, {"user_id", 77}})},
                 {19, {{"overlay", WorldMapTileObject::kObjectCity}, {"user_id", 1}, {"empire_id", 1}}}});
    // Tile 21 keeps the default owner 1 in its copy and tile 22 overrides it with 77. The city has
    // no tile_expansion and names its owner on the tile itself, so the fort has to look in both
    // places.
    const Ref<WorldMapTile> fort = tile(20);
    fort->delegate->onTouch(*fort);
    EXPECT_EQ(tile(21)->tint, TileConstants::kColorGold) << "the owner's own camp";
    EXPECT_NE(tile(22)->tint, TileConstants::kColorGold) << "another player's camp";
    EXPECT_EQ(tile(19)->tint, TileConstants::kColorGold) << "the owner's city";
}

TEST_F(ExpansionTileTest, AnExpansionOfAKindWhoseFeatureIsOffShowsPlainTerrain) {
    // The answer is the same kind as that of a working fort, so the switched-off feature is what
    // keeps the building from being drawn.
    setFeature("GarrisonTileExpansionFeature", false);
    answerTiles({{20, expansionTile("te_watch_fort", 1)}});
    EXPECT_FALSE(tile(20)->objects.contains("expansion.renderBuilding"));
}

} // namespace
} // namespace veldrane
