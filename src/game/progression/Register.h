/*
 * Declares the single call that registers this feature's view class.
 */
#pragma once

namespace veldrane::ProgressionFeature {

void Register();

} // namespace veldrane::ProgressionFeature
