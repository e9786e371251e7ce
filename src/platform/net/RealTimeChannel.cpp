/*
 * Keeps one WebSocket going by working through its state after each poll of the shared transport.
 * `_update` announces an opening, hands on the texts received and notices a closing, in that
 * order; `_scheduleReconnect` then drops the socket and sets the time at which `_update` connects
 * again.
 */
#include "platform/net/RealTimeChannel.h"

#include "base/Errors.h"
#include "base/Log.h"
#include "platform/app/SystemTime.h"
#include "platform/net/NetworkEngine.h"

#include <algorithm>
#include <utility>

namespace veldrane::platform {
namespace {

constexpr double kFirstDelay = 1;
constexpr double kLongestDelay = 30;
/// Only a connection that has lasted this long resets the delay, so a server that hangs up at once is not hammered.
constexpr double kStableTime = 10;

} // namespace

RealTimeChannel::RealTimeChannel(SocketRequest request) : _request(std::move(request)) {
    _poll = NetworkEngine::GetInstance().polled.connect([this] { _update(); });
    _connect();
}

bool RealTimeChannel::send(std::string text) {
    if (!_connected)
        return false;
    NetworkEngine::GetInstance().traffic.bytesSent += text.size();
    _socket->send(std::move(text));
    return true;
}

void RealTimeChannel::_update() {
    if (!_socket) {
        if (systemTime() >= _attemptTime)
            _connect();
        return;
    }

    // Any listener may release the channel.
    const Weak<RealTimeChannel> self(this);
    if (!_connected && _socket->state() == Socket::State::Open) {
        _connected = true;
        protect([this] { connected.emit(); });
    }
    while (!self.expired()) {
        const auto text = _socket->receive();
        if (!text)
            break;
        NetworkEngine::GetInstance().traffic.bytesReceived += text->size();
        // `text` is a local copy, so it stays valid for the other listeners even if one releases
        // the channel.
        protect([&] { messageReceived.emit(*text); });
    }
    if (!self.expired() && _socket->state() == Socket::State::Closed)
        _scheduleReconnect();
}

void RealTimeChannel::_connect() {
    auto& engine = NetworkEngine::GetInstance();
    // While there is a socket this is when its attempt began; while there is none, when the next
    // one is due.
    _attemptTime = systemTime();
    _socket = engine.transport().connect(_request, engine.settings);
}

void RealTimeChannel::_scheduleReconnect() {
    const bool wasStable = _connected && systemTime() - _attemptTime >= kStableTime;
    // From 0 the delay goes to 1, 2, 4, 8 and 16, and then to 30, as 32 is cut to the longest.
    _delay = wasStable ? kFirstDelay : std::clamp(_delay * 2, kFirstDelay, kLongestDelay);
    log::info("Real-time channel closed (%s); connecting again in %g s", _socket->closeReason(), _delay);
    _attemptTime = systemTime() + _delay;
    const bool wasConnected = std::exchange(_connected, false);
    _socket.reset();
    // Comes last, with the state already settled, because a listener may release the channel.
    if (wasConnected)
        protect([this] { disconnected.emit(); });
}

} // namespace veldrane::platform
