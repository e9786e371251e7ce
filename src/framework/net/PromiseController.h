#pragma once

#include "framework/core/Promise.h"
#include "framework/net/NetRequest.h"

#include <string_view>

namespace veldrane {

namespace NetObject {
/// The reason with which the promise of a request is rejected when the server says "not so often".
inline constexpr std::string_view ERROR_RATE_LIMIT = "rate_limit";
} // namespace NetObject

/// Sends a request that a screen waits for. The promise takes the place of the request's callbacks: it gets the
/// answer's data, or the error's payload as its reason. It stays pending when the request's owner is gone.
Promise<> promiseRequest(NetRequest request);

/// The base of a class whose static functions are the actions of one server controller:
///
///     struct HeroController : PromiseController<HeroController> {
///         static constexpr const char* CONTROLLER = "hero";
///         static Promise<> Unlock(int id, RequestOwner owner) { return WaitRequest("unlock", {{"id", id}}, owner); }
///     };
template <class Derived> class PromiseController {
public:
    struct Flags {
        bool _noqueue = false;
        bool _silent = false;
        bool _quietreq = false;
    };

    static Promise<> WaitRequest(std::string action, Value params = {}, RequestOwner owner = {}, Flags flags = {}) {
        return promiseRequest({.controller = std::string(Derived::CONTROLLER),
                               .action = std::move(action),
                               .params = std::move(params),
                               ._noqueue = flags._noqueue,
                               ._silent = flags._silent,
                               ._quietreq = flags._quietreq,
                               ._owner = std::move(owner)});
    }
};

} // namespace veldrane
