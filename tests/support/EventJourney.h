/*
 * Drives the kingdom event from a player's side: finds and strikes a creature, reads the
 * leaderboard, picks land on the world map, and reads the prize report out of the sandbox's
 * database. The helpers that wait do so by running the journey's client until a condition holds,
 * so they need a journey whose game is already up. A tile from findCreature is what strike
 * expects. Most failures come back as an empty or false answer for the caller to check, while
 * myPlace and leaveTheEventPages record a test failure themselves.
 */
#pragma once

#include "base/Json.h"
#include "base/Strings.h"
#include "framework/core/format/NumberFormatter.h"
#include "framework/data/Fields.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/data/StaticData.h"
#include "framework/data/User.h"
#include "framework/engine/Localizator.h"
#include "framework/engine/ZRGraphics.h"
#include "framework/net/NetController.h"
#include "framework/render/flying/FlyingObjectController.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "framework/ui/widgets/Popup.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/buildings/model/Building.h"
#include "game/city/City.h"
#include "game/city/Empire.h"
#include "game/events/GameEventSolo.h"
#include "game/events/GameEvents.h"
#include "game/events/GameEventsDetailsController.h"
#include "game/events/LeaderboardCategory.h"
#include "game/events/quests/EventQuest.h"
#include "game/events/quests/EventQuestGate.h"
#include "game/events/quests/EventQuestManager.h"
#include "game/events/quests/UserEventQuest.h"
#include "game/events/screens/EventScreens.h"
#include "game/items/EmpireInventory.h"
#include "game/social/mail/MailData.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldScene.h"
#include "game/world/commands/WorldRadialMenu.h"
#include "game/world/provinces/Province.h"
#include "game/world/provinces/teleport/TeleportMenuRenderer.h"
#include "platform/app/NotificationNames.h"
#include "platform/app/ServerTime.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/device/ExternalServices.h"
#include "platform/gfx/Window.h"
#include "platform/input/Input.h"
#include "platform/storage/SqlDatabase.h"
#include "support/Journey.h"
#include "support/Meetings.h"
#include "support/WorldTaps.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>

namespace veldrane {

/// The sandbox's kingdom event runs each day between these seconds of the day.
inline constexpr double kDay = 86400;

inline constexpr double kKingdomStart = 3600;

// The end is second 25200 of the day, so the event runs for 21600 seconds, a quarter of kDay.
inline constexpr double kKingdomEnd = 7 * 3600;

/// The first creature of the player's province that the server shows.
inline std::optional<Value> findCreature(Journey& journey) {
    std::optional<Value> found;
    Value chunks = Value::list();
    // One request asks for chunks 1 to 9 of province 1, so a creature anywhere else is not found.
    for (int chunk = 1; chunk <= 9; ++chunk)
        chunks.push({{"p", 1}, {"c", chunk}});
    // Kept apart from found, so that a reply without a creature ends the wait at once instead of
    // running it to its limit.
    bool answered = false;
    NetController::GetInstance().netRequest({.controller = "map",
                                             .action = "get_overlay_info",
                                             .params = {{"chunks", chunks}},
                                             .callback =
                                                 [&](const Value& reply) {
                                                     answered = true;
                                                     // The first tile that has overlay 3 and no
                                                     // death_time wins; the loops run on, but found is
                                                     // not overwritten.
                                                     for (const Value& chunk : reply["chunks"_k].items())
                                                         for (const Value& tile : chunk["tiles"_k].items())
                                                             if (!found && tile["overlay"_k].integer() == 3 &&
                                                                 !tile["death_time"_k].isPresent())
                                                                 found = tile;
                                                 },
                                             ._noqueue = true});
    // No answer and an answer without a creature both give nullopt.
    if (!journey.client.runUntil([&] { return answered; }))
        return std::nullopt;
    return found;
}

/// The player's march strikes the creature, which the sandbox settles at once.
inline bool strike(Journey& journey, const Value& creature) {
    // Set whatever the reply holds, so true tells that the reply came, not how the strike went.
    bool struck = false;
    NetController::GetInstance().netRequest({.controller = "march",
                                             .action = "attack_creature",
                                             .params = {{"province_id", creature["province_id"_k]},
                                                        {"chunk_id", creature["chunk_id"_k]},
                                                        {"tile_id", creature["tile_id"_k]}},
                                             .callback = [&](const Value&) { struck = true; }});
    return journey.client.runUntil([&] { return struck; });
}

/// With VELDRANE_SCREENSHOTS set, the screen goes into that folder.
inline void shoot(const std::string& name) {
    if (const char* folder = std::getenv("VELDRANE_SCREENSHOTS"))
        gfx::Window::GetInstance().saveScreenshot(std::string(folder) + "/" + name + ".png");
}

/// What the event's leaderboard shows of the player, once it has its answer.
inline std::pair<std::string, std::string> myPlace(Journey& journey, int eventId) {
    pushDocument(EventScreens::kLeaderboards, {{"event_id", eventId}});
    // The row element shows the loading text until the answer is in, so the wait ends when that
    // text changes. The element is looked up first, because the page may not be built yet. A
    // timeout is recorded, and the function still goes on to close the page.
    EXPECT_TRUE(journey.client.runUntil([&] {
        return journey.screen.find("no_rows") && journey.screen.text("no_rows") != localize("leaderboard_loading");
    }));
    journey.client.frames(3);
    shoot("event_leaderboard");
    // Read before popDocument, while the leaderboard is still the open page.
    std::pair<std::string, std::string> place{journey.screen.text("my_rank"), journey.screen.text("my_value")};
    popDocument();
    journey.client.frames(3);
    return place;
}

/// Opens the world map over a kingdom, by that tile, and taps the free tile of plain land nearest the middle of the
/// view, which opens its popup. Answers the tile, or an empty place when none showed.
inline TileLocation freeLandNear(Journey& journey, const TileLocation& around) {
    const auto onTheMap = [] {
        return WorldScene::GetInstance() && SceneManager::GetInstance().getActiveSceneName() == "Field";
    };
    // When the map is already up, the button is left alone and the wait below ends at once.
    if (!onTheMap())
        journey.screen.tap("nav_scene");
    if (!journey.client.runUntil(onTheMap))
        return {};
    WorldScene::OpenTo(around);
    // Searches afresh on each call, from the tiles the world holds and where the camera stands at
    // that moment, so it can be polled while the map fills. The answer is null while no tile fits.
    const auto nearest = [&around] {
        const Ref<WorldScene> world = WorldScene::GetInstance();
        const Vector3f middle = world->getCameraPosition();
        Ref<WorldMapTile> found;
        double best = 0;
        for (const auto& [id, tile] : world->getWorldTiles()) {
            // A tile must lie in the wanted province, carry nothing and be plain terrain. Only the
            // province of the given location is compared.
            const TileLocation place = tile->data.location();
            if (place.province_id != around.province_id ||
                WorldMapTileData::GetTileType(tile->data) != WorldMapTileData::Type::None ||
                world->controller->getTileTerrain(id).kind != WorldMapTile::kPlain)
                continue;
            const Vector3f at = tile->getWorldPosition();
            // The squared distance is enough for comparing: offsets of 3 and 4 give 25, which
            // beats 0 and 6 with 36. Height is left out.
            const double distance = (at.x - middle.x) * (at.x - middle.x) + (at.y - middle.y) * (at.y - middle.y);
            // The first fitting tile is taken whatever its distance, so the 0 that best starts
            // with is never compared. On a tie the earlier tile stays.
            if (!found || distance < best) {
                found = tile;
                best = distance;
            }
        }
        return found;
    };
    if (!journey.client.runUntil([&] { return bool(nearest()); }))
        return {};
    // No frame runs between the wait and this second search, so it finds a tile again.
    const Ref<WorldMapTile> tile = nearest();
    const TileLocation place = tile->data.location();
    // The map is centred on the tile and given half a second before the tap, and the popup gets a
    // second after it.
    WorldScene::GetInstance()->moveMapToTile(place);
    journey.client.advance(0.5);
    tapTile(journey.client, *tile);
    journey.client.advance(1);
    return place;
}

/// The same in the other team's kingdom.
inline TileLocation freeLandInTheRivalKingdom(Journey& journey) {
    // The search matches on the province alone, so the rest of this location only decides where
    // the map opens.
    return freeLandNear(journey, {2, 1, 120});
}

/// Back from the event pages to the city by the top bar's arrow, as a player goes.

inline void leaveTheEventPages(Journey& journey) {
    // Each press may uncover another page with its own arrow. The limit of six turns an arrow that
    // never goes away into the failed check below, which lists the open documents, rather than an
    // endless loop.
    for (int press = 0; press < 6 && journey.screen.isVisible("nav_back_btn"); ++press) {
        journey.screen.tap("nav_back_btn");
        journey.client.frames(3);
    }
    EXPECT_FALSE(journey.screen.isVisible("nav_back_btn")) << strings::join(journey.screen.documents(), ", ");
}

/// The payload of the newest report of event prizes in the player's reports, as the kingdom keeps it.
inline Value prizeReportPayload(SandboxProcess& sandbox, std::int64_t userId) {
    // Reads the sandbox's own database file, past the client. A database that does not open gives
    // the same empty value as a missing report.
    platform::SqlDatabase database(sandbox.databasePath());
    if (!database.open())
        return {};
    // A failed query counts as no rows.
    const auto rows = database.query("SELECT fields FROM shared_records WHERE class = 'mail'")
                          .value_or(std::vector<platform::SqlDatabase::Row>{});
    Value newest;
    for (const auto& row : rows) {
        // A row that does not decode becomes an empty value, which the title check then passes
        // over.
        const Value mail = json::decode(row.at(0).text()).value_or(Value());
        // Rows may come in any order, so the highest message_id decides: of 5, 9 and 7, the 5 is
        // kept first, 9 replaces it and 7 is skipped.
        if (mail["owner_id"].integer64() != userId || mail["preview"]["title"] != "gameevents_payout_report_subject" ||
            (newest.isPresent() && mail["message_id"].integer64() < newest["message_id"].integer64()))
            continue;
        newest = mail;
    }
    // The first attachment's payload is JSON held as text inside the mail's JSON, so it needs a
    // second decoding. Anything but text, or text that does not decode, gives an empty value.
    const Value payload = newest["attachments"].at(0)["payload"];
    return payload.isText() ? json::decode(payload.view()).value_or(Value()) : Value();
}

} // namespace veldrane
