/*
 * Finds the enchantment data for a piece of gear and reads its levels, and finds the cost
 * reduction for an enchantment. Lookups that fail give null or empty Fields rather than an error.
 */
#include "game/crafting/Enchantable.h"

#include "game/crafting/CraftDefinitions.h"

namespace veldrane {

const Enchantable* Enchantable::GetByItem(int itemId, bool isCore, int recipeQuality) {
    std::optional<std::string> uid;
    if (isCore) {
        const CraftCore* core = CraftCore::Get(itemId);
        // A core names one enchantable whatever the quality; recipeQuality matters only in the
        // recipe branch.
        uid = core ? core->nonEmptyText("enchantable_uid"_k) : std::nullopt;
    } else if (const CraftRecipe* recipe = CraftRecipe::Get(itemId)) {
        if (const Value entry = recipe->byQuality("enchantable_uids"_k, recipeQuality);
            entry.isText() && !entry.view().empty())
            uid = entry.text();
    }
    return uid ? GetByUID(*uid) : nullptr;
}

Fields Enchantable::level(int level) const {
    const Value levels = field("levels"_k);
    // Level 1 sits at index 0, so with five levels 5 reads index 4, while 0 and 6 give empty
    // Fields.
    if (level < 1 || static_cast<std::size_t>(level) > levels.size())
        return {};
    return Fields(levels.at(static_cast<std::size_t>(level - 1)));
}

std::string Enchantable::getIconByLevel(const Value& level) const {
    const std::optional<double> number = level.optionalNumber();
    if (!number || *number <= 0)
        return {};
    // The cast drops the fraction: 2.9 reads level 2, and 0.5 becomes 0, which level() answers
    // with empty Fields.
    return this->level(static_cast<int>(*number)).text("icon"_k);
}

const EnchantableCostReduction* EnchantableCostReduction::GetByEnchantUid(std::string_view enchantUid) {
    for (const EnchantableCostReduction* reduction : GetAll()) {
        if (reduction->enchant_uid() == enchantUid)
            return reduction;
    }
    return nullptr;
}

} // namespace veldrane
