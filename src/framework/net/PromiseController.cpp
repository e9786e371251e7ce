/*
 * Turns a request into a promise by putting its own callbacks in place of the caller's.
 */
#include "framework/net/PromiseController.h"

#include "framework/net/NetController.h"

namespace veldrane {

Promise<> promiseRequest(NetRequest request) {
    const Promise<> promise;
    request.callback = [promise](const Value& data) { promise.fulfill(data); };
    request._onError = [promise](const NetError& error) {
        promise.reject(error.kind == NetError::Kind::RateLimited ? Value(NetObject::ERROR_RATE_LIMIT) : error.payload);
    };
    // If this were set, NetController would call it instead of `_onError`, and the promise would
    // stay pending.
    request._onRateLimit = nullptr;
    NetController::GetInstance().waitRequest(std::move(request));
    return promise;
}

} // namespace veldrane
