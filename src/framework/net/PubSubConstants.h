#pragma once

#include <string_view>

/// Notifications of the real-time channel.
namespace veldrane::PubSubConstants {

/// Posted each time the channel has connected again, without values.
inline constexpr std::string_view gNote_RteManagerResumed = "RteManagerResumed";

} // namespace veldrane::PubSubConstants
