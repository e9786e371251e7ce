#pragma once

namespace veldrane::ZRDevice {

/// Whether this is the Android build for the Amazon store, which the fourth part of its bundle id tells.
bool Amazon();

} // namespace veldrane::ZRDevice
