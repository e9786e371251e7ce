#pragma once

#include "base/Value.h"

#include <functional>

/// The inventory spender chests as the item store lists them.
namespace veldrane::SpenderChestData {

/// From now on a purchase drops the fetched chests and has the store list them again.
void Load();
/// Those still running or unlocked. Before the first fetch it is empty, and the callback runs when they arrive, and
/// again whenever a purchase renews them.
std::vector<Value> GetChests(std::function<void()> callback);
/// Redeems the row's `chest` and tells the player.
void UseSpenderChest(const Value& row, std::function<void()> onSuccess);
/// A title is a text key, an item's uid, or that uid and "_name".
std::string GetLocalizedChestTitle(const Value& title);

} // namespace veldrane::SpenderChestData
