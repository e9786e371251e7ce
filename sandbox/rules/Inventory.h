#pragma once

#include "sandbox/game/Rules.h"

namespace veldrane::sandbox {

double itemCount(const Call& call, std::string_view uid);
void giveItems(Call& call, std::string_view uid, double count);
/// Takes away every stack of an expiring item whose time has run out.
void dropSpoiltItems(Call& call);
/// Refuses the call when the player has fewer.
void takeItems(Call& call, std::string_view uid, double count);

/// The row of the item that `item_id` names.
Value requestedItem(const Call& call);
/// The parameter as a whole number of items; 1 when it is left out.
double requestedCount(const Call& call, const std::string& name);
/// Charges the price of that many: premium currency where the favor store sells the item, otherwise loyalty.
void payForItems(Call& call, const Value& item, double count);
/// The premium price of one item, with the bonuses that lower it; at least 1.
double itemPrice(const Call& call, const Value& item);
/// What that many cost in each premium currency: the item's own map of prices where it has one, else gold alone.
Value premiumPrices(const Call& call, const Value& item, double count);
/// What covering `value` with items of a type costs in premium currency, as the client works it out: as many of the
/// biggest items for sale as fit, then the smallest that covers the rest. Seconds for the type "SpeedUp", an amount of
/// a resource for that resource's items. 0 for a value below 1, or when no such item is for sale. Only the items of
/// the speed-up tier named count: by default those of none.
double coveringPrice(const Call& call, std::string_view type, double value, std::string_view tier = {});

/// The player's unlocked objects by kind ("avatar", "adornment", "hero_image"), each a map from object id, as
/// decimal text, to 1.
Value unlockedObjects(Call& call);
/// Unlocks the object of that kind and id for the player.
void grantUnlockedObject(Call& call, std::string_view kind, std::int64_t id);

/// Uses up that many of the requested item, which must be of one of the types, or pays for them if `buy` is set.
Value consumeItems(Call& call, std::initializer_list<std::string_view> types, double count = 1);

} // namespace veldrane::sandbox
