#include "base/Json.h"
#include "framework/core/format/TimeFormatter.h"
#include "framework/data/User.h"
#include "framework/net/NetController.h"
#include "framework/net/NetSession.h"
#include "framework/scene/SceneManager.h"
#include "framework/ui/documents/DocumentController.h"
#include "game/city/City.h"
#include "game/military/marches/Army.h"
#include "game/military/marches/formation/FormationDocument.h"
#include "game/military/marches/formation/FormationScene.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldScene.h"
#include "game/world/controllers/WorldController.h"
#include "game/world/model/WorldMapLocation.h"
#include "game/world/tiles/EmpireTileExpansion.h"
#include "game/world/tiles/TileConstants.h"
#include "support/Journey.h"
#include "support/Meetings.h"
#include "support/WorldTaps.h"

#include <fmt/core.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace veldrane {
namespace {

constexpr double kPatience = 60;

/// One of the two players: its journey, its id and where its city stands.
struct Side {
    Journey& journey;
    std::int64_t id = 0;
    TileLocation home;
};

Side meet(Journey& journey) {
    journey.client.activate();
    return {journey, NetSession::GetCurrent().getUserId(), cityPlace()};
}

/// The tile of that place as the active client's world map holds it.
WorldMapTileData tileData(const TileLocation& at) {
    return WorldScene::GetInstance()->controller->getTileData(
        WorldMapLocation::IdFromParts(at.province_id, at.chunk_id, at.tile_id));
}

/// What the open formation shows as the march's time, in seconds, read back through the formatter that wrote it.
std::optional<int> shownMarchSeconds(const Screen& screen) {
    const std::string shown = screen.text("march_time");
    for (int seconds = 1; seconds <= 3600; ++seconds)
        if (TimeFormatter::FormatTimerShort(seconds) == shown)
            return seconds;
    return std::nullopt;
}

/// From the city's own menu on the world map, the formation of an attack on it, filled with every troop of the first
/// kind; answers the march time that it shows.
std::optional<int> openAttackOn(const Side& attacker, const TileLocation& city) {
    TestClient& client = attacker.journey.client;
    Screen& screen = attacker.journey.screen;
    WorldScene::GetInstance()->moveMapToTile(city.province_id, city.chunk_id, city.tile_id);
    client.advance(0.5);
    const Ref<WorldMapTile> tile =
        WorldScene::GetInstance()->getWorldTileById(city.province_id, city.chunk_id, city.tile_id);
    if (!tile) {
        ADD_FAILURE() << "the city's tile is not drawn";
        return std::nullopt;
    }
    tapTile(client, *tile);
    client.advance(1);
    tapRadialButton(client, "Attack");
    Ref<FormationDocument> formation;
    if (!client.runUntil(
            [&] {
                formation = DocumentController::Of<FormationDocument>(screen.document(FormationScene::kDocument));
                return formation && screen.find("slider_1");
            },
            kPatience)) {
        ADD_FAILURE() << "no formation over " << ::testing::PrintToString(screen.documents());
        return std::nullopt;
    }
    formation->allocate(1, City::current()->countForUnit(1));
    std::optional<int> shown;
    if (!client.runUntil([&] { return formation->allocated(1) > 0 && (shown = shownMarchSeconds(screen)); }, kPatience))
        ADD_FAILURE() << "the formation shows no march time: '" << screen.text("march_time") << "'";
    return shown;
}

/// A call of the player's own, past its screens, that must be answered without an error; answers the payload.
Value ask(TestClient& client, const std::string& controller, const std::string& action, const Value& params) {
    std::optional<Value> answer;
    NetController::GetInstance().netRequest({.controller = controller,
                                             .action = action,
                                             .params = params,
                                             .callback = [&](const Value& payload) { answer = payload; },
                                             ._onError =
                                                 [&](const NetError& failure) {
                                                     ADD_FAILURE()
                                                         << controller << "/" << action << ": " << failure.error;
                                                     answer = Value();
                                                 },
                                             ._noqueue = true,
                                             ._silent = true});
    EXPECT_TRUE(client.runUntil([&] { return answer.has_value(); }, kPatience)) << controller << "/" << action;
    return answer.value_or(Value());
}

/// The free open land nearest to the city on the player's own map, nearest first.
std::vector<TileLocation> freeLandAround(const TileLocation& city) {
    const Ref<WorldScene> world = WorldScene::GetInstance();
    const Ref<WorldMapTile> home = world->getWorldTileById(city.province_id, city.chunk_id, city.tile_id);
    std::vector<std::pair<double, TileLocation>> found;
    for (const auto& [id, tile] : world->getWorldTiles()) {
        const TileLocation place = tile->data.location();
        if (place.province_id != city.province_id ||
            WorldMapTileData::GetTileType(tile->data) != WorldMapTileData::Type::None || !takesBuildings(*tile))
            continue;
        const Vector3f from = home->getWorldPosition();
        const Vector3f to = tile->getWorldPosition();
        found.push_back({(to.x - from.x) * (to.x - from.x) + (to.y - from.y) * (to.y - from.y), place});
    }
    std::ranges::sort(found, {}, [](const auto& entry) { return entry.first; });
    std::vector<TileLocation> places;
    for (const auto& [distance, place] : found)
        places.push_back(place);
    return places;
}

bool carriesGuard(const WorldMapTileData& city) {
    return city.has("march_debuff_dynamic_bonuses"_k) && city.has("march_debuff_static_bonuses"_k);
}

/// A watch fort guards the city of its owner: another player's attack on that city takes longer by the fort's march
/// debuff, as the attacker's formation shows before the march goes and as the kingdom times the march.
TEST(WatchFortJourney, AWatchFortBesideACitySlowsTheMarchesThatComeToIt) {
    Journey ownerJourney;
    ASSERT_TRUE(ownerJourney.reachGame());
    // The owner leads an alliance of its own.
    ASSERT_TRUE(foundAlliance(ownerJourney.client, ownerJourney.screen, "Fort Keepers", "FKP"));
    for (int i = 0; i < 4 && ownerJourney.screen.isOpen("alliance.rml"); ++i) {
        ownerJourney.screen.pressBack();
        ownerJourney.client.advance(0.5);
    }
    Journey rivalJourney(ownerJourney.sandbox);
    ASSERT_TRUE(rivalJourney.reachGame());
    SandboxProcess& sandbox = ownerJourney.sandbox;
    const Side owner = meet(ownerJourney);
    const Side rival = meet(rivalJourney);
    setNewPlayerShield(sandbox, owner.id, false);

    // Without a fort the way to the owner's city takes its plain time.
    ASSERT_TRUE(seesCityOnTheMap(rival.journey, owner.home, owner.id));
    ASSERT_TRUE(mapShowsShield(rival.journey, owner.home, false));
    EXPECT_FALSE(carriesGuard(tileData(owner.home)));
    const std::optional<int> plain = openAttackOn(rival, owner.home);
    ASSERT_TRUE(plain);
    rival.journey.screen.pressBack();
    ASSERT_TRUE(rival.journey.client.runUntil([&] { return !rival.journey.screen.isOpen(FormationScene::kDocument); },
                                              kPatience));

    // The owner raises a watch fort on open land beside its city and finishes it.
    ASSERT_TRUE(seesCityOnTheMap(owner.journey, owner.home, owner.id));
    std::optional<int> fortId;
    TileLocation fortPlace;
    for (const TileLocation& place : freeLandAround(owner.home)) {
        fortPlace = place;
        std::optional<bool> built;
        NetController::GetInstance().netRequest(
            {.controller = "tile_expansion",
             .action = "build",
             .params = {{"tile_key", fmt::format("{}.{}.{}", place.province_id, place.chunk_id, place.tile_id)},
                        {"tile_expansion_uid", "te_watch_fort"}},
             .callback =
                 [&](const Value& payload) {
                     fortId = payload["empire_tile_expansion_id"_k].integer();
                     built = true;
                 },
             ._onError = [&](const NetError&) { built = false; },
             ._noqueue = true,
             ._silent = true});
        ASSERT_TRUE(owner.journey.client.runUntil([&] { return built.has_value(); }, kPatience));
        if (*built)
            break;
    }
    ASSERT_TRUE(fortId) << "no open land beside the city took the fort";
    // While it goes up it guards nothing yet.
    ASSERT_TRUE(owner.journey.client.runUntil(
        [&] {
            const Ref<EmpireTileExpansion> fort = EmpireTileExpansion::Get(std::to_string(*fortId));
            return fort && fort->isConstructing();
        },
        kPatience));
    EXPECT_FALSE(carriesGuard(tileData(owner.home)));
    ask(owner.journey.client, "speedup_inventory", "use_free_tile_expansion_speedup",
        {{"empire_tile_expansion_id", *fortId}});
    ASSERT_TRUE(owner.journey.client.runUntil(
        [&] {
            const Ref<EmpireTileExpansion> fort = EmpireTileExpansion::Get(std::to_string(*fortId));
            return fort && fort->getLevel() == 1 && !fort->isConstructing();
        },
        kPatience));

    // The rival's map hears that the city is guarded, and the march's time there grows by the fort's quarter.
    rival.journey.client.activate();
    ASSERT_TRUE(rival.journey.client.runUntil([&] { return carriesGuard(tileData(owner.home)); }, kPatience))
        << "the guarded city's tile carries the fort's march debuff";
    EXPECT_DOUBLE_EQ(
        Army::GetMarchTileDynamicDebuff(tileData(owner.home), WorldMapArmyGlobals::type::ATTACK, nullptr, false), 0.25);
    const std::optional<int> guarded = openAttackOn(rival, owner.home);
    ASSERT_TRUE(guarded);
    EXPECT_GT(*guarded, *plain);
    EXPECT_LE(std::abs(*guarded - *plain * 1.25), 1.5) << *plain << " s became " << *guarded << " s";
    rival.journey.screen.shoot("watch_fort_slowed_march");

    // Sent, the march takes as long as the formation said: the kingdom slows it by the same debuff.
    const double sentAt = sandbox.holdClock();
    rival.journey.screen.tap("send_btn");
    ASSERT_TRUE(rival.journey.client.runUntil(
        [&] {
            if (rival.journey.screen.isVisible("send_anyway_btn"))
                rival.journey.screen.tap("send_anyway_btn");
            return !Army::GetAll().empty();
        },
        kPatience));
    const Ref<Army> march = Army::GetAll().front();
    EXPECT_EQ(march->dest_time() - march->number("start_time"_k), *guarded);
    EXPECT_EQ(march->dest_time() - sentAt, *guarded);
    sandbox.holdClock(false);

    // A touch on the fort lights what it guards of its owner's, here the city of the fort's own alliance.
    owner.journey.client.activate();
    WorldScene::GetInstance()->moveMapToTile(fortPlace.province_id, fortPlace.chunk_id, fortPlace.tile_id);
    owner.journey.client.advance(0.5);
    const auto drawnAt = [](const TileLocation& at) {
        return WorldScene::GetInstance()->getWorldTileById(at.province_id, at.chunk_id, at.tile_id);
    };
    ASSERT_TRUE(owner.journey.client.runUntil(
        [&] {
            return drawnAt(owner.home) && drawnAt(fortPlace) &&
                   drawnAt(fortPlace)->objects.contains("expansion.renderBuilding") &&
                   drawnAt(owner.home)->data.alliance_id() > 0;
        },
        kPatience))
        << "the fort and the alliance's city are drawn";
    ASSERT_NE(drawnAt(owner.home)->tint, TileConstants::kColorGold);
    tapTile(owner.journey.client, *drawnAt(fortPlace));
    EXPECT_TRUE(owner.journey.client.runUntil([&] { return drawnAt(owner.home)->tint == TileConstants::kColorGold; },
                                              kPatience))
        << "the owner's city beside the fort is guarded";
    owner.journey.screen.shoot("watch_fort_guards_alliance_city");
}

} // namespace
} // namespace veldrane
