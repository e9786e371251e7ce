/*
 * Takes the place of the network under the engine, so that a test plays the server in memory. Each
 * HTTP request the engine starts is recorded and handed to the responder registered under its
 * name; without one it stays open until the test answers it. The answer waits in the request until
 * the engine collects it through its transfer. Sockets are pairs of queues shared with the test,
 * while pushed messages skip them and are delivered when the engine polls.
 */
#include "support/ScriptedServer.h"

#include "base/Json.h"
#include "base/Strings.h"
#include "framework/net/Net.h"
#include "framework/net/NetSession.h"
#include "platform/net/ApiSession.h"
#include "platform/net/NetworkEngine.h"
#include "platform/storage/Files.h"

#include <fmt/core.h>

#include <algorithm>
#include <stdexcept>

namespace veldrane {
namespace {

using namespace platform;

Value message(const std::string& type, const Value& content) {
    return {{"type", type}, {"content", content}};
}

// A query with `_controller=game_session&_action=start` gives "game_session/start". Without a
// question mark, `find` returns `npos`, and adding 1 wraps to 0, so the whole address is decoded;
// with no controller in it, the address is the name.
std::string nameOf(const std::string& url) {
    Value query;
    for (const auto& [name, value] : decodeForm(url.substr(url.find('?') + 1)))
        query.set(name, value);
    return query["_controller"] ? query["_controller"].text() + "/" + query["_action"].text() : url;
}

class SocketEnd final : public Socket {
public:
    explicit SocketEnd(std::shared_ptr<ScriptedSocket> socket) : _socket(std::move(socket)) {}
    // The engine's end closes the socket when it is dropped, but the scripted socket is shared, so
    // the test can still read what was sent.
    ~SocketEnd() override { _socket->close(); }

    State state() const override { return _socket->state; }
    std::string closeReason() const override { return "closed by the test"; }
    void send(std::string text) override { _socket->fromClient.push_back(std::move(text)); }

    // Hands over one text per call, oldest first, and nothing once the queue is empty.
    std::optional<std::string> receive() override {
        if (_socket->toClient.empty())
            return std::nullopt;
        std::string text = std::move(_socket->toClient.front());
        _socket->toClient.pop_front();
        return text;
    }

private:
    std::shared_ptr<ScriptedSocket> _socket;
};

} // namespace

// The name is read from the request before the request is moved into `http`. Members are
// initialised in the order of their declaration, so `name` must be declared ahead of `http`.
ScriptedRequest::ScriptedRequest(HttpRequest request) : name(nameOf(request.url)), http(std::move(request)) {
    // The session's own bookkeeping is left out of `params`, so that tests compare only what the
    // call passed; `http.params` still has it.
    for (const auto& [param, value] : http.params)
        if (param != "_session" && param != "_ack")
            params.set(param, value);
}

// Text that does not decode gives an empty value, not an error.
Value ScriptedRequest::json(Key param) const {
    return json::decode(params[param].text()).value_or(Value());
}

void ScriptedRequest::answer(const Value& data, const Value& deltas) {
    _respondWithOutcome("response", {{"data", data}}, deltas);
}

void ScriptedRequest::fail(const std::string& error, const Value& deltas) {
    _respondWithOutcome("error", {{"error", error}}, deltas);
}

void ScriptedRequest::rateLimit() {
    _respondWithOutcome("error", {{"error", "rate_limited"}, {"reason", "rate_limit"}}, {});
}

void ScriptedRequest::respond(std::string body, int status) {
    // Taken first, because the body is moved away below. For a successful download the body goes
    // to the file and the response carries an empty one, yet `wireBytes` still tells the full
    // size. Any other status keeps its body in the response, and a failed write becomes a storage
    // error.
    const std::size_t size = body.size();
    if (status == 200 && !http.downloadPath.empty() && !files::write(http.downloadPath, std::exchange(body, {})))
        drop(HttpError::Code::Storage);
    else
        _settle({.url = http.url, .statusCode = status, .body = std::move(body), .wireBytes = size});
}

void ScriptedRequest::drop(HttpError::Code code) {
    _settle({.url = http.url, .error = HttpError{code, "dropped by the test"}});
}

// The body is a list of messages: the outcome, then a "sync" message if there are deltas. Both
// travel in one response, so the client gets the record changes along with the result.
void ScriptedRequest::_respondWithOutcome(const char* type, Value content, const Value& deltas) {
    Value messages = Value::list({message(type, content)});
    if (deltas)
        messages.push(message("sync", {{"data", deltas}}));
    respond(json::encode(messages));
}

void ScriptedRequest::_settle(HttpResponse response) {
    // The flag stays set after the engine has collected the response, so a late second answer
    // throws as well.
    if (std::exchange(_settled, true))
        throw std::logic_error(fmt::format("The request {} was answered twice", name));
    _response = std::move(response);
}

class ScriptedServer::Transport final : public platform::Transport {
public:
    explicit Transport(ScriptedServer& server) : _server(server) {}

    std::unique_ptr<Transfer> start(const HttpRequest& http, const TransportSettings&) override {
        // A copy of the shared pointer, not a reference into the list, which may grow if the
        // responder sets off another request.
        const auto request = _server._requests.emplace_back(std::make_shared<ScriptedRequest>(http));
        if (const auto found = _server._responders.find(request->name); found != _server._responders.end())
            Responder{found->second}(*request);
        return std::make_unique<RequestEnd>(request);
    }

    std::unique_ptr<Socket> connect(const SocketRequest& request, const TransportSettings&) override {
        return std::make_unique<SocketEnd>(_server.sockets.emplace_back(std::make_shared<ScriptedSocket>(request)));
    }

    void poll() override {}
    InternetStatus internetStatus() const override { return _server.internetStatus; }

private:
    class RequestEnd final : public Transfer {
    public:
        explicit RequestEnd(std::shared_ptr<ScriptedRequest> request) : _request(std::move(request)) {}
        // A transfer dropped before its answer marks the request as cancelled; one dropped
        // afterwards does not.
        ~RequestEnd() override { _request->_cancelled = !_request->_settled; }

        std::optional<HttpResponse> takeResponse() override { return std::exchange(_request->_response, std::nullopt); }

    private:
        std::shared_ptr<ScriptedRequest> _request;
    };

    ScriptedServer& _server;
};

// The transport and the poll handler both refer back to this server, so it must outlive their use.
// Attach before any request that the script is to see.
void ScriptedServer::attach() {
    auto& engine = NetworkEngine::GetInstance();
    engine.setTransport(std::make_unique<Transport>(*this));
    _poll = engine.polled.connect([this] {
        // The queue is emptied before delivery, so a message pushed by a handler waits for the
        // next poll and does not disturb this loop.
        for (const std::string& text : std::exchange(_pushes, {}))
            Net::deliver(json::decode(text).value());
    });
}

// Gives the oldest open request of that name, so calling it again without answering returns the
// same one. `last` gives the newest, answered or not.
ScriptedRequest& ScriptedServer::next(std::string_view name) {
    for (const auto& request : _requests)
        if (request->name == name && request->isOpen())
            return *request;
    throw std::logic_error(fmt::format("No open request {} among [{}]", name, strings::join(names(), ", ")));
}

std::vector<ScriptedRequest*> ScriptedServer::open() const {
    std::vector<ScriptedRequest*> open;
    for (const auto& request : _requests)
        if (request->isOpen())
            open.push_back(request.get());
    return open;
}

ScriptedRequest& ScriptedServer::last(std::string_view name) {
    for (auto request = _requests.rbegin(); request != _requests.rend(); ++request)
        if ((*request)->name == name)
            return **request;
    throw std::logic_error(fmt::format("No request {} among [{}]", name, strings::join(names(), ", ")));
}

int ScriptedServer::count(std::string_view name) const {
    const auto hasName = [name](const auto& request) { return request->name == name; };
    return static_cast<int>(std::count_if(_requests.begin(), _requests.end(), hasName));
}

std::vector<std::string> ScriptedServer::names() const {
    std::vector<std::string> names;
    for (const auto& request : _requests)
        names.push_back(request->name);
    return names;
}

void ScriptedServer::always(const std::string& name, Value data, Value deltas) {
    // The values are captured by copy, so each request gets the same answer whatever the caller
    // does with its own.
    on(name, [data, deltas](ScriptedRequest& request) { request.answer(data, deltas); });
}

// Encoded at once, so later changes to the payload do not show, and delivered only at the engine's
// next poll.
void ScriptedServer::pushEvent(const std::string& event, const Value& payload) {
    _pushes.push_back(json::encode(message("event", {{"name", event}, {"data", payload}})));
}

void ScriptedServer::pushMessage(const std::string& type, const Value& data) {
    _pushes.push_back(json::encode(message(type, {{"data", data}})));
}

void ScriptedServer::logIn(std::int64_t userId) {
    auto& session = NetSession::GetCurrent();
    session.getApiSession().setSessionKey("scripted-session");
    // Registered before the login starts, since the responder is looked up at the moment the
    // request is made. The address is never dialled: the transport turns any connection into a
    // scripted socket.
    always("login/login", {{"user_id", userId}, {"realtime_url", "wss://scripted.invalid/realtime"}});
    session.login(nullptr, nullptr);
}

} // namespace veldrane
