/*
 * Recognises one store's build by platform and bundle id together: on Android "a.b.c.amz" passes,
 * while "a.b.amz" has only three parts and fails.
 */
#include "framework/engine/ZRDevice.h"

#include "base/Strings.h"
#include "platform/app/ApplicationInfo.h"
#include "platform/device/Device.h"

namespace veldrane::ZRDevice {

bool Amazon() {
    const auto parts = strings::split(platform::ApplicationInfo::GetInstance().bundleId, ".");
    return platform::Device::GetInstance().isAndroid() && parts.size() >= 4 && parts[3] == "amz";
}

} // namespace veldrane::ZRDevice
