#pragma once

#include "base/Value.h"

#include <functional>

namespace veldrane::rml {
class Document;
}

/// The spender chests that wait in the inventory. They are fetched when asked for and kept until something makes them
/// stale: a purchase, a change of their schedule, a return to the foreground.
namespace veldrane::EmpireInventorySpenderChest {

using Callback = std::function<void(const Value& chests)>;

/// Once until Terminate: follows redemptions and schedule changes, and fetches the list.
void Initialize();
void Terminate();
/// Drops the list that was fetched; fetches nothing itself.
void Invalidate();
void SyncPendingChests();
/// The cached list of chests, or absent.
Value GetAll();
/// Starts a fetch or joins the one under way, whose answer then goes to this callback alone. Whether it sent one.
bool SyncAll(const Ref<rml::Document>& owner, const Callback& callback);
void RedeemChest(const Ref<rml::Document>& owner, int scheduleId, int chestId, std::function<void()> callback);
/// A map from uid to the total of each.
Value ConvertContentsToPopupFormat(const Value& contents, const Value& dynamicContents = {});
/// One popup for each chest that a purchase unlocked.
void ShowChestUnlockedPopups(const Value& purchaseRewards);

} // namespace veldrane::EmpireInventorySpenderChest
