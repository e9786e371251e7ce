#pragma once

#include "base/NotBuilt.h"
#include "framework/data/StaticData.h"
#include "framework/data/SyncedData.h"

namespace veldrane {

/// A piece of gear that the player owns, keyed by crafting slot.
class EmpireCraftItem final : public SyncedRecord<EmpireCraftItem> {
public:
    static constexpr int kMaxNumCraftingSlots = 256;

    EmpireCraftItem() = default;
    /// Another player's piece, from the server's resolved form, worn by that player's hero.
    EmpireCraftItem(Unregistered bare, const Value& entry, const Ref<Object>& wearer, const Fields& wearerFields);
    bool isOtherPlayers() const { return _otherPlayers; }
    /// The hero who wears another player's piece; null for the player's own.
    Ref<Object> getEquipHero() const { return _wearer.lock(); }
    /// One key, or an adjective and an output name, with the enchantment level when it has one.
    std::string getName() const;
    /// Another player's buffs are not shown.
    bool hasBuff() const { return !_otherPlayers && flag("buff"_k); }

    /// The id of its recipe.
    int item_id() const { return integer("item_id"_k); }
    int quality() const { return integer("quality"_k); }
    /// The hero who wears it; 0 when none does.
    int equip_hero() const { return integer("equip_hero"_k); }
    /// The equipment slot it is worn in; 0 when it is not worn.
    int equip_slot() const { return integer("equip_slot"_k); }
    double self_destruct_ts() const { return number("self_destruct_ts"_k); }
    bool isAccessory() const { return text("type"_k) == "accessory"; }
    /// Made at the core forge rather than from a recipe.
    bool isCore() const { return integer("craft_type"_k) == 1; }
    /// A recipe item of the relic class, which breaks after a time.
    bool isRelic() const {
        NOT_BUILT("EmpireCraftItem::isRelic");
        return false;
    }
    /// Bonus uid to value of the item's stats.
    CountMap getResolvedStats() const { return GetResolvedStats(*this); }
    /// The same for an item record in the server's form, such as another player's.
    static CountMap GetResolvedStats(const Fields& /*item*/) {
        NOT_BUILT("EmpireCraftItem::GetResolvedStats");
        return {};
    }

    /// The highest gem slot that holds a gem; 0 when none does.
    int getHighestGemSlotUsed() const {
        NOT_BUILT("EmpireCraftItem::getHighestGemSlotUsed");
        return 0;
    }
    /// The definition by the item's id: a core's for `craft_type` 1, else a recipe's.
    const StaticData* getDefinition() const;
    /// "fourthgem_" + "core" or "normal" + "_" + the item's type.
    std::string getFourthGemBonusName() const {
        return "fourthgem_" + std::string(isCore() ? "core" : "normal") + "_" + text("type"_k);
    }
    /// The item's time before bonuses.
    double getRawDuration() const {
        NOT_BUILT("EmpireCraftItem::getRawDuration");
        return number("duration"_k);
    }
    /// Whether that gem slot is open for the item's wearer.
    bool isGemSlotUnlocked(int /*gemSlot*/) const {
        NOT_BUILT("EmpireCraftItem::isGemSlotUnlocked");
        return true;
    }

private:
    bool _otherPlayers = false;
    /// The hero owns its pieces, so the link back is weak.
    Weak<Object> _wearer;
};

} // namespace veldrane
