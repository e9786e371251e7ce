/*
 * Orders the fishing locations and answers what entering one costs, which icon shows that cost and
 * whether the location is open to the player. The icon is derived from the same first cost pair
 * that getEntryCost returns.
 */
#include "game/modes/attractions/FishingLocationDef.h"

#include "base/Sort.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/currency/Currency.h"
#include "game/rules/requirements/Requirements.h"

namespace veldrane {

std::vector<const FishingLocationDef*> FishingLocationDef::GetAllSorted() {
    std::vector<const FishingLocationDef*> all = GetAll();
    stableSort(all,
               [](const FishingLocationDef* a, const FishingLocationDef* b) { return a->priority() < b->priority(); });
    return all;
}

// The loop returns on its first pass; an empty cost falls through to no uid and an amount of 0.
FishingLocationDef::EntryCost FishingLocationDef::getEntryCost() const {
    // A CountMap would sort the uids; the sheet's own order decides which pair is the first.
    for (const auto& [uid, amount] : field("entry_cost"_k).fields())
        return {uid, amount.number()};
    return {};
}

std::string FishingLocationDef::getEntryCostImage() const {
    const EntryCost cost = getEntryCost();
    if (!cost.uid)
        return {};
    // A currency without an image doesn't end the search: the uid is then tried as an item.
    if (const IDisplayable* currency = Currency::GetByUID(*cost.uid); currency && !currency->image().empty())
        return currency->image();
    const FavorItem* item = FavorItem::GetByUID(*cost.uid);
    return item ? item->getImage() : std::string();
}

bool FishingLocationDef::isUnlocked() const {
    return Requirements::checkRequirements(unlock_requirements()).passed();
}

bool FishingLocationDef::isAlwaysAvailable() const {
    // Both tests are needed, as a free location may still have a limited duration.
    return !hasEntryCost() && duration() == 0;
}

} // namespace veldrane
