/*
 * Plays three scenes: a silo's page that follows a finished upgrade, a newcomer who is refused at
 * an alliance's rally, and a popup that counts a banner placed by somebody else. The last two run
 * several clients on one sandbox, and activate() picks the client that the singletons and
 * City::current() answer for, so its place among the steps matters. Some deeds are sent straight
 * through NetController instead of being tapped, and their answer is awaited before the story goes
 * on. The helpers before the tests turn tile ids into points of the province and back, and search
 * them for free land.
 */
#include "base/Json.h"
#include "base/Strings.h"
#include "framework/core/format/NumberFormatter.h"
#include "framework/data/StaticData.h"
#include "framework/data/User.h"
#include "framework/engine/Localizator.h"
#include "framework/net/NetController.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/widgets/Popup.h"
#include "game/alliance/war/AllianceTerritoryBuilding.h"
#include "game/alliance/war/AllianceWar.h"
#include "game/alliance/war/AllianceWarController.h"
#include "game/buildings/actions/BuildingActions.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/city/City.h"
#include "game/cityscene/CityScene.h"
#include "game/events/GameEvents.h"
#include "game/hud/UINavMenu.h"
#include "game/military/marches/formation/FormationScene.h"
#include "game/world/TileLocation.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldScene.h"
#include "game/world/controllers/WorldController.h"
#include "support/CityTaps.h"
#include "support/Journey.h"
#include "support/Meetings.h"
#include "support/WorldTaps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fmt/core.h>
#include <optional>

namespace veldrane {
namespace {

constexpr double kPatience = TestClient::kPatience;
constexpr int kStrongholdSlot = 1;
constexpr int kSiloSlot = 33;

/// A place of the province as the sandbox lays it out: chunks of 16 by 16 tiles, three chunks to a row.
struct MapPoint {
    int x = 0;
    int y = 0;
};
constexpr int kChunkSide = 16;
constexpr int kChunkColumns = 3;

// Chunk and tile ids count from 1, so both are lowered before they are split into column and row.
// Chunk 5, tile 20 becomes 4 and 19: x is 1 * 16 + 3 = 19 and y is 1 * 16 + 1 = 17. The province
// is dropped, so points may be compared only within one province.
MapPoint pointOf(const TileLocation& place) {
    const int chunk = place.chunk_id - 1;
    const int tile = place.tile_id - 1;
    return {(chunk % kChunkColumns) * kChunkSide + tile % kChunkSide,
            (chunk / kChunkColumns) * kChunkSide + tile / kChunkSide};
}

// The way back from pointOf: (19, 17) gives chunk 1 * 3 + 1 + 1 = 5 and tile 1 * 16 + 3 + 1 = 20.
// Points outside 0 to 47 on either axis have no place. Negative ones must be turned away before
// the division, which rounds towards zero and would put -1 into the first chunk.
std::optional<TileLocation> placeOf(int province, MapPoint point) {
    if (point.x < 0 || point.y < 0 || point.x >= kChunkSide * kChunkColumns || point.y >= kChunkSide * kChunkColumns)
        return std::nullopt;
    return TileLocation{province, (point.y / kChunkSide) * kChunkColumns + point.x / kChunkSide + 1,
                        (point.y % kChunkSide) * kChunkSide + point.x % kChunkSide + 1};
}

// Counts the longer of the two axes, so a diagonal step is as long as a straight one: (19, 17) and
// (22, 18) are 3 apart. The points at one distance from a centre form the edge of a square.
int distance(MapPoint one, MapPoint other) {
    return std::max(std::abs(one.x - other.x), std::abs(one.y - other.y));
}

/// Empty land, neither water, mountain nor impassable, of a chunk that has come, and clear of the province's wonder
/// and of the places already taken.
std::optional<TileLocation> openTileNear(const TileLocation& centre, const std::vector<TileLocation>& avoid) {
    const Ref<WorldScene> scene = WorldScene::GetInstance();
    WorldController* world = scene->controller.get();
    if (!world)
        return std::nullopt;
    // The wonders are gathered once, before the search, from the tiles that the scene holds at
    // this moment.
    std::vector<MapPoint> wonders;
    for (const auto& [id, tile] : scene->getWorldTiles())
        if (WorldMapTileData::GetTileType(tile->data) == WorldMapTileData::Type::Wonder)
            wonders.push_back(pointOf(tile->data.location()));
    const MapPoint middle = pointOf(centre);
    // Searches outward, so the first hit is among the nearest, and the centre itself is never
    // tried. The two inner loops run over the whole square, and the test of the distance leaves
    // just its edge: of the 25 points at ring 2, the 9 inner ones are skipped as already seen.
    for (int ring = 1; ring <= 4; ++ring)
        for (int dy = -ring; dy <= ring; ++dy)
            for (int dx = -ring; dx <= ring; ++dx) {
                const MapPoint point{middle.x + dx, middle.y + dy};
                const std::optional<TileLocation> place = placeOf(centre.province_id, point);
                // The place is tested before it is dereferenced, since a point past the province's
                // edge has none. A tile the scene does not hold yet is passed over too.
                if (distance(point, middle) != ring || !place ||
                    !scene->getWorldTileById(place->province_id, place->chunk_id, place->tile_id))
                    continue;
                const WorldMapLocation::Id id =
                    WorldMapLocation::IdFromParts(place->province_id, place->chunk_id, place->tile_id);
                const int terrain = world->getTileTerrain(id).kind;
                // The clearances are inclusive: a tile 4 away from a wonder or 2 away from a taken
                // place is refused, one at 5 or 3 will do. The terrain must be one of the four
                // listed kinds, so a kind that is not listed is refused.
                if (WorldMapTileData::GetTileType(world->getTileData(id)) == WorldMapTileData::Type::None &&
                    (terrain == 2 || terrain == 3 || terrain == 5 || terrain == 6) &&
                    std::ranges::none_of(wonders, [&](MapPoint wonder) { return distance(wonder, point) <= 4; }) &&
                    std::ranges::none_of(
                        avoid, [&](const TileLocation& taken) { return distance(pointOf(taken), point) <= 2; }))
                    return place;
            }
    // Nothing fits within four tiles for now. The caller asks again while it waits, since chunks
    // that come later may bring a fitting tile.
    return std::nullopt;
}

// Asks the city again at each call, so a wait sees the building as it then is; empty while there
// is no current city.
Ref<SyncedBuilding> at(int slot) {
    return City::current() ? City::current()->getBuildingAtSlot(slot) : Ref<SyncedBuilding>{};
}

/// The silo's page stays open while the silo's next level is built: once the kingdom finishes it, the page's
/// figures follow the new level's longer cut of the slot's rest, without the missile being chosen again.
TEST(SecondReadingPairJourney, TheSilosPageFollowsTheSilosNewLevelWhileItShows) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    // The slot is tested before its level is read, because the silo may not have come with the
    // first sync.
    ASSERT_TRUE(client.runUntil([] { return at(kSiloSlot) && at(kSiloSlot)->getLevel() == 1; }, kPatience))
        << "the silo is granted";
    // The silo's second level asks for a stronghold of the third.
    journey.sandbox.setRecords(User::current()->id(), {{"building", {{"1.1", {{"level", 3}}}}}});
    // The raised level also opens a popup of its own. It is awaited and closed here, before the
    // silo's page is asked for.
    ASSERT_TRUE(client.runUntil([] { return at(kStrongholdSlot)->getLevel() == 3; }, kPatience));
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("build_stronghold_levelup_popup.rml"); }, kPatience));
    screen.tap("ok");
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("build_stronghold_levelup_popup.rml"); }, kPatience));

    // The silo's next level is begun; the page opened on the silo while it is built still shows the first level's
    // figures, a quarter off the strike missile's two minutes of rest.
    const Ref<SyncedBuilding> silo = at(kSiloSlot);
    const BuildingContext context = BuildingUtils::GetCityBuildingContext(
        {.uid = silo->uid(), .slot_id = kSiloSlot, .building = silo}, BuildingUtils::kUpgrade);
    BuildingUtils::Upgrade(context, {}, BuildingUtils::GetDefaultUpgradeCallbacks(context));
    // Being in progress is not enough: the wait goes on until the building no longer counts as
    // _expected() either, so the steps below start from a settled upgrade.
    ASSERT_TRUE(
        client.runUntil([] { return at(kSiloSlot)->isInProgress() && !at(kSiloSlot)->_expected(); }, kPatience));
    ASSERT_TRUE(client.settle());
    // Popups are closed and the city is moved to the silo first, so that the tap on the slot lands
    // on the building.
    Popup::CloseAll();
    CityScene::GetInstance()->moveBuildingIntoScreen(*at(kSiloSlot));
    client.advance(0.5);
    tapSlot(client, kSiloSlot);
    client.advance(0.5);
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("build_missile_silo_upgrade.rml"); }, kPatience))
        << strings::join(screen.documents(), ", ");
    // Two minutes less a quarter: 120 * 0.75 = 90 seconds. The element is looked for before its
    // text is read, since the page may be open before it is filled.
    ASSERT_TRUE(client.runUntil(
        [&] {
            return screen.find("selected_cooldown") &&
                   screen.text("selected_cooldown") == NumberFormatter::formatTimer(90);
        },
        kPatience))
        << strings::join(screen.documents(), ", ");

    // The clock moves while the page stays open. Nothing is tapped from here on, so a changed
    // figure can come only from the page following the building.
    journey.sandbox.advanceClock(121);
    ASSERT_TRUE(client.runUntil([] { return at(kSiloSlot)->getLevel() == 2; }, kPatience));
    // The second level takes three tenths off.
    EXPECT_TRUE(client.runUntil(
        [&] {
            // 120 * 0.7 = 84 seconds, against the 90 shown before.
            return screen.find("selected_cooldown") &&
                   screen.text("selected_cooldown") == NumberFormatter::formatTimer(84);
        },
        kPatience))
        << " over " << strings::join(screen.documents(), ", ");
    // The figure has to change on the page that was already there, so it must still be open.
    EXPECT_TRUE(screen.isOpen("build_missile_silo_upgrade.rml"));
}

/// A city founded while the kingdom's teleport event runs is a newcomer to the kingdom: its owner, a member of the
/// alliance, is told on the rally's page that it cannot join the alliance's rally until the event ends, and no
/// formation opens.
TEST(SecondReadingPairJourney, AMemberWhoCameDuringTheKingdomsEventIsToldItCannotJoinTheRally) {
    // These are seconds: the event's start and end count from the beginning of a day, so it runs
    // from the first hour to the seventh.
    constexpr double kDay = 86400;
    constexpr double kEventStart = 3600;
    constexpr double kEventEnd = 7 * 3600;
    Journey leaderJourney;
    ASSERT_TRUE(leaderJourney.reachGame());
    SandboxProcess& sandbox = leaderJourney.sandbox;
    // The kingdom's clock moves into the hours of the day's event before the member's city is founded.
    const double intoDay = std::fmod(sandbox.advanceClock(0), kDay);
    // Outside the event, or in its last half hour, the clock goes on to two minutes after the next
    // start. From 30000 it moves by 3720 - 30000 + 86400 = 60120 and reaches 3720 of the next day;
    // from 1000 it moves by 2720 and stays in the same day. The added day keeps the first operand
    // of fmod positive, as fmod keeps its sign.
    if (intoDay < kEventStart || intoDay > kEventEnd - 1800)
        sandbox.advanceClock(std::fmod(kEventStart + 120 - intoDay + kDay, kDay));
    Journey memberJourney(sandbox);
    ASSERT_TRUE(memberJourney.reachGame());
    Journey rivalJourney(sandbox);
    ASSERT_TRUE(rivalJourney.reachGame());
    // Leaves the asked client active, and the next lines count on it: cityPlace() then gives the
    // rival's city.
    const auto idOf = [](Journey& journey) {
        journey.client.activate();
        return User::current()->id();
    };
    const std::int64_t rivalId = idOf(rivalJourney);
    const TileLocation rivalHome = cityPlace();

    leaderJourney.client.activate();
    Popup::CloseAll();
    closeAllNavDocuments();
    ASSERT_TRUE(foundAlliance(leaderJourney.client, leaderJourney.screen, "Wayfarers", "WAY"));
    memberJourney.client.activate();
    Popup::CloseAll();
    closeAllNavDocuments();
    ASSERT_TRUE(joinAllianceByTag(memberJourney.client, memberJourney.screen, "way"));

    // The leader's rally gathers on the rival's city; the kingdom's time stands while the member looks at it.
    setNewPlayerShield(sandbox, rivalId, false);
    sandbox.holdClock();
    leaderJourney.client.activate();
    // Both callbacks set answered, so a refusal ends the wait as well; refusal then tells the two
    // apart and stays empty when the war was declared.
    bool answered = false;
    std::string refusal;
    // The troops travel as a JSON text inside the parameters, here one soldier of the kind "1".
    NetController::GetInstance().netRequest({.controller = "alliancewar",
                                             .action = "declare_war",
                                             .params = {{"province_id", rivalHome.province_id},
                                                        {"chunk_id", rivalHome.chunk_id},
                                                        {"tile_id", rivalHome.tile_id},
                                                        {"troops", json::encode(Value{{"1", 1}})}},
                                             .callback = [&](const Value&) { answered = true; },
                                             ._onError =
                                                 [&](const NetError& failure) {
                                                     refusal = failure.error;
                                                     answered = true;
                                                 },
                                             ._noqueue = true,
                                             ._silent = true});
    ASSERT_TRUE(leaderJourney.client.runUntil([&] { return answered; }, kPatience));
    ASSERT_EQ(refusal, "");

    memberJourney.client.activate();
    TestClient& client = memberJourney.client;
    Screen& screen = memberJourney.screen;
    // The first rally of the list, or null when there is none. It is asked for again at each use,
    // so the last check reads the rally's present state.
    const auto rally = [] {
        const AllianceWarController::WarList wars = AllianceWarController::GetInstance().getAttackList();
        return wars.empty() ? nullptr : wars.front();
    };
    ASSERT_TRUE(client.runUntil([&] { return rally() != nullptr; }, kPatience)) << "the member hears of the rally";
    // The member's client must know both the rally and the event before the page is opened, so the
    // tap on join_rally meets a client that has the grounds for its refusal.
    ASSERT_TRUE(client.runUntil(
        [] { return bool(GameEvents::getFirstActiveEventByType(GameEvents::kEventTypeProvince)); }, kPatience))
        << "the kingdom's event runs";
    Popup::CloseAll();
    closeAllNavDocuments();
    UINavMenu::GetInstance().loadAllianceUI();
    ASSERT_TRUE(showsSoon(client, screen, "tab_wars"));
    screen.tap("tab_wars");
    // The row's id joins the alliance's id and the war's: alliance 7 and war 3 would give war_7_3.
    const std::string row = "war_" + std::to_string(rally()->getAllianceId()) + "_" + std::to_string(rally()->war_id());
    ASSERT_TRUE(client.runUntil([&] { return screen.isUncovered(row); }, kPatience));
    screen.tap(row);
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("alliance_war.rml"); }, kPatience));
    ASSERT_TRUE(client.runUntil([&] { return screen.isUncovered("join_rally"); }, kPatience));
    screen.tap("join_rally");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("error_popup.rml"); }, kPatience))
        << strings::join(screen.documents(), ", ");
    // The text is compared with the newcomer's own message, so a refusal for another reason fails
    // here.
    EXPECT_EQ(screen.text("description"), localize("alliancewar_cannot_rally_desc_beginner"));
    EXPECT_FALSE(screen.isOpen(FormationScene::kDocument)) << "no formation opens";
    EXPECT_TRUE(screen.isOpen("alliance_war.rml"));
    // The rally must still be gathering: a rally that had already marched would be another reason
    // why the member cannot join.
    EXPECT_TRUE(rally()->inRallyState()) << "the rally gathers on without the member";
}

/// The founder looks at a free tile's popup of the alliance's buildings while an officer of the alliance puts up a
/// banner on that tile: the open popup counts the banner among those placed.
TEST(SecondReadingPairJourney, TheTilesPopupOfAllianceBuildingsCountsABannerThatAnOfficerPutsUpMeanwhile) {
    Journey founderJourney;
    ASSERT_TRUE(founderJourney.reachGame());
    Journey officerJourney(founderJourney.sandbox);
    ASSERT_TRUE(officerJourney.reachGame());
    TestClient& client = founderJourney.client;
    Screen& screen = founderJourney.screen;
    // Sends one request as the given client and waits for its answer. It returns the kingdom's
    // error, or an empty text when the request went through, and leaves the asker active, which
    // the steps after a call have to reckon with.
    const auto ask = [](TestClient& asker, const std::string& controller, const std::string& action,
                        const Value& params) {
        asker.activate();
        bool answered = false;
        std::string refusal;
        NetController::GetInstance().netRequest({.controller = controller,
                                                 .action = action,
                                                 .params = params,
                                                 .callback = [&](const Value&) { answered = true; },
                                                 ._onError =
                                                     [&](const NetError& failure) {
                                                         refusal = failure.error;
                                                         answered = true;
                                                     },
                                                 ._noqueue = true,
                                                 ._silent = true});
        // EXPECT is used because a lambda that returns a value cannot hold an ASSERT, which
        // returns without one.
        EXPECT_TRUE(asker.runUntil([&] { return answered; }, kPatience)) << controller << "/" << action;
        return refusal;
    };
    officerJourney.client.activate();
    // The id is needed to raise the member's rank, and the home to keep the chosen tile clear of
    // the officer's city.
    const std::int64_t officerId = User::current()->id();
    const TileLocation officerHome = cityPlace();

    client.activate();
    Popup::CloseAll();
    closeAllNavDocuments();
    ASSERT_TRUE(foundAlliance(client, screen, "Wayfarers", "WAY"));
    officerJourney.client.activate();
    Popup::CloseAll();
    closeAllNavDocuments();
    ASSERT_TRUE(joinAllianceByTag(officerJourney.client, officerJourney.screen, "way"));
    // The founder makes the new member an officer, whose rank may place the alliance's buildings.
    ASSERT_EQ(ask(client, "alliance", "change_rank", {{"member_id", officerId}, {"rank", 4}}), "");
    // The founder's donation to the homesteads' research lets the alliance place one building of each kind.
    ASSERT_EQ(ask(client, "allianceresearch", "donate",
                  {{"research_id", StaticData::FetchByUID("research_a_homesteads")->id()}, {"uid", "cur_wood"}}),
              "");
    // The founder's client is still the active one after the last ask, so this waits for the
    // donation's effect to reach the founder.
    ASSERT_TRUE(client.runUntil([] { return TerritoryBuildingUtils::GetCategoryInfo("territory_hub").placeable > 0; },
                                kPatience));
    // Read once and used in both expected notes, so that between them just the count differs.
    const double limit = TerritoryBuildingUtils::GetCategoryInfo("territory_hub").limit;

    client.activate();
    Popup::CloseAll();
    closeAllNavDocuments();
    UINavMenu::GetInstance().loadWorldScene();
    ASSERT_TRUE(client.runUntil([] { return WorldScene::GetInstance() && City::current()->map(); }, kPatience));
    const TileLocation city = *City::current()->map();
    // The search is repeated until the chunks around the city hold a fitting tile; only then is
    // its result dereferenced on the next line.
    ASSERT_TRUE(client.runUntil([&] { return openTileNear(city, {officerHome}).has_value(); }, kPatience));
    const TileLocation looked = *openTileNear(city, {officerHome});
    const Ref<WorldScene> world = WorldScene::GetInstance();
    world->moveMapToTile(looked.province_id, looked.chunk_id, looked.tile_id);
    ASSERT_TRUE(client.runUntil(
        [&] { return bool(world->getWorldTileById(looked.province_id, looked.chunk_id, looked.tile_id)); }));
    client.advance(0.5);
    tapTile(client, *world->getWorldTileById(looked.province_id, looked.chunk_id, looked.tile_id));
    ASSERT_TRUE(showsSoon(client, screen, "territory_btn"));
    screen.tap("territory_btn");
    ASSERT_TRUE(showsSoon(client, screen, "kind_territory_banner/note"));
    // The note has to begin at 0, or the 1 expected later would not show that the popup changed.
    EXPECT_EQ(screen.text("kind_territory_banner/note"),
              localize("territory_build_allowance", {{"count", 0}, {"limit", limit}}));

    // The officer, from the kingdom's side, puts up the banner on the tile that the founder's popup shows.
    const std::string key = fmt::format("{}.{}.{}", looked.province_id, looked.chunk_id, looked.tile_id);
    // This makes the officer's client active while the founder's popup stays open in its own
    // client.
    ASSERT_EQ(ask(officerJourney.client, "allianceterritory", "build",
                  {{"tile_key", key}, {"building_uid", "territory_banner"}}),
              "");
    // The founder's client takes over again without a tap, so the new count must come through its
    // sync.
    client.activate();
    EXPECT_TRUE(client.runUntil(
        [&] {
            // The note is looked for at each try, since the popup may be redrawn while it takes in
            // the banner.
            return screen.find("kind_territory_banner/note") &&
                   screen.text("kind_territory_banner/note") ==
                       localize("territory_build_allowance", {{"count", 1}, {"limit", limit}});
        },
        kPatience))
        << "the founder's popup counts the officer's banner";
    EXPECT_TRUE(screen.isOpen("territory_build_popup.rml"));
}

} // namespace
} // namespace veldrane
