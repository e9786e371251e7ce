/*
 * Holds the helpers that crafting shares: hurry costs, boosted stat ranges, ingredient order,
 * quality variants and backgrounds. Several of them rely on uids that end in their quality number,
 * which uidStem() cuts off to reach the sibling qualities or a common name. Bonuses come from the
 * current hero or city and are 0 without one. The cache of sort names is the only state kept here.
 * Backgrounds are searched from the item's own image to that of its quality.
 */
#include "game/crafting/CraftUtils.h"

#include "base/Numbers.h"
#include "base/Runtime.h"
#include "base/Sort.h"
#include "base/Strings.h"
#include "framework/core/containers/Collections.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/engine/Localizator.h"
#include "game/city/City.h"
#include "game/crafting/Craft.h"
#include "game/crafting/CraftDefinitions.h"
#include "game/crafting/CraftItemQuality.h"
#include "game/crafting/EmpireCraftItem.h"
#include "game/items/catalogue/costs/ItemCosts.h"
#include "game/items/currency/Currency.h"
#include "game/military/heroes/Hero.h"

#include <algorithm>
#include <cctype>

namespace veldrane::CraftUtils {

namespace {

double heroBonus(std::string_view uid) {
    const Ref<Hero> hero = Hero::current();
    return hero ? hero->getBonus(uid) : 0;
}

double cityHeroBonus(std::string_view uid) {
    const Ref<City> city = City::current();
    return city ? city->getHeroBonus(uid) : 0;
}

/// Sort names are worked out once for each suffix and uid, and kept apart from the records they name.
struct SortNames {
    std::map<std::string, std::string, std::less<>> byKey;
};

std::string collapseSpaces(std::string_view text) {
    std::string out;
    bool blank = false;
    // A run of blanks is only remembered and written as one space before the next visible
    // character, so "Iron \t Ore" becomes "Iron Ore".
    for (const char c : strings::trim(text)) {
        // The cast is needed because std::isspace is undefined for negative char values, which
        // bytes outside ASCII can have.
        if (std::isspace(static_cast<unsigned char>(c))) {
            blank = true;
            continue;
        }
        if (blank)
            out += ' ';
        blank = false;
        out += c;
    }
    return out;
}

} // namespace

// "ore_12" gives "ore_", and a uid made of digits only gives an empty stem. The result is a view
// into the caller's text and must not outlive it.
std::string_view uidStem(std::string_view uid) {
    std::size_t end = uid.size();
    while (end > 0 && std::isdigit(static_cast<unsigned char>(uid[end - 1])))
        --end;
    return uid.substr(0, end);
}

double getRelicDurationBoost() {
    return cityHeroBonus("relic_duration") + cityHeroBonus("relic_duration_craft_bonus");
}

CountMap getFavorCosts(double craftTime, const CountMap& craftCost) {
    // The cost of the time is the base, and the value of the materials is added to it. Uids that
    // name no currency are skipped.
    CountMap costs = ItemCosts::GetSpeedupFavorCosts(craftTime).costs;
    for (const auto& [uid, amount] : craftCost) {
        const IDisplayable* currency = Currency::GetByUID(uid);
        if (!currency)
            continue;
        Counts::accumulate(costs, ItemCosts::GetFavorCostsForValue(currency->getFavorType(), amount).costs);
    }
    return costs;
}

double GetBoostedMinRange(const CountMap& minBenefits, const CountMap& maxBenefits, std::string_view bonus,
                          std::string_view stat) {
    const double min = collections::valueOr(minBenefits, stat, 0.0);
    const double max = collections::valueOr(maxBenefits, stat, 0.0);
    // The bonus is the share of the gap that the lower end gains, and the upper end caps it. From
    // 10 to 20, a bonus of 0.25 gives 12.5 and a bonus of 2 gives 20 instead of 30.
    return std::min(max, min + heroBonus(bonus) * (max - min));
}

double GetBoostedMaxRange(const CountMap& minBenefits, const CountMap& maxBenefits, std::string_view bonus,
                          std::string_view stat) {
    const double min = collections::valueOr(minBenefits, stat, 0.0);
    const double max = collections::valueOr(maxBenefits, stat, 0.0);
    // The upper end grows by the same share of the gap but has no cap above: from 10 to 20, a
    // bonus of 0.25 gives 22.5. The lower end is the floor should the bonus be negative.
    return std::max(min, max + heroBonus(bonus) * (max - min));
}

std::optional<std::string> GetIngredientSortName(std::string_view suffix, std::string_view uid) {
    if (uid.empty())
        return std::nullopt;
    const std::string stem(uidStem(uid));
    // The text of quality 1 names the sort group for all qualities: "ore_4" with suffix "name"
    // looks up "ore_1_name". Without a text the stem is used, which the qualities share too.
    const std::string key = stem + "1_" + std::string(suffix);
    const std::string localized = localize(key);
    // A key without a text comes back as itself.
    return collapseSpaces(localized.empty() || localized == key ? stem : localized);
}

// Sorts the list in place. The names are gathered before the sort, so the comparison itself
// neither localizes nor searches the cache.
void SortIngredients(std::string_view suffix, std::vector<IngredientEntry>& list) {
    SortNames& cache = Runtime::get<SortNames>();
    struct Keyed {
        IngredientEntry entry;
        std::optional<std::string> sortName;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(list.size());
    for (const IngredientEntry& entry : list) {
        std::optional<std::string> name;
        if (entry.item) {
            // The suffix is part of the key, as the same uid can have another name under another
            // suffix.
            const std::string cacheKey = std::string(suffix) + ":" + entry.item->uid();
            auto found = cache.byKey.find(cacheKey);
            if (found == cache.byKey.end()) {
                // An item with an empty uid yields no name, so nothing is cached and the name step
                // does not apply to it.
                if (std::optional<std::string> made = GetIngredientSortName(suffix, entry.item->uid()))
                    found = cache.byKey.emplace(cacheKey, *made).first;
            }
            if (found != cache.byKey.end())
                name = found->second;
        }
        keyed.push_back({entry, std::move(name)});
    }
    const bool gated = GameFeatureProvince::isActive("PrioritySortingFeature");
    const bool highestFirst = Craft::getPriorityOrder() > 0;
    stableSort(keyed, [&](const Keyed& a, const Keyed& b) {
        const double pa = a.entry.item ? a.entry.item->number("priority"_k) : 0;
        const double pb = b.entry.item ? b.entry.item->number("priority"_k) : 0;
        // An entry with a positive priority leads one without, whatever the order. Only two
        // positive ones follow Craft::getPriorityOrder(), and only while the feature is on: 5, 0
        // and 2 in lowest first order become 2, 5, 0.
        if (pa > 0 || pb > 0) {
            // Equal positive priorities are a tie, and the steps below are not consulted.
            if (pa == pb)
                return false;
            if (gated && pa > 0 && pb > 0)
                return highestFirst ? pa > pb : pa < pb;
            return pa > pb;
        }
        // Applies only when both entries carry a locked_ts and just one is positive; an entry with
        // 0 then goes first. Two positive values are not compared by size.
        if (a.entry.locked_ts && b.entry.locked_ts && (*a.entry.locked_ts > 0) != (*b.entry.locked_ts > 0))
            return *a.entry.locked_ts == 0;
        if (a.sortName && b.sortName && *a.sortName != *b.sortName)
            return *a.sortName < *b.sortName;
        // Qualities of one ingredient share their sort name, so this step puts them in order among
        // themselves, the highest first.
        const std::optional<double> qa = a.entry.item ? a.entry.item->optionalNumber("quality"_k) : std::nullopt;
        const std::optional<double> qb = b.entry.item ? b.entry.item->optionalNumber("quality"_k) : std::nullopt;
        if (qa && qb && *qa != *qb)
            return *qa > *qb;
        return false;
    });
    for (std::size_t i = 0; i < list.size(); ++i)
        list[i] = keyed[i].entry;
}

void SortIngredients(std::string_view suffix, std::vector<const StaticData*>& list) {
    std::vector<IngredientEntry> entries;
    entries.reserve(list.size());
    // Without a locked_ts the lock step of the comparison is skipped.
    for (const StaticData* item : list)
        entries.push_back({item, std::nullopt});
    SortIngredients(suffix, entries);
    for (std::size_t i = 0; i < list.size(); ++i)
        list[i] = entries[i].item;
}

// The first filled source wins: background_image, then bg_image, then the image of the quality.
// The text is empty when none of them applies.
std::string GetCraftBackground(const Fields& craftItem) {
    if (std::optional<std::string> background = craftItem.nonEmptyText("background_image"_k))
        return *background;
    if (std::optional<std::string> background = craftItem.nonEmptyText("bg_image"_k))
        return *background;
    if (const std::optional<int> quality = craftItem.optionalInteger("quality"_k)) {
        if (const CraftItemQuality* definition = CraftItemQuality::Get(*quality))
            return definition->background();
    }
    return {};
}

std::optional<std::string> GetTintColor(const Fields& craftItem) {
    return craftItem.nonEmptyText("tint_color"_k);
}

// Depends on the uid ending in its quality: "ore_4" asked for quality 6 gives "ore_6". Whether
// such a record exists is not checked here.
std::string GetQualityUID(const StaticData& craftItem, double quality) {
    return std::string(uidStem(craftItem.uid())) + numberToText(quality);
}

const StaticData* GetQuality(const StaticData& craftItem, double quality) {
    // The record's own quality needs no lookup. Others are searched in the record's own class, so
    // a gem can only lead to a gem.
    if (quality == craftItem.number("quality"_k))
        return &craftItem;
    return craftItem.staticClass().GetByUID(GetQualityUID(craftItem, quality));
}

bool IsEquipmentUid(std::string_view uid) {
    return CraftRecipe::GetByUID(uid) || CraftCore::GetByUID(uid);
}

namespace {

std::string qualityBackground(const Fields& item) {
    const std::optional<int> quality = item.optionalInteger("quality"_k);
    const CraftItemQuality* definition = quality ? CraftItemQuality::Get(*quality) : nullptr;
    if (!definition)
        return {};
    // An item without a quality_type is taken as normal; other types than normal use the special
    // image.
    const std::string qualityType = item.text("quality_type"_k, Craft::kQualityTypeNormal);
    return qualityType != Craft::kQualityTypeNormal ? definition->special_background() : definition->background();
}

} // namespace

std::string qualityBackgroundForResource(const StaticData* item) {
    if (!item)
        return {};
    // This comes before the look at bg_image, so a gem that is not an augment gets no background
    // even if it has an image of its own.
    if (const CraftGem* gem = CraftGem::GetByUID(item->uid()); gem && gem->gem_type() != CraftGem::GEMTYPE_AUGMENT)
        return {};
    if (std::optional<std::string> own = item->nonEmptyText("bg_image"_k))
        return *own;
    return qualityBackground(*item);
}

std::string qualityBackgroundForResource(const EmpireCraftItem* item) {
    if (!item)
        return {};
    if (std::optional<std::string> own = item->nonEmptyText("bg_image"_k))
        return *own;
    // Both a missing and an empty background fall through to the image of the quality.
    if (std::optional<std::string> own = item->getBackground(); own && !own->empty())
        return *own;
    return qualityBackground(*item);
}

} // namespace veldrane::CraftUtils
