/*
 * Looks up attribution tokens in the configuration, by event and then by store, and hands out the
 * run's shared set of switches, which callers may change through the reference.
 */
#include "game/app/GlobalsVariant.h"

#include "base/Runtime.h"
#include "framework/engine/DeviceConfig.h"
#include "framework/engine/ZRConfig.h"
#include "framework/engine/ZRDevice.h"

namespace veldrane::GlobalsVariant {
namespace {

std::string token(Key event, Key store) {
    return ZRConfig::get("attribution_tokens"_k)[event][store].text();
}

Key platformKey() {
    return DeviceConfig::isAndroidDevice() ? "android"_k : "other"_k;
}

} // namespace

RunSwitches& Switches() {
    return Runtime::get<RunSwitches>();
}

std::string AdjustLoginToken() {
    // Amazon is asked about first, so its key wins over the platform's for logins; purchases use
    // the platform key alone.
    return token("login"_k, ZRDevice::Amazon() ? "amazon"_k : platformKey());
}

std::string AdjustPurchaseToken() {
    return token("purchase"_k, platformKey());
}

} // namespace veldrane::GlobalsVariant
