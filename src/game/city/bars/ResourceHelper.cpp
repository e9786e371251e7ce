/*
 * Turns resource names and uids into text keys, localised names and image files, and maps terrain
 * numbers to tile uids. Fixed tables cover the common cases and the currency records the others;
 * which of the two is asked first differs by function. Display names and images go through one
 * shared cache, where a miss is remembered for names but not for images.
 */
#include "game/city/bars/ResourceHelper.h"

#include "base/Runtime.h"
#include "base/Strings.h"
#include "framework/engine/Localizator.h"
#include "game/city/Resources.h"
#include "game/items/currency/Currency.h"

#include <algorithm>
#include <fmt/core.h>
#include <span>

namespace veldrane::ResourceHelper {

namespace {

// The order matters to resourceTileUIDByIndex(): index 4 gives "rt_hills", and 5 and 6 both give
// "rt_river".
constexpr std::string_view kTerrainTiles[] = {"rt_plains", "rt_forest", "rt_mountain",
                                              "rt_hills",  "rt_river",  "rt_river"};

constexpr std::string_view kNamedResources[] = {"cement", "coal",    "coin", "favor",   "food",  "glory",
                                                "gold",   "heroxp",  "loot", "loyalty", "oil",   "ore",
                                                "power",  "reagent", "sand", "stone",   "water", "wood"};

constexpr std::string_view kNamedCurrencies[] = {"food", "wood", "stone", "ore", "coin", "chips", "favor", "loot"};

// Used only when no currency has the given uid, so a currency's own name wins.
constexpr std::pair<std::string_view, std::string_view> kFallbackNames[] = {
    {"food", "Food"},
    {"wood", "Wood"},
    {"stone", "Stone"},
    {"ore", "Ore"},
    {"coin", "Coin"},
    {"loot", "Loot"},
    {"cur_loot", "cur_loot_name"},
    {"rt_plains", "cur_food_name"},
    {"rt_halloween", "cur_food_name"},
    {"rt_thanksgiving", "cur_food_name"},
    {"rt_winter", "cur_food_name"},
    {"rt_forest", "cur_wood_name"},
    {"rt_mountain", "cur_ore_name"},
    {"rt_hills", "cur_stone_name"},
    {"rt_river", "cur_coin_name"},
    {"rt_kingdomevent_gold_temple", "cur_favor_name"},
    {"rt_leprechaun_pot", "cur_favor_name"},
};

struct Caches {
    std::map<std::string, std::optional<std::string>, std::less<>> names;
    // These entries win over a currency's own image, since the map is searched first. They serve
    // full-size images only: a reduced "loot" is sought as "loot_s", which is not here, and so
    // goes on to the currency lookup.
    std::map<std::string, std::string, std::less<>> images{
        {"favor", "favor.png"},
        {"cur_favor", "favor.png"},
        {"rt_gold_temple", "favor.png"},
        {"rt_kingdomevent_gold_temple", "favor.png"},
        {"rt_leprechaun_pot", "favor.png"},
        {"loot", "loot.png"},
        {"cur_loot", "loot.png"},
        {"loyalty", "loyalty_icon.png"},
        {"cur_chips", "casino_chip.png"},
        {"rt_plains", "food.png"},
        {"rt_forest", "wood.png"},
        {"rt_mountain", "ore.png"},
        {"rt_hills", "stone.png"},
        {"rt_river", "coin.png"},
    };
};

bool isAmong(std::span<const std::string_view> names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

std::optional<std::string> findDisplayName(std::string_view resource) {
    if (const IDisplayable* currency = Currency::GetByUID(resource))
        return currency->name();
    for (const auto& [key, name] : kFallbackNames) {
        if (key == resource)
            return std::string(name);
    }
    return std::nullopt;
}

const IDisplayable* findCurrency(const std::string& resource) {
    // Where "food" counts as a city resource it is tried as the uid "cur_food"; other text is
    // tried as a uid unchanged. If that finds nothing, the given text is tried as a name.
    const IDisplayable* byUid = Currency::GetByUID(Resources::IsCityResource(resource) ? "cur_" + resource : resource);
    return byUid ? byUid : Currency::GetByName(resource);
}

} // namespace

std::optional<std::string> displayNameForResource(std::string_view resource) {
    // One lookup serves both cases: try_emplace() adds an empty entry only for a new resource, and
    // isNew then has it filled. An empty answer is kept too, so an unknown resource is not
    // searched for again.
    const auto [entry, isNew] = Runtime::get<Caches>().names.try_emplace(std::string(resource));
    if (isNew)
        entry->second = findDisplayName(resource);
    return entry->second;
}

std::string getLocalizedCurrencyName(std::string_view resource) {
    // The table holds internal names while the lookup below takes uids, so "food" becomes the key
    // "cur_food_name" without touching the currency records.
    if (isAmong(kNamedCurrencies, resource))
        return localize(fmt::format("cur_{}_name", resource));
    const IDisplayable* currency = Currency::GetByUID(resource);
    return currency ? localize(currency->getName()) : "";
}

std::string getLocalizedResourceName(std::string_view resource) {
    return isAmong(kNamedResources, resource) ? localize(fmt::format("resource_name_{}", resource)) : "";
}

std::optional<std::string> imageNameForResource(std::string_view resource, bool reduced) {
    if (resource.empty())
        return "";
    auto& images = Runtime::get<Caches>().images;
    const std::string key = std::string(resource) + (reduced ? "_s" : "");
    if (const auto known = images.find(key); known != images.end())
        return known->second;

    const IDisplayable* currency = findCurrency(std::string(resource));
    // Nothing is stored for a miss, so a later call searches again.
    if (!currency)
        return std::nullopt;
    // A reduced "food.png" becomes "food_s.png"; an image without ".png" in it keeps its name.
    return images[key] = reduced ? strings::replaceAll(currency->image(), ".png", "_s.png") : currency->image();
}

std::optional<std::string_view> resourceTileUIDByIndex(int index) {
    if (index < 1 || index > std::ssize(kTerrainTiles))
        return std::nullopt;
    return kTerrainTiles[index - 1];
}

bool isTerrainResourceTile(std::string_view uid) {
    return isAmong(kTerrainTiles, uid);
}

} // namespace veldrane::ResourceHelper
