#pragma once

#include "base/Value.h"

#include <functional>

/// What the push section of the settings screen calls: once when it opens, for each switch, and once when it closes.
namespace veldrane::PushNotificationSetting {

/// Fetches the preferences; the callback runs when they have arrived.
void Init(std::function<void()> init_callback = {});
bool IsOn(Key feature_name);
/// Switches between off and on. A feature that the server did not name cannot be switched.
void Toggle(Key feature_name);
/// Sends the whole table, if there is one.
void Close();

} // namespace veldrane::PushNotificationSetting
