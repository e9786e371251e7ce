#pragma once

#include "base/Signal.h"
#include "base/Value.h"
#include "platform/net/Transport.h"

#include <deque>
#include <map>

namespace veldrane {

/// One request as the scripted server saw it. It stays open until it is settled, and the client hears of that in its
/// next frame.
class ScriptedRequest {
public:
    explicit ScriptedRequest(platform::HttpRequest request);

    /// "controller/action" for a call to the game server, otherwise the URL.
    std::string name;
    /// The parameters as the texts that they travel as, without those of the protocol itself.
    Value params = Value::map();
    platform::HttpRequest http;

    /// A parameter that holds JSON text, decoded.
    Value json(Key param) const;
    bool isSecure() const { return http.url.starts_with("https:"); }
    bool isOpen() const { return !_settled && !_cancelled; }
    bool wasCancelled() const { return _cancelled; }

    /// Answers a game call, with deltas as `{class key: {record key: fields or false}}`.
    void answer(const Value& data = Value::map(), const Value& deltas = {});
    /// Refuses a game call with the server's error text.
    void fail(const std::string& error, const Value& deltas = {});
    void rateLimit();
    /// Answers with any body: a start-up call, a content file, junk.
    void respond(std::string body, int status = 200);
    void drop(platform::HttpError::Code code = platform::HttpError::Code::Interrupted);

private:
    friend class ScriptedServer;

    void _respondWithOutcome(const char* type, Value content, const Value& deltas);
    void _settle(platform::HttpResponse response);

    bool _settled = false;
    bool _cancelled = false;
    std::optional<platform::HttpResponse> _response;
};

/// The server's end of a WebSocket, which is open from the start.
struct ScriptedSocket {
    platform::SocketRequest request;
    platform::Socket::State state = platform::Socket::State::Open;
    std::vector<std::string> fromClient;
    std::deque<std::string> toClient;

    void close() { state = platform::Socket::State::Closed; }
};

/// Stands in for the whole network. Nothing is answered unless the test says so:
///
///     SyncedBuilding::Cancel(3);
///     auto& request = client.server().next("city/cancel");
///     EXPECT_EQ(request.params["slot_id"].integer(), 3);
///     request.answer({}, {{"building", {{"1.3", {{"ends", false}}}}}});
///     client.frame();
class ScriptedServer {
public:
    using Responder = std::function<void(ScriptedRequest&)>;

    /// Becomes the transport of the current `Runtime`, which it must outlive.
    void attach();

    /// The oldest open request of that name. Throws, which fails the test, when there is none.
    ScriptedRequest& next(std::string_view name);
    /// The same for the newest request of that name, open or not.
    ScriptedRequest& last(std::string_view name);
    int count(std::string_view name) const;
    /// The names of all requests so far, in order.
    std::vector<std::string> names() const;
    /// Those still open, oldest first.
    std::vector<ScriptedRequest*> open() const;
    /// Forgets the requests so far. Those that are open stay unanswered.
    void clear() { _requests.clear(); }

    /// Hands every later request of that name to `responder` as it is sent.
    void on(const std::string& name, Responder responder) { _responders[name] = std::move(responder); }
    /// Answers every later game call of that name alike.
    void always(const std::string& name, Value data = Value::map(), Value deltas = {});

    /// Pushes reach the client in its next frame, whether or not it has logged in.
    void pushEvent(const std::string& event, const Value& payload = {});
    void pushDeltas(const Value& deltas) { pushMessage("sync", deltas); }
    void pushMessage(const std::string& type, const Value& data);

    /// Has the client log in; it is logged in after its next frame.
    void logIn(std::int64_t userId = 1);

    /// Every WebSocket that the client has opened, in order.
    std::vector<std::shared_ptr<ScriptedSocket>> sockets;
    platform::InternetStatus internetStatus = platform::InternetStatus::ReachableViaWiFi;

private:
    class Transport;

    std::vector<std::shared_ptr<ScriptedRequest>> _requests;
    std::map<std::string, Responder> _responders;
    std::vector<std::string> _pushes;
    Connection _poll;
};

} // namespace veldrane
