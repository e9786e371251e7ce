#pragma once

#include "sandbox/game/Rules.h"

#include <string_view>

/// How much of something that costs other players one player may do: a store of acts that fills again with time. A
/// player may do `burst` at once, and then one each `seconds`.
namespace veldrane::sandbox::Quotas {

struct Quota {
    /// The kind of act, which keys the player's store ("letters").
    std::string_view name;
    double burst;
    double seconds;
    /// The refusal once the store is empty.
    std::string_view error;
};

/// Letters to other players.
inline constexpr Quota kLetters{"letters", 30, 20, "mail_error_too_many_letters"};
/// Reports of other players' chat messages.
inline constexpr Quota kChatReports{"chat_reports", 10, 60, "chat_report_too_many"};
/// Reports shared with the alliance.
inline constexpr Quota kSharedReports{"shared_reports", 10, 30, "share_report_too_many"};

/// Takes one act from the player's store; false, and nothing taken, when it is empty.
bool take(Kingdom& kingdom, int userId, const Quota& quota, double now);
/// The same for the call's player, refusing the call with the quota's error when the store is empty.
void spend(Call& call, const Quota& quota);

} // namespace veldrane::sandbox::Quotas
