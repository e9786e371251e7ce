#pragma once

#include "game/items/catalogue/FavorItem.h"
#include "game/items/catalogue/use/UseData.h"

/// The one way to use an item. Nothing changes until the server has answered.
///
///     ItemUse::requestUse(item.id(), false, {.callback = [] { ... }, .context = {{"army_key", key}}});
namespace veldrane::ItemUse {

/// Uses an owned item, or buys one and uses it, after the warnings, choices and confirmations that are due.
void requestUse(int itemId, bool buy, UseData data = {});
/// Uses that many owned items in one request, which `favor_type` chooses.
void requestUseX(int itemId, double amount, UseData data = {});
/// The last step alone, for screens that have asked their own questions: checks the price or the count, and sends.
void requestUseHelper(int itemId, bool buy, UseData data = {});
/// Whether items of this one's type have a use here at all. A teleport has none: it is placed from the world map,
/// whose teleport menu spends it.
bool hasUse(const FavorItem& item);

void playItemUseSound(bool itemBought);

} // namespace veldrane::ItemUse
