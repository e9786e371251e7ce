/*
 * Starts requests on the engine's transport and hands out their answers whenever the engine polls.
 * Pending requests are kept by rising id, so answers that are ready in the same poll are delivered
 * in the order of their requests.
 */
#include "platform/net/HttpClient.h"

#include "base/Errors.h"
#include "platform/net/NetworkEngine.h"

namespace veldrane::platform {

HttpClient::HttpClient() {
    _poll = NetworkEngine::GetInstance().polled.connect([this] { _deliverResponses(); });
}

HttpClient::RequestId HttpClient::enqueueRequest(const HttpRequest& request, HttpHandler handler) {
    auto& engine = NetworkEngine::GetInstance();
    ++engine.traffic.requests;
    engine.traffic.bytesSent += encodeForm(request.params).size();
    _pending.emplace(++_lastId, Pending{engine.transport().start(request, engine.settings), std::move(handler)});
    return _lastId;
}

void HttpClient::_deliverResponses() {
    // A handler may add requests, cancel others or release this client.
    const Weak<HttpClient> self(this);
    // Requests added by a handler get higher ids and wait for the next poll, so a handler that
    // keeps asking cannot hold this loop forever.
    const RequestId newest = _lastId;
    for (auto next = _pending.begin(); next != _pending.end() && next->first <= newest;) {
        const auto response = next->second.transfer->takeResponse();
        if (!response) {
            ++next;
            continue;
        }
        TrafficFigures& traffic = NetworkEngine::GetInstance().traffic;
        traffic.bytesReceived += response->wireBytes;
        traffic.failedRequests += response->isOk() ? 0 : 1;

        const RequestId id = next->first;
        // The entry leaves the map before its handler runs, so the handler finds this request no
        // longer pending.
        if (const HttpHandler handler = std::move(_pending.extract(next).mapped().handler))
            protect([&] { handler(*response); });
        if (self.expired())
            return;
        // Looked up afresh, because the handler may have erased the next entry. If 3 cancels 5,
        // the search goes on at 7.
        next = _pending.upper_bound(id);
    }
}

} // namespace veldrane::platform
