#pragma once

#include "base/Runtime.h"
#include "base/Signal.h"
#include "platform/app/ZRTimer.h"

#include <string>

namespace veldrane {

/// The wait for Android's advertising id, which the first request to the server should carry.
class AndroidAdId final : public Singleton<AndroidAdId> {
public:
    static constexpr double kAndroidAdIdTimeout = 5;
    /// An id that begins with this describes an error.
    static constexpr std::string_view kAndroidAdIdErrorPrefix = "Error_";

    struct Cached {
        std::string adid;
        std::string adid_error;
        /// The whole seconds of the wait, in milliseconds.
        int adid_delay = 0;
    };

    /// Empty on other devices.
    static std::string getAndroidAdId();
    Cached retrieveCachedAndroidAdId() const;

    /// Calls back once: when the id is there or the time is up, and at once if there is nothing to wait for.
    void requestAndroidAdId(std::function<void()> continuation);
    /// Ends a wait that is under way, and calls its continuation.
    void cleanUpAndroidAdIdTimer();

private:
    std::function<void()> _continuation;
    ScopedTimer _timeout;
    Connection _arrival;
    double _delayStart = 0;
    double _delayEnd = 0;
};

} // namespace veldrane
