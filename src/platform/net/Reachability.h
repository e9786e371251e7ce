#pragma once

#include "base/Runtime.h"
#include "base/Signal.h"
#include "platform/net/Transport.h"

namespace veldrane::platform {

/// Whether the device has a network at all. It says nothing about any one server.
class Reachability final : public Singleton<Reachability> {
public:
    Reachability();

    InternetStatus getInternetStatus() const;
    bool isReachable() const { return getInternetStatus() != InternetStatus::NotReachable; }
    /// Reports this status whatever the truth is; nothing goes back to the truth.
    void overrideInternetStatus(std::optional<InternetStatus> status);

    /// Follows an override by a frame, and a real change by up to two seconds.
    Signal<InternetStatus> statusChanged;

private:
    void _check();

    std::optional<InternetStatus> _override;
    InternetStatus _announced;
    double _nextCheck = 0;
    Connection _poll;
};

} // namespace veldrane::platform
