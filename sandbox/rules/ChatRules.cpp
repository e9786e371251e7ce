#include "sandbox/chat/ChatServer.h"
#include "sandbox/game/Kingdom.h"
#include "sandbox/game/Player.h"
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/Alliances.h"
#include "sandbox/rules/CityRules.h"

#include <array>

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

int provinceOf(Player& player) {
    return player.record("city", kCityKey)["map"]["province_id"].integer();
}

/// The chat address and credential of the player, and the rooms the server has put them in.
void addChatAccount(ChatServer& chat, Call& call, Value& answer) {
    const int id = call.player.id();
    Value rooms = Value::map();
    if (const int province = provinceOf(call.player); province > 0)
        rooms.set("kingdom", chat.roomJid(provinceRoomName(province)));
    if (const Value alliance = Alliances::allianceOf(call, id))
        rooms.set("alliance", chat.roomJid(allianceRoomName(alliance["id"])));
    answer.set("chat", {{"url", chat.url()},
                        {"jid", chat.jidOf(id, call.player.isBot())},
                        {"credential", chat.credentialOf(id, call.player.isBot())},
                        {"nickname", call.player.record("empire", "1")["name"].text()},
                        {"rooms", rooms}});
}

const char* affiliationOf(int rank) {
    return rank >= kLeaderRank ? "owner" : rank >= kOfficerRank ? "admin" : "member";
}

/// One room per province, of the players whose city stands in it, and one per alliance, of its members, ranked.
Value roomsOf(ChatServer& chat, Kingdom& kingdom) {
    Value rooms = Value::map();
    const auto roomOf = [&](const std::string& name, const std::string& title) -> Value {
        const std::string jid = chat.roomJid(name);
        if (!rooms[jid])
            rooms.set(jid, {{"name", title}, {"affiliations", Value::map()}});
        return rooms[jid];
    };
    for (const Value& province : kingdom.records("province"))
        roomOf(provinceRoomName(province["id"]), province["name"].text());
    for (const int id : kingdom.playerIds()) {
        Player* player = kingdom.player(id);
        if (!player)
            continue;
        if (const int province = provinceOf(*player); province > 0) {
            Value affiliations = roomOf(provinceRoomName(province), "")["affiliations"_k];
            affiliations.set(chat.jidOf(id, player->isBot()), "member");
        }
    }
    for (const Value& alliance : kingdom.records("alliance")) {
        Value room = roomOf(allianceRoomName(alliance["id"]), alliance["name"].text());
        room.set("subject", Alliances::welcomeMessageOf(alliance));
        Value affiliations = room["affiliations"_k];
        for (const Value& member : kingdom.records("alliance_member", alliance["id"].text() + ".")) {
            const int userId = member["user_id"].integer();
            affiliations.set(chat.jidOf(userId, kingdom.isBot(userId)), affiliationOf(member["rank"].integer()));
        }
    }
    return rooms;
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
    rules.onLogin.push_back([&chat](Call& call, Value& answer) { addChatAccount(chat, call, answer); });
    rules.onKingdomTick.push_back(
        [&chat, due = 0.0](Kingdom& kingdom, ContentServer&, const Rules&, double now) mutable {
            if (now < due)
                return;
            due = now + kRoomsInterval;
            chat.setRooms(roomsOf(chat, kingdom));
        });
    rules.botMoves.push_back({"chat", 0.3, [&chat](Call& call, Dice& dice) { speak(chat, call, dice); }});
}

} // namespace veldrane::sandbox
