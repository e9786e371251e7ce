#pragma once

#include "base/Value.h"

#include <cstdint>
#include <functional>
#include <string>

namespace veldrane {

/// Why a request failed.
struct NetError {
    enum class Kind {
        /// The server said no. `error` is its text, usually a text key.
        Refused,
        /// The server said "not so often".
        RateLimited,
        /// The server does not know the game session, or the request named none.
        NoSession,
        /// No whole answer came. The server may or may not have acted.
        Connection,
        /// The server answered with an HTTP error, or with something that is not an answer.
        Server,
    };

    Kind kind = Kind::Refused;
    std::string error;
    /// The number that players read out to customer service; 0 when the server itself gave the error.
    int code = 0;
    /// All that the server sent with the error, `error` included.
    Value payload;
};

/// What a request belongs to. Its callbacks are dropped once the owner is gone or, for a document, unloaded.
class RequestOwner {
public:
    RequestOwner() = default;
    template <std::derived_from<Object> T> RequestOwner(T* owner) {
        if (!owner)
            return;
        _isGone = [weak = Weak<T>(owner)] {
            if constexpr (requires(T& document) { document.IsUnloaded(); })
                return weak.expired() || weak.get()->IsUnloaded();
            else
                return weak.expired();
        };
    }
    template <class T> RequestOwner(const Ref<T>& owner) : RequestOwner(owner.get()) {}

    /// Never true for a request without an owner.
    bool isGone() const { return _isGone && _isGone(); }
    bool hasOwner() const { return bool(_isGone); }

private:
    std::function<bool()> _isGone;
};

using NetCallback = std::function<void(const Value& data)>;
using NetErrorCallback = std::function<void(const NetError& error)>;

struct NetRequest {
    std::string controller;
    std::string action;
    /// A map, read when the request is handed over. Tables in it travel as JSON text.
    Value params;
    /// Runs before the records that the answer changes are updated.
    NetCallback callback;
    /// The player is told of the failure all the same, unless the request is silent or quiet.
    NetErrorCallback _onError;
    /// Takes a rate-limit error in place of `_onError`; the player is told nothing.
    std::function<void()> _onRateLimit;
    /// Goes out at once, past the queue, and does not block the screen.
    bool _noqueue = false;
    /// The player is told nothing of a failure.
    bool _silent = false;
    /// For polls and keep-alives: silent, never shown as busy, and logged only when it fails.
    bool _quietreq = false;
    /// False for a request that needs no game session.
    bool _sessreq = true;
    RequestOwner _owner;
};

/// Names one request, for callers that avoid duplicates or ignore late answers. The default marker names none.
struct RequestMarker {
    std::uint64_t id = 0;

    explicit operator bool() const { return id != 0; }
    bool operator==(const RequestMarker&) const = default;
};

} // namespace veldrane
