#pragma once

#include "framework/data/StaticData.h"

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace veldrane {

class CraftCore;
class CraftCoreHiddenRecipe;
class CraftPiece;
class EmpireCraftItem;

/// Pieces of gear that give a bonus when worn together: five of them the base bonus, seven the full one.
class CraftSet final : public StaticRecord<CraftSet> {
public:
    static constexpr std::string_view kLevelUpEnabledBonus = "enable_set_gear_leveling";
    static constexpr int kSetMinCount = 5;
    static constexpr int kSetMinNonAccessoryCount = 4;
    static constexpr int kSetMaxCount = 7;
    static constexpr std::array<std::string_view, 5> kNecessarySetItemTypes = {"helm", "armor", "feet", "weapon",
                                                                               "accessory"};
    /// The most items of a type that count.
    static int kEquipLimit(std::string_view type) { return type == "accessory" ? 3 : 1; }

    struct ItemSetEntry {
        int item_count = 0;
        std::string set_uid;
    };
    using ItemFilter = std::function<bool(const EmpireCraftItem&)>;

    static bool IsFeatureOn();
    static const std::map<std::string, ItemSetEntry, std::less<>>& GetItemSetMap();
    static void ReloadItemSetMap();
    /// Nothing while the feature is off.
    static const ItemSetEntry* getSetByItemUid(std::string_view itemUid);
    static const CraftSet* getSetBy(int itemId, int craftType);
    static const std::set<std::string, std::less<>>* getSetsByHiddenPieceUid(std::string_view hiddenPieceUid);
    static const std::map<std::string, std::set<std::string, std::less<>>, std::less<>>& getHiddenPieceSetMap();
    static void ReloadSetLevelMap();
    static const std::map<std::string, int, std::less<>>& GetSetLevelMap();
    static const CraftSet* GetFromSetCategory(std::string_view categoryUid);

    /// What set lists show of one set.
    struct SetEntry {
        int id = 0;
        std::string uid;
        std::string name;
        double release = 0;
        double priority = 0;
        Value available_items;
    };
    static void SortSets(std::vector<SetEntry>& sets);
    /// The sets named by the keys, each with the caller's value, sorted.
    static std::vector<SetEntry> GetSortedSets(const std::map<std::string, Value, std::less<>>& sets);
    /// By gear type in the order of the set's types, then by id.
    static bool ItemOrderFunc(const StaticData& first, const StaticData& second);

    // Completion and bonuses.
    struct SetAndCount {
        std::optional<std::string> uid;
        int count = 0;
    };
    /// The set that the items complete, with how many of them count.
    static SetAndCount getSetUidAndCount(const std::vector<Ref<EmpireCraftItem>>& items, const ItemFilter& filter,
                                         bool useCustomLeveling);
    /// By set id, the sets that the player's items complete, worn or not.
    static std::map<int, const CraftSet*> GetCraftSetsInInventory();
    static bool IsItemQualified(const EmpireCraftItem& item);
    /// Whether the empire has the set research for the item's slot; accessories are counted 1 to 3.
    static bool HasItemSetResearch(const EmpireCraftItem& item, std::optional<int> accessory);
    static std::optional<std::string> GetSlotResearchUID(int equipSlot, bool relicOrCore, std::optional<int> accessory);
    static bool IsSetBonusesLocked();

    int getMaxSetCount() const { return kSetMaxCount; }
    /// Null when no item uid names a definition.
    const StaticData* getFirstItem() const;
    /// "recipe", "core" or nothing.
    std::optional<std::string> getSetType() const;
    int getSetTypeAsInt() const;
    /// By definition id.
    std::map<int, const StaticData*> getRecipes() const;
    CountMap items() const { return counts("items"_k); }

    struct RequiredCore {
        const CraftCore* core = nullptr;
        double required_count = 0;
    };
    struct RequiredPiece {
        const CraftPiece* piece = nullptr;
        double required_count = 0;
    };
    struct RequiredHiddenRecipe {
        const CraftCoreHiddenRecipe* hidden_recipe = nullptr;
        double required_count = 0;
    };
    std::map<int, RequiredCore> getRequiredCores() const;
    std::map<int, RequiredPiece> getRequiredPieces() const;
    std::map<int, RequiredHiddenRecipe> getRequiredHiddenRecipes() const;
    struct RequiredInfo {
        CountMap costs;
        CountMap premium;
    };
    /// The price of crafting the whole core set at once.
    RequiredInfo getRequiredInfo() const;

    /// By definition id, the player's items of the set that count, best first.
    std::map<int, std::vector<Ref<EmpireCraftItem>>> getItems() const;
    struct SetQuality {
        int base = 0;
        int full = 0;
    };
    SetQuality getMaxSetQuality(const std::map<int, std::vector<Ref<EmpireCraftItem>>>& items, bool legendary) const;
    int getDefaultRequiredQuality() const;
    /// The bonus map of "base_bonus_1" or "base_bonus_2" that applies at that quality; nothing when none does.
    std::optional<CountMap> _getRawBonusByQuality(std::optional<int> quality, Key field) const;
    double getBaseBonusMultiplier(int bonusNumber) const;

    struct BonusValue {
        double value = 0;
        double actual_value = 0;
        std::optional<double> hidden_value;
    };
    using BonusValues = std::map<std::string, BonusValue, std::less<>>;
    std::optional<BonusValues> getBaseBonuses(std::optional<int> quality = {}) const;
    std::optional<BonusValues> getFullBonuses(std::optional<int> quality = {}) const;
    bool canSetFullSpecializedBonus() const;

private:
    std::optional<BonusValues> bonusesOf(std::optional<int> quality, Key field, int bonusNumber,
                                         std::string_view heroBonus, Key hiddenModifier) const;
};

/// A set's bonuses at a quality below legendary.
class PersistentSetQualityDef final : public StaticRecord<PersistentSetQualityDef> {
public:
    using ByQuality = std::map<int, const PersistentSetQualityDef*>;

    static bool HasAny() { return !GetAll().empty(); }
    static const ByQuality* GetQualitiesByUid(std::string_view uid);
    /// The highest quality up to the limit whose bonus field is set and whose requirements are met; 0 for none.
    static int GetMaxQualityUnder(std::string_view uid, int limitQuality, bool isBase);
    static int GetMinQuality(std::string_view uid);

    int set_quality() const { return integer("set_quality"_k); }
};

} // namespace veldrane
