#pragma once

#include <string_view>

/// The daily alliance message that counts toward the members' loyalty reward.
namespace veldrane::AllianceLoyaltyChatUtils {

inline constexpr std::string_view kFeature = "AllianceLoyaltyChat";

/// Whether the player's next alliance message today would count.
bool CanIncreaseLoyaltyChatStash();
/// The seconds left in the current period of the daily count.
double GetTimeTillReset();

} // namespace veldrane::AllianceLoyaltyChatUtils
