#include "framework/startup/session/AndroidAdId.h"

#include "base/Numbers.h"
#include "framework/engine/DeviceConfig.h"
#include "platform/app/ApplicationInfo.h"
#include "platform/app/NotificationNames.h"
#include "platform/app/SystemTime.h"
#include "platform/app/ZRNotificationCenter.h"

#include <algorithm>

namespace veldrane {

using namespace platform;

std::string AndroidAdId::getAndroidAdId() {
    return DeviceConfig::isAndroidDevice() ? ApplicationInfo::GetInstance().advertisingId : std::string();
}

AndroidAdId::Cached AndroidAdId::retrieveCachedAndroidAdId() const {
    const std::string id = getAndroidAdId();
    const bool failed = id.starts_with(kAndroidAdIdErrorPrefix);
    return {.adid = failed ? "" : id,
            .adid_error = failed ? id : "",
            .adid_delay = std::max(0, toInt(_delayEnd - _delayStart) * 1000)};
}

void AndroidAdId::requestAndroidAdId(std::function<void()> continuation) {
    if (!DeviceConfig::isAndroidDevice() || !getAndroidAdId().empty())
        return continuation();
    _continuation = std::move(continuation);
    _delayStart = systemTime();
    const auto finish = [this] { cleanUpAndroidAdIdTimer(); };
    _timeout = make<ZRTimer>(kAndroidAdIdTimeout, finish);
    _arrival = ZRNotificationCenter::GetInstance().addObserver(notifications::kAndroidAdId, finish);
}

void AndroidAdId::cleanUpAndroidAdIdTimer() {
    if (!_continuation)
        return;
    _timeout.cancel();
    _arrival.disconnect();
    _delayEnd = systemTime();
    std::exchange(_continuation, nullptr)();
}

} // namespace veldrane
