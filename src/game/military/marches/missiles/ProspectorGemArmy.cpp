/*
 * Answers three questions about the prospector gems on the current hero's gear: how many are worn,
 * how many have no army yet, and whether one is free for a given tile. Each query walks the
 * equipment again through one shared helper, so nothing is cached and every answer follows the
 * synced records as they stand. Without a current hero the list is empty, which gives zero counts
 * and no free gem.
 */
#include "game/military/marches/missiles/ProspectorGemArmy.h"

#include "base/Numbers.h"
#include "game/city/City.h"
#include "game/crafting/CraftDefinitions.h"
#include "game/crafting/EmpireCraftItem.h"
#include "game/military/heroes/Hero.h"

#include <string>
#include <vector>

namespace veldrane {

namespace {

struct ProspectorGem {
    double quality = 0;
    bool linked = false;
};

/// The gem in an item's special slot.
const CraftGem* specialGem(const EmpireCraftItem& item) {
    const auto found = item.gems().find(ProspectorGemArmy::kSpecialGemSlot);
    return found == item.gems().end() ? nullptr : found->second;
}

/// The prospector gems that the current hero wears, in the order of the hero's equipment.
std::vector<ProspectorGem> wornProspectorGems() {
    std::vector<ProspectorGem> gems;
    const Ref<Hero> hero = Hero::current();
    const Ref<City> city = City::current();
    if (!hero)
        return gems;
    const std::string cityId = city ? std::to_string(city->id()) : std::string();
    for (const auto& [slot, itemId] : hero->field("equipment"_k).fields()) {
        const std::string id = itemId.text();
        const Ref<EmpireCraftItem> item = EmpireCraftItem::Get(id);
        if (!item)
            continue;
        const CraftGem* gem = specialGem(*item);
        if (!gem || gem->text("type"_k) != ProspectorGemArmy::kProspector)
            continue;
        // The link record only has to exist for the gem to count as linked; its fields are not
        // read.
        gems.push_back({safenumber(gem->field("quality"_k)), bool(ProspectorGemArmy::Get(cityId, id))});
    }
    return gems;
}

} // namespace

bool ProspectorGemArmy::HasAvailableGem(const Fields& tile) {
    const double level = safenumber(tile.field("r_level"_k));
    for (const ProspectorGem& gem : wornProspectorGems()) {
        // A gem of quality 3 with no link serves tiles of level 1 to 3, but not one of level 4.
        if (!gem.linked && gem.quality >= level)
            return true;
    }
    return false;
}

int ProspectorGemArmy::GetUnlinkedGemCount() {
    int count = 0;
    for (const ProspectorGem& gem : wornProspectorGems())
        count += gem.linked ? 0 : 1;
    return count;
}

int ProspectorGemArmy::GetTotalGemCount() {
    return static_cast<int>(wornProspectorGems().size());
}

} // namespace veldrane
