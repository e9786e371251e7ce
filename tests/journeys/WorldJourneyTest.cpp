#include "framework/data/User.h"
#include "framework/engine/Localizator.h"
#include "framework/net/NetController.h"
#include "framework/net/NetSession.h"
#include "framework/render/prefabs/SceneObject.h"
#include "framework/scene/SceneManager.h"
#include "framework/ui/documents/DocumentController.h"
#include "framework/ui/widgets/Popup.h"
#include "game/alliance/AllianceController.h"
#include "game/alliance/war/AllianceWar.h"
#include "game/alliance/war/AllianceWarController.h"
#include "game/app/loading/LoadingScreenManager.h"
#include "game/city/City.h"
#include "game/city/buffs/Buff.h"
#include "game/events/GameEvents.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/military/marches/Army.h"
#include "game/military/marches/WorldMapArmyGlobals.h"
#include "game/military/marches/formation/FormationDocument.h"
#include "game/military/marches/formation/FormationScene.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldScene.h"
#include "game/world/WorldUtils.h"
#include "game/world/controllers/WorldController.h"
#include "game/world/model/WorldMapObjects.h"
#include "game/world/provinces/Province.h"
#include "game/world/tiles/TileConstants.h"
#include "game/world/tiles/delegates/CreatureTileDelegate.h"
#include "game/world/tiles/delegates/MarketTileDelegate.h"
#include "game/world/tiles/delegates/PveCityTileDelegate.h"
#include "game/world/tiles/delegates/WorldTileDelegate.h"
#include "platform/app/ServerTime.h"
#include "platform/gfx/Window.h"
#include "platform/rml/Document.h"
#include "platform/rml/Element.h"
#include "platform/scenegraph/camera/Camera.h"
#include "platform/scenegraph/graph/SpriteNode.h"
#include "platform/scenegraph/graph/TextNode.h"
#include "platform/scenegraph/mesh/AnimatedMeshActor.h"
#include "sandbox/game/GameServer.h"
#include "support/Journey.h"
#include "support/Meetings.h"
#include "support/WorldTaps.h"

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace veldrane {
namespace {

/// Two players on one sandbox see each other's cities on the world map, and a march that one sends shows on the
/// other's.
TEST(WorldJourneyTest, TwoPlayersSeeEachOthersCitiesAndMarches) {
    Journey first;
    ASSERT_TRUE(first.reachGame());
    Journey second(first.sandbox);
    ASSERT_TRUE(second.reachGame());

    first.client.activate();
    const TileLocation firstCity = cityPlace();
    second.client.activate();
    const TileLocation secondCity = cityPlace();

    EXPECT_TRUE(seesCityOnTheMap(first, secondCity, 2));
    EXPECT_TRUE(seesCityOnTheMap(second, firstCity, 1));

    // The second player scouts the first one's city, once the first is no longer under a new player's shield.
    setNewPlayerShield(first.sandbox, 1, false);
    ASSERT_TRUE(mapShowsShield(second, firstCity, false));
    const Ref<WorldScene> world = WorldScene::GetInstance();
    WorldController* live = world->controller.get();
    live->requestMarch({.tile = live->getTileData(WorldMapLocation::IdFromParts(firstCity.province_id,
                                                                                firstCity.chunk_id, firstCity.tile_id)),
                        .army_type = std::string(WorldMapArmyGlobals::type::SCOUT)});
    ASSERT_TRUE(second.client.runUntil([] { return !WorldScene::GetInstance()->getArmiesFromUser(2).empty(); }));

    first.client.activate();
    EXPECT_TRUE(first.client.runUntil([] {
        const auto marches = WorldScene::GetInstance()->getArmiesFromUser(2);
        return !marches.empty() && Fields(marches.begin()->second).text("type"_k) == "scout";
    }));

    // The second camps one soldier on open land by its city. The first finds the camp on its map, and the camp's Attack
    // camps the first's army on that tile, a march that counts as an attack; the camp falls, its soldier goes home,
    // and the first holds the tile.
    first.sandbox.holdClock();
    second.client.activate();
    // The open tile nearest the middle of the second's map, which stands at its city.
    Ref<WorldMapTile> ground;
    double nearest = 0;
    const Vector3f middle = WorldScene::GetInstance()->getCameraPosition();
    for (const auto& [id, tile] : WorldScene::GetInstance()->getWorldTiles()) {
        const Vector3f place = tile->getWorldPosition();
        const double away = (place.x - middle.x) * (place.x - middle.x) + (place.y - middle.y) * (place.y - middle.y);
        if (WorldMapTileData::GetTileType(tile->data) == WorldMapTileData::Type::None && takesBuildings(*tile) &&
            (!ground || away < nearest)) {
            ground = tile;
            nearest = away;
        }
    }
    ASSERT_TRUE(ground);
    const TileLocation campsite = ground->data.location();
    const auto campOf = [](std::int64_t owner) {
        for (const Ref<Army>& march : Army::GetAll())
            if (march->type() == WorldMapArmyGlobals::type::ENCAMP && march->user_id() == owner)
                return march;
        return Ref<Army>();
    };
    WorldScene::GetInstance()->controller->requestMarch(
        {.tile = ground->data, .army_type = std::string(WorldMapArmyGlobals::type::ENCAMP), .troops = {{"1", 1}}});
    ASSERT_TRUE(second.client.runUntil([&] { return bool(campOf(2)); }));
    first.sandbox.advanceClockPast(campOf(2)->dest_time());
    ASSERT_TRUE(second.client.runUntil([&] { return campOf(2)->isEncampment(); }));

    first.client.activate();
    const auto tileAt = [&] {
        return WorldScene::GetInstance()->getWorldTileById(campsite.province_id, campsite.chunk_id, campsite.tile_id);
    };
    const auto heldBy = [&](std::int64_t owner) {
        const Ref<WorldMapTile> tile = tileAt();
        return tile && tile->data.overlay() == WorldMapTileObject::kObjectArmy && tile->data.user_id() == owner;
    };
    WorldScene::GetInstance()->moveMapToTile(campsite.province_id, campsite.chunk_id, campsite.tile_id);
    ASSERT_TRUE(first.client.runUntil([&] { return heldBy(2); })) << "the first sees the camp";
    first.client.advance(0.5);
    tapTile(first.client, *tileAt());
    first.client.advance(1);
    tapRadialButton(first.client, "Attack");
    ASSERT_TRUE(first.client.runUntil([&] { return first.screen.isOpen(FormationScene::kDocument); }));
    const Ref<FormationDocument> formation =
        DocumentController::Of<FormationDocument>(first.screen.document(FormationScene::kDocument));
    ASSERT_TRUE(formation);
    formation->allocate(1, City::current()->countForUnit(1));
    const auto sendAnyway = [&] {
        first.screen.tap("send_btn");
        ASSERT_TRUE(first.client.runUntil([&] { return first.screen.isOpen("no_hero_warning_popup.rml"); }));
        first.screen.tap("send_anyway_btn");
    };
    // The kingdom answers the first send, but no news of the march follows: ten seconds on, the formation says so,
    // goes back to editing and asks for the marches again, and the player sends once more.
    first.sandbox.fail({.match = "march/encamp",
                        .status = 200,
                        .body = R"([{"type": "response", "content": {"data": {}}}])",
                        .count = 1});
    sendAnyway();
    first.client.advance(FormationScene::kWaitForResult + 1);
    const auto errorText = [] {
        const Ref<rml::Document> popup = Popup::GetPopup("error_popup.rml");
        return popup ? popup->GetData()["description"_k].text() : "";
    };
    ASSERT_TRUE(first.client.runUntil([&] { return errorText() == "march_failed_to_receive_rte"; }));
    EXPECT_TRUE(first.screen.isOpen(FormationScene::kDocument));
    EXPECT_FALSE(first.screen.isOpen(LoadingScreenManager::kDocument) &&
                 first.screen.document(LoadingScreenManager::kDocument)->IsShown())
        << "no spinner stays up over the notice";
    first.screen.shoot("world_march_unheard");
    const Ref<rml::Element> buttons = first.screen.document("error_popup.rml")->GetElementById("buttons");
    ASSERT_TRUE(buttons && buttons->GetNumChildren() > 0);
    first.screen.tap(buttons->GetChild(0));
    ASSERT_TRUE(first.client.runUntil([&] { return !first.screen.isOpen("error_popup.rml"); }));
    EXPECT_FALSE(campOf(1));
    EXPECT_EQ(formation->allocated(1), City::current()->countForUnit(1)) << "the troops stay chosen";
    ASSERT_TRUE(first.client.runUntil([&] { return first.screen.isUncovered("send_btn"); }));
    sendAnyway();
    ASSERT_TRUE(first.client.runUntil([&] { return bool(campOf(1)); })) << "the attackers set out";
    first.sandbox.advanceClockPast(campOf(1)->dest_time());
    EXPECT_TRUE(first.client.runUntil([&] { return heldBy(1) && campOf(1)->isEncampment(); }))
        << "the first camps where the second's camp stood";
    first.screen.shoot("world_camp_taken");
    second.client.activate();
    EXPECT_TRUE(second.client.runUntil([&] { return campOf(2) && campOf(2)->isReturning(); }))
        << "the beaten camp goes home";
    first.sandbox.holdClock(false);
}

/// The map's first request for the area around the city fails: the map waits a moment with the camera where it is,
/// asks again and fills in.
TEST(WorldJourneyTest, AMapWhoseAreaFailedToLoadAsksAgainAndFillsIn) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    const auto asked = [&] { return std::ranges::count(journey.sandbox.requests(), "map/get_overlay_info"); };
    const auto before = asked();
    journey.sandbox.fail({.match = "map/get_overlay_info", .status = 500, .count = 1});
    journey.screen.tap("nav_scene");
    ASSERT_TRUE(journey.client.runUntil(
        [] { return SceneManager::GetInstance().getActiveSceneName() == "Field" && WorldScene::GetInstance(); }));
    const TileLocation city = cityPlace();
    const auto cityShown = [&] {
        const Ref<WorldMapTile> tile =
            WorldScene::GetInstance()->getWorldTileById(city.province_id, city.chunk_id, city.tile_id);
        return tile && WorldMapTileData::GetTileType(tile->data) == WorldMapTileData::Type::City;
    };
    ASSERT_TRUE(journey.client.runUntil([&] { return asked() > before; })) << "the map asks for its area";
    EXPECT_FALSE(cityShown()) << "nothing came for the area";
    ASSERT_TRUE(journey.client.runUntil([&] {
        journey.client.advance(0.5);
        return cityShown();
    })) << "the map asks again and shows the city";
    EXPECT_GE(asked(), before + 2);
    EXPECT_FALSE(journey.screen.isOpen("error_popup.rml")) << "the map's own requests fail quietly";
}

/// While the market event runs, prowlers of the event roam around the black market. Above each the map counts down to
/// the event's end, by turns with the creature's health; in the last quarter hour the count turns red, and when the
/// event is over they leave the map and the next event's come.
TEST(WorldJourneyTest, AnEventsCreatureCountsDownToItsEndAndLeavesWithIt) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    journey.screen.tap("nav_scene");
    ASSERT_TRUE(journey.client.runUntil(
        [] { return SceneManager::GetInstance().getActiveSceneName() == "Field" && WorldScene::GetInstance(); }));
    const Ref<WorldScene> world = WorldScene::GetInstance();
    // The market stands a few tiles south of the wonder, in the middle of the province.
    world->moveMapToTile(1, 5, 233);
    Ref<WorldMapTile> prowler;
    const auto findProwler = [&] {
        prowler = nullptr;
        for (const auto& [id, tile] : world->getWorldTiles())
            if (tile->data.integer("event_id"_k) == 2 &&
                WorldMapTileData::GetTileType(tile->data) == WorldMapTileData::Type::Creature &&
                tile->delegate == &CreatureTileDelegate::GetInstance())
                prowler = tile;
        return prowler != nullptr;
    };
    ASSERT_TRUE(journey.client.runUntil(findProwler)) << "an event's creature near the market";
    const TileLocation at = prowler->data.location();
    world->moveMapToTile(at.province_id, at.chunk_id, at.tile_id);
    const auto countdown = [&] {
        const Ref<WorldMapTile> tile = world->getWorldTileById(at.province_id, at.chunk_id, at.tile_id);
        return tile ? WorldTileDelegate::findChild(*tile, "despawn_timer_text").as<scenegraph::TextNode>() : nullptr;
    };
    const auto bar = [&] {
        const Ref<WorldMapTile> tile = world->getWorldTileById(at.province_id, at.chunk_id, at.tile_id);
        return tile ? WorldTileDelegate::findChild(*tile, TileConstants::kHealthOverlayName) : nullptr;
    };
    const auto showing = [&] { return countdown() && countdown()->isVisible(); };
    ASSERT_TRUE(journey.client.runUntil([&] {
        journey.client.advance(0.25);
        return showing();
    })) << "the countdown shows";
    const Ref<GameEvents> event = GameEvents::Get("2");
    ASSERT_TRUE(event);
    const double ends = event->number("end_time"_k);
    EXPECT_EQ(countdown()->getColor(), TileConstants::kColorWhite) << "days to go";
    EXPECT_NE(countdown()->getText().find(':'), std::string::npos) << countdown()->getText();
    EXPECT_FALSE(bar() && bar()->isVisible()) << "the count stands in the health bar's place";
    journey.screen.shoot("event_creature_countdown");
    // The market beside them counts down in its bar's place the same way, in digits as large as the creature's.
    const std::optional<RectF> creatureCount = countdown()->getScreenRect(*world->getCamera());
    ASSERT_TRUE(creatureCount);
    Ref<scenegraph::TextNode> marketCount;
    ASSERT_TRUE(journey.client.runUntil([&] {
        journey.client.advance(0.25);
        for (const auto& [id, tile] : world->getWorldTiles())
            if (tile->delegate == &MarketTileDelegate::GetInstance())
                if (const auto text =
                        WorldTileDelegate::findChild(*tile, "despawn_timer_text").as<scenegraph::TextNode>();
                    text && text->isVisible())
                    marketCount = text;
        return bool(marketCount);
    })) << "the market's countdown shows";
    const std::optional<RectF> marketBox = marketCount->getScreenRect(*world->getCamera());
    ASSERT_TRUE(marketBox);
    EXPECT_GE(marketBox->size.h, creatureCount->size.h * 0.9) << "the market's digits are squeezed";
    EXPECT_GE(marketBox->size.w, creatureCount->size.w * 0.9) << "the market's digits are squeezed";
    ASSERT_TRUE(journey.client.runUntil([&] {
        journey.client.advance(0.25);
        return !showing() && bar() && bar()->isVisible();
    })) << "then the health bar comes back";

    // Ten minutes before the end the count is red.
    const double now = journey.sandbox.holdClock();
    journey.sandbox.advanceClock(ends - now - 600);
    ASSERT_TRUE(journey.client.runUntil([&] {
        journey.client.advance(0.25);
        return showing() && countdown()->getColor() == TileConstants::kColorRed;
    })) << "red in the last quarter hour";
    journey.screen.shoot("event_creature_countdown_red");

    // Past the end the event's creatures leave the map; the next event brings its own, with days to go again.
    journey.sandbox.advanceClock(660);
    journey.sandbox.holdClock(false);
    ASSERT_TRUE(journey.client.runUntil([&] {
        const Ref<GameEvents> next = GameEvents::Get("2");
        return next && next->number("end_time"_k) > ends;
    })) << "the next market event";
    ASSERT_TRUE(journey.client.runUntil([&] {
        journey.client.advance(0.25);
        if (!findProwler())
            return false;
        const Ref<scenegraph::TextNode> shown =
            WorldTileDelegate::findChild(*prowler, "despawn_timer_text").as<scenegraph::TextNode>();
        return shown && shown->isVisible() && shown->getColor() == TileConstants::kColorWhite;
    })) << "the next event's creatures count down afresh";
}

/// A peace shield raised from the player's items stands over the city on the world map while it runs, and the map
/// takes it down once the shield has ended.
TEST(WorldJourneyTest, APeaceShieldStandsOverTheCityOnTheMapWhileItRuns) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    const auto press = [&](std::string_view id) {
        journey.screen.tap(id);
        journey.client.advance(0.5);
    };
    const FavorItem* shield = FavorItem::GetByUID("pi_truce_8h");
    ASSERT_TRUE(shield);
    ASSERT_TRUE(journey.client.runUntil([&] { return shield->getCount() >= 1; }));
    const double shields = shield->getCount();
    press("nav_items");
    press("my_items_tab");
    press("combat_tab");
    const std::string use = "use_btn_pi_truce_8h";
    // The list makes cells only for the rows in view: the player scrolls to the shield.
    for (int drag = 0; drag < 20 && !journey.screen.find(use); ++drag) {
        journey.screen.drag("store_table", {0, drag < 5 ? 300.0f : -300.0f});
        journey.client.advance(0.5);
    }
    press(use);
    ASSERT_TRUE(journey.client.runUntil([&] { return Buff::HasActiveBuff("buff_truce"); }))
        << ::testing::PrintToString(journey.screen.documents());
    EXPECT_EQ(shield->getCount(), shields - 1);
    Popup::CloseAll();
    // The bar's first button leads from the items back to the city, and from the city to the map.
    const TileLocation home = City::current()->map().value_or(TileLocation{});
    press("nav_scene");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isUncovered("nav_scene"); }));
    journey.screen.tap("nav_scene");
    ASSERT_TRUE(journey.client.runUntil([] {
        return SceneManager::GetInstance().getActiveSceneName() == "Field" && WorldScene::GetInstance();
    })) << ::testing::PrintToString(journey.screen.documents())
        << " over " << SceneManager::GetInstance().getActiveSceneName().value_or("");
    WorldScene::OpenTo(home);
    const auto city = [&] {
        const Ref<WorldMapTile> tile =
            WorldScene::GetInstance()->getWorldTileById(home.province_id, home.chunk_id, home.tile_id);
        return tile && tile->data.user_id() == User::current()->id() ? tile : Ref<WorldMapTile>();
    };
    const auto wearsShield = [&] {
        const Ref<WorldMapTile> tile = city();
        if (!tile)
            return false;
        for (const Ref<scenegraph::Node>& node : tile->transientNodes)
            if (const auto sprite = node.as<scenegraph::SpriteNode>();
                sprite && sprite->getSprite() &&
                sprite->getSprite()->getTextureName().find("wm_shield") != std::string::npos)
                return true;
        return false;
    };
    ASSERT_TRUE(journey.client.runUntil([&] { return city() && city()->data.integer("truce_type"_k) == 1; }))
        << "the city's tile tells of the shield";
    EXPECT_TRUE(journey.client.runUntil(wearsShield)) << "the shield stands over the city";
    journey.screen.shoot("world_city_shielded");

    // Three days on, the eight hours' shield has ended and the new player's shield with it, and the map shows the
    // city bare. The city's tile waits for the shield's end on the device's own clock, which passes the time too.
    const WorldController::Truce truce = WorldScene::GetInstance()->controller->hasRegularTruce(city()->locationId);
    ASSERT_TRUE(truce.has);
    EXPECT_TRUE(city()->timers.contains("refresh_timer")) << "the tile waits for the shield's end";
    const double left = truce.end - serverTime();
    journey.sandbox.advanceClock(3 * 24 * 3600 + 60);
    journey.client.skip(left + 1);
    EXPECT_FALSE(city() && city()->timers.contains("refresh_timer")) << "the wait is over with the shield";
    ASSERT_TRUE(journey.client.runUntil([&] { return city() && !city()->data.has("truce_type"_k); }))
        << "the city's tile tells of the shield's end";
    EXPECT_TRUE(journey.client.runUntil([&] { return !wearsShield(); })) << "the shield is down";
    journey.screen.shoot("world_city_unshielded");
}

/// A rally of the player's alliance beats the city of the home kingdom's king: for a while the city wears the war's
/// A city skin that is only an effect plays it over the city's own art: the player who wears one sees its city on the
/// map keep its level's look, with the effect over it.
TEST(WorldJourneyTest, ACitySkinThatIsOnlyAnEffectPlaysItOverTheCitysOwnArt) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    journey.sandbox.setRecords(
        User::current()->id(),
        {{"EmpireVanityInventory",
          {{"1.2",
            {{"category_id", 1}, {"vanity_id", 2}, {"category", "vanity_category_city"}, {"vanity_type", 1}}}}}});
    journey.screen.tap("nav_scene");
    ASSERT_TRUE(journey.client.runUntil(
        [] { return SceneManager::GetInstance().getActiveSceneName() == "Field" && WorldScene::GetInstance(); }));
    const TileLocation home = City::current()->map().value_or(TileLocation{});
    WorldScene::OpenTo(home);
    const auto city = [&] {
        const Ref<WorldMapTile> tile =
            WorldScene::GetInstance()->getWorldTileById(home.province_id, home.chunk_id, home.tile_id);
        return tile && tile->data.user_id() == User::current()->id() ? tile : Ref<WorldMapTile>();
    };
    ASSERT_TRUE(journey.client.runUntil([&] { return city() && city()->data.integer("vanity"_k) == 2; }))
        << "the city's tile names the skin";
    EXPECT_TRUE(journey.client.runUntil([&] {
        return city() && city()->tileEffectFile().find("city_smolder") != std::string::npos;
    })) << "the skin's effect plays over the city: '"
        << (city() ? city()->tileEffectFile() : std::string()) << "'";
    const auto found = city()->childNodes.find("city_node");
    const auto art = found == city()->childNodes.end() ? nullptr : found->second.as<scenegraph::SpriteNode>();
    ASSERT_TRUE(art && art->getSprite());
    EXPECT_EQ(art->getSprite()->getTextureName().find("city_smolder"), std::string::npos)
        << "the effect is not drawn as the city's image: " << art->getSprite()->getTextureName();
    journey.screen.shoot("world_city_effect_skin");
}

/// emoji beside the king's title on the map.
TEST(WorldJourneyTest, ACityThatARallyBeatsWearsTheWarsEmojiBesideItsTitle) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    const auto press = [&](std::string_view id) {
        journey.screen.tap(id);
        client.advance(0.5);
    };
    NetController::GetInstance().netRequest(
        {.controller = "alliance", .action = "create_alliance", .params = {{"name", "Quiet Ravens"}, {"tag", "QRV"}}});
    ASSERT_TRUE(client.runUntil([] { return AllianceController::GetInstance().hasAlliance(); }));
    Popup::CloseAll();

    // The king is one of the bots; its city is left without defenders and without its shield, and the player has an
    // army to beat it with.
    const auto kingOfHome = [] {
        const Ref<Province> home = Province::Get(1);
        return home ? home->text("king_name"_k) : std::string();
    };
    ASSERT_TRUE(client.runUntil([&] { return !kingOfHome().empty(); }));
    std::optional<TileLocation> throne;
    std::int64_t kingId = 0;
    for (std::int64_t bot = sandbox::GameServer::kFirstBotId; !throne && bot < sandbox::GameServer::kFirstBotId + 30;
         ++bot) {
        const Value saved = journey.sandbox.savedPlayer(bot)["records"];
        if (saved["empire"]["1"]["name"].text() != kingOfHome())
            continue;
        const Value map = saved["city"]["1"]["map"];
        throne = TileLocation{map["province_id"].integer(), map["chunk_id"].integer(), map["tile_id"].integer()};
        kingId = bot;
    }
    ASSERT_TRUE(throne) << kingOfHome() << " rules no city";
    Value empty = Value::map();
    for (const auto& [key, units] : journey.sandbox.savedPlayer(kingId)["records"]["city_unit"].fields())
        empty.set(Key(key), {{"unit_count", 0}});
    journey.sandbox.setRecords(kingId, {{"city_unit", empty}});
    setNewPlayerShield(journey.sandbox, kingId, false);
    std::string strongest;
    double most = -1;
    for (const auto& [key, units] : journey.sandbox.savedPlayer(User::current()->id())["records"]["city_unit"].fields())
        if (units["unit_count"].number() > most) {
            strongest = std::string(key);
            most = units["unit_count"].number();
        }
    ASSERT_FALSE(strongest.empty());
    journey.sandbox.setRecords(User::current()->id(), {{"city_unit", {{Key(strongest), {{"unit_count", 3000}}}}}});

    WorldScene::OpenTo(*throne);
    const auto kingsCity = [&] {
        const Ref<WorldScene> world = WorldScene::GetInstance();
        const Ref<WorldMapTile> tile =
            world ? world->getWorldTileById(throne->province_id, throne->chunk_id, throne->tile_id) : nullptr;
        return SceneManager::GetInstance().getActiveSceneName() == "Field" && tile && tile->data.user_id() == kingId
                   ? tile
                   : Ref<WorldMapTile>();
    };
    const auto wears = [&](std::string_view art) {
        const Ref<WorldMapTile> city = kingsCity();
        if (!city)
            return false;
        for (const Ref<scenegraph::Node>& node : city->transientNodes)
            if (const auto icon = node.as<scenegraph::SpriteNode>();
                icon && icon->getSprite() && icon->getSprite()->getTextureName().find(art) != std::string::npos)
                return true;
        return false;
    };
    ASSERT_TRUE(client.runUntil([&] { return wears("king_icon"); })) << "the king's title over the city";
    EXPECT_FALSE(wears("war_emoji")) << "no war has beaten it yet";
    client.advance(1);

    // The city's menu offers the rally, whose formation sends the whole army.
    tapTile(client, *kingsCity());
    client.advance(1);
    tapRadialButton(client, "Rally");
    client.advance(0.5);
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("march_v2.rml"); }));
    press("max_btn");
    press("send_btn");
    client.advance(1);
    if (journey.screen.isOpen("no_hero_warning_popup.rml"))
        press("send_anyway_btn");
    const auto ledRally = [] {
        for (const Ref<AllianceWar>& war : AllianceWarController::GetInstance().getAttackList())
            if (war->isOwned())
                return war;
        return Ref<AllianceWar>();
    };
    ASSERT_TRUE(client.runUntil([&] { return ledRally() && !journey.screen.isOpen("march_v2.rml"); }));

    // The rally gathers, marches and wins; the city stays the king's and wears the emoji.
    journey.sandbox.advanceClock(ledRally()->getRemainingTime() + 1);
    ASSERT_TRUE(client.runUntil([&] { return ledRally() && ledRally()->state() == 2; }));
    journey.sandbox.advanceClock(ledRally()->getRemainingTime() + 1);
    ASSERT_TRUE(client.runUntil([&] { return kingsCity() && kingsCity()->data.integer("defeat_emoji"_k) == 1; }))
        << "the beaten city carries the war's emoji";
    ASSERT_TRUE(client.runUntil([&] { return wears("war_emoji_broken_banner") && wears("king_icon"); }))
        << "the emoji and the title take turns over the city";
    WorldScene::GetInstance()->moveMapToTile(throne->province_id, throne->chunk_id, throne->tile_id);
    client.advance(4);
    journey.screen.shoot("world_city_war_emoji");
}

/// Runs the client until `done`, drawing the screen after each frame as a device does, so that what lies outside the
/// view goes unseen.
bool runDrawnUntil(TestClient& client, const std::function<bool()>& done, double seconds = TestClient::kPatience) {
    return client.runUntil(
        [&] {
            (void)gfx::Window::GetInstance().capture(0.125);
            return done();
        },
        seconds);
}

/// A creature whose art is a prefab plays its idle sequence again every few seconds while the player looks at it. Once
/// the camera has moved off it, it waits, without a timer, until it is drawn again, and starts over when the player
/// looks back.
TEST(WorldJourneyTest, ACreatureOutOfViewWaitsForThePlayerToLookBackBeforeItIdlesAgain) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    journey.screen.tap("nav_scene");
    ASSERT_TRUE(journey.client.runUntil(
        [] { return SceneManager::GetInstance().getActiveSceneName() == "Field" && WorldScene::GetInstance(); }));
    const Ref<WorldScene> world = WorldScene::GetInstance();
    const TileLocation home = City::current()->map().value_or(TileLocation{});
    world->moveMapToTile(home);
    // A creature near the city that is drawn as a prefab.
    const auto prefabOf = [](const WorldMapTile& tile) -> Ref<scenegraph::Node> {
        const WorldMapObjects* object = WorldMapObjects::Get(tile.data.object_id());
        if (!object || object->tile_image().find(".qdpf") == std::string::npos)
            return {};
        const Ref<SceneObject> shown = WorldTileDelegate::getTerrainOverlayObject(tile, object->tile_image());
        return shown ? shown->getPrefab() : Ref<scenegraph::Node>();
    };
    std::optional<TileLocation> creature;
    ASSERT_TRUE(journey.client.runUntil([&] {
        for (const auto& [id, tile] : world->getWorldTiles())
            if (tile->delegate == &CreatureTileDelegate::GetInstance() && tile->province_id == home.province_id &&
                WorldMapObjects::Get(tile->data.object_id()) &&
                WorldMapObjects::Get(tile->data.object_id())->tile_image().find(".qdpf") != std::string::npos) {
                creature = tile->data.location();
                return true;
            }
        return false;
    })) << "a prefab creature near the city";
    const auto tile = [&] {
        return world->getWorldTileById(creature->province_id, creature->chunk_id, creature->tile_id);
    };
    world->moveMapToTile(*creature);
    ASSERT_TRUE(runDrawnUntil(journey.client, [&] {
        return tile() && prefabOf(*tile()) && prefabOf(*tile())->wasDrawnRecently() &&
               WorldTileDelegate::hasTimer(*tile(), "creature.anim_seq_loop_timer");
    })) << "the creature idles in view";

    // Looked away from, just past the edge of the view where its chunk stays loaded, it waits for the next draw in
    // place of its timer.
    const double halfView = world->getCamera()->getOrthoSize().w * world->getCamera()->getOrthoZoomFactor() / 2;
    world->moveMapToTile(creature->province_id, creature->chunk_id, creature->tile_id, {}, false, false,
                         {halfView + 2 * WorldMapTile::TILE_WIDTH, 0, 0});
    ASSERT_TRUE(runDrawnUntil(
        journey.client, [&] { return tile() && tile()->objects.contains("creature.anim_seq_wake"); }, 3 * 5.0 + 5))
        << "the creature waits out of view (drawn lately: "
        << (tile() && prefabOf(*tile()) ? prefabOf(*tile())->wasDrawnRecently() : false) << ")";
    EXPECT_FALSE(WorldTileDelegate::hasTimer(*tile(), "creature.anim_seq_loop_timer")) << "no timer runs meanwhile";

    // Looked at again, it idles once more on its timer.
    world->moveMapToTile(*creature);
    ASSERT_TRUE(runDrawnUntil(journey.client, [&] {
        return tile() && !tile()->objects.contains("creature.anim_seq_wake") &&
               WorldTileDelegate::hasTimer(*tile(), "creature.anim_seq_loop_timer");
    })) << "the creature idles again once it is seen";
    journey.screen.shoot("world_creature_woken");
}

/// A computer-held camp drawn as a 3D character plays its defence toward the player's city when the hero's attack
/// lands, and goes back to its idle once the defence has played while defenders are left. The blow that leaves none
/// plays the defence, then the fall once, and the camp lies there without its name.
TEST(WorldJourneyTest, AHeroAttackOnACampDrawnIn3DPlaysItsDefenceAndAtTheLastBlowItsFall) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    ASSERT_TRUE(joinAllianceByTag(client, journey.screen, "IRW"));
    // Back from the alliance's pages to the city.
    ASSERT_TRUE(client.runUntil([&] {
        if (!journey.screen.isVisible("nav_scene") || journey.screen.isOpen("alliance.rml") ||
            journey.screen.isOpen("alliance_noalliance.rml") || journey.screen.isOpen("joined_alliance_popup.rml")) {
            journey.screen.pressBack();
            client.advance(0.5);
            return false;
        }
        return true;
    }));
    journey.screen.tap("nav_scene");
    ASSERT_TRUE(client.runUntil(
        [] { return SceneManager::GetInstance().getActiveSceneName() == "Field" && WorldScene::GetInstance(); }));
    const Ref<WorldScene> world = WorldScene::GetInstance();
    const TileLocation home = City::current()->map().value_or(TileLocation{});
    world->moveMapToTile(home);
    std::optional<TileLocation> camp;
    ASSERT_TRUE(client.runUntil([&] {
        for (const auto& [id, tile] : world->getWorldTiles())
            if (tile->delegate == &PveCityTileDelegate::GetInstance() && tile->province_id == home.province_id &&
                !tile->data.has("death_time"_k) && !tile->data.has("private_tile_id"_k)) {
                camp = tile->data.location();
                return true;
            }
        return false;
    })) << "a camp near the city";
    const auto tile = [&] { return world->getWorldTileById(camp->province_id, camp->chunk_id, camp->tile_id); };
    // The kingdom lays the drake roost over the camp's tile.
    constexpr int kRoost = 11;
    journey.sandbox.setTile(camp->province_id, camp->chunk_id, camp->tile_id, {{"object_id", kRoost}});
    world->moveMapToTile(*camp);
    const auto mesh = [&] {
        const Ref<WorldMapTile> shown = tile();
        return shown ? WorldTileDelegate::findChild(*shown, "characterMeshNode").as<scenegraph::AnimatedMeshActor>()
                     : Ref<scenegraph::AnimatedMeshActor>();
    };
    const auto mode = [&] { return tile()->pve_city["mode"_k].integer(); };
    const auto playing = [&] { return mesh() ? mesh()->getCurrentAnimation() : std::string(); };
    const auto modeTimer = [&] { return WorldTileDelegate::hasTimer(*tile(), "pve_city.timer"); };
    ASSERT_TRUE(client.runUntil([&] {
        return tile() && tile()->data.object_id() == kRoost && mesh() &&
               tile()->pve_city["characterUid"_k].text() == "wmc_drake_roost";
    })) << "the roost drawn as its mesh";
    EXPECT_EQ(playing(), std::to_string(WorldMapTile::kCreatureIdle));
    EXPECT_FALSE(modeTimer()) << "no timer while it idles";
    client.advance(1);
    journey.screen.shoot("world_roost_idle");

    const auto attackFromItsPopup = [&] {
        tapTile(client, *tile());
        client.advance(1);
        ASSERT_NO_FATAL_FAILURE(tapRadialButton(client, localize("radial_info")));
        ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("hero_pve_popup.rml"); }));
        EXPECT_EQ(journey.screen.text("creature_name"), "Drake Roost");
        journey.screen.tap("btn_attack");
        ASSERT_TRUE(client.runUntil([&] { return !journey.screen.isOpen("hero_pve_popup.rml"); }));
    };

    // Attacked with its defenders still there, it defends facing the city and then idles again.
    ASSERT_NO_FATAL_FAILURE(attackFromItsPopup());
    ASSERT_TRUE(client.runUntil([&] {
        double defenders = 0;
        for (const Value& count : tile()->data.field("troops"_k).items())
            defenders += count.number();
        return mode() == WorldMapTile::kCreatureDefending && defenders > 0 && modeTimer() &&
               tile()->pve_city["next_mode"_k].integer() == WorldMapTile::kCreatureIdle;
    })) << "the roost defends, with defenders left";
    EXPECT_EQ(playing(), std::to_string(WorldMapTile::kCreatureDefending));
    EXPECT_TRUE(tile()->pve_city["dirVector"_k].isTable()) << "toward the attacker";
    journey.screen.shoot("world_roost_defends");
    ASSERT_TRUE(client.advanceUntil([&] { return mode() == WorldMapTile::kCreatureIdle && !modeTimer(); }, 12))
        << "the defence ends after its time";
    ASSERT_TRUE(client.advanceUntil([&] { return playing() == std::to_string(WorldMapTile::kCreatureIdle); }, 2));

    // With its strength all but gone, the next blow leaves no defenders: the defence plays, then the fall, once.
    journey.sandbox.setTile(camp->province_id, camp->chunk_id, camp->tile_id, {{"health", 1}});
    ASSERT_TRUE(client.runUntil([&] { return tile() && tile()->data.number("health"_k) == 1; }));
    ASSERT_NO_FATAL_FAILURE(attackFromItsPopup());
    ASSERT_TRUE(client.runUntil([&] {
        return tile()->data.has("death_time"_k) && mode() == WorldMapTile::kCreatureDefending && modeTimer() &&
               tile()->pve_city["next_mode"_k].integer() == WorldMapTile::kCreatureDying;
    })) << "the last defence";
    ASSERT_TRUE(client.advanceUntil([&] { return mode() == WorldMapTile::kCreatureDying; }, 12));
    ASSERT_TRUE(client.advanceUntil([&] { return playing() == std::to_string(WorldMapTile::kCreatureDying); }, 2));
    ASSERT_TRUE(client.advanceUntil([&] { return mode() == WorldMapTile::kCreatureCorpse && !modeTimer(); }, 9))
        << "the fall ends after its time";
    client.advance(0.5);
    const Ref<scenegraph::Node> name = WorldTileDelegate::findChild(*tile(), "pve_city_name");
    EXPECT_TRUE(!name || !name->isVisible()) << "no name over the fallen roost";
    journey.screen.shoot("world_roost_fallen");
}

} // namespace
} // namespace veldrane
