#pragma once

#include <string_view>

namespace veldrane {

inline constexpr std::string_view kInternetReachableNotification = "InternetReachable";
inline constexpr std::string_view kInternetUnreachableNotification = "InternetUnreachable";

inline constexpr std::string_view kServerSelectedNotification = "ServerSelectionFinished";
inline constexpr std::string_view kContentSyncCompleteNotification = "ContentSyncComplete";
inline constexpr std::string_view kWillLoadBootstrapNotification = "WillLoadBootstrap";
inline constexpr std::string_view kDidLoadBootstrapNotification = "DidLoadBootstrap";

/// `progress` from 0 to 1 over the last segment of the bar; optionally `label`, `duration` and `render`.
inline constexpr std::string_view kStartGameProgressNotification = "StartGameProgress";

/// The player asks for help.
inline constexpr std::string_view kFailMessageInitiateNotification = "FailMessageInitiate";
/// `message` and `override_email`, or nothing when the player has cancelled.
inline constexpr std::string_view kFailMessageTicketNotification = "FailMessageTicket";

} // namespace veldrane
