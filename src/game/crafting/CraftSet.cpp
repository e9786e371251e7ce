/*
 * Indexes the gear sets by what they contain and works out what it takes to craft one. The static
 * lookups share one SetMaps object in Runtime, whose maps are filled on first use. Activation
 * listeners refresh the item map and, through it, the level map; the hidden piece and category
 * maps are filled once. The methods of a single set start from items(), resolve its uids to cores
 * or recipes, and sum the counts. getRequiredInfo() goes one step further and prices the hidden
 * recipes that getRequiredHiddenRecipes() finds.
 */
#include "game/crafting/CraftSet.h"

#include "base/Sort.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/data/SheetConstants.h"
#include "game/crafting/Craft.h"
#include "game/crafting/CraftDefinitions.h"
#include "game/crafting/CraftUtils.h"
#include "game/items/currency/Currency.h"

#include <algorithm>

namespace veldrane {

namespace {

// The maps with a flag can rightly end up empty, for example when no set has a minimum level. The
// flag keeps such a map from being built again on each call; itemSets goes by emptiness instead.
struct SetMaps {
    std::map<std::string, CraftSet::ItemSetEntry, std::less<>> itemSets;
    std::map<std::string, int, std::less<>> levelMins;
    bool levelsBuilt = false;
    // From the uid of a hidden piece to the uids of the sets that can use it.
    std::map<std::string, std::set<std::string, std::less<>>, std::less<>> hiddenPieces;
    bool hiddenBuilt = false;
    std::map<std::string, const CraftSet*, std::less<>> byCategory;
    bool categoriesBuilt = false;
    // Holds the listener connections, and being non-empty also tells that the listeners are
    // already added.
    std::vector<Connection> reloads;
};

SetMaps& maps() {
    return Runtime::get<SetMaps>();
}

/// The core first, then the recipe.
const StaticData* definitionOf(std::string_view uid) {
    if (const CraftCore* core = CraftCore::GetByUID(uid))
        return core;
    return CraftRecipe::GetByUID(uid);
}

} // namespace

bool CraftSet::IsFeatureOn() {
    return GameFeatureProvince::isActive(
        SheetConstants::Get("SETBONUS", "SET_GEAR_FEATURE", "SetBonusResearchCategory"));
}

const std::map<std::string, CraftSet::ItemSetEntry, std::less<>>& CraftSet::GetItemSetMap() {
    SetMaps& all = maps();
    if (all.itemSets.empty()) {
        // The item map may still be empty after a load, and this block is then reached again. The
        // check keeps the listeners from being added twice.
        if (all.reloads.empty()) {
            all.reloads.push_back(AddActivateListener(&CraftSet::ReloadItemSetMap));
            all.reloads.push_back(CraftRecipe::AddActivateListener(&CraftSet::ReloadItemSetMap));
        }
        ReloadItemSetMap();
    }
    return all.itemSets;
}

void CraftSet::ReloadItemSetMap() {
    SetMaps& all = maps();
    for (const CraftSet* set : GetAll()) {
        // An item listed by two sets belongs to the set visited last.
        for (const auto& [uid, count] : set->items())
            all.itemSets[uid] = {static_cast<int>(count), set->uid()};
    }
    // The level map has no listener of its own and follows the activations through this call.
    ReloadSetLevelMap();
}

// The result points into the shared item map, where a reload overwrites the entry in place. Copy
// what has to outlast a reload.
const CraftSet::ItemSetEntry* CraftSet::getSetByItemUid(std::string_view itemUid) {
    if (itemUid.empty() || !IsFeatureOn())
        return nullptr;
    const auto& itemSets = GetItemSetMap();
    const auto found = itemSets.find(itemUid);
    return found == itemSets.end() ? nullptr : &found->second;
}

// The craft type is needed because an id alone does not tell a recipe from a core. A type that is
// neither gives null, and so does a switched off feature, by way of getSetByItemUid().
const CraftSet* CraftSet::getSetBy(int itemId, int craftType) {
    const StaticData* definition = nullptr;
    if (craftType == CraftUtils::kCraftTypeRecipe)
        definition = CraftRecipe::Get(std::to_string(itemId));
    else if (craftType == CraftUtils::kCraftTypeCore)
        definition = CraftCore::Get(std::to_string(itemId));
    const ItemSetEntry* entry = definition ? getSetByItemUid(definition->uid()) : nullptr;
    return entry ? GetByUID(entry->set_uid) : nullptr;
}

const std::map<std::string, std::set<std::string, std::less<>>, std::less<>>& CraftSet::getHiddenPieceSetMap() {
    SetMaps& all = maps();
    if (all.hiddenBuilt)
        return all.hiddenPieces;
    all.hiddenBuilt = true;
    const auto& hidden = CraftCoreHiddenRecipe::getHiddenCoreMap().hidden;
    // Joins the items of the sets with the hidden pieces of those items, and turns the result
    // round. If sets S and T both list core A, and A has hidden pieces P and Q, then P and Q each
    // map to {S, T}.
    for (const CraftSet* set : GetAll()) {
        for (const auto& [uid, count] : set->items()) {
            const auto pieces = hidden.find(uid);
            if (pieces == hidden.end())
                continue;
            for (const CraftPiece* piece : pieces->second)
                all.hiddenPieces[piece->uid()].insert(set->uid());
        }
    }
    return all.hiddenPieces;
}

const std::set<std::string, std::less<>>* CraftSet::getSetsByHiddenPieceUid(std::string_view hiddenPieceUid) {
    if (hiddenPieceUid.empty() || !IsFeatureOn())
        return nullptr;
    const auto& pieces = getHiddenPieceSetMap();
    const auto found = pieces.find(hiddenPieceUid);
    return found == pieces.end() ? nullptr : &found->second;
}

void CraftSet::ReloadSetLevelMap() {
    SetMaps& all = maps();
    all.levelsBuilt = true;
    all.levelMins.clear();
    for (const CraftSet* set : GetAll()) {
        // Sets without a positive minimum are left out, so a missing uid means that there is no
        // minimum level.
        if (const int level = set->integer("set_level_min_req"_k); level > 0)
            all.levelMins[set->uid()] = level;
    }
}

const std::map<std::string, int, std::less<>>& CraftSet::GetSetLevelMap() {
    if (!maps().levelsBuilt)
        ReloadSetLevelMap();
    return maps().levelMins;
}

const CraftSet* CraftSet::GetFromSetCategory(std::string_view categoryUid) {
    SetMaps& all = maps();
    if (!all.categoriesBuilt) {
        all.categoriesBuilt = true;
        // When several sets share a category, the one visited last is found.
        for (const CraftSet* set : GetAll())
            all.byCategory[set->text("category"_k)] = set;
    }
    const auto found = all.byCategory.find(categoryUid);
    return found == all.byCategory.end() ? nullptr : found->second;
}

// Compares by priority, then the higher release, the lower id and the uid. While the sorting
// feature is off, the highest priority comes first whatever Craft::getPriorityOrder() says.
void CraftSet::SortSets(std::vector<SetEntry>& sets) {
    const bool gated = GameFeatureProvince::isActive("PrioritySortingFeature");
    const bool highestFirst = !gated || Craft::getPriorityOrder() > 0;
    stableSort(sets, [highestFirst](const SetEntry& a, const SetEntry& b) {
        // One positive priority is enough to settle the pair here. Two equal ones count as a tie,
        // without a look at release or id. In lowest first order the priorities 5, 0 and 2 come
        // out as 0, 2, 5, so sets without a priority lead.
        if (a.priority > 0 || b.priority > 0)
            return highestFirst ? a.priority > b.priority : a.priority < b.priority;
        if (a.release != b.release)
            return a.release > b.release;
        // An id of 0 or an empty uid counts as unknown and decides nothing.
        if (a.id != 0 && b.id != 0 && a.id != b.id)
            return a.id < b.id;
        if (!a.uid.empty() && !b.uid.empty() && a.uid != b.uid)
            return a.uid < b.uid;
        return false;
    });
}

std::vector<CraftSet::SetEntry> CraftSet::GetSortedSets(const std::map<std::string, Value, std::less<>>& sets) {
    std::vector<SetEntry> entries;
    for (const auto& [uid, available] : sets) {
        const CraftSet* set = GetByUID(uid);
        // Uids without a set are dropped, so the result can be shorter than the input.
        if (!set)
            continue;
        entries.push_back({.id = set->id(),
                           .uid = set->uid(),
                           .name = set->text("name"_k),
                           .release = set->number("release"_k),
                           .priority = set->number("priority"_k),
                           .available_items = available});
    }
    SortSets(entries);
    return entries;
}

bool CraftSet::ItemOrderFunc(const StaticData& first, const StaticData& second) {
    const auto rank = [](const StaticData& item) {
        const std::string type = item.text("_type"_k, item.text("type"_k));
        // The rank is the position in kNecessarySetItemTypes: helm 0, weapon 3, accessory 4. An
        // unlisted type gets the end position, 5, and sorts last. A helm with id 40 thus comes
        // before a weapon with id 3.
        return std::ranges::find(kNecessarySetItemTypes, type) - kNecessarySetItemTypes.begin();
    };
    if (rank(first) != rank(second))
        return rank(first) < rank(second);
    return first.id() < second.id();
}

const StaticData* CraftSet::getFirstItem() const {
    for (const auto& [uid, count] : items()) {
        if (const StaticData* definition = definitionOf(uid))
            return definition;
    }
    return nullptr;
}

// The first item that resolves decides for the whole set, and later items are not compared with
// it.
std::optional<std::string> CraftSet::getSetType() const {
    for (const auto& [uid, count] : items()) {
        if (CraftRecipe::GetByUID(uid))
            return std::string(CraftUtils::kRecipe);
        if (CraftCore::GetByUID(uid))
            return std::string(CraftUtils::kCore);
    }
    return std::nullopt;
}

// A set without a type compares unequal to the core name and so counts as a recipe set.
int CraftSet::getSetTypeAsInt() const {
    return getSetType() == CraftUtils::kCore ? CraftUtils::kCraftTypeCore : CraftUtils::kCraftTypeRecipe;
}

// Cores are included as well, since definitionOf() resolves both kinds.
std::map<int, const StaticData*> CraftSet::getRecipes() const {
    std::map<int, const StaticData*> recipes;
    for (const auto& [uid, count] : items()) {
        if (const StaticData* definition = definitionOf(uid))
            recipes[definition->id()] = definition;
    }
    return recipes;
}

std::map<int, CraftSet::RequiredCore> CraftSet::getRequiredCores() const {
    std::map<int, RequiredCore> cores;
    for (const auto& [uid, count] : items()) {
        const CraftCore* core = CraftCore::GetByUID(uid);
        // Only cores of legendary quality count towards the requirement.
        if (!core || core->quality() != CraftUtils::kLegendaryQualityId)
            continue;
        RequiredCore& entry = cores[core->id()];
        entry.core = core;
        entry.required_count += count;
    }
    return cores;
}

std::map<int, CraftSet::RequiredPiece> CraftSet::getRequiredPieces() const {
    std::map<int, RequiredPiece> pieces;
    const auto& defaults = CraftCoreHiddenRecipe::getHiddenCoreMap().defaults;
    for (const auto& [uid, count] : items()) {
        const auto found = defaults.find(uid);
        if (found == defaults.end())
            continue;
        // Different cores can need the same piece, and their counts add up: cores listed 1 and 3
        // times that both default to piece P make 4 of P.
        for (const CraftPiece* piece : found->second) {
            if (piece->quality() != CraftUtils::kLegendaryQualityId)
                continue;
            RequiredPiece& entry = pieces[piece->id()];
            entry.piece = piece;
            entry.required_count += count;
        }
    }
    return pieces;
}

std::map<int, CraftSet::RequiredHiddenRecipe> CraftSet::getRequiredHiddenRecipes() const {
    std::map<int, RequiredHiddenRecipe> recipes;
    // items() returns a new map by value, so it is read once before the loops.
    const CountMap listed = items();
    for (const CraftCoreHiddenRecipe* hidden : CraftCoreHiddenRecipe::GetAll()) {
        // Only hidden recipes marked as the crafting default take part in the price.
        if (!hidden->vip_crafting_default())
            continue;
        for (const auto& [uid, count] : listed) {
            if (uid != hidden->core_uid())
                continue;
            RequiredHiddenRecipe& entry = recipes[hidden->id()];
            entry.hidden_recipe = hidden;
            entry.required_count += count;
        }
    }
    return recipes;
}

CraftSet::RequiredInfo CraftSet::getRequiredInfo() const {
    RequiredInfo total;
    for (const auto& [id, entry] : getRequiredHiddenRecipes()) {
        const CraftCoreHiddenRecipe::RequiredInfo one = entry.hidden_recipe->getRequiredInfo();
        // The price of one recipe is multiplied by how often the set lists its core: 100 of a
        // resource for a core listed 3 times adds 300.
        for (const auto& [uid, amount] : one.costs)
            total.costs[uid] += amount * entry.required_count;
        Currency::AccumulateCosts(one.premium, entry.required_count, total.premium);
    }
    return total;
}

} // namespace veldrane
