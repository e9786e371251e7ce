#pragma once

#include "framework/data/StaticData.h"

namespace veldrane {

/// The enchantment levels of one kind of gear: their icons and costs, from level 1.
class Enchantable final : public StaticRecord<Enchantable> {
public:
    static constexpr std::string_view kUnlockEnchantingBonus = "unlock_enchanting";
    static constexpr std::string_view kUnlockDisenchantingBonus = "unlock_disenchanting";

    /// The enchantable that a core, or a recipe at that quality, names; null when it names none.
    static const Enchantable* GetByItem(int itemId, bool isCore, int recipeQuality);

    /// Empty for a level of 0 or less and for one that is not there.
    std::string getIconByLevel(const Value& level) const;
    int getHighestEnchantableLevel() const { return static_cast<int>(field("levels"_k).size()); }
    /// Counted from 1; one that does not exist() outside the list.
    Fields level(int level) const;

protected:
    bool numbersItsLevels() const override { return false; }
};

/// Lowers one entry of enchanting costs while the player has a bonus.
class EnchantableCostReduction final : public StaticRecord<EnchantableCostReduction> {
public:
    static const EnchantableCostReduction* GetByEnchantUid(std::string_view enchantUid);

    std::string enchant_uid() const { return text("enchant_uid"_k); }
    std::string bonus_uid() const { return text("bonus_uid"_k); }
    double cost_reduction() const { return number("cost_reduction"_k); }
};

} // namespace veldrane
