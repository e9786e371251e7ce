#pragma once

#include "sandbox/ControlAccess.h"
#include "sandbox/Faults.h"
#include "sandbox/MetricsService.h"
#include "sandbox/Mutations.h"
#include "sandbox/TestStore.h"
#include "sandbox/chat/ChatServer.h"
#include "sandbox/game/GameServer.h"
#include "sandbox/http/Certificate.h"

#include <optional>

namespace veldrane::sandbox {

struct Options {
    std::string stateFolder;
    std::string contentFolder;
    int port = 0;
    int tlsPort = 0;
    /// The chat server's ports: WebSocket, and plain XMPP streams. Chosen free when 0.
    int chatPort = 0;
    int chatStreamPort = 0;
    /// The chat server's modules of the sandbox.
    std::string chatModulesFolder;
    /// Ends once the process that started it has ended and no client has played on it for a moment, so that a
    /// client that came later plays on after the first has gone.
    bool endsWithParent = false;
    /// How long, in seconds, a peer may take over its handshake, over sending a request or over taking in an answer
    /// before its connection is cut. A loaded machine can keep a client from polling its connections for seconds on
    /// end, which must not cost it its request; one that opens connections and sends nothing is still let go.
    double peerPatience = 60;
    /// Whether the kingdom answers the developer tools from the start, for as long as this process serves it.
    bool developerRequests = false;
};

/// The whole stand-in: routes each request to the game, the content, the metrics service or the controls.
class Sandbox final : public Site {
public:
    explicit Sandbox(const Options& options);

    /// The configuration keys that point a client at this sandbox.
    Value clientConfiguration() const;
    void run() { _server.run(*this); }

    HttpReply serve(const HttpCall& call) override;
    MessageHandler openSocket(const HttpCall& call) override;
    void tick() override;

private:
    HttpReply _route(const HttpCall& call, const std::string& name);
    Value _startUpAnswer(const std::string& action, const Value& params);
    Value _control(const std::string& command, const Value& params);
    std::string _url(const char* scheme, Port port, const char* path) const;
    /// Stops serving once its parent has gone and its clients with it.
    void _endWhenLeftAlone();

    Certificate _certificate;
    WebServer _server;
    ControlAccess _controlAccess;
    ContentServer _content;
    ChatServer _chat;
    TestStore _store;
    GameServer _game;
    MetricsService _metrics;
    Faults _faults;
    Mutations _mutations;
    /// Fields to lay over the start-up answers, by action.
    Value _amendments;
    std::deque<std::string> _requestLog;
    /// The process that started it, while it is to end with it.
    std::optional<int> _parent;
    /// Ticks in a row with the parent gone and no client connected.
    int _ticksAlone = 0;
};

} // namespace veldrane::sandbox
