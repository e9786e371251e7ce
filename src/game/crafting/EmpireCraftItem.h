#pragma once

#include "framework/data/StaticData.h"
#include "framework/data/SyncedData.h"
#include "game/crafting/GemSet.h"

#include <array>

namespace veldrane {

class CraftCoreHiddenRecipe;
class CraftPiece;
class EmpireCraftItemBuff;
class Enchantable;
class Hero;

/// A piece of gear that the player owns, keyed by crafting slot. Quality -1 marks a slot that holds no finished item.
class EmpireCraftItem final : public SyncedRecord<EmpireCraftItem> {
public:
    static constexpr int kCraftTypeRecipe = 0;
    static constexpr int kCraftTypeCore = 1;
    static constexpr int kMaxNumCraftingSlots = 256;
    static constexpr int kGemSlots = 4;
    static constexpr int kSpecialGemSlot = 4;
    static constexpr int kPieceSlots = 6;
    static constexpr std::string_view kEnchantBuildingUid = "building_c_urban_enchantershall";
    static constexpr std::string_view kRecipeEnchantLevelBonus = "enchantment_level";
    static constexpr std::string_view kCoreEnchantLevelBonus = "core_enchantment_level";
    static constexpr std::string_view kRecipeEngineeringLevelBonus = "engineering_level";
    static constexpr std::string_view kEnchantBonus = "enchant_cost_reduction";
    static constexpr std::string_view kFlatCoreEssenceReductionBonus = "enchant_essence_cost_reduction_core";
    static constexpr std::string_view kFlatPermanentEssenceReductionBonus = "enchant_essence_cost_reduction_perm";
    static constexpr std::string_view kDisenchantBonus = "disenchant_return";
    static constexpr std::string_view kDisenchantBonusEfficiency = "disenchant_return_efficiency";
    static constexpr std::string_view kMultiEnchantBonus = "vip_instant_enchant_level";
    static constexpr std::string_view kMultiImprovementBonus = "vip_instant_fusion_level";
    static constexpr std::string_view kNormalGemVipRemoveBonusUid = "free_all_gem_remove";
    static constexpr std::string_view kSpecialGemVipRemoveBonusUid = "free_all_gem_remove";
    static constexpr std::string_view kAugmentGemVipRemoveBonusUid = "free_all_augment_remove";

    EmpireCraftItem() = default;
    /// Another player's piece, from the server's resolved form, worn by that player's hero.
    EmpireCraftItem(Unregistered bare, const Value& entry, const Ref<Object>& wearer, const Fields& wearerFields);

    /// Puts the province's buff extension on the break time of every piece again.
    static void updateAllExpirations(int provinceId);
    /// Every piece made from the definition of that uid.
    static std::vector<Ref<EmpireCraftItem>> GetAllByUid(std::string_view uid);
    /// The stats of an item record in the server's form, such as another player's.
    static CountMap GetResolvedStats(const Fields& item);
    /// Each stat raised by the gear bonuses for gear of that uid, type and required hero level.
    static CountMap ApplyGearBonuses(std::string_view gearUid, const CountMap& stats, std::string_view gearType,
                                     int requiredHeroLevel);
    /// A core's stat with its drawback weakened by the refinement bonus of that quality; nothing for hidden stats
    /// and for units that refinement does not touch.
    static std::optional<double> applyCoreRefinement(int quality, const CountMap& stats, std::string_view statUid);
    /// A core's stats with every drawback weakened; empty, with a warning, for any other item.
    CountMap getCoreRefinementBenefits(const CountMap& stats) const;
    static std::optional<double> applyCoreCraftingLuck(const CountMap& minStats, const CountMap& maxStats,
                                                       std::string_view statUid);
    static std::optional<double> applyCoreCraftingBooster(const CountMap& minStats, const CountMap& maxStats,
                                                          std::string_view statUid);

    bool isOtherPlayers() const { return _otherPlayers; }

    // Definition and identity.
    int slot_id() const { return integer("slot_id"_k, keyInteger(0)); }
    int item_id() const { return integer("item_id"_k); }
    int craft_type() const { return integer("craft_type"_k); }
    int quality() const { return integer("quality"_k); }
    double self_destruct_ts() const { return number("self_destruct_ts"_k); }
    bool isRecipe() const { return craft_type() == kCraftTypeRecipe; }
    /// Made at the core forge rather than from a recipe.
    bool isCore() const { return craft_type() == kCraftTypeCore; }
    /// A recipe item of the relic class, which breaks after a time.
    bool isRelic() const;
    /// The definition by the item's id: a core's for `craft_type` 1, else a recipe's.
    const StaticData* getDefinition() const;
    std::string getItemUid() const;
    const CraftCoreHiddenRecipe* getHiddenRecipe() const;
    /// The pieces a core was built from, in slot order.
    std::vector<const CraftPiece*> getPieces() const;
    std::string getType() const;
    int getRequiredHeroLevel() const;
    /// A core's field (from its hidden recipe first, when asked) or a recipe's; empty, with a warning, without one.
    std::string getProperty(Key coreField, Key recipeField, bool checkHidden) const;

    // Names and images.
    /// Localised, with the enchantment level unless only the name is asked for.
    std::string getName(bool onlyName = false) const;
    std::string getNameByLevel(int level) const;
    std::string getDescription() const;
    std::string getImage() const;
    std::string getLogo() const;
    /// A text key: the definition's reward name.
    std::string getSortName() const;
    std::string getIcon() const;
    /// Nothing, with a warning, when the definition has none for the quality.
    std::optional<std::string> getBackground() const;
    std::string getQualityName() const;
    std::string getTypeName() const;
    std::string getQualityTypeName() const;
    int getStarLevel() const { return integer("star_level"_k); }
    int getEnchantmentLevel() const { return integer("enchantment_level"_k); }
    const Enchantable* GetEnchantable() const;
    std::string getEnchantmentImageByLevel(int level) const;
    std::string getEnchantmentLevelImage() const { return getEnchantmentImageByLevel(getEnchantmentLevel()); }

    // Stats.
    /// Without bonuses, gems or improvements.
    const CountMap& getBenefits() const { return _benefits; }
    /// What the item gives its wearer.
    CountMap getResolvedStats() const;
    bool hasGemSetBonuses() const;
    bool canGainGemSetBonus() const { return isMaxQuality(); }
    std::optional<int> gemIdAtAugmentSlot(int augmentId) const;

    // Gem slots.
    /// Counted from 1; an empty slot is left out.
    const GemSlots& gems() const { return _gems; }
    /// The highest gem slot that holds a gem; 0 when none does.
    int getHighestGemSlotUsed() const;
    /// "fourthgem_" + "core" or "normal" + "_" + the item's type.
    std::string getFourthGemBonusName() const;
    std::string getGemSlotBonusName() const;
    /// Whether that gem slot is open for the item's wearer, or for the hero given.
    bool isGemSlotUnlocked(int gemSlot, const Hero* overrideHero = nullptr) const;

    // Life time.
    /// The item's time before bonuses; 0 for permanent gear.
    double getRawDuration() const;
    double getDuration() const;
    bool isSelfDestructing() const { return self_destruct_ts() > 0; }
    bool isMaxQuality() const;
    bool isUnique() const;
    /// From the delta that gave the slot a finished item until the next delta.
    bool isNew() const { return _new; }

    // Equipment.
    /// The hero who wears it; 0 when none does.
    int equip_hero() const { return integer("equip_hero"_k); }
    /// The equipment slot it is worn in; 0 when it is not worn.
    int equip_slot() const { return integer("equip_slot"_k); }
    int getEquipSlot() const { return equip_slot(); }
    bool isEquipped() const { return equip_slot() != 0 && equip_hero() != 0; }
    bool hasInconsistentEquipInfo() const { return (equip_slot() == 0) != (equip_hero() == 0); }
    /// The hero who wears it: the player's hero record, or for another player's piece that player's hero.
    Ref<Object> getEquipHero() const;
    Ref<Hero> getEquipHeroRecord() const;
    bool isEquippedToUnavailableHero() const;
    /// 1 to 3 for the accessory slots.
    std::optional<int> getEquipAccessorySlot() const;
    bool isAccessory() const { return getEquipAccessorySlot().has_value(); }
    std::string getEquipHeroIcon() const;
    std::string getEquipHeroProfileImage() const;

    // Upgrades.
    bool isAvailableForUpgrade(bool checkQuality) const;
    bool isEnchantable() const;
    bool canImproveQuality(std::optional<int> quality = {}) const;
    bool isQualityReachable(int targetQuality) const;
    bool canImproveStarLevel(std::optional<int> quality = {}, std::optional<int> starLevel = {}) const;
    bool canImprove() const;
    bool canEngineer(std::optional<int> quality = {}) const;
    bool isUpgradable() const { return isEnchantable() || canImprove(); }
    bool isDisenchantable(bool skipHeroCheck = false) const;
    /// The player's items of an upgrade group; every item for any other group.
    static std::vector<Ref<EmpireCraftItem>> GetAllForGroup(std::string_view group);

    /// One price field ("rss_costs", "item_costs", "requirements") of the next improvement step.
    CountMap getCosts(Key field) const;
    CountMap getCostsForQuality(Key field, int quality) const;
    CountMap getCostsForStarLevel(Key field, int quality, int starLevel) const;
    CountMap getImprovementCosts() const { return getCosts("rss_costs"_k); }
    CountMap getImprovementRequirements() const;
    CountMap getImprovementBenefits() const;
    std::map<int, CountMap> getAllImprovementBenefitLevels() const;
    CountMap getNextImprovementBenefits(int step = 1) const;
    CountMap getNextBenefits(int step = 1) const;
    std::optional<std::string> getNextBackground(int step = 1) const;
    static double GetMaxMultiImprovementLevelUp();

    /// How many steps can be taken at once now, with their summed price; no steps when not even one can.
    struct MultiLevel {
        std::optional<int> steps;
        /// Item costs and requirements; enchanting puts its costs here.
        CountMap items;
        /// Resource costs.
        CountMap resources;
    };
    MultiLevel getMaxAvailableImprovementInfo() const;

    std::string_view getEnchantLevelBonusUid() const;
    double getEnchantLevelBonus() const;
    bool canEnchantToNextLevel(int step = 1) const;
    int getHighestEnchantableLevel() const;
    CountMap getEnchantableLevelCost(int level) const;
    CountMap getNextEnchantableLevelCost() const { return getEnchantableLevelCost(getEnchantmentLevel() + 1); }
    static double GetMaxMultiEnchantLevelUp();
    MultiLevel getMaxAvailableEnchantableLevelUpAndCosts() const;
    std::string getNextEnchantmentLevelImage(int step = 1) const;

    double getBaseDisenchantValue() const;
    static double getDisenchantBonus();
    static double getDisenchantBonusEfficiency();

    // Gear buffs.
    /// By gear buff id.
    const std::map<int, Ref<EmpireCraftItemBuff>>& getEmpireCraftItemBuffs() const;
    Ref<EmpireCraftItemBuff> getBuff() const;
    /// Another player's buffs are not shown.
    bool hasBuff() const;

    /// The fields, with the gems, stats and definition worked out here.
    Value getField(Key key) const override;

protected:
    bool _update(const Delta& what) override;

private:
    /// Works out the definition, break time, stats and gems from the record's fields.
    void derive(bool freshBreakTime, bool resolved);
    void updateExpiration(bool fresh);
    void setStatsAndGems();
    std::string otherPlayersName() const;
    const StaticData* definitionFor(int itemId) const;

    bool _otherPlayers = false;
    /// The hero owns its pieces, so the link back is weak.
    Weak<Object> _wearer;
    const StaticData* _sitem = nullptr;
    GemSlots _gems;
    CountMap _benefits;
    bool _new = false;
    /// The break time that the server sent, before any province extension.
    std::optional<double> _originalDestructTime;
};

} // namespace veldrane
