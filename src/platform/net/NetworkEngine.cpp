#include "platform/net/NetworkEngine.h"

#include "platform/app/Application.h"

namespace veldrane::platform {

NetworkEngine::NetworkEngine() {
    _frame = Application::GetInstance().onPhase(FramePhase::Network, [this] {
        if (_transport)
            _transport->poll();
        polled.emit();
    });
}

Transport& NetworkEngine::transport() {
    if (!_transport)
        _transport = makeSystemTransport();
    return *_transport;
}

} // namespace veldrane::platform
