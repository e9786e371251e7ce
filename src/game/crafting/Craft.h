#pragma once

#include "base/Markup.h"
#include "framework/data/StaticData.h"
#include "framework/data/SyncedData.h"

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace veldrane {

class StaticClass;
class EmpireCraftItem;

/// Categories of craftables.
inline constexpr std::string_view kPiece = "piece";
inline constexpr std::string_view kGem = "gem";
inline constexpr std::string_view kMaterial = "material";
inline constexpr std::string_view kSpecialGem = "special_gem";
inline constexpr std::string_view kMapPiece = "map_piece";
inline constexpr std::string_view kMapItem = "map_item";
/// Items of one quality that combine into one of the next.
inline constexpr int kCombineCount = 4;

/// The crafting catalogue: categories and their classes, combine counts, quality chances, the orders of crafting
/// lists, filter tabs, and the popups of chests and of one craftable.
namespace Craft {

inline constexpr std::string_view kCollectibleMaterial = "collectible_material";
inline constexpr std::string_view kBanner = "banner";
inline constexpr std::string_view kQualityTypeNormal = "normal";
inline constexpr std::string_view kQualityTypeRelic = "relic";
inline constexpr std::string_view kBaseResetType = "base";
inline constexpr std::string_view kFullResetType = "full";
inline constexpr std::string_view kEnchantment = "enchantment";
inline constexpr std::string_view kDisenchantment = "disenchantment";
inline constexpr std::string_view kImprove = "improve";
inline constexpr std::string_view kEngineer = "engineer";
inline constexpr std::string_view kBuff = "buff";
inline constexpr int kSlotMaxCount = 7;
inline constexpr std::array<std::string_view, 5> coreTypeNamesOrdered = {"helm", "armor", "feet", "weapon",
                                                                         "accessory"};
inline constexpr std::string_view kAllTab = "all";
inline constexpr std::string_view kSetTab = "set";
inline constexpr std::array<std::string_view, 7> kCoreFilterOrder = {"all",       "weapon", "helm", "armor",
                                                                     "accessory", "feet",   "set"};
inline constexpr std::array<std::string_view, 7> kPieceFilterOrder = {"all",   "attack",   "health", "defense",
                                                                      "troop", "economic", "set"};
inline constexpr std::array<std::string_view, 3> kGemFilterOrder = {"all", "gem", "special_gem"};

/// The icon of a filter tab; empty for a key without one.
std::string_view kFilterIcons(std::string_view tab);
/// "crafting_" and the tab.
std::string kFilterText(std::string_view tab);
std::string_view kItemLabels(std::string_view category);
struct SubCategories {
    std::string_view category;
    std::vector<std::string_view> subCategories;
};
const std::vector<SubCategories>& has_subcategory_categories();

/// Above 0, lists of things to craft put the highest priority first. Read once.
double getPriorityOrder();
/// The crafted-item filter of a set-bonus preview buff; empty when it has none.
std::function<bool(const EmpireCraftItem&)> buff_item_filter(std::string_view buffUid);

// Lookups.
StaticClass* getClassFromCategory(std::string_view category);
const StaticData* getItemByCategory(std::string_view category, int itemId);
const StaticData* getItemByQuality(std::string_view category, int itemId, int quality);
/// By quality, how many items combining makes, cascading upwards; `quantities` by definition id as text.
std::map<int, double> getCombineCounts(std::string_view category, int itemId, const CountMap& quantities,
                                       int startingQuality);
std::string getNameFromKey(std::string_view category);
bool isCore(const StaticData* definition);
bool hasDuration(const StaticData* definition);
bool isCraftItem(const StaticData* record);
int getFreeCraftSlots();
struct OwnedStock {
    int item_id = 0;
    double item_count = 0;
};
/// Type in lower case, then quality.
std::map<std::string, std::map<int, OwnedStock>> getEmpireMaterialsTypeQualityMap(const CountMap& materials);
/// By material id as text.
CountMap GetResources();
std::string getItemLabel(std::string_view name);
std::string qualityBackgroundForResource(const StaticData* item);
std::optional<std::string> getItemSpecialEventUID(const EmpireCraftItem* item);

// Quality chances.
using ChanceMap = std::map<int, double>;
std::map<std::string, ChanceMap, std::less<>> buildQualityCaculator();
const std::map<std::string, ChanceMap, std::less<>>& getQualMap();
/// Sorts the qualities in place.
const ChanceMap* getQualityLookupFromQualMap(std::vector<int>& qualities);
ChanceMap get_quality_chances(std::vector<int>& qualities);
struct HighestChance {
    int quality = 0;
    double chance = 0;
};
std::optional<HighestChance> get_highest_craft_level_chance(std::vector<int>& qualities);

// Sorts, in place.
void sort_equipment(std::vector<Ref<EmpireCraftItem>>& list, bool sortByEvent = false);
/// One set-core entry of a set page.
struct SetCoreEntry {
    std::string uid;
    std::string type;
    double priority = 0;
    double locked_ts = 0;
    int quality = 0;
    std::optional<std::string> sort_name;
};
void sort_set_cores(std::vector<SetCoreEntry>& list);
void sort_gems(std::vector<const StaticData*>& list);
void sort_materials(std::vector<const StaticData*>& list);
void sort_cores_or_pieces(std::vector<const StaticData*>& list);

// Screens.
/// Opens the store of the category's random chest; nothing for a category without one.
void openChestStorePopup(std::string_view category, std::function<void(const Value&)> onResponse);
/// Opens the details of the one craftable in the contents.
void ItemDetailsPopup(const Value& contents);
void setDetailsClicked(int itemId, int craftType);
Markup constructSubtabRml(const std::vector<std::string>& tabOrder, std::string_view idFormat,
                          std::string_view onClick);

} // namespace Craft

} // namespace veldrane
