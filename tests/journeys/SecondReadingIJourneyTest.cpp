/*
 * Plays two clients in one sandbox to check what the map shows of an ally's camp. The second
 * player joins the first one's alliance and sends one soldier out to camp on free land, and the
 * held clock is then moved past the arrival. The first client becomes active again, taps the
 * camp's tile and follows Info to the public profile. Lookups such as User::current() and
 * WorldScene::GetInstance() answer for the active client, so the calls of activate() decide whose
 * world a step reads.
 */
#include "framework/data/User.h"
#include "framework/engine/Localizator.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "game/city/Empire.h"
#include "game/military/marches/Army.h"
#include "game/military/marches/WorldMapArmyGlobals.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldScene.h"
#include "game/world/controllers/WorldController.h"
#include "game/world/model/WorldMapObjects.h"
#include "game/world/tiles/TileConstants.h"
#include "platform/app/ServerTime.h"
#include "support/Journey.h"
#include "support/Meetings.h"
#include "support/WorldTaps.h"

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

namespace veldrane {
namespace {

/// An ally's camp on the map is no target: its only choice is Info, which opens the public profile of the member who
/// camps there.
TEST(SecondReadingIJourney, AnAllysCampOnTheMapOpensItsOwnersProfile) {
    Journey first;
    ASSERT_TRUE(first.reachGame());
    Journey second(first.sandbox);
    ASSERT_TRUE(second.reachGame());
    // Read while the second client is still the active one, so these are the member's: the
    // founder's view is compared with this id and name at the end.
    const std::int64_t camper = User::current()->id();
    const std::string camperName = Empire::current()->getName();
    const TileLocation home = cityPlace();
    ASSERT_TRUE(seesCityOnTheMap(second, home, camper));
    ASSERT_TRUE(seesCityOnTheMap(first, home, camper));
    ASSERT_TRUE(foundAlliance(first.client, first.screen, "Campers", "CMP"));
    closeAllNavDocuments();
    second.client.activate();
    ASSERT_TRUE(joinAllianceByTag(second.client, second.screen, "cmp"));
    closeAllNavDocuments();

    // The member camps one soldier on the open land nearest its city.
    first.sandbox.holdClock();
    Ref<WorldMapTile> ground;
    double nearest = 0;
    const Vector3f middle = WorldScene::GetInstance()->getCameraPosition();
    for (const auto& [id, tile] : WorldScene::GetInstance()->getWorldTiles()) {
        const Vector3f place = tile->getWorldPosition();
        // The square of the distance is enough to compare tiles: offsets of 3 and 4 give 25. The
        // first fitting tile is taken whatever its distance, since ground is still empty then, so
        // nearest may start at 0.
        const double away = (place.x - middle.x) * (place.x - middle.x) + (place.y - middle.y) * (place.y - middle.y);
        if (WorldMapTileData::GetTileType(tile->data) == WorldMapTileData::Type::None && takesBuildings(*tile) &&
            (!ground || away < nearest)) {
            ground = tile;
            nearest = away;
        }
    }
    ASSERT_TRUE(ground);
    const TileLocation campsite = ground->data.location();
    // Searches the marches again at each call, so the waits below see the record as it then is;
    // the result is empty until the camp's march has come.
    const auto camp = [] {
        for (const Ref<Army>& march : Army::GetAll())
            if (march->type() == WorldMapArmyGlobals::type::ENCAMP)
                return march;
        return Ref<Army>();
    };
    WorldScene::GetInstance()->controller->requestMarch(
        {.tile = ground->data, .army_type = std::string(WorldMapArmyGlobals::type::ENCAMP), .troops = {{"1", 1}}});
    ASSERT_TRUE(second.client.runUntil([&] { return bool(camp()); }));
    // The held clock would keep the soldier on the road, so it is moved past the arrival time.
    first.sandbox.advanceClockPast(camp()->dest_time());
    ASSERT_TRUE(second.client.runUntil([&] { return camp()->isEncampment(); }));

    // The founder finds the camp beside the member's city and asks who holds it.
    first.client.activate();
    const auto tileAt = [&] {
        return WorldScene::GetInstance()->getWorldTileById(campsite.province_id, campsite.chunk_id, campsite.tile_id);
    };
    WorldScene::GetInstance()->moveMapToTile(campsite.province_id, campsite.chunk_id, campsite.tile_id);
    // Both the army overlay and its owner are asked for, so another player's army on that tile
    // would not end the wait.
    ASSERT_TRUE(first.client.runUntil([&] {
        const Ref<WorldMapTile> tile = tileAt();
        return tile && tile->data.overlay() == WorldMapTileObject::kObjectArmy && tile->data.user_id() == camper;
    })) << "the founder sees the member's camp";
    first.client.advance(0.5);
    tapTile(first.client, *tileAt());
    first.client.advance(1);
    ASSERT_NO_FATAL_FAILURE(tapRadialButton(first.client, localize("radial_info")));
    ASSERT_TRUE(first.client.runUntil([&] { return first.screen.isOpen("profile_public.rml"); }));
    ASSERT_TRUE(first.client.runUntil([&] { return first.screen.text("player_name") == camperName; }))
        << first.screen.text("player_name");
    EXPECT_EQ(first.screen.text("alliance_name"), "[CMP] Campers");
}

} // namespace
} // namespace veldrane
