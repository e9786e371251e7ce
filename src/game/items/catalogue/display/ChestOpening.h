#pragma once

#include "game/items/catalogue/FavorItem.h"

namespace veldrane {

class Subtree;

/// Whether, and by what means, many items are used at once.
namespace ChestOpening {

/// `speedupUsable` says that there is a timer to speed up.
bool needToShowSliderForItem(int itemId, bool speedupUsable = false);

struct Opener {
    /// The opener item; 0 for the VIP benefit.
    int id = 0;
    /// The chests that it opens.
    double value = 0;
};

/// `category` is the one under which the item is listed. This asks about the VIP benefit that opens them all.
bool needToShowOpenAll(std::string_view category, int itemId, double count);
/// Whether to offer opening many, by that benefit or by `BestChestOpener`.
bool canOpenMany(std::string_view category, int itemId, double count);

/// The owned opener that wastes least or, failing that, opens most.
std::optional<Opener> BestChestOpenerItem(double chests);
std::optional<Opener> BestChestOpenerVipBonus();
std::optional<Opener> BestChestOpener(double chests);

} // namespace ChestOpening

namespace OpenAllChestsUtils {

/// Asks, then opens every random chest. Nothing happens unless the page's "open_all_chests_btn" is enabled.
void openAllChests(Subtree& page);

} // namespace OpenAllChestsUtils

/// The popups that say what a chest may give.
namespace FavorItemHelper {

void ShowOddsPopupForItem(std::string_view itemUid);
void ShowSelectChestPopupForItem(std::string_view itemUid);

} // namespace FavorItemHelper
} // namespace veldrane
