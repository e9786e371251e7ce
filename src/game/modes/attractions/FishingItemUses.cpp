/*
 * Adds the handler for fishing experience items, which either sends the use to the server or
 * explains the refusal and releases the use.
 */
#include "game/modes/attractions/FishingItemUses.h"

#include "game/items/catalogue/use/UseTables.h"
#include "game/modes/attractions/FishingLevel.h"

namespace veldrane::FishingItemUses {

namespace {

using namespace UseSteps;

void useFishingXpHelper(const Use& use) {
    const bool isMaxed = FishingLevel::IsMaxed();
    if (!isMaxed && !FishingLevel::IsLocked())
        return send(use.request("fishing_inventory", "use_fishing_xp_item", {{"item_count", use.count()}}));
    // IsLocked is also true at the highest level, so isMaxed has to pick the message.
    showMessage("fishing_level_title", isMaxed ? "fishing_level_maxed" : "fishing_level_locked");
    use.release();
}

constexpr UseTables::Entry kGuardedHelpers[] = {
    {FavorItem::kTypeFishingXP, useFishingXpHelper},
};

} // namespace

void Register() {
    UseTables::Add(UseTables::Table::GuardedHelper, kGuardedHelpers);
}

} // namespace veldrane::FishingItemUses
