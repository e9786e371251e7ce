#pragma once

#include "sandbox/game/Rules.h"

namespace veldrane::sandbox {

double itemCount(const Call& call, std::string_view uid);
void giveItems(Call& call, std::string_view uid, double count);
/// Refuses the call when the player has fewer.
void takeItems(Call& call, std::string_view uid, double count);

/// The row of the item that `item_id` names.
Value requestedItem(const Call& call);
/// The parameter as a whole number of items; 1 when it is left out.
double requestedCount(const Call& call, const std::string& name);
/// Charges the price of that many: premium currency where the favor store sells the item, otherwise loyalty.
void payForItems(Call& call, const Value& item, double count);
/// Uses up that many of the requested item, which must be of one of the types, or pays for them if `buy` is set.
Value consumeItems(Call& call, std::initializer_list<std::string_view> types, double count = 1);

} // namespace veldrane::sandbox
