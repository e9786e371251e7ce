#include "Figure.h"
#include "base/Runtime.h"
#include "platform/app/Process.h"
#include "sandbox/game/GameServer.h"
#include "sandbox/rules/AllRules.h"
#include "support/TemporaryDirectory.h"

#include <optional>

namespace veldrane::bench {
namespace {

/// The game server in this process, on the sample content, with bots that wait for their turn to be called.
class Realm {
public:
    Realm(int bots, int players) {
        _server.emplace(_state.path(), _content, sandbox::allRules(), "wss://127.0.0.1/realtime");
        _server->controlKingdom({.seed = 1, .botCount = bots, .paused = true});
        for (int made = 0; made < players; ++made)
            _server->startSession("");
        _session = _server->startSession("")["session"]["key"].text();
        // As in a kingdom that has run for a while, every bot has had a turn.
        for (int turn = 0; turn < bots; ++turn)
            _server->takeBotTurn();
    }

    void call() { _server->call("city/noop", {{"_session", _session}, {"_ack", "1000000000000"}}); }
    void turn() { _server->takeBotTurn(); }

private:
    TemporaryDirectory _state;
    sandbox::ContentServer _content{platform::findInstallDirectory() + "/content/game"};
    std::optional<sandbox::GameServer> _server;
    std::string _session;
};

// A bot's turn reads and writes only that bot and what it touches, however many bots there are.
const Figure tick("sandbox.tick", 1.5, [] {
    const Runtime runtime;
    Realm many(1000, 0);
    Realm few(30, 0);
    return ratio([&] { many.turn(); }, [&] { few.turn(); });
});

// A call reads only its player and what the rules touch, however many others the kingdom holds.
const Figure call("sandbox.call", 1.5, [] {
    const Runtime runtime;
    Realm full(1000, 200);
    Realm empty(0, 0);
    return ratio([&] { full.call(); }, [&] { empty.call(); });
});

} // namespace
} // namespace veldrane::bench
