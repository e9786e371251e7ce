#pragma once

#include "base/Json.h"
#include "base/Strings.h"
#include "framework/chat/ChatConnection.h"
#include "framework/chat/ChatRoom.h"
#include "framework/data/User.h"
#include "framework/engine/Localizator.h"
#include "framework/net/NetController.h"
#include "framework/net/NetSession.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/widgets/Popup.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/alliance/AllianceController.h"
#include "game/city/City.h"
#include "game/city/Empire.h"
#include "game/city/empire/ActionCount.h"
#include "game/hud/UINavMenu.h"
#include "game/military/marches/Army.h"
#include "game/social/chat/ChatConstants.h"
#include "game/social/chat/ChatController.h"
#include "game/social/chat/ChatRMLInterface.h"
#include "game/social/chat/rows/UlvMsgCellData.h"
#include "game/social/chat/screens/ChatScene.h"
#include "game/social/mail/MailMessage.h"
#include "game/social/mail/compose/MailCompose.h"
#include "game/world/WorldCoordinates.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldMapTileData.h"
#include "game/world/WorldScene.h"
#include "game/world/WorldUtils.h"
#include "game/world/controllers/WorldController.h"
#include "platform/app/Process.h"
#include "platform/app/ServerTime.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/gfx/Window.h"
#include "platform/input/Input.h"
#include "platform/storage/Files.h"
#include "platform/storage/SqlDatabase.h"
#include "support/Journey.h"
#include "support/Meetings.h"
#include "support/TemporaryDirectory.h"
#include "support/WorldTaps.h"
#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <spawn.h>
#include <sys/wait.h>

namespace veldrane {

inline constexpr double kPatience = 60;

inline ChatController& chatController() {
    return ChatController::GetInstance();
}

/// The extra badge of the alliance's room, or -1 while the chat has none.
inline int allianceRoomBadge() {
    for (const auto& [jid, room] : chatController().rooms)
        if (room.roomType == ChatConstants::CHAT_ROOM_TYPE_ALLIANCE)
            return room.extra_badge_count;
    return -1;
}

/// With VELDRANE_SCREENSHOTS set, the screen goes into that folder.
inline void shoot(const std::string& name) {
    if (const char* folder = std::getenv("VELDRANE_SCREENSHOTS"))
        gfx::Window::GetInstance().saveScreenshot(std::string(folder) + "/" + name + ".png");
}

/// The first row of the open room whose body begins so.
inline Ref<UlvMsgCellData> rowStarting(std::string_view tab, std::string_view start) {
    const Ref<ChatRMLInterface> shown = g_rmlInterfaceManager().getInterface(tab);
    if (!shown)
        return {};
    for (const Ref<UlvMsgCellData>& row : shown->g_msg_cells)
        if (row->msg_body.starts_with(start))
            return row;
    return {};
}

/// The first row of the open room that shows a shared report as one: its poster's words, after the battle's outcome
/// once the report has told it.
inline Ref<UlvMsgCellData> sharedReportRow(std::string_view tab) {
    const Ref<ChatRMLInterface> shown = g_rmlInterfaceManager().getInterface(tab);
    if (!shown)
        return {};
    for (const Ref<UlvMsgCellData>& row : shown->g_msg_cells)
        if (row->msg_body.find("Shared a report") != std::string::npos)
            return row;
    return {};
}

/// Opens the action menu of a row and taps the option with that text; false when the menu has none.
inline bool chooseOption(TestClient& client, Screen& screen, const Ref<UlvMsgCellData>& row, std::string_view option) {
    if (!row || !client.runUntil([&] { return screen.find(row->onclickId) != nullptr; }, kPatience))
        return false;
    screen.tap(row->onclickId);
    if (!client.runUntil([&] { return screen.isOpen("chat_admin_menu.rml"); }, kPatience))
        return false;
    for (int index = 0; auto element = screen.find("option_" + std::to_string(index)); ++index)
        if (element->GetInnerText() == option) {
            screen.tap(element);
            return true;
        }
    Popup::CloseAll();
    return false;
}

/// Whether the menu of a row offers that option; the menu is closed again.
inline bool offers(TestClient& client, Screen& screen, const Ref<UlvMsgCellData>& row, std::string_view option) {
    if (!row || !client.runUntil([&] { return screen.find(row->onclickId) != nullptr; }, kPatience))
        return false;
    screen.tap(row->onclickId);
    if (!client.runUntil([&] { return screen.isOpen("chat_admin_menu.rml"); }, kPatience))
        return false;
    bool found = false;
    for (int index = 0; auto element = screen.find("option_" + std::to_string(index)); ++index)
        found = found || element->GetInnerText() == option;
    Popup::CloseAll();
    client.frames(2);
    return found;
}

/// Sends a request and waits for the kingdom's answer, whatever its shape: an empty answer is an answer too. A refusal
/// fails the test. The answer is kept apart from the caller's frame, since a late one may come after the wait gave up.
inline Value ask(TestClient& client, const std::string& controller, const std::string& action, Value params) {
    struct Answer {
        bool came = false;
        Value data;
        std::optional<std::string> refusal;
    };
    const auto answer = std::make_shared<Answer>();
    NetController::GetInstance().netRequest({.controller = controller,
                                             .action = action,
                                             .params = std::move(params),
                                             .callback =
                                                 [answer](const Value& data) {
                                                     answer->came = true;
                                                     answer->data = data;
                                                 },
                                             ._onError =
                                                 [answer](const NetError& error) {
                                                     answer->came = true;
                                                     answer->refusal = error.error;
                                                 }});
    EXPECT_TRUE(client.runUntil([&] { return answer->came; }, kPatience)) << controller << "/" << action;
    EXPECT_FALSE(answer->refusal) << controller << "/" << action << " was refused: " << answer->refusal.value_or("");
    return answer->data;
}

/// The empty tile nearest the middle of the map that takes buildings: one whose tap opens the empty land's popup.
inline Ref<WorldMapTile> openLandNearTheMiddle() {
    const Ref<WorldScene> world = WorldScene::GetInstance();
    if (!world)
        return {};
    const Vector3f middle = world->getCameraPosition();
    Ref<WorldMapTile> nearest;
    double best = 0;
    for (const auto& [id, tile] : world->getWorldTiles()) {
        if (WorldMapTileData::GetTileType(tile->data) != WorldMapTileData::Type::None ||
            tile->data.overlay() != WorldMapTileObject::kObjectNone || !takesBuildings(*tile))
            continue;
        const Vector3f place = tile->getWorldPosition();
        const double distance =
            (place.x - middle.x) * (place.x - middle.x) + (place.y - middle.y) * (place.y - middle.y);
        if (!nearest || distance < best) {
            nearest = tile;
            best = distance;
        }
    }
    return nearest;
}

/// Taps the tile on the map and its popup's share button, and waits for the ways to share it.
inline bool openShareOfTile(TestClient& client, Screen& screen, const Ref<WorldMapTile>& tile) {
    const TileLocation place = tile->data.location();
    WorldScene::GetInstance()->moveMapToTile(place.province_id, place.chunk_id, place.tile_id);
    client.advance(0.5);
    tapTile(client, *tile);
    if (!client.runUntil([&] { return screen.isOpen("v_world_tile_popup.rml"); }, kPatience)) {
        ADD_FAILURE() << "no tile popup over " << strings::join(screen.documents(), ", ");
        return false;
    }
    screen.shoot("share_tile_popup");
    screen.tap("share_btn");
    const bool shown = client.runUntil([&] { return screen.isOpen("msg_popup.rml"); }, kPatience);
    EXPECT_TRUE(shown) << "no way to share over " << strings::join(screen.documents(), ", ");
    return shown;
}

} // namespace veldrane
