#pragma once

#include "sandbox/rules/Marches.h"

/// Resources that members of one alliance send each other by caravan from their markets. The march rules hand a trade's
/// arrival over to these.
namespace veldrane::sandbox::Trades {

/// The market's caravans move at their own pace, whatever troops the city has.
inline const std::string kTrade = "trade";

/// Hands the caravan's goods to the member at its end and turns it home; false for any other march.
bool settle(Call& call, Player& owner, const Value& march);

} // namespace veldrane::sandbox::Trades
