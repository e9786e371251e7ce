/*
 * Drives the game's own screens by taps and typing, then polls client state until the outcome
 * shows or patience runs out. A typical helper opens a page through the HUD, waits for an element
 * or document, types, taps, and waits again on a controller, the scene manager or the map's tiles
 * rather than on the tap itself. State lives in the game's singletons, so each call acts on
 * whichever page, mailbox or tab an earlier call left open. The mail lookups therefore need an
 * open mailbox, and the raid needs the world scene to exist already.
 */
#include "support/Meetings.h"

#include "base/Strings.h"

#include "framework/chat/ChatConnection.h"
#include "framework/chat/ChatRoom.h"
#include "framework/net/NetController.h"
#include "framework/scene/SceneManager.h"
#include "framework/ui/documents/DocumentController.h"
#include "game/alliance/AllianceController.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/city/City.h"
#include "game/hud/UINavMenu.h"
#include "game/military/marches/Army.h"
#include "game/military/marches/FormationScreen.h"
#include "game/military/marches/WorldMapArmyGlobals.h"
#include "game/military/marches/formation/FormationDocument.h"
#include "game/military/marches/formation/FormationScene.h"
#include "game/social/chat/ChatController.h"
#include "game/social/chat/ChatRMLInterface.h"
#include "game/social/chat/rows/UlvMsgCellData.h"
#include "game/social/chat/screens/ChatScene.h"
#include "game/social/mail/MailData.h"
#include "game/social/mail/MailMessage.h"
#include "game/social/mail/compose/MailCompose.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldMapTileData.h"
#include "game/world/WorldScene.h"
#include "game/world/controllers/WorldController.h"
#include "platform/app/ServerTime.h"
#include "support/Journey.h"

#include <gtest/gtest.h>

#include <memory>

namespace veldrane {
namespace {

// Seconds that a single wait may take, not a whole helper. openReport makes three such waits in a
// row, counting the one in openInbox, so it may spend up to 180 before it gives up.
constexpr double kPatience = 60;

ChatController& chats() {
    return ChatController::GetInstance();
}

} // namespace

// An element that no document holds yet only keeps the wait going: the lookup comes first, and
// visibility is asked once it is found.
bool showsSoon(TestClient& client, const Screen& screen, const std::string& id) {
    return client.runUntil([&] { return screen.find(id) && screen.isVisible(id); }, kPatience);
}

// Needs a current city whose map place is already known, since both are dereferenced unchecked.
TileLocation cityPlace() {
    const auto map = City::current()->map();
    return {map->province_id, map->chunk_id, map->tile_id};
}

bool seesCityOnTheMap(Journey& journey, const TileLocation& place, std::int64_t owner) {
    journey.client.activate();
    // Both halves are needed: the scene object must exist, and it must also be the scene that is
    // active.
    const auto onTheMap = [] {
        return WorldScene::GetInstance() && SceneManager::GetInstance().getActiveSceneName() == "Field";
    };
    if (!onTheMap())
        journey.screen.tap("nav_scene");
    if (!journey.client.runUntil(onTheMap, kPatience))
        return false;
    // The player looks over there.
    WorldScene::OpenTo(place);
    return journey.client.runUntil(
        [&] {
            // The tile is looked up anew on each poll, because it may not be drawn, or may not yet
            // carry its owner, when the map first turns there.
            const Ref<WorldMapTile> tile =
                WorldScene::GetInstance()->getWorldTileById(place.province_id, place.chunk_id, place.tile_id);
            return onTheMap() && tile && tile->data.user_id() == owner;
        },
        kPatience);
}

// Success is read from the alliance controller's tag, not from the page, so it means that the
// client holds the new alliance. On failure the open documents are named in the test's output.
bool foundAlliance(TestClient& client, Screen& screen, const std::string& name, const std::string& tag) {
    UINavMenu::GetInstance().loadAllianceUI();
    if (!showsSoon(client, screen, "create_btn"))
        return false;
    screen.type("name_field", name);
    screen.type("tag_field", tag);
    screen.tap("create_btn");
    // A tap that a loaded machine let fall while the page was still settling leaves the page as it was with nothing
    // asked: the player taps again, once no answer is awaited.
    double lastTap = serverTime();
    const bool founded = client.runUntil(
        [&] {
            if (AllianceController::GetInstance().getTag() == tag)
                return true;
            // All three conditions guard against founding twice: nothing is awaited, more than
            // five seconds have passed since the last tap, and the button still shows. With a tap
            // at 100, a poll at 105 holds back and one at 105.1 may tap again. The timer then
            // restarts from that tap.
            if (NetController::GetInstance().pendingCount() == 0 && serverTime() - lastTap > 5 &&
                screen.isVisible("create_btn")) {
                screen.tap("create_btn");
                lastTap = serverTime();
            }
            return false;
        },
        kPatience);
    if (!founded)
        ADD_FAILURE() << "No alliance " << tag << " over " << strings::join(screen.documents(), ", ");
    return founded;
}

// Any alliance at all ends the wait; the tag is only typed, never compared with the one joined.
bool joinAllianceByTag(TestClient& client, Screen& screen, const std::string& tag) {
    UINavMenu::GetInstance().loadAllianceUI();
    if (!showsSoon(client, screen, "join_button"))
        return false;
    screen.type("join_tag", tag);
    screen.tap("join_button");
    return client.runUntil([] { return AllianceController::GetInstance().hasAlliance(); }, kPatience);
}

bool openChatTab(TestClient& client, Screen& screen, const std::string& tab) {
    // The base tab's jid stays empty until the chat has its rooms, so the scene is not opened
    // before that.
    if (!client.runUntil([] { return !chats().baseTabJid().empty(); }, kPatience))
        return false;
    ChatScene::Open(tab);
    return client.runUntil(
        [&] { return SceneManager::GetInstance().getActiveSceneName() == "Chat" && screen.isOpen("chat_room.rml"); },
        kPatience);
}

// Runs a single frame and does not wait for delivery. To learn whether the message arrived, poll
// chatRowSaying or allianceRoomHas.
void say(TestClient& client, Screen& screen, std::string_view text) {
    screen.type("input", text);
    screen.tap("send_button");
    client.frame();
}

// The body must match exactly, and the first matching row wins. A tab without an interface gives
// the same empty result as a tab without the message, so this can be polled while the tab is still
// coming up.
Ref<UlvMsgCellData> chatRowSaying(std::string_view tab, std::string_view body) {
    const Ref<ChatRMLInterface> shown = g_rmlInterfaceManager().getInterface(tab);
    if (!shown)
        return {};
    for (const Ref<UlvMsgCellData>& row : shown->g_msg_cells)
        if (row->msg_body == body)
            return row;
    return {};
}

// Reads the messages of the room's source, not the rows on screen, so it needs no open chat tab. A
// room or source that is not there yet counts as not having the message.
bool allianceRoomHas(std::string_view body) {
    const ChatRoom* room = chats().getRoomByJid(chats().allianceTabJid());
    if (!room || !room->source)
        return false;
    for (const chat::ChatMessage& message : room->source->messages())
        if (message.body == body)
            return true;
    return false;
}

bool openInbox(TestClient& client) {
    UINavMenu::GetInstance().loadMail();
    MailData& mail = MailData::GetInstance();
    // Loaded alone is not enough: a mailbox may be loaded and still be working on a request.
    return client.runUntil([&] { return mail.isMailboxLoaded() && !mail.isMailboxWorking(); }, kPatience);
}

bool writeLetter(TestClient& client, Screen& screen, const std::string& to, const std::string& subject,
                 std::string_view body) {
    screen.tap("compose_button");
    if (!client.runUntil([&] { return screen.isOpen("mail_compose.rml"); }, kPatience))
        return false;
    client.advance(0.3);
    screen.type("to_field", to);
    screen.type("subject_field", subject);
    screen.type("body_field", body);
    MailCompose& compose = MailCompose::GetInstance();
    // The send button is tapped only after the form is valid and the block check has come back.
    // The page closing afterwards is what counts as sent.
    if (!client.runUntil([&] { return compose.valid && compose.block_checked(); }, kPatience))
        return false;
    screen.tap("send_button");
    return client.runUntil([&] { return !screen.isOpen("mail_compose.rml"); }, kPatience);
}

bool openReport(TestClient& client, Screen& screen, std::string_view rowText, const std::string& document) {
    if (!openInbox(client)) {
        ADD_FAILURE() << "no mail screen";
        return false;
    }
    screen.tap("reports");
    MailData& mail = MailData::GetInstance();
    // Finds the row afresh on each call, among visible cells only, and matches any part of its
    // text. The tap below calls it again instead of keeping an element from an earlier poll.
    const auto row = [&]() -> Ref<rml::Element> {
        for (const Ref<rml::Element>& cell : screen.visibleWithClass("email_cell"))
            if (cell->GetInnerText().find(rowText) != std::string::npos)
                return cell;
        return nullptr;
    };
    const bool listed = client.runUntil(
        [&] {
            // The name is checked because the inbox, just loaded and idle, would meet the other
            // conditions right after the tap on reports.
            return mail.getMailboxName() == "reports" && mail.isMailboxLoaded() && !mail.isMailboxWorking() && row();
        },
        kPatience);
    if (!listed) {
        std::string rows;
        for (const Ref<rml::Element>& cell : screen.visibleWithClass("email_cell"))
            rows += "\n  " + cell->GetInnerText();
        ADD_FAILURE() << "no report reading \"" << rowText << "\" among:" << rows;
        return false;
    }
    screen.tap(row());
    if (!client.runUntil([&] { return screen.isOpen(document); }, kPatience)) {
        ADD_FAILURE() << document << " did not open over " << strings::join(screen.documents(), ", ");
        return false;
    }
    client.advance(0.5);
    return true;
}

// Messages are numbered from 1, so index 1 is the top row; an empty mailbox gives nullopt.
std::optional<MailMessage> newestMail() {
    MailData& mail = MailData::GetInstance();
    return mail.getMessageCount() > 0 ? mail.getMessageByIndex(1) : std::nullopt;
}

std::optional<MailMessage> mailSubjected(std::string_view subject) {
    MailData& mail = MailData::GetInstance();
    // The loop runs from 1 up to and including the count, and passes over a row that yields no
    // message.
    for (int row = 1; row <= mail.getMessageCount(); ++row)
        if (std::optional<MailMessage> message = mail.getMessageByIndex(row); message && message->subject == subject)
            return message;
    return std::nullopt;
}

// Lifted, the first start lies 604,800 seconds before now; restored, it is exactly now. The same
// flag switches the bots, so the two cannot drift apart.
void setNewPlayerShield(SandboxProcess& sandbox, std::int64_t userId, bool shielded) {
    // The shield lasts the first three days; a week back is well past it.
    constexpr double kWeek = 7 * 24 * 3600;
    const std::string key = std::to_string(userId);
    sandbox.kingdom({{"bots_act_on_players", shielded}});
    sandbox.setRecords(userId, {{"user", {{key, {{"install_ts", serverTime() - (shielded ? 0 : kWeek)}}}}}});
}

bool mapShowsShield(Journey& observer, const TileLocation& city, bool shielded) {
    observer.client.activate();
    const auto onTheMap = [] {
        return WorldScene::GetInstance() && SceneManager::GetInstance().getActiveSceneName() == "Field";
    };
    const auto tile = [&]() -> Ref<WorldMapTile> {
        const Ref<WorldScene> world = WorldScene::GetInstance();
        if (!world)
            return nullptr;
        const Ref<WorldMapTile> found = world->getWorldTileById(city.province_id, city.chunk_id, city.tile_id);
        // A tile whose data has not come yet shows no shield either: only a city's own tile tells.
        return found && found->data.overlay() == WorldMapTileObject::kObjectCity ? found : nullptr;
    };
    // Navigation is skipped when the city's tile is already drawn, which leaves the observer's
    // view where it is.
    if (!onTheMap() || !tile()) {
        if (!onTheMap())
            observer.screen.tap("nav_scene");
        if (!observer.client.runUntil(onTheMap, kPatience))
            return false;
        WorldScene::OpenTo(city);
    }
    return observer.client.runUntil(
        [&] {
            const Ref<WorldMapTile> shown = tile();
            // The presence of the field decides, not its value. For a bare city the test reads
            // false == false and passes, while a tile that is missing or not a city keeps the wait
            // going.
            return onTheMap() && shown && shown->data.has("truce_type"_k) == shielded;
        },
        kPatience);
}

// Returns 0 at whichever stage fails, and does not wait for the march to appear; followsAMarch
// does that.
double sendRaidFromTheFormation(Journey& journey, const TileLocation& target) {
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    const Ref<WorldScene> world = WorldScene::GetInstance();
    if (!world)
        return 0;
    const WorldMapTileData tile = world->getController()->getTileData(
        WorldMapLocation::IdFromParts(target.province_id, target.chunk_id, target.tile_id));
    FormationScreen::Open(tile, WorldMapArmyGlobals::type::ATTACK);
    if (!client.runUntil([&] { return screen.isOpen(FormationScene::kDocument); }, kPatience))
        return 0;
    const Ref<FormationDocument> formation =
        DocumentController::Of<FormationDocument>(screen.document(FormationScene::kDocument));
    if (!formation)
        return 0;
    formation->allocate(1, City::current()->countForUnit(1));
    // Read back from the formation, since it may accept fewer troops than asked, and read before
    // the tap that sends them away.
    const double sent = formation->allocated(1);
    if (!(sent > 0))
        return 0;
    screen.tap("send_btn");
    // The hero stays at home: the player is asked, and sends anyway.
    if (!client.runUntil([&] { return screen.isOpen("no_hero_warning_popup.rml"); }, kPatience))
        return 0;
    screen.tap("send_anyway_btn");
    return sent;
}

bool followsAMarch(TestClient& client) {
    return client.runUntil(
        [] {
            const Ref<WorldScene> shown = WorldScene::GetInstance();
            // A followed key alone does not suffice; the client must also hold at least one army.
            return SceneManager::GetInstance().getActiveSceneName() == "Field" && shown &&
                   !shown->follow_army_key.empty() && !Army::GetAll().empty();
        },
        kPatience);
}

// Tries idle buildings one after another, each with its own full wait, and stops at the first
// whose work begins.
int startUpgrade(TestClient& client) {
    for (const Ref<SyncedBuilding>& building : SyncedBuilding::GetAll()) {
        if (!building->isIdle() || building->isInProgress())
            continue;
        const int slot = building->slot();
        // A building that the kingdom will not upgrade yet is refused at once; the next one is tried then. The
        // refusals of this search are its own, and put up no error before the player.
        const auto refused = std::make_shared<bool>(false);
        NetController::GetInstance().netRequest({.controller = "city",
                                                 .action = "upgrade",
                                                 .params = {{"slot_id", slot}},
                                                 ._onError = [refused](const NetError&) { *refused = true; },
                                                 ._silent = true});
        // The wait ends on either outcome, so the flag is checked again to tell a refusal from a
        // start.
        if (client.runUntil([&] { return *refused || building->isInProgress(); }, kPatience) && !*refused)
            return slot;
    }
    return 0;
}

} // namespace veldrane
