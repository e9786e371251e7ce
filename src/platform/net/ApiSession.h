#pragma once

#include "base/Ref.h"
#include "platform/net/Http.h"

namespace veldrane::platform {

class HttpClient;

/// Only a request that could not connect is tried again: any other may already have been acted on.
struct RequestPolicy {
    int retryCount = 2;
    double retryDelay = 1;
    /// Seconds for each attempt.
    double timeout = 30;
};

struct ApiCall {
    std::string controller;
    std::string action;
    HttpParams params;
    /// Another endpoint of the same server, for this call only.
    std::string url;
};

/// Calls to the game server by controller and action. Keep it for as long as answers are wanted: releasing it cancels
/// its requests. Handlers may be empty.
class ApiSession final : public Object {
public:
    explicit ApiSession(std::string url, RequestPolicy policy = {});

    /// A request outside any game session.
    void nakedRequest(ApiCall call, HttpHandler handler);
    /// A request whose answer may open a game session, which `request` then uses.
    void loginRequest(ApiCall call, HttpHandler handler);
    /// A request inside the game session. Without one it goes out naked, for the server to refuse.
    void request(ApiCall call, HttpHandler handler);

    const std::string& getUrl() const { return _url; }
    /// A secret. Empty until a login request has opened a game session.
    const std::string& getSessionKey() const { return _sessionKey; }
    void setSessionKey(std::string key) { _sessionKey = std::move(key); }

private:
    void _send(const HttpRequest& request, const HttpHandler& handler, int retriesLeft);

    std::string _url;
    RequestPolicy _policy;
    std::string _sessionKey;
    Ref<HttpClient> _client;
};

} // namespace veldrane::platform
