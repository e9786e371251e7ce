#include "sandbox/ContentServer.h"
#include "sandbox/chat/ChatServer.h"
#include "sandbox/game/Kingdom.h"
#include "sandbox/game/Player.h"
#include "sandbox/rules/ActionCounts.h"
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/Alliances.h"
#include "sandbox/rules/CityRules.h"
#include "sandbox/rules/Quotas.h"
#include "sandbox/rules/TextBounds.h"

#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <set>

namespace veldrane::sandbox {
namespace {

constexpr int kLeaderRank = 5;
/// Members of this rank and above run the alliance's room with its leader.
constexpr int kOfficerRank = 4;
/// How often the rooms are made again from the kingdom, in seconds of server time.
constexpr double kRoomsInterval = 2;

constexpr std::array kBotLines = {
    "Anyone up for a rally on the northern ruins?",
    "Our walls hold. Send scouts before you march.",
    "Good hunting, everyone.",
    "Who needs stone? I have plenty to trade.",
    "The quarry by the river is free again.",
    "Remember to donate to the alliance research today.",
    "Shields up tonight, a large army was seen nearby.",
    "Welcome to the newcomers!",
};

std::string provinceRoomName(const Value& provinceId) {
    return "province." + provinceId.text();
}

std::string allianceRoomName(const Value& allianceId) {
    return "alliance." + allianceId.text();
}

std::string groupRoomName(const Value& groupId) {
    return "alliance_group." + groupId.text();
}

int provinceOf(Player& player) {
    return player.record("city", kCityKey)["map"]["province_id"].integer();
}

/// How often a global announcement goes out, in seconds of server time.
constexpr double kAnnouncementInterval = 1800;

/// The letter by which a chat line shows the icon of a ruler of that title's category, or none for a title that
/// rules nothing.
std::optional<char> rulerLetterOf(const Value& title) {
    if (!title["ruler"].truthy())
        return std::nullopt;
    std::string category = title["category"].text();
    if (category.ends_with("_protected"))
        category.resize(category.size() - std::string_view("_protected").size());
    if (category == "normal" || category == "treasure_kingdom")
        return 'K';
    if (category == "outlander")
        return 'C';
    if (category == "super_empire")
        return 'E';
    if (category == "super_regional_empire")
        return 'D';
    return std::nullopt;
}

/// The titles that the player holds as the ruler of the realm's provinces, as chat lines carry them ("118:1|401:7"),
/// and the letters of the ruler icons that they earn.
struct RulerTitles {
    std::string titles;
    std::string icons;
};

RulerTitles rulerTitlesOf(Kingdom& kingdom, ContentServer& content, const Player& player) {
    RulerTitles held;
    for (const auto& [province, ruler] : kingdom.record("realm", "rulers").fields()) {
        if (!ruler.isTable() || ruler["king_user_id"].integer() != player.id() || ruler["title_id"].integer() <= 0)
            continue;
        const Value titleId = ruler["title_id"];
        held.titles += (held.titles.empty() ? "" : "|") + titleId.text() + ":" + std::string(province);
        for (const Value& title : content.sheet("WonderBuff").items())
            if (title["id"].integer() == titleId.integer())
                if (const std::optional<char> letter = rulerLetterOf(title);
                    letter && held.icons.find(*letter) == std::string::npos)
                    held.icons += *letter;
    }
    return held;
}

/// What the chat server stamps on a player's messages: the game server's own record of them, never theirs.
Value senderOf(Kingdom& kingdom, ContentServer& content, Player& player) {
    const Value empire = player.record("empire", "1");
    std::string tag;
    if (const Value membership = kingdom.record("membership", std::to_string(player.id())))
        tag = kingdom.record("alliance", membership["alliance_id"].text())["tag"].text();
    const int home = empire["home_province_id"].integer(provinceOf(player));
    const RulerTitles titles = rulerTitlesOf(kingdom, content, player);
    return {{"name", empire["name"].text()},
            {"game_id", player.id()},
            {"qd_id", player.id()},
            {"image_index", empire["profile_image_idx"].integer(1)},
            {"vip", empire["vip_level"].integer(0)},
            {"clan_tag", tag.empty() ? std::string("0") : tag},
            {"title_id", titles.titles.empty() ? std::string("0") : titles.titles},
            {"isKing", titles.icons.find('K') != std::string::npos ? 1 : 0},
            {"province_id", home},
            {"tournament_title_id", 0},
            {"adornment_index", empire["adornment_index"].integer(0)},
            {"isolation_id", empire["isolation_id"].integer(0)},
            {"ownership_icons", titles.icons}};
}

Value sendersOf(ChatServer& chat, Kingdom& kingdom, ContentServer& content) {
    Value senders = Value::map();
    for (const int id : kingdom.playerIds())
        if (Player* player = kingdom.player(id))
            senders.set(chat.jidOf(id, player->isBot()), senderOf(kingdom, content, *player));
    return senders;
}

Value roomsFor(ChatServer& chat, Call& call) {
    Value rooms = Value::map();
    if (const int province = provinceOf(call.player); province > 0)
        rooms.set("kingdom", chat.roomJid("province." + std::to_string(province)));
    if (const Value alliance = Alliances::allianceOf(call, call.player.id())) {
        rooms.set("alliance", chat.roomJid(allianceRoomName(alliance["id"])));
        if (const Value group = Alliances::groupOf(call, alliance))
            rooms.set("alliance_group", chat.roomJid(groupRoomName(group["id"])));
    }
    return rooms;
}

/// The player's sender details, rooms and alliance chat bot, for the chat to take up again.
Value userInfo(ChatServer& chat, Call& call) {
    const Value alliance = Alliances::allianceOf(call, call.player.id());
    return {{"resource", senderOf(call.kingdom, call.content, call.player)},
            {"tag", alliance ? alliance["tag"].text() : std::string()},
            {"chatbot_name", alliance ? Alliances::chatbotNameOf(alliance) : std::string()},
            {"rooms", roomsFor(chat, call)}};
}

/// The player of a chat address, or 0.
int playerOfJid(ChatServer& chat, Kingdom& kingdom, const std::string& jid) {
    for (const int id : kingdom.playerIds())
        if (Player* player = kingdom.player(id); player && chat.jidOf(id, player->isBot()) == jid)
            return id;
    return 0;
}

/// A player reports another's message: the report is kept for the kingdom's moderators, who are not part of this
/// sandbox. The reporter must be in the room where it was said, and reports only so many in a while. What is kept is
/// what the room's archive holds: the line of that id that the reported account said there, with its own body, so
/// that no one is reported for a line they did not say, whatever the reporter's client sends.
Value reportMessage(ChatServer& chat, Call& call) {
    constexpr std::size_t kLongestMessageId = 128;
    const int reported = playerOfJid(chat, call.kingdom, call.text("reported_jid"));
    require(reported != 0, "chat_report_unknown_sender");
    require(reported != call.player.id(), "chat_report_own_message");
    const Value room = chat.rooms()[Key(call.text("room_jid"))];
    require(room["affiliations"][Key(chat.jidOf(call.player.id(), false))].isPresent(), "chat_report_unknown_sender");
    require(call.text("message_id").size() <= kLongestMessageId, "Malformed message_id param");
    const std::optional<std::string> said =
        chat.lineSaid(call.text("room_jid"), call.text("message_id"), call.text("reported_jid"));
    require(said.has_value(), "chat_report_unknown_sender");
    const std::string key =
        std::to_string(call.player.id()) + "." + call.text("room_jid") + "." + call.text("message_id");
    const bool known = static_cast<bool>(call.kingdom.record("chat_report", key));
    if (!known)
        Quotas::spend(call, Quotas::kChatReports);
    if (!known)
        call.kingdom.set("chat_report", key,
                         {{"reporter_id", call.player.id()},
                          {"reported_id", reported},
                          {"room_jid", call.text("room_jid")},
                          {"message_id", call.text("message_id")},
                          {"body", TextBounds::bounded(TextBounds::kChatReportBody, *said)},
                          {"timestamp", call.now}});
    return {{"reported", true}, {"already_reported", known}};
}

/// The day's first alliance message raises the alliance's loyalty stash, once in each window of the action count.
Value increaseLoyaltyChatCount(Call& call) {
    const Value alliance = Alliances::allianceOf(call, call.player.id());
    require(alliance.isPresent(), "alliance_error_not_member");
    const Value action = call.findRow("ActionCount", "uid", "alliance_increase_loyalty_chat_action");
    require(action.isPresent(), "no_action_count");
    require(ActionCounts::canUse(call, action), "alliance_loyalty_chat_used");
    ActionCounts::count(call, action);
    Value stored = call.kingdom.record("alliance", alliance["id"].text());
    const int stash = stored["loyalty_chat_stash"].integer(0) + 1;
    call.kingdom.set("alliance", alliance["id"].text(),
                     {{"loyalty_chat_stash", stash}, {"last_loyalty_chat_time", call.now}});
    call.kingdom.publish(Alliances::topicOf(alliance["id"]), "EVENT_ALLIANCE_LOYALTY_CHAT_UPDATE",
                         {{"last_loyalty_chat_time", call.now}, {"loyalty_chat_count", stash}});
    return {{"loyalty_chat_stash", stash}};
}

/// Players earn loyalty for their alliance by the day's first alliance message, and the alliances of a group share a
/// room of their own.
void openAllianceChats(Call& call) {
    for (const char* feature : {"AllianceLoyaltyChat", "AllianceGroupFeature"})
        if (!call.player.isBot() && !call.player.record("GameFeatureCohort", "Global")[feature].truthy())
            call.player.set("GameFeatureCohort", "Global", {{feature, call.now}});
}

/// The news that the login answer carries: two posts, one of them with an alert. The mini blog's posts come later, as
/// the news desk puts them out, so that a player who has just come in is not met by a popup.
Value unreadBlogPosts() {
    return {{"full_sync", true}, {"add", Value::list({Value::list({101, "en", 0}), Value::list({102, "en", 1})})}};
}

/// The chat address and credential of the player, and the rooms the server has put them in.
void addChatAccount(ChatServer& chat, Call& call, Value& answer) {
    const int id = call.player.id();
    const Value rooms = roomsFor(chat, call);
    answer.set("chat", {{"url", chat.url()},
                        {"jid", chat.jidOf(id, call.player.isBot())},
                        {"credential", chat.credentialOf(id, call.player.isBot())},
                        {"nickname", call.player.record("empire", "1")["name"].text()},
                        {"rooms", rooms}});
}

const char* affiliationOf(int rank) {
    return rank >= kLeaderRank ? "owner" : rank >= kOfficerRank ? "admin" : "member";
}

/// One room per province, of the players whose city stands in it, one per alliance, of its members, ranked, and one
/// per group of alliances, of the members of all its alliances, where the leaders of its alliances keep order.
Value roomsOf(ChatServer& chat, Kingdom& kingdom) {
    Value rooms = Value::map();
    const auto roomOf = [&](const std::string& name, const std::string& title) -> Value {
        const std::string jid = chat.roomJid(name);
        if (!rooms[jid])
            rooms.set(jid, {{"name", title}, {"affiliations", Value::map()}, {"nicks", Value::map()}});
        return rooms[jid];
    };
    for (const Value& province : kingdom.records("province"))
        roomOf(provinceRoomName(province["id"]), province["name"].text());
    // Each member's nick is their empire's name, kept for them; a name that two share is kept for the first.
    std::map<std::string, std::set<std::string>> heldNicks;
    const auto admit = [&](const std::string& roomName, int userId, const char* affiliation) {
        Value room = roomOf(roomName, "");
        const std::string jid = chat.jidOf(userId, kingdom.isBot(userId));
        Value affiliations = room["affiliations"_k];
        affiliations.set(jid, affiliation);
        Player* player = kingdom.player(userId);
        const std::string nick = player ? player->record("empire", "1")["name"].text() : std::string();
        if (Value nicks = room["nicks"_k]; !nick.empty() && heldNicks[roomName].insert(nick).second)
            nicks.set(jid, nick);
    };
    for (const int id : kingdom.playerIds()) {
        Player* player = kingdom.player(id);
        if (!player)
            continue;
        if (const int province = provinceOf(*player); province > 0)
            admit(provinceRoomName(province), id, "member");
    }
    for (const Value& alliance : kingdom.records("alliance")) {
        Value room = roomOf(allianceRoomName(alliance["id"]), alliance["name"].text());
        room.set("subject", Alliances::welcomeMessageOf(alliance));
        for (const Value& member : kingdom.records("alliance_member", alliance["id"].text() + "."))
            admit(allianceRoomName(alliance["id"]), member["user_id"].integer(),
                  affiliationOf(member["rank"].integer()));
    }
    for (const Value& group : kingdom.records("alliance_group")) {
        const std::string name = groupRoomName(group["id"]);
        Value room = roomOf(name, group["name"].text());
        room.set("subject", "Welcome to " + group["name"].text() + "! Here the group's alliances speak as one.");
        for (const Value& entry : kingdom.records("alliance_group_member", group["id"].text() + ".")) {
            const Value alliance = kingdom.record("alliance", entry["alliance_id"].text());
            const bool owning = alliance["id"] == group["owner_alliance_id"];
            for (const Value& member : kingdom.records("alliance_member", entry["alliance_id"].text() + ".")) {
                const bool leads = member["rank"].integer() >= kLeaderRank;
                admit(name, member["user_id"].integer(), leads ? (owning ? "owner" : "admin") : "member");
            }
        }
    }
    return rooms;
}

/// The id by which clients know a room's system warning.
constexpr const char* kSystemWarningId = "system_warning";

/// A province's room opens with the game's own warning, said once in its life.
void warnNewRooms(ChatServer& chat, Kingdom& kingdom, const Value& rooms) {
    // Every province's room has the same address up to its province's id.
    const std::string address = chat.roomJid(provinceRoomName(""));
    const std::string prefix = address.substr(0, address.find('@'));
    for (const auto& [jid, room] : rooms.fields()) {
        const std::string name(jid);
        if (name.rfind(prefix, 0) != 0 || kingdom.record("chat_room_warning", name))
            continue;
        kingdom.set("chat_room_warning", name, {{"warned", true}});
        chat.say(name, "", "System", "chat_system_warning", kSystemWarningId);
    }
}

/// Hands the chat server the game server's senders and rooms as they stand now.
void updateRooms(ChatServer& chat, Kingdom& kingdom, ContentServer& content) {
    chat.setSenders(sendersOf(chat, kingdom, content));
    const Value rooms = roomsOf(chat, kingdom);
    chat.setRooms(rooms);
    warnNewRooms(chat, kingdom, rooms);
}

/// The leader or an officer words the welcome message of the alliance's room; an empty one brings back the greeting
/// that the room has by default. The chat server shows it to the room at once.
Value setWelcomeMessage(ChatServer& chat, Call& call) {
    const Value alliance = Alliances::allianceOf(call, call.player.id());
    require(alliance.isPresent(), "alliance_error_not_member");
    const Value member = Alliances::memberOf(call, alliance, call.player.id());
    require(member["rank"].integer() >= kOfficerRank, "chat_welcome_not_allowed");
    std::string text = call.params["message"].text();
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    text =
        first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
    text = TextBounds::bounded(TextBounds::kAllianceWelcome, text);
    call.kingdom.set("alliance", alliance["id"].text(), {{"welcome_message", text}});
    updateRooms(chat, call.kingdom, call.content);
    return {{"welcome_message", Alliances::welcomeMessageOf(call.kingdom.record("alliance", alliance["id"].text()))}};
}

/// A bot says something now and then in its province's room or its alliance's.
void speak(ChatServer& chat, Call& call, Dice& dice) {
    const std::string line = kBotLines[static_cast<std::size_t>(dice.integer(0, kBotLines.size() - 1))];
    const Value alliance = Alliances::allianceOf(call, call.player.id());
    const int province = provinceOf(call.player);
    std::string room;
    if (alliance && (province <= 0 || dice.chance(0.5)))
        room = chat.roomJid(allianceRoomName(alliance["id"]));
    else if (province > 0)
        room = chat.roomJid(provinceRoomName(province));
    if (room.empty())
        return;
    chat.say(room, chat.jidOf(call.player.id(), true), Alliances::nameOf(call, call.player.id()), line);
}

} // namespace

void addChatRules(Rules& rules, ChatServer& chat) {
    rules.onLogin.push_back([&chat](Call& call, Value& answer) {
        // The rooms named in the answer are the chat server's before the client asks to enter them.
        updateRooms(chat, call.kingdom, call.content);
        addChatAccount(chat, call, answer);
        answer.set("unread_blog_posts", unreadBlogPosts());
        openAllianceChats(call);
        call.kingdom.watch(call.player.id(), "kingdom", true);
    });
    // One who leaves an alliance loses its room, and the room's archive, before the call that took them out is
    // answered.
    rules.onLeaveAlliance.push_back([&chat](Call& call) { updateRooms(chat, call.kingdom, call.content); });
    rules.onKingdomTick.push_back(
        [&chat, due = 0.0](Kingdom& kingdom, ContentServer& content, const Rules&, double now) mutable {
            if (now < due)
                return;
            due = now + kRoomsInterval;
            updateRooms(chat, kingdom, content);
        });
    rules.onKingdomTick.push_back([due = 0.0](Kingdom& kingdom, ContentServer&, const Rules&, double now) mutable {
        if (due == 0)
            due = now + kAnnouncementInterval;
        if (now < due)
            return;
        due = now + kAnnouncementInterval;
        kingdom.publish("kingdom", "EVENT_GLOBAL_ANNOUNCEMENT",
                        {{"title", "announcement_kingdom_title"}, {"message", "announcement_kingdom_message"}});
    });
    rules.actions["chat/get_user_info"] = [&chat](Call& call) {
        updateRooms(chat, call.kingdom, call.content);
        return userInfo(chat, call);
    };
    rules.actions["chat/report_message"] = [&chat](Call& call) { return reportMessage(chat, call); };
    rules.actions["chat/set_welcome_message"] = [&chat](Call& call) { return setWelcomeMessage(chat, call); };
    // No translation service stands behind the sandbox: it says so, and the client shows why nothing changed.
    rules.actions["chat/translate_message"] = [](Call&) -> Value {
        require(false, "chat_translation_unavailable");
        return {};
    };
    rules.actions["alliance/increase_alliance_loyalty_chat_count"] = increaseLoyaltyChatCount;
    rules.botMoves.push_back({"chat", 0.3, [&chat](Call& call, Dice& dice) { speak(chat, call, dice); }});
}

} // namespace veldrane::sandbox
