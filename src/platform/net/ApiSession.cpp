/*
 * Sends each call as a POST, with controller and action in the URL's query and the other
 * parameters in the form. The public requests all pass through `nakedRequest` to `_send`, which
 * repeats those that could not connect. `loginRequest` stores the session key that `request` adds
 * to later calls.
 */
#include "platform/net/ApiSession.h"

#include "base/Json.h"
#include "platform/app/ZRTimer.h"
#include "platform/net/HttpClient.h"

namespace veldrane::platform {

ApiSession::ApiSession(std::string url, RequestPolicy policy)
    : _url(std::move(url)), _policy(policy), _client(make<HttpClient>()) {}

void ApiSession::nakedRequest(ApiCall call, HttpHandler handler) {
    const HttpParams route{{"_controller", call.controller}, {"_action", call.action}};
    const HttpRequest request{.url = withQuery(call.url.empty() ? _url : call.url, route),
                              .params = std::move(call.params),
                              .method = HttpMethod::Post,
                              .timeout = _policy.timeout};
    _send(request, handler, _policy.retryCount);
}

void ApiSession::loginRequest(ApiCall call, HttpHandler handler) {
    nakedRequest(std::move(call), [this, handler = std::move(handler)](const HttpResponse& response) {
        // An answer without a key leaves the current one in place. The key is stored before the
        // handler runs, so the handler can already use `request`.
        if (const auto answer = response.isOk() ? json::decode(response.body) : std::nullopt)
            _sessionKey = (*answer)["session"_k]["key"_k].text(_sessionKey);
        if (handler)
            handler(response);
    });
}

void ApiSession::request(ApiCall call, HttpHandler handler) {
    if (!_sessionKey.empty())
        call.params.emplace_back("_session", _sessionKey);
    nakedRequest(std::move(call), std::move(handler));
}

void ApiSession::_send(const HttpRequest& request, const HttpHandler& handler, int retriesLeft) {
    // Request and handler are captured by value, as the references may not outlive this call. A
    // `retryCount` of 2 allows three attempts, and the handler hears only of the last.
    _client->enqueueRequest(request, [=, this](const HttpResponse& response) {
        if (retriesLeft > 0 && response.error && response.error->code == HttpError::Code::CannotConnect)
            make<ZRTimer>(_policy.retryDelay, guard([=, this] { _send(request, handler, retriesLeft - 1); }));
        else if (handler)
            handler(response);
    });
}

} // namespace veldrane::platform
