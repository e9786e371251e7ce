#pragma once

#include <string_view>

/// The gift-card deep link: kept for each player across runs, and answered once per player with its welcome popup,
/// after another popup has closed while no tutorial runs.
namespace veldrane::DeeplinkManager {

/// Posted by the platform when a deferred deep link has arrived.
inline constexpr std::string_view kReceivedDeeplinkUpdate = "DeeplinkUpdateAvailable";

/// Needs the current empire. True when a deep link was there at once.
bool SetupKochavaCallback();
void OnReceivedDeeplink();
/// The stored deep link, or else the platform's, which is then stored: a player's first deep link is the one that
/// counts.
bool GetAndCacheDeeplink();
void ParseDeeplink();
bool CheckShowOnStart();
void ShowDeepLinkPopupOnce();
void Cleanup();

} // namespace veldrane::DeeplinkManager
