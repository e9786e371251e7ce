/*
 * Looks up craft items, works out quality chances and combine results, sorts inventories for
 * display and opens the matching popups. A lookup goes from category to static class, from class
 * and id to a record, and from that record to its counterpart of another quality; getCombineCounts
 * repeats this one quality at a time. CatalogueState keeps what has been read from static data,
 * and sort_equipment leaves its priorities there too. The chance functions reorder the list of
 * qualities they are given, because their lookup key depends on its order.
 */
#include "game/crafting/Craft.h"

#include "base/Log.h"
#include "base/Numbers.h"
#include "base/Sort.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/data/SheetConstants.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/documents/scripts/InlineHandlers.h"
#include "framework/ui/documents/scripts/ScriptFunction.h"
#include "framework/ui/widgets/Popup.h"
#include "game/app/GameUtils.h"
#include "game/city/Empire.h"
#include "game/crafting/CraftDefinitions.h"
#include "game/crafting/CraftUtils.h"
#include "game/crafting/EmpireCraftItem.h"
#include "game/crafting/EmpireCraftResource.h"
#include "game/crafting/screens/CraftVariant.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/modes/attractions/TreasureMaps.h"
#include "game/rules/bonuses/NamedBonus.h"

#include <algorithm>
#include <cmath>
#include <fmt/core.h>

namespace veldrane::Craft {

namespace {

// Each part is filled by the first function that needs it and then reused. The exception is
// priorities, which every equipment sort clears and fills again.
struct CatalogueState {
    // Stays empty until the sheet is read, so that a stored 0 still counts as loaded.
    std::optional<double> priorityOrder;
    // From joined material levels, such as "1.1.2", to the chance of each resulting quality.
    std::map<std::string, Craft::ChanceMap, std::less<>> chances;
    std::map<std::string, std::string_view, std::less<>> classes;
    /// Crafted item key to its definition's priority, as of the last equipment sort.
    std::map<std::string, double, std::less<>> priorities;
};

CatalogueState& state() {
    return Runtime::get<CatalogueState>();
}

struct FilterTab {
    std::string_view tab;
    std::string_view icon;
};
constexpr FilterTab kFilterTabs[] = {
    {"all", "inventory_icon.png"},
    {"weapon", "equip_weapon_icon.png"},
    {"helm", "equip_head_icon.png"},
    {"armor", "equip_chest_icon.png"},
    {"accessory", "equip_accessory_icon.png"},
    {"feet", "equip_feet_icon.png"},
    {"set", "equipment_icon.png"},
    {"health", "troop_health.png"},
    {"attack", "attack2_icon.png"},
    {"defense", "defense_icon.png"},
    {"troop", "trooptype_icon.png"},
    {"economic", "economy_icon.png"},
    {"gem", "combine_gems_icon.png"},
    {"special_gem", "combine_gems_special_icon.png"},
};

// Ties a category to its store popup. An entry without a display type has no popup, and
// openChestStorePopup passes over it.
struct ChestEntry {
    std::string_view category;
    std::string_view displayType;
    std::string_view tipKey;
    std::string_view groupedType;
};
constexpr ChestEntry kChests[] = {
    {"core", FavorItemConstants::kDisplayTypeRandomCoreChest, "crafting_core_chest_tip", "core"},
    {"piece", FavorItemConstants::kDisplayTypeRandomPieceChest, "crafting_piece_chest_tip", "piece"},
    {"gem", FavorItemConstants::kDisplayTypeRandomGemChest, "crafting_gem_chest_tip", "gem"},
    {"material", FavorItemConstants::kDisplayTypeRandomMaterialChest, "crafting_material_chest_tip", "material"},
    {"collectible_material", {}, {}, "material"},
    {"banner", {}, {}, "banner"},
};

// Places start at 1 so that 0 can mean a type that is not in the ordered list. sort_set_cores
// skips its comparison by type when either side is 0.
constexpr int kCoreTypeSortOrder(std::string_view type) {
    for (std::size_t i = 0; i < coreTypeNamesOrdered.size(); ++i) {
        if (coreTypeNamesOrdered[i] == type)
            return static_cast<int>(i) + 1;
    }
    return 0;
}

bool priorityGate() {
    return GameFeatureProvince::isActive("PrioritySortingFeature");
}

} // namespace

// An unknown tab gives an empty view, not a default icon.
std::string_view kFilterIcons(std::string_view tab) {
    for (const FilterTab& entry : kFilterTabs) {
        if (entry.tab == tab)
            return entry.icon;
    }
    return {};
}

// Returns a key, not localized text: "gem" becomes "crafting_gem".
std::string kFilterText(std::string_view tab) {
    return "crafting_" + std::string(tab);
}

std::string_view kItemLabels(std::string_view category) {
    if (category == "core")
        return "item_cores.png";
    if (category == "piece")
        return "item_pieces.png";
    return {};
}

// The sub-tabs stand in the order written here. The reference points into a table that Runtime
// holds, not to a copy.
const std::vector<SubCategories>& has_subcategory_categories() {
    struct Table {
        std::vector<SubCategories> entries{
            {"troop", {"troop_infantry", "troop_cavalry", "troop_ranged"}},
            {"economic",
             {"economic_hero", "economic_production", "economic_gathering", "economic_crafting", "economic_research",
              "economic_training", "economic_march_speed"}},
        };
    };
    return Runtime::get<Table>().entries;
}

// A positive number puts the highest priority first; zero, which is also the fallback, or a
// negative number puts the lowest first. The sorts follow this only while the priority feature is
// active.
double getPriorityOrder() {
    CatalogueState& all = state();
    if (!all.priorityOrder)
        all.priorityOrder = SheetConstants::GetNumber("MISC", "CRAFT_ITEMS_DISPLAY_ORDER", 0);
    return *all.priorityOrder;
}

// The core and perm filters split the items between them: cores and relics pass the first,
// everything else the second. An unknown uid gives an empty function, which must be tested before
// it is called, since calling it throws.
std::function<bool(const EmpireCraftItem&)> buff_item_filter(std::string_view buffUid) {
    if (buffUid == "buff_setbonus")
        return [](const EmpireCraftItem&) { return true; };
    if (buffUid == "buff_setbonus_core")
        return [](const EmpireCraftItem& item) { return item.isCore() || item.isRelic(); };
    if (buffUid == "buff_setbonus_perm")
        return [](const EmpireCraftItem& item) { return !item.isCore() && !item.isRelic(); };
    return {};
}

// Lookups

StaticClass* getClassFromCategory(std::string_view category) {
    // Two categories, "material" and "collectible_material", lead to the same class. The result is
    // null for an unknown category, so callers check it before use.
    CatalogueState& all = state();
    if (all.classes.empty()) {
        all.classes = {{"core", "CraftCore"},
                       {"piece", "CraftPiece"},
                       {"gem", "CraftGem"},
                       {"material", "CraftResource"},
                       {"map_piece", "TreasureMapPiece"},
                       {"map_item", "TreasureMapItem"},
                       {"collectible_material", "CraftResource"},
                       {"banner", "CraftBanner"}};
    }
    const auto found = all.classes.find(category);
    if (found == all.classes.end()) {
        log::info("Craft item cateogry '%s' is invalid, cannot get class.", category);
        return nullptr;
    }
    return StaticData::FindClass(found->second);
}

const StaticData* getItemByCategory(std::string_view category, int itemId) {
    StaticClass* type = getClassFromCategory(category);
    const StaticData* item = type ? type->Get(std::to_string(itemId)) : nullptr;
    // Logs only when the class was found, since getClassFromCategory has already reported an
    // unknown category.
    if (type && !item)
        log::info("Item not found for category '%s' item_id '%s'.", category, itemId);
    return item;
}

// Finds the same item at another quality: the record for itemId names the uid of its variant,
// which is then looked up in the record's own class. An item that is none of the three kinds below
// leaves the uid empty and gives null.
const StaticData* getItemByQuality(std::string_view category, int itemId, int quality) {
    const StaticData* item = getItemByCategory(category, itemId);
    if (!item)
        return nullptr;
    std::string uid;
    if (const auto* combinable = dynamic_cast<const Combinable*>(item))
        uid = combinable->getQualityUid(quality);
    else if (const auto* piece = item->as<TreasureMapPiece>())
        uid = piece->getQualityUid(quality);
    else if (const auto* map = item->as<TreasureMapItem>())
        uid = map->getQualityUid(quality);
    const StaticData* variant = uid.empty() ? nullptr : item->staticClass().GetByUID(uid);
    if (!variant)
        log::info("Item not found for category %s item_id %s quality %s uid %s.", category, itemId, quality, uid);
    return variant;
}

// Works out how many items of each higher quality can be made when every result is combined again.
// The map holds what is made, not what is owned, and a quality that yields nothing has no entry.
// If kCombineCount were 4, then 9 owned of quality 1 and 3 of quality 2 would give 2 of quality 2,
// and floor((2 + 3) / 4) = 1 of quality 3.
std::map<int, double> getCombineCounts(std::string_view category, int itemId, const CountMap& quantities,
                                       int startingQuality) {
    std::map<int, double> result;
    int quality = startingQuality;
    while (true) {
        if (const StaticData* item = getItemByQuality(category, itemId, quality)) {
            const auto owned = quantities.find(std::to_string(item->id()));
            // Adds what the previous pass made to what is owned, which is why the qualities must
            // be taken in rising order.
            const double available =
                (result.contains(quality) ? result[quality] : 0) + (owned == quantities.end() ? 0 : owned->second);
            if (const double made = std::floor(available / kCombineCount); made > 0)
                result[quality + 1] = made;
        } else {
            result[quality + 1] = 0;
        }
        ++quality;
        // Here quality is already the next one to combine, so the loop ends when nothing lies
        // above it. Starting from 1 with a top quality of 6, the last pass turns fives into sixes.
        if (!getItemByQuality(category, itemId, quality + 1))
            break;
    }
    return result;
}

// Adds a plural "s" to the key before localizing, so "gem" is looked up as "crafting_gems".
std::string getNameFromKey(std::string_view category) {
    return localize("crafting_" + std::string(category) + "s");
}

// Decided by the presence of a field, not by the record's class.
bool isCore(const StaticData* definition) {
    return definition && definition->has("output_duration"_k);
}

// Accepts null, which has no duration. Otherwise relic recipes and cores are what qualifies.
bool hasDuration(const StaticData* definition) {
    return CraftRecipe::isRecipeRelic(definition ? definition->as<CraftRecipe>() : nullptr) || isCore(definition);
}

// Compares exact class names, so banners and treasure map records do not count, although
// getClassFromCategory knows them.
bool isCraftItem(const StaticData* record) {
    if (!record)
        return false;
    const std::string& name = record->classname();
    return name == "CraftCore" || name == "CraftPiece" || name == "CraftGem" || name == "CraftResource";
}

// Items of quality -1 take no slot. The result is not held at zero: 5 slots with 7 items taken
// gives -2, and without an empire the slots count as 0.
int getFreeCraftSlots() {
    const Ref<Empire> empire = Empire::current();
    int taken = 0;
    for (const Ref<EmpireCraftItem>& item : EmpireCraftItem::GetAll()) {
        if (item->quality() != -1)
            ++taken;
    }
    return (empire ? empire->craft_slots() : 0) - taken;
}

// Groups stock by material type and then quality. Counts of zero or less and unknown ids are left
// out, and if two materials share both type and quality, the later one replaces the earlier.
std::map<std::string, std::map<int, OwnedStock>> getEmpireMaterialsTypeQualityMap(const CountMap& materials) {
    std::map<std::string, std::map<int, OwnedStock>> byType;
    for (const auto& [id, count] : materials) {
        const CraftResource* material = count > 0 ? CraftResource::Get(id) : nullptr;
        if (material)
            byType[material->materialType()][material->quality()] = {material->id(), count};
    }
    return byType;
}

// Keys are item ids as text, the form in which getCombineCounts looks up its quantities.
CountMap GetResources() {
    CountMap owned;
    for (const Ref<EmpireCraftResource>& stock : EmpireCraftResource::GetAll())
        owned[std::to_string(stock->item_id())] = stock->item_count();
    return owned;
}

// Matches by prefix, so it takes a bare category, a class name or a longer name that begins with
// either.
std::string getItemLabel(std::string_view name) {
    if (name.starts_with("core") || name.starts_with("CraftCore"))
        return "item_cores.png";
    if (name.starts_with("piece") || name.starts_with("CraftPiece"))
        return "item_pieces.png";
    return {};
}

std::string qualityBackgroundForResource(const StaticData* item) {
    return CraftUtils::qualityBackgroundForResource(item);
}

// Cores never have an event here. For other items the recipe must both be flagged as an event item
// and name a uid.
std::optional<std::string> getItemSpecialEventUID(const EmpireCraftItem* item) {
    if (!item || item->isCore())
        return std::nullopt;
    const CraftRecipe* recipe = CraftRecipe::Get(item->item_id());
    if (!recipe || recipe->number("event_item"_k) <= 0)
        return std::nullopt;
    return recipe->nonEmptyText("special_uid"_k);
}

// Quality chances

std::map<std::string, ChanceMap, std::less<>> buildQualityCaculator() {
    std::map<std::string, ChanceMap, std::less<>> chances;
    const StaticClass* calculator = StaticData::FindClass("CraftQualityCalculator");
    if (!calculator)
        return chances;
    for (const StaticData* record : calculator->records()) {
        std::string key;
        // Joins the levels in the order the record lists them. A lookup joins them in ascending
        // order, so a record is found only if it lists them that way.
        for (const int level : record->integers("material_levels"_k))
            key += (key.empty() ? "" : ".") + std::to_string(level);
        ChanceMap byQuality;
        // The qualities arrive as text and become integers, so the map runs in numeric order, on
        // which the search for the highest chance relies.
        for (const auto& [quality, chance] : record->counts("item_levels"_k))
            byQuality[Value(quality).integer()] = chance;
        chances[key] = byQuality;
    }
    return chances;
}

const std::map<std::string, ChanceMap, std::less<>>& getQualMap() {
    CatalogueState& all = state();
    // An empty result is not remembered as loaded, so the next call tries to build the table
    // again.
    if (all.chances.empty())
        all.chances = buildQualityCaculator();
    return all.chances;
}

// Sorts the caller's list in place, so that the order of the materials does not matter: 3, 1, 2
// becomes the key "1.2.3". Returns null when no record has that combination, and otherwise a
// pointer into the shared table.
const ChanceMap* getQualityLookupFromQualMap(std::vector<int>& qualities) {
    std::ranges::sort(qualities);
    std::string key;
    for (const int quality : qualities)
        key += (key.empty() ? "" : ".") + std::to_string(quality);
    const auto& chances = getQualMap();
    const auto found = chances.find(key);
    return found == chances.end() ? nullptr : &found->second;
}

ChanceMap get_quality_chances(std::vector<int>& qualities) {
    if (const ChanceMap* found = getQualityLookupFromQualMap(qualities))
        return *found;
    // An unknown combination still gives an entry for each quality from 1 to 6, so callers can
    // read those without checking.
    return {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}};
}

std::optional<HighestChance> get_highest_craft_level_chance(std::vector<int>& qualities) {
    const ChanceMap* found = getQualityLookupFromQualMap(qualities);
    if (!found)
        return std::nullopt;
    // Runs from the highest quality down and stops at the first real chance, which need not be the
    // largest. With 50 for quality 1, 20 for quality 3 and 0 for quality 4, the answer is quality
    // 3 at 20.
    for (auto it = found->rbegin(); it != found->rend(); ++it) {
        if (it->second > 0)
            return HighestChance{it->first, it->second};
    }
    return std::nullopt;
}

// Sorts

void sort_equipment(std::vector<Ref<EmpireCraftItem>>& list, bool sortByEvent) {
    // Holds what the comparison needs for one item, worked out once and not again at each
    // comparison.
    struct Keyed {
        Ref<EmpireCraftItem> item;
        std::string sortName;
        double priority = 0;
        int eventRank = 0;
    };
    // Maps an event uid to its place in the order. Relic events are shifted past the highest gear
    // id so that positive ids cannot collide: with gear ids up to 12, relic 3 gets 15, and if that
    // is the highest, items without an event get 16.
    std::map<std::string, int, std::less<>> ranks;
    int noEvent = 0;
    if (sortByEvent) {
        int gearMax = 0;
        if (const StaticClass* gear = StaticData::FindClass("SpecialEventGear")) {
            for (const StaticData* record : gear->records()) {
                const int id = record->integer("id"_k, record->id());
                ranks[record->uid()] = id;
                gearMax = std::max(gearMax, id);
            }
        }
        int relicMax = 0;
        if (const StaticClass* relic = StaticData::FindClass("RelicSpecialEvent")) {
            for (const StaticData* record : relic->records()) {
                const int rank = record->integer("id"_k, record->id()) + gearMax;
                ranks[record->uid()] = rank;
                relicMax = std::max(relicMax, rank);
            }
        }
        noEvent = std::max(gearMax, relicMax) + 1;
    }
    CatalogueState& all = state();
    all.priorities.clear();
    std::vector<Keyed> keyed;
    keyed.reserve(list.size());
    for (const Ref<EmpireCraftItem>& item : list) {
        const StaticData* definition = item->getDefinition();
        const double priority = definition ? definition->number("priority"_k) : 0;
        all.priorities[item->key()] = priority;
        // Items whose event is in neither class keep this rank too, and so sort after all known
        // events.
        int rank = noEvent;
        if (sortByEvent) {
            if (const std::optional<std::string> event = getItemSpecialEventUID(item.get())) {
                if (const auto found = ranks.find(*event); found != ranks.end())
                    rank = found->second;
            }
        }
        keyed.push_back({item, item->getSortName(), priority, rank});
    }
    // The gate and the direction are read once before sorting, so they stay the same for every
    // comparison.
    const bool gated = priorityGate();
    const bool highestFirst = getPriorityOrder() > 0;
    stableSort(keyed, [&](const Keyed& a, const Keyed& b) {
        if (sortByEvent && a.eventRank != b.eventRank)
            return a.eventRank < b.eventRank;
        // If either item is equipped, the higher equip_slot goes first, and priority, type and
        // quality are not looked at.
        if (a.item->isEquipped() || b.item->isEquipped())
            return a.item->equip_slot() - b.item->equip_slot() > 0;
        if (a.priority > 0 || b.priority > 0) {
            if (gated) {
                // Equal priorities fall back to the better quality while the feature is active.
                // Without it, the highest priority always goes first and equal ones keep their
                // order.
                if (a.priority == b.priority)
                    return a.item->quality() > b.item->quality();
                return highestFirst ? a.priority > b.priority : a.priority < b.priority;
            }
            return a.priority > b.priority;
        }
        const std::string typeA = a.item->getType();
        const std::string typeB = b.item->getType();
        // Type decides only when both items have one; otherwise quality, name and slot do.
        if (!typeA.empty() && !typeB.empty() && typeA != typeB)
            return typeA < typeB;
        if (a.item->quality() != b.item->quality())
            return a.item->quality() > b.item->quality();
        if (a.sortName != b.sortName)
            return a.sortName < b.sortName;
        if (a.item->slot_id() != b.item->slot_id())
            return a.item->slot_id() < b.item->slot_id();
        return false;
    });
    // keyed has one entry for each element of list, so the sorted items can be written back by
    // index.
    for (std::size_t i = 0; i < list.size(); ++i)
        list[i] = keyed[i].item;
}

void sort_set_cores(std::vector<SetCoreEntry>& list) {
    for (SetCoreEntry& entry : list) {
        // A name the caller has already supplied is kept; missing ones are filled in before
        // sorting and stay in the caller's entries.
        if (!entry.sort_name)
            entry.sort_name = CraftUtils::GetIngredientSortName("name", entry.uid);
    }
    const bool gated = priorityGate();
    const bool highestFirst = getPriorityOrder() > 0;
    stableSort(list, [&](const SetCoreEntry& a, const SetCoreEntry& b) {
        // Priority counts only when both entries have one, and then it settles the matter: equal
        // priorities keep their given order, whatever the type or name.
        if (gated && a.priority > 0 && b.priority > 0) {
            if (a.priority == b.priority)
                return false;
            return highestFirst ? a.priority > b.priority : a.priority < b.priority;
        }
        const int rankA = kCoreTypeSortOrder(a.type);
        const int rankB = kCoreTypeSortOrder(b.type);
        if (rankA != 0 && rankB != 0 && rankA != rankB)
            return rankA < rankB;
        // Entries that are not locked go before locked ones; the time itself is not compared.
        if ((a.locked_ts > 0) != (b.locked_ts > 0))
            return a.locked_ts == 0;
        if (a.sort_name != b.sort_name)
            return a.sort_name < b.sort_name;
        if (a.quality != b.quality)
            return a.quality > b.quality;
        return false;
    });
}

void sort_gems(std::vector<const StaticData*>& list) {
    CraftUtils::SortIngredients("gem", list);
}

void sort_materials(std::vector<const StaticData*>& list) {
    CraftUtils::SortIngredients("crafting_resource", list);
}

// Cores and pieces share the "name" sort, the same key that sort_set_cores uses to get its sort
// names.
void sort_cores_or_pieces(std::vector<const StaticData*>& list) {
    CraftUtils::SortIngredients("name", list);
}

// Screens

void openChestStorePopup(std::string_view category, std::function<void(const Value&)> onResponse) {
    // Opens at most one popup. A category that is unknown or has no display type does nothing, and
    // onResponse is then never called.
    for (const ChestEntry& chest : kChests) {
        if (chest.category != category || chest.displayType.empty())
            continue;
        loadStorePopup({{"title", fmt::format("craftingcombine_get{}_btn", chest.groupedType)},
                        {"favor_type", chest.displayType},
                        {"callback", scriptValue([onResponse = std::move(onResponse)](const Value& response) {
                             // An empty onResponse is allowed, and calling it would throw.
                             if (onResponse)
                                 onResponse(response);
                         })},
                        {"tipHeight", true},
                        {"tip", localize(chest.tipKey)}});
        // The loop has to end here, because onResponse has been moved into the callback.
        return;
    }
}

// Expects a table with exactly one uid and its number. Anything else, including a value that is
// not a table, opens nothing.
void ItemDetailsPopup(const Value& contents) {
    const CountMap entries = contents.isTable() ? Counts::fromValue(contents) : CountMap();
    if (entries.size() != 1)
        return;
    const std::string uid = entries.begin()->first;
    const double count = entries.begin()->second;
    const auto piecePopup = [&](const StaticData* item, std::string_view title, std::string_view type) {
        Popup::LoadModal("crafting_cores_pieces_popup.rml", {{"title", title},
                                                             {"item", Value(item)},
                                                             {"count", count},
                                                             {"type", type},
                                                             {"view", "normal"},
                                                             {"hide_discard", true},
                                                             {"ingredients", Value::list()},
                                                             {"callback_func", scriptValue([] {})}});
    };
    // The uid is tried as core, piece, material, gem and then recipe, and the first match decides
    // the popup. A uid that none of them knows opens nothing.
    if (const CraftCore* core = CraftCore::GetByUID(uid))
        return piecePopup(core, "crafting_core_popup_title", "core");
    if (const CraftPiece* piece = CraftPiece::GetByUID(uid))
        return piecePopup(piece, "crafting_piece_popup_title", "piece");
    if (const CraftResource* material = CraftResource::GetByUID(uid)) {
        Popup::LoadModal("crafting_popup.rml",
                         {{"title", "craft_material_popup_title"}, {"craft_resource_id", material->id()}});
        return;
    }
    if (const CraftGem* gem = CraftGem::GetByUID(uid)) {
        Popup::LoadModal("crafting_combine_popup.rml",
                         {{"title", "crafting_gem_popup_title"}, {"itemdata", Value(gem)}});
        return;
    }
    if (const CraftRecipe* recipe = CraftRecipe::GetByUID(uid)) {
        // For a recipe the number is a quality, not an amount: an entry of 4 shows the image
        // background and benefits of quality 4.
        const int quality = static_cast<int>(count);
        Popup::Load("item_details_popup.rml", {{"title", "hero_equipment_document_title"},
                                               {"background", recipe->getBackgroundImage(quality)},
                                               {"quality", quality},
                                               {"image", recipe->getImage()},
                                               {"benefit", Counts::toValue(recipe->getBenefits(quality))},
                                               {"description", recipe->text("desc"_k)},
                                               {"name", recipe->output()}});
    }
}

void setDetailsClicked(int itemId, int craftType) {
    CraftVariant::SetDetailsClicked(itemId, craftType);
}

Markup constructSubtabRml(const std::vector<std::string>& tabOrder, std::string_view idFormat,
                          std::string_view onClick) {
    return CraftVariant::constructSubtabRml(tabOrder, idFormat, onClick);
}

} // namespace veldrane::Craft
