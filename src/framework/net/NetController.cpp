#include "framework/net/NetController.h"

#include "base/Errors.h"
#include "base/Json.h"
#include "base/Log.h"
#include "framework/core/hooks/DiagnosticsHooks.h"
#include "framework/data/SyncedRegistry.h"
#include "framework/engine/ZRConfig.h"
#include "framework/net/Net.h"
#include "framework/net/NetAnswer.h"
#include "framework/net/NetSession.h"
#include "platform/app/Clock.h"
#include "platform/app/SystemTime.h"
#include "platform/net/ApiSession.h"

#include <algorithm>

namespace veldrane {
namespace {

constexpr std::string_view kCatchUpController = "ping";

/// A map of texts that shares nothing with the caller's tables.
Value wireParams(const Value& params) {
    Value texts = Value::map();
    for (const auto& [name, value] : params.fields())
        texts.set(name, value.isTable() ? json::encode(value) : value.toString());
    return texts;
}

std::string endpointOf(const NetRequest& request) {
    const bool secure = ZRConfig::get("secure_controllers")[request.controller].truthy() ||
                        ZRConfig::get("secure_actions")[request.controller][request.action].truthy();
    return ZRConfig::text(secure ? "ssl_server" : "server");
}

/// The server read its clock at some moment of the round trip. An estimate that fits is left alone, so that countdowns
/// do not jitter with the latency.
void correctServerTime(double stamp, double sendTime) {
    auto& clock = platform::Clock::GetInstance();
    // For a stamp of absurd size the round trip vanishes in the rounding, which may leave it below the stamp.
    const double latest = std::max(stamp, stamp + (clock.getSystemTime() - sendTime));
    clock.setServerTime(clock.hasServerTime() ? std::clamp(clock.getServerTime(), stamp, latest) : stamp);
}

void handleError(const NetRequest& request, const NetError& error) {
    log::warning("Request %s/%s failed: %s", request.controller, request.action,
                 error.payload["detail"_k].text(error.error));

    const bool takesRateLimit = error.kind == NetError::Kind::RateLimited && request._onRateLimit;
    if (!request._owner.isGone()) {
        if (takesRateLimit)
            protect(request._onRateLimit);
        else if (request._onError)
            protect([&] { request._onError(error); });
    }

    if (error.kind == NetError::Kind::NoSession && request._sessreq && NetSession::IsLoggedIn())
        protect([replaced = error.error == NetSession::kReplaced] { NetSession::GetCurrent().expire(replaced); });
    else if (!takesRateLimit && !request._silent && !request._quietreq)
        protect([&] { NetHooks::GetInstance().showError(error); });
}

/// A request whose answer was lost may have changed the server's records. The server keeps what it has not heard
/// acknowledged, and hands it over with the answer of the next request of the session; this one asks for nothing else.
bool needsCatchUp(const NetRequest& request, const NetAnswer& answer) {
    return answer.error && answer.error->kind == NetError::Kind::Connection && request._sessreq &&
           request.controller != kCatchUpController;
}

/// A callback may have taken this answer's records as the whole of some classes. They are in its last synced-data
/// message, the one of the call itself; those before it come from earlier changes and name only what changed. Listeners
/// hear of the records that the answer leaves out before the class updates.
void deliver(const std::vector<Value>& messages) {
    SyncedRegistry& registry = SyncedRegistry::GetInstance();
    if (!registry.isTakingCensus()) {
        for (const Value& message : messages)
            Net::deliver(message);
        return;
    }
    std::size_t records = messages.size();
    for (std::size_t i = 0; i < messages.size(); ++i) {
        if (messages[i]["type"_k] == "sync")
            records = i;
    }
    // The real-time channel may have brought the fetch's own message before the answer came. It was taken then as a
    // change like any other, so the census still counts the records that it names, or the records that the server
    // no longer has would outlive the fetch. A message after it that came first too tells of a change that the server
    // made after it answered, so what that names stays.
    const auto heard = [](const Value& message) {
        const Value seq = message["seq"_k];
        return seq && seq.integer64() <= Net::acknowledged();
    };
    registry.batch([&] {
        for (std::size_t i = 0; i < messages.size(); ++i) {
            if (i == records)
                registry.countFromHere(messages[i]["seq"_k].integer64());
            if (i >= records && messages[i]["type"_k] == "sync" && heard(messages[i]))
                registry.countHeard(messages[i]["content"_k]["data"_k]);
            else
                Net::deliver(messages[i]);
        }
        registry.endCensus();
    });
}

} // namespace

RequestMarker NetController::netRequest(NetRequest request) {
    return _submit(std::move(request), NetActivity::Idle);
}

RequestMarker NetController::waitRequest(NetRequest request) {
    return _submit(std::move(request), NetActivity::Waiting);
}

RequestMarker NetController::_submit(NetRequest request, NetActivity outsideQueue) {
    request.params = wireParams(request.params);
    if (!request._quietreq)
        DiagnosticsHooks::GetInstance().recordRequest(request.controller, request.action);
    const bool queued = !request._noqueue;
    const NetActivity activity = request._quietreq ? NetActivity::Idle : queued ? NetActivity::Blocking : outsideQueue;

    const std::uint64_t id = ++_lastId;
    _pending.emplace(id, Pending{std::move(request), activity});
    if (queued)
        _queue.push_back(id);
    if (!queued || _queue.size() == 1)
        _send(id);
    _updateActivity();
    return {id};
}

void NetController::_send(std::uint64_t id) {
    Pending& pending = _pending.at(id);
    const NetRequest& request = pending.request;
    pending.sendTime = systemTime();
    if (!request._quietreq)
        log::debug("Request %s/%s", request.controller, request.action);

    platform::ApiCall call{.controller = request.controller, .action = request.action, .url = endpointOf(request)};
    for (const auto& [name, value] : request.params.fields())
        call.params.emplace_back(name, value.text());
    auto handler = _lifetime.guard([this, id](const platform::HttpResponse& response) { _complete(id, response); });

    auto& session = NetSession::GetCurrent().getApiSession();
    if (request._sessreq) {
        call.params.emplace_back("_ack", std::to_string(Net::acknowledged()));
        session.request(std::move(call), handler);
    } else {
        session.nakedRequest(std::move(call), handler);
    }
}

bool NetController::awaitsAnswer() const {
    return _answering > 0 ||
           std::ranges::any_of(_pending, [](const auto& entry) { return !entry.second.request._quietreq; });
}

void NetController::_complete(std::uint64_t id, const platform::HttpResponse& response) {
    const Pending pending = std::move(_pending.extract(id).mapped());
    const NetRequest& request = pending.request;
    const NetAnswer answer = NetAnswer::Read(response);
    if (answer.serverTime)
        correctServerTime(*answer.serverTime, pending.sendTime);

    struct Answering {
        int& count;
        int added;
        ~Answering() { count -= added; }
    } const answering{_answering, request._quietreq ? 0 : 1};
    _answering += answering.added;
    if (answer.error)
        handleError(request, *answer.error);
    else if (request.callback && !request._owner.isGone())
        protect([&] { request.callback(answer.data); });
    deliver(answer.messages);
    if (needsCatchUp(request, answer))
        netRequest(
            {.controller = std::string(kCatchUpController), .action = "time", ._noqueue = true, ._quietreq = true});

    // The queue moves on last, so that the next request acknowledges these messages.
    if (!request._noqueue) {
        _queue.pop_front();
        if (!_queue.empty())
            _send(_queue.front());
    }
    _updateActivity();
}

void NetController::_updateActivity() {
    NetActivity activity = NetActivity::Idle;
    for (const auto& [id, pending] : _pending)
        activity = std::max(activity, pending.activity);
    if (std::exchange(_activity, activity) != activity)
        protect([activity] { NetHooks::GetInstance().setActivity(activity); });
}

} // namespace veldrane
