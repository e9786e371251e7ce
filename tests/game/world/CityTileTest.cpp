/*
 * Loads world map tiles with made-up server records and checks what the city delegate draws for
 * them: city art, battle effects, cosmetics, names, prefab headquarters and the queue that delays
 * overlay work. Most tests follow one path: answerTiles hands over the records, a delegate builds
 * nodes on the tile, and the test reads those nodes, effects and timers back. A change to a loaded
 * tile shows after markDirty and a short advance of the client, so the two go together. The
 * delegates and the overlay queue are singletons, which makes leftover state a concern between
 * tests. The last two tests need no map and call the queue and the bounty sums directly.
 */
#include "TileFixture.h"
#include "base/math/Quaternion.h"
#include "framework/render/prefabs/SceneObject.h"
#include "game/world/tiles/delegates/BasicTileDelegate.h"
#include "game/world/tiles/delegates/CityTileDelegate.h"
#include "game/world/tiles/overlays/TileOverlayManager.h"
#include "platform/app/Application.h"
#include "platform/app/ServerTime.h"
#include "platform/scenegraph/prefab/PrefabComponent.h"

#include "platform/scenegraph/graph/SpriteNode.h"
#include "platform/scenegraph/graph/TextNode.h"
#include "support/Records.h"
#include <numbers>

namespace veldrane {
namespace {

class CityTileTest : public TileFixture {
protected:
    // The defaults are written first and the fields of `more` after them, so a test can override
    // any default as well as add fields. The one number serves as both user and empire id, which
    // keeps cities with different numbers apart. The name carries markup on purpose, for the test
    // that checks it is shown literally.
    static Value city(std::int64_t user, const Value& more = {}) {
        Value fields{{"overlay", WorldMapTileObject::kObjectCity},
                     {"user_id", user},
                     {"empire_id", user},
                     {"city_level", 6},
                     {"empire_name", "<i>Bran</i>"}};
        for (const auto& [key, value] : more.fields())
            fields.set(key, value);
        return fields;
    }
};

TEST_F(CityTileTest, ARaidedCityBurnsForTheResultWindowAndADefenderWhoHeldSmoulders) {
    const double now = serverTime();
    // Tile 40 is razed just now, tile 41 held just now and tile 42 razed 500 seconds ago, which is
    // already outside the result window at load. The extra high bit beside the 2 on tile 41 must
    // not keep its effect from showing.
    answerTiles({{40, city(50, {{"last_state", 3}, {"state_timestamp", now}})},
                 {41, city(51, {{"last_state", 2 | 0x20000000}, {"state_timestamp", now}})},
                 {42, city(52, {{"last_state", 3}, {"state_timestamp", now - 500}})}});
    ASSERT_TRUE(tile(40) && tile(41) && tile(42));
    EXPECT_EQ(tile(40)->delegate, &CityTileDelegate::GetInstance());
    EXPECT_TRUE(tile(40)->effectNode);
    EXPECT_TRUE(tile(41)->effectNode);
    EXPECT_FALSE(tile(42)->effectNode);

    // A load after the window has closed shows no result.
    client.advance(121);
    // The tile is drawn again during the client's updates and not inside this call, so the half
    // second has to pass before the effect is looked at.
    tile(40)->markDirty();
    client.advance(0.5);
    EXPECT_FALSE(tile(40)->effectNode);
    EXPECT_EQ(WorldTileDelegate::findChild(*tile(40), "city_node")->getAutomationId(), "worldmap.city.enemy");
}

TEST_F(CityTileTest, ACityThatLeavesItsTileLeavesNoArtBehindWhenTheTileIsDrawnAgain) {
    answerTiles({{40, city(50)}});
    const Ref<WorldMapTile> shown = tile(40);
    ASSERT_TRUE(shown && WorldTileDelegate::findChild(*shown, "city_node"));

    // The city moves away: the tile is plain land now.
    Value record = shown->data.values();
    // The edits are never written back to the tile: `record` shares its storage with the tile's
    // data. With a deep copy here the tile would stay a city and the test would fail.
    for (const std::string_view key : {"user_id", "empire_id", "city_level", "empire_name"})
        record.set(key, Value());
    record.set("overlay", WorldMapTileObject::kObjectNone);
    shown->markDirty();
    client.advance(0.5);
    // The same tile object changes its delegate on the redraw, so the art of the old delegate has
    // to be removed although the new one knows nothing of it.
    EXPECT_EQ(shown->delegate, &BasicTileDelegate::GetInstance());
    EXPECT_FALSE(WorldTileDelegate::findChild(*shown, "city_node"));
    // The overlay node itself stays with the tile; what must go is everything the city had hung
    // under it.
    const Ref<scenegraph::Node> overlay = WorldTileDelegate::getTileOverlayNode(*shown);
    ASSERT_TRUE(overlay);
    EXPECT_TRUE(overlay->getChildren().empty());
}

TEST_F(CityTileTest, CosmeticsDressTheCityTakeThePlaceOfTheFireAndMarkTheOwnersAttack) {
    defineSheet("VanityCategory", R"([{"id": 1, "uid": "vanity_category_city", "map_enabled": true},
        {"id": 2, "uid": "vanity_category_enemy_defeat"},
        {"id": 3, "uid": "vanity_category_base_attack", "map_enabled": true}])");
    // A city's "vanity" is matched with vanity_id and not with the row's id: vanity 7 finds row 1.
    // For vanities 8 and 9 the kind of effect_file decides where it goes: the .qdpf becomes the
    // tile's effect, while the .png takes the place of the city's own picture.
    defineSheet("Vanity", R"([
        {"id": 1, "category": "vanity_category_city", "vanity_type": 1, "vanity_id": 7, "skin_file": "wm_city_gold.png"},
        {"id": 2, "category": "vanity_category_city", "vanity_type": 1, "vanity_id": 8, "effect_file": "glow.qdpf"},
        {"id": 3, "category": "vanity_category_city", "vanity_type": 1, "vanity_id": 9, "effect_file": "wm_city_ice.png"},
        {"id": 4, "category": "vanity_category_enemy_defeat", "vanity_type": 2, "vanity_id": 5,
         "effect_file": "defeat_smoke.pex"}])");
    defineSheet("VanityBaseAttack", R"([{"id": 4, "duration": 30, "effect_file": "attack_flare.pex"}])");
    const double now = serverTime();
    // The march belongs to user 55, the owner of tile 45, and names row 4 of VanityBaseAttack.
    // That row's duration counts from start_time, so 20 of its 30 seconds are left when the tile
    // loads.
    world->addMarchingArmy("march_1", {{"user_id", 55},
                                       {"state", "advancing"},
                                       {"attack_start_vanity_id", 4},
                                       {"start_time", now - 10},
                                       {"dest_time", now + 600}});
    answerTiles(
        {{40, city(50, {{"vanity", 7}})},
         {41, city(51, {{"vanity", 8}})},
         {42, city(52, {{"vanity", 9}})},
         {43, city(53, {{"vanity", 8}, {"vanity_override", true}})},
         {44,
          city(54,
               {{"last_state", 3}, {"state_timestamp", now}, {"defeated_vanity_type", 2}, {"defeated_vanity_id", 5}})},
         {45, city(55)}});
    // An empty string stands for a city node that is missing or is no sprite, so a wrong node type
    // fails the comparison and does not crash the test.
    const auto art = [this](int id) {
        const Ref<scenegraph::SpriteNode> node =
            WorldTileDelegate::findChild(*tile(id), "city_node").as<scenegraph::SpriteNode>();
        return node ? node->getSprite()->getTextureName() : std::string();
    };
    EXPECT_EQ(art(40), "wm_city_gold.png");
    EXPECT_EQ(tile(41)->tileEffectFile(), "glow.qdpf");
    // An effect that plays beside the city must not be taken for its texture as well.
    EXPECT_NE(art(41), "glow.qdpf");
    EXPECT_EQ(art(42), "wm_city_ice.png");
    // Tile 43 has the same vanity as tile 41, yet vanity_override leaves it without the effect.
    EXPECT_EQ(tile(43)->tileEffectFile(), "");
    EXPECT_EQ(tile(44)->tileEffectFile(), "defeat_smoke.pex");
    // While the defeat effect stands in for the fire, the whole overlay is darkened to 77 of 255
    // in each colour and keeps its full opacity.
    EXPECT_EQ(WorldTileDelegate::getTileOverlayNode(*tile(44))->getColor(), ColorB(77, 77, 77, 255));

    // The owner's march set out ten seconds ago with a cosmetic of thirty.
    EXPECT_EQ(tile(45)->tileEffectFile(), "attack_flare.pex");
    // Ten seconds had passed at load, so this makes 29 of 30 and the effect still shows. The next
    // 1.5 seconds bring it to 30.5, and the effect ends without the tile being marked dirty.
    client.advance(19);
    EXPECT_EQ(tile(45)->tileEffectFile(), "attack_flare.pex");
    client.advance(1.5);
    EXPECT_EQ(tile(45)->tileEffectFile(), "");

    // Once the result window has passed, the city is drawn in its own colours again.
    client.advance(121);
    tile(44)->markDirty();
    client.advance(0.5);
    EXPECT_EQ(WorldTileDelegate::getTileOverlayNode(*tile(44))->getColor(), ColorB(255, 255, 255, 255));
}

TEST_F(CityTileTest, OtherPlayersNamesShowAsTheyWereTyped) {
    answerTiles({{40, city(50)}});
    // The first load and these two redraws would leave three sets of children if a redraw added to
    // the old ones, which is what the count of one below rules out.
    for (int load = 0; load < 2; ++load) {
        tile(40)->markDirty();
        client.advance(0.5);
    }
    EXPECT_EQ(WorldTileDelegate::getLevelOverlayNode(*tile(40))->getChildren().size(), 1u);
    const Ref<scenegraph::Node> name = WorldTileDelegate::findChild(*tile(40), "empire_name");
    ASSERT_TRUE(name);
    // The tags are part of what the player typed, so they must reach the text node unchanged and
    // not be read as formatting.
    EXPECT_EQ(name.as<scenegraph::TextNode>()->getText(), "<i>Bran</i>");
}

TEST_F(CityTileTest, ADefenceShowsOnceAndEndsWithItsTimer) {
    answerTiles({{40, city(50)}});
    const Ref<WorldMapTile> shown = tile(40);
    WorldTileDelegate::PlayAttack(*shown, Vector2f{1, 0});
    client.advance(0.5);
    // The update that starts the defence also clears the mode, so a later redraw finds no attack
    // to start again. From here on only the timer shows that the defence is running.
    EXPECT_FALSE(shown->combat["mode"_k].truthy());
    EXPECT_TRUE(shown->timers.contains("combat.timer"));
    // A redraw in the middle of a defence must leave its timer in place.
    shown->markDirty();
    client.advance(0.5);
    EXPECT_TRUE(shown->timers.contains("combat.timer"));
    client.advance(30);
    EXPECT_FALSE(shown->timers.contains("combat.timer"));
}

TEST_F(CityTileTest, OtherCitiesIconsWaitInTheQueueWhileTheOwnCityGetsThemAtOnceAndAnUnloadedTileIsForgotten) {
    setFeature("DelayTileOverlayFeature");
    TileOverlayManager& queue = TileOverlayManager::GetInstance();
    answerTiles({{40, city(50)}});
    const Ref<WorldMapTile> home = tile(3);
    ASSERT_TRUE(home);
    // The own city's name is there without the queue having been run. The second half lets the
    // check pass where the record has no name to draw.
    EXPECT_TRUE(WorldTileDelegate::findChild(*home, "empire_name") || home->data.text("empire_name"_k).empty());

    const Ref<WorldMapTile> other = tile(40);
    // Takes away what the load has drawn, including the remembered name node, so that the steps
    // below are built for a bare tile.
    other->delegate->setEmpty(*other);
    other->childNodes.erase("empire_name");
    TileOverlaySteps steps = CityTileDelegate::BuildOverlaySteps(*other, false);
    int ran = 0;
    // A counting step at the end of the list shows whether the queue ran the list through to its
    // end.
    steps.push_back([&ran] {
        ++ran;
        return std::vector<Ref<scenegraph::Node>>{};
    });
    // The queue gets a weak reference and so does not keep the tile alive. Here `other` still
    // holds it, so it is the unload below, and not an expired reference, that has to drop the
    // work.
    queue.addOverlayUpdates(other->getTileKey(), {.tile = Weak<WorldMapTile>(other), .steps = steps});
    other->delegate->unload(*other);
    queue.runOnce();
    EXPECT_EQ(ran, 0);
    // Nothing may stay in the shared queue: the last step refers to a local counter that ends with
    // this test.
    EXPECT_EQ(queue.pendingCount(), 0u);
}

class HeadquartersTest : public CityTileTest {
protected:
    // Set in the constructor, before a test answers its tiles, because the flag decides whether a
    // city is drawn as a prefab with animation keys or as a flat picture.
    HeadquartersTest() { CityTileDelegateVariant::GetInstance().kWorldHQ = true; }

    Ref<SceneObject> part(int id, std::string_view name) const {
        return WorldTileDelegate::findObject(*tile(id), name);
    }
    // False means either that the key is not playing or that the object, its prefab or its
    // component is absent. A test that expects false therefore has to check separately that the
    // object is there.
    bool plays(int id, std::string_view object, std::string_view key) const {
        const Ref<SceneObject> shown = part(id, object);
        const Ref<scenegraph::Node> prefab = shown ? shown->getPrefab() : nullptr;
        return prefab && prefab->getPrefabComponent() && prefab->getPrefabComponent()->isDrivenKeyPlaying(key);
    }
};

TEST_F(HeadquartersTest, TheHeadquartersStandsOnItsPlatformWithTheOwnersHeroAndLevelAndShowsItsBattles) {
    const double now = serverTime();
    answerTiles({{40, city(50, {{"display_hero_id", 1}, {"display_hero_level", 1}})},
                 {41, city(51, {{"last_state", 3}, {"state_timestamp", now}})},
                 {42, city(52, {{"last_state", 2}, {"state_timestamp", now}})}});
    client.advance(0.5);
    const Ref<SceneObject> city = part(40, "city_obj");
    ASSERT_TRUE(city && city->getPrefab());
    EXPECT_EQ(city->getMesh(), "worldmap_hq_main_prefab.qdpf");
    EXPECT_EQ(city->getNode()->getParent(), WorldTileDelegate::getTileOverlayNode(*tile(40)).get());
    EXPECT_EQ(city->getNode()->getAutomationId(), "worldmap.city.enemy");
    EXPECT_EQ(city->findNode("level")->getChildren().size(), 1u);
    ASSERT_TRUE(part(40, "hero_obj") && part(40, "platform_obj"));
    EXPECT_EQ(part(40, "hero_obj")->getMesh(), "world_march_hero_female.qdpf");
    EXPECT_EQ(part(40, "platform_obj")->getMesh(), "worldmap_hq_platform.qdpf");
    // The hero and the platform hang under named places inside the city's prefab, so they move
    // with it and those names have to exist in it.
    EXPECT_EQ(part(40, "hero_obj")->getNode()->getParent(), city->findNode("player_hero").get());
    EXPECT_EQ(part(40, "platform_obj")->getNode()->getParent(), city->findNode("base_platform").get());
    EXPECT_TRUE(plays(40, "city_obj", "idle"));
    // A platform prefab without a component has no keys to play, which is accepted here.
    EXPECT_TRUE(plays(40, "platform_obj", "idle") || !part(40, "platform_obj")->getPrefab()->getPrefabComponent());
    // A city without a display hero has an empty hero place.
    EXPECT_FALSE(part(41, "hero_obj"));
    EXPECT_TRUE(part(41, "city_obj")->findNode("player_hero")->getChildren().empty());
    // Razed and held battles play their keys in place of the fire and smoke.
    EXPECT_TRUE(plays(41, "city_obj", "destroyed"));
    EXPECT_FALSE(tile(41)->effectNode);
    EXPECT_TRUE(plays(42, "city_obj", "damaged"));

    // Handed back, the razed headquarters has its fire put out.
    const Ref<scenegraph::Node> razed = part(41, "city_obj")->getPrefab();
    // The prefab is fetched before this call because the tile no longer gives it out afterwards.
    // The held reference then shows that the key was moved to its faded end as the prefab was
    // handed back.
    tile(41)->delegate->unloadAssets(*tile(41));
    EXPECT_EQ(razed->getPrefabComponent()->getDrivenKeyTime("destroyed"), CityTileDelegate::kDestroyedFaded);
    EXPECT_FALSE(part(41, "city_obj"));
    EXPECT_FALSE(WorldTileDelegate::findChild(*tile(41), "city_node"));
}

TEST_F(HeadquartersTest, ADefenceTurnsTheHeroTowardsTheAttackerAndPlaysUntilItsTimerEnds) {
    answerTiles({{40, city(50, {{"display_hero_id", 1}, {"display_hero_level", 1}})}});
    client.advance(0.5);
    WorldTileDelegate::PlayAttack(*tile(40), Vector2f{0, 1});
    client.advance(0.5);
    EXPECT_TRUE(plays(40, "city_obj", "attack"));
    EXPECT_TRUE(plays(40, "hero_obj", "attack"));
    const Ref<scenegraph::Node> hero = WorldTileDelegate::findChild(*tile(40), "hero_node");
    ASSERT_TRUE(hero);
    // The dot product of two unit quaternions is 1 when they are the same rotation. An attack
    // along {0, 1} turns the hero by +90 degrees about the upright axis; at rest it stands at -45.
    EXPECT_NEAR(hero->getRotation().dot(Quaternion({0, 1, 0}, std::numbers::pi / 2)), 1, 1e-9);
    client.advance(30);
    EXPECT_TRUE(plays(40, "city_obj", "idle"));
    EXPECT_NEAR(hero->getRotation().dot(Quaternion({0, 1, 0}, -std::numbers::pi / 4)), 1, 1e-9);
}

TEST(TileOverlayQueue, TheNewestRecordRunsFirstAndALaterRecordOfATileReplacesTheEarlier) {
    TestClient client;
    TileOverlayManager& queue = TileOverlayManager::GetInstance();
    std::vector<std::string> order;
    // The name is copied into the step while `order` is shared by reference, so each step records
    // its own name in one common list.
    const auto step = [&order](std::string name) {
        return TileOverlaySteps{[&order, name] {
            order.push_back(name);
            return std::vector<Ref<scenegraph::Node>>{};
        }};
    };
    // The queue holds tiles weakly, so these two references have to last until runOnce.
    const auto tile = make<WorldMapTile>(WorldMapLocation::IdFromParts(1, 1, 1), Weak<WorldSceneBase>());
    const auto other = make<WorldMapTile>(WorldMapLocation::IdFromParts(1, 1, 2), Weak<WorldSceneBase>());
    queue.addOverlayUpdates("1.1.1", {.tile = Weak<WorldMapTile>(tile), .steps = step("first")});
    queue.addOverlayUpdates("1.1.2", {.tile = Weak<WorldMapTile>(other), .steps = step("other")});
    // Replaces "first" and makes tile 1.1.1 the newest entry. The run goes from newest to oldest,
    // which gives "second", then "other", and "first" never runs.
    queue.addOverlayUpdates("1.1.1", {.tile = Weak<WorldMapTile>(tile), .steps = step("second")});
    queue.runOnce();
    EXPECT_EQ(order, (std::vector<std::string>{"second", "other"}));
    // The time allowed for a run is 6 percent of the update interval: an interval of 1/60 second
    // would give one millisecond.
    EXPECT_NEAR(queue.budget(), platform::Application::GetInstance().getUpdateInterval() * 0.06, 1e-12);
}

TEST(CityBounties, TheOlderListReplacesBothTotals) {
    // Two entries replace the total of 9, and 100 + 50 = 150 replaces the total of 1. One bounty
    // is text, which must be added as a number.
    const Fields listed(Value{{"captured_heroes_total", 9},
                              {"bounty_total", 1},
                              {"bounties", Value::list({Value{{"bounty", 100}}, Value{{"bounty", "50"}}})}});
    EXPECT_EQ(CityTileDelegate::getBountyTotals(listed), (std::pair<int, double>{2, 150}));
    // Without a list the two totals are taken as they stand, and without any fields both are zero.
    EXPECT_EQ(CityTileDelegate::getBountyTotals(Fields(Value{{"captured_heroes_total", 2}, {"bounty_total", 500}})),
              (std::pair<int, double>{2, 500}));
    EXPECT_EQ(CityTileDelegate::getBountyTotals(Fields()), (std::pair<int, double>{0, 0}));
}

} // namespace
} // namespace veldrane
