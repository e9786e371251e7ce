/*
 * Compares the current status, overridden or real, with the last one announced, and raises
 * `statusChanged` when they differ.
 */
#include "platform/net/Reachability.h"

#include "base/Errors.h"
#include "platform/app/SystemTime.h"
#include "platform/net/NetworkEngine.h"

namespace veldrane::platform {
namespace {

constexpr double kCheckInterval = 2;

} // namespace

Reachability::Reachability() : _announced(getInternetStatus()) {
    _poll = NetworkEngine::GetInstance().polled.connect([this] { _check(); });
}

InternetStatus Reachability::getInternetStatus() const {
    return _override ? *_override : NetworkEngine::GetInstance().transport().internetStatus();
}

void Reachability::overrideInternetStatus(std::optional<InternetStatus> status) {
    _override = status;
    // Lets the next poll check without waiting out the interval; listeners hear of it from
    // `_check`, not from inside this call.
    _nextCheck = 0;
}

void Reachability::_check() {
    const double now = systemTime();
    if (now < _nextCheck)
        return;
    _nextCheck = now + kCheckInterval;
    const InternetStatus status = getInternetStatus();
    // The new status is stored before the listeners run, so each change is announced once.
    if (std::exchange(_announced, status) != status)
        protect([&] { statusChanged.emit(status); });
}

} // namespace veldrane::platform
