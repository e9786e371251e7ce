/*
 * Drives one shared, lazily made transport: each network phase polls it and then raises `polled`,
 * and idle time goes to its downloads.
 */
#include "platform/net/NetworkEngine.h"

#include "platform/app/Application.h"
#include "platform/app/SystemTime.h"

namespace veldrane::platform {

NetworkEngine::NetworkEngine() {
    _frame = Application::GetInstance().onPhase(FramePhase::Network, [this] {
        if (_transport)
            _transport->poll();
        polled.emit();
    });
    // `until` is a moment on the `systemTime` clock, so the transport is given the seconds left.
    _idle = Application::GetInstance().idle.connect([this](double until) {
        if (_transport)
            _transport->feedDownloads(until - systemTime());
    });
}

Transport& NetworkEngine::transport() {
    if (!_transport)
        _transport = makeSystemTransport();
    return *_transport;
}

} // namespace veldrane::platform
