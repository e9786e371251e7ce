#pragma once

#include "base/Json.h"
#include "platform/app/Process.h"
#include "platform/device/Digest.h"
#include "sandbox/game/GameServer.h"
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/CityRules.h"
#include "sandbox/rules/HostilePolicy.h"
#include "sandbox/rules/Inventory.h"
#include "sandbox/rules/Marches.h"
#include "sandbox/rules/WorldLayout.h"
#include "support/TemporaryDirectory.h"
#include <algorithm>
#include <cctype>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <set>

namespace veldrane::sandbox {

/// Two players of the sample kingdom, without bots, calling the alliance's rules.
class AllianceRulesTest : public testing::Test {
protected:
    AllianceRulesTest() {
        rules = allRules();
        rules.actions["test/noop"] = [](Call&) { return Value(); };
        rules.actions["test/set"] = [](Call& call) {
            call.player.set(call.text("table"), call.text("key"), call.json("record"));
            return Value();
        };
        rules.actions["test/kind"] = [](Call& call) { return call.row("Building", "uid", call.text("uid"))["id"]; };
        rules.actions["test/buff"] = [](Call& call) { return call.row("Buff", "uid", call.text("uid"))["id"]; };
        rules.actions["test/balance"] = [](Call& call) { return Value(balanceOf(call, call.text("uid"))); };
        // The caller takes a bot's turn of that move.
        rules.actions["test/move"] = [this](Call& call) {
            for (const Rules::BotMove& move : rules.botMoves) {
                if (move.name == call.text("move")) {
                    Dice dice(3);
                    move.move(call, dice);
                }
            }
            return Value();
        };
        server.emplace(state.path(), content, rules, "wss://127.0.0.1/realtime");
        server->useClock([this] { return clock; });
        server->controlKingdom({.seed = 1, .botCount = 0, .paused = true});
        for (const char* name : {"one", "two"})
            sessions[name] = server->startSession(name)["session"]["key"].text();
    }

    /// A call acknowledges, as the client does, the messages that the player's last look at its events took, so that
    /// the server does not send them again with the next answer.
    Value call(const std::string& who, const std::string& action, Value params = Value::map()) {
        params.set("_session", sessions[who]);
        if (const auto heard = read.find(who); heard != read.end())
            params.set("_ack", heard->second);
        return server->call(action, params);
    }
    std::string errorOf(const Value& messages) const { return messages.at(0)["content"]["error"].text(); }
    Value dataOf(const Value& messages) const { return messages.at(0)["content"]["data"]; }
    /// A building's record names its kind by the sheet's id, as the city's own build leaves it.
    Value embassyId() { return dataOf(call("two", "test/kind", {{"uid", "building_c_urban_embassy"}})); }

    /// The events that the player's session has been sent since it last called, by name.
    std::vector<Value> events(const std::string& who, const std::string& name) {
        const Value messages = call(who, "test/noop");
        std::vector<Value> found;
        for (std::size_t i = 1; i < messages.size(); ++i) {
            if (const Value seq = messages.at(i)["seq"]; seq.isNumber())
                read[who] = std::max(read[who], seq.integer64());
            if (messages.at(i)["type"] == "event" && messages.at(i)["content"]["name"] == name)
                found.push_back(messages.at(i)["content"]["data"]);
        }
        return found;
    }

    Value records(int userId, const char* classKey) { return server->savedPlayer(userId)["records"][classKey]; }

    /// Gives the player a rally-time bonus of that share of the gathering, as a research of it would.
    void shortenRallies(const std::string& who, double share) {
        ASSERT_EQ(errorOf(call(who, "test/set",
                               {{"table", "citybonus"},
                                {"key", "rally"},
                                {"record", json::encode(Value{{"time_reduction_rally", share}})}})),
                  "");
    }

    /// Starts the upgrade of one of the player's idle buildings and answers its slot.
    int startUpgrade(const std::string& who, int userId) {
        for (const auto& [key, building] : records(userId, "building").fields()) {
            if (building["building_id"].integer() <= 0 || building["ends"])
                continue;
            const int slot = Value(std::string_view(key).substr(2)).integer();
            if (errorOf(call(who, "city/upgrade", {{"slot_id", slot}})).empty())
                return slot;
        }
        ADD_FAILURE() << "no building could be upgraded";
        return 0;
    }

    TemporaryDirectory state;
    ContentServer content{platform::findInstallDirectory() + "/content/game"};
    Rules rules;
    std::optional<GameServer> server;
    std::map<std::string, std::string> sessions;
    /// The last message that each player's look at its events took.
    std::map<std::string, std::int64_t> read;
    double clock = 1'800'000'000;
};

} // namespace veldrane::sandbox
