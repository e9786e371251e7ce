/*
 * Puts sample territory buildings on the map through the scripted server and checks what the tile
 * delegate makes of them. A test builds a tile's fields with buildingTile, hands them to
 * answerTiles, then fetches the shown tile and reads its render building, nameplate, tint or
 * state. The fixture first tells the client which alliance the player belongs to, since the
 * plate's colour depends on whether the building's owner is that alliance. Nameplates are read
 * after some client time has been run, the rest straight after the answer.
 */
#include "game/alliance/war/TerritoryBuilding.h"
#include "game/alliance/war/TerritoryBuildingDelegate.h"
#include "game/alliance/war/TerritoryVISMap.h"
#include "game/world/TileFixture.h"
#include "game/world/tiles/TileConstants.h"
#include "platform/app/ServerTime.h"
#include "platform/scenegraph/graph/SpriteNode.h"
#include "platform/scenegraph/graph/TextNode.h"

namespace veldrane {
namespace {

constexpr int kOwnAlliance = 7;

class TerritoryTileTest : public TileFixture {
protected:
    // The player's alliance has to be known before a tile arrives, so the message is pushed and
    // two frames are run here, ahead of each test body.
    TerritoryTileTest() {
        client.server().pushMessage("alliance", {{"alliance_id", kOwnAlliance}, {"name", "North"}, {"member_rank", 2}});
        client.frames(2);
    }

    /// A territory building of the sample sheet on its anchor tile 20, owned by that alliance.
    static Value buildingTile(int definition, const Value& territory = {}, int anchor = 20) {
        // By default the building is finished and powered: completed 100 seconds ago, powered 50
        // seconds ago, never destroyed. Level and alliance id are sent as text on purpose, so the
        // tests also cover their reading as numbers.
        Value record{{"definition_id", definition},
                     {"level", "1"},
                     {"chunk_id", kChunk},
                     {"tile_id", anchor},
                     {"alliance_id", std::to_string(kOwnAlliance)},
                     {"alliance_tag", "NRT"},
                     {"alliance_name", "North"},
                     {"static_emblem_id", 2},
                     {"completed_ts", serverTime() - 100},
                     {"powered_ts", serverTime() - 50}};
        // Fields of the argument replace the defaults of the same name, so {"alliance_id", 44}
        // turns the building into a foreign one and leaves the rest as it was.
        for (const auto& [key, value] : territory.fields())
            record.set(key, value);
        return {{"overlay", WorldMapTileObject::kObjectAllianceTerritory}, {"territory", record}};
    }

    /// The view node of the tile's render building.
    static Ref<scenegraph::Node> buildingView(const WorldMapTile& shown) {
        // A tile that draws nothing has no transient nodes and gives a null reference here, so
        // callers assert on the result before using it.
        return shown.transientNodes.empty() ? Ref<scenegraph::Node>() : shown.transientNodes.front();
    }

    static Ref<scenegraph::Node> nameplate(const WorldMapTile& shown) {
        return shown.territory["nameplate_node"_k].as<scenegraph::Node>();
    }
};

TEST_F(TerritoryTileTest, AWideBuildingIsDrawnOnceOnItsAnchorWithItsNameplate) {
    // Both records name tile 20 as their anchor, so tile 21 is a further tile of the same building
    // and must not draw it a second time.
    answerTiles({{20, buildingTile(3)}, {21, buildingTile(3)}});
    const Ref<WorldMapTile> anchor = tile(20);
    ASSERT_TRUE(anchor);
    EXPECT_EQ(anchor->delegate, &TerritoryBuildingDelegate::GetInstance());
    ASSERT_TRUE(anchor->territory["renderBuilding"_k].isPresent());
    const Ref<scenegraph::Node> view = buildingView(*anchor);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->getPosition(), Vector3f(0, 32, 0));
    EXPECT_EQ(view->getScale(), Vector3f(2, 2, 1));
    EXPECT_FALSE(tile(21)->territory["renderBuilding"_k].isPresent()) << "the other tiles show terrain only";
    // The record carries the text "7"; the comparison is with the number 7.
    EXPECT_EQ(anchor->data.row("territory"_k).field("alliance_id"_k), kOwnAlliance) << "read as a number";

    const TerritoryBuildingDelegate& delegate = TerritoryBuildingDelegate::GetInstance();
    EXPECT_EQ(delegate.getOwnerAllianceId(*anchor), kOwnAlliance);
    EXPECT_EQ(delegate.getOwnerAllianceTag(*anchor), "NRT");
    // The bar's colour is the same at a tenth and at nine tenths of the health, so it does not
    // depend on the share left.
    EXPECT_EQ(delegate.getHealthBarColor(0.1), delegate.getHealthBarColor(0.9));

    client.advance(0.5);
    const Ref<scenegraph::Node> plate = nameplate(*anchor);
    ASSERT_TRUE(plate);
    const auto top = plate->findNamedSubNode("top_text").as<scenegraph::TextNode>();
    ASSERT_TRUE(top);
    EXPECT_EQ(top->getText(), "[NRT] North");
    const auto level = plate->findNamedSubNode("level_text").as<scenegraph::TextNode>();
    ASSERT_TRUE(level);
    EXPECT_EQ(level->getText(), "Farmstead");
    // The record has no drain, so there is no damage for the bar to show.
    EXPECT_FALSE(plate->findNamedSubNode("health_bar")->isVisible());
    const TerritoryVISMap::Texel friendly = TerritoryVISMap::colorForFriendAlliance(kOwnAlliance);
    EXPECT_EQ(plate->findNamedSubNode("top_nameplate_bg")->getColor(),
              ColorB(friendly[0], friendly[1], friendly[2], 255));

    // Unloading must take the render building out of the tile's territory data again, not just out
    // of sight.
    anchor->delegate->unload(*anchor);
    EXPECT_FALSE(anchor->territory["renderBuilding"_k].isPresent());
}

TEST_F(TerritoryTileTest, AnotherAlliancesPlateTakesTheEnemyColour) {
    answerTiles({{20, buildingTile(2, {{"alliance_id", 44}, {"alliance_tag", "FOE"}})}});
    client.advance(0.5);
    const Ref<scenegraph::Node> plate = nameplate(*tile(20));
    ASSERT_TRUE(plate);
    // The texel gives the three colour channels; the plate itself is expected to be fully opaque.
    const TerritoryVISMap::Texel enemy = TerritoryVISMap::colorForEnemyAlliance(44);
    EXPECT_EQ(plate->findNamedSubNode("top_nameplate_bg")->getColor(), ColorB(enemy[0], enemy[1], enemy[2], 255));
}

TEST_F(TerritoryTileTest, TheStateFollowsTheBuildingsHealthAndPower) {
    const double now = serverTime();
    // 400 of 1000 points are left as of now. The sign of the rate decides what happens next: below
    // zero the building refills, above zero it drains, and at zero it stands still.
    const Value hurt{{"start_amount", 1000}, {"updated_amount", 400}, {"updated_ts", now}, {"drain_rate", 0}};
    // The deep copy keeps a rate set for one case out of the shared record and out of the other
    // cases.
    const auto drainAt = [&](double rate) {
        Value drain = deepCopy(hurt);
        drain.set("drain_rate"_k, rate);
        return drain;
    };
    struct Case {
        const char* what;
        int definition;
        Value territory;
        Value drain;
        std::string_view state;
    };
    // The cases fix the order of precedence. Destruction beats a missing completion, which beats
    // health, which beats power: the first one is destroyed, unfinished and refilling at once and
    // still reads "destroyed". In the last, the loss of power a second ago is later than the
    // powering 50 seconds ago, so the territory is off.
    const std::vector<Case> cases = {
        {"destroyed wins", 2, {{"destroyed_ts", now - 1}, {"completed_ts", 0}}, drainAt(-2), "destroyed"},
        {"unfinished whatever the drain", 2, {{"completed_ts", 0}}, drainAt(-2), "construction"},
        {"hurt and refilling", 2, {}, drainAt(-2), "repairing"},
        {"hurt and draining", 2, {}, drainAt(2), "damaged"},
        {"hurt, still, powered", 2, {}, drainAt(0), "territory on"},
        {"no durability is never hurt", 1, {}, drainAt(2), "territory on"},
        {"a missing level has no durability", 2, {{"level", 9}}, drainAt(2), "territory on"},
        {"self-powered outside territory", 1, {{"powered_ts", 0}}, Value(), "powering on"},
        {"unpowered", 2, {{"depowered_ts", now - 1}}, Value(), "territory off"},
    };
    // The sheet has no art for the missing level either.
    client.allowLog("Attempting to assign empty resource name");
    std::vector<std::pair<int, Value>> tiles;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // The nine cases take tiles 20 to 28. The id is passed as the anchor too, so every
        // building stands on its own anchor and none is taken for part of its neighbour.
        const int id = 20 + static_cast<int>(i);
        Value fields = buildingTile(cases[i].definition, cases[i].territory, id);
        // The drain belongs to the tile beside the territory record, not inside it. A case with an
        // absent value sends no such field at all.
        if (cases[i].drain.isPresent())
            fields.set("drain", cases[i].drain);
        tiles.emplace_back(id, fields);
    }
    answerTiles(tiles);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Ref<WorldMapTile> shown = tile(20 + static_cast<int>(i));
        ASSERT_TRUE(shown);
        const TerritoryBuilding* definition = TerritoryBuilding::Get(cases[i].definition);
        ASSERT_TRUE(definition);
        EXPECT_EQ(TerritoryBuildingDelegate::ChooseState(*shown, *definition), cases[i].state) << cases[i].what;
    }
}

TEST_F(TerritoryTileTest, AnyBusyArmyOfThePlayerMarksTheBuildingOccupied) {
    const auto armyTo = [](int tileId, std::string_view state) {
        return Value{{"dest_province_id", kProvince},
                     {"dest_chunk_id", kChunk},
                     {"dest_tile_id", tileId},
                     {"state", state},
                     {"type", "attack"}};
    };
    syncRecord("army", "1.1", armyTo(20, "advancing"));
    answerTiles({{20, buildingTile(2)}});
    const Ref<WorldMapTile> shown = tile(20);
    ASSERT_TRUE(shown);
    EXPECT_NE(shown->tint, TileConstants::kColorLightRed) << "a march on its way marks nothing";

    // Whichever of them comes last, the busy one decides.
    syncRecord("army", "1.2", armyTo(20, "busy"));
    syncRecord("army", "1.3", armyTo(20, "returning"));
    // The load is called directly, so the tint is judged again with all three armies known. The
    // busy one was synced between an advancing and a returning one, so neither the first nor the
    // last record may decide alone.
    shown->delegate->loadResource(*shown, nullptr);
    EXPECT_EQ(shown->tint, TileConstants::kColorLightRed);
}

TEST_F(TerritoryTileTest, ATileWithoutItsBuildingOrDefinitionKeepsTheTerrain) {
    // The sample sheet has no definition 99. The log line must be announced before the tile is
    // answered, since the lookup fails while the tile is loading.
    client.expectLog("Could not find building: 99");
    answerTiles({{20, buildingTile(99)}});
    EXPECT_FALSE(tile(20)->territory["renderBuilding"_k].isPresent());
}

} // namespace
} // namespace veldrane
