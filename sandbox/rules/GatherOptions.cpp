#include "sandbox/rules/GatherOptions.h"

#include "sandbox/rules/BuildingRules.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace veldrane::sandbox::GatherOptions {

namespace {

constexpr const char* kOptionsFeature = "AdvancedResourceTileFeature";
constexpr const char* kMultiplierFeature = "ResourceGatherMultiplierFeature";

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

/// The row of a level in a sheet row's `levels`, which hold one row a level from level 1; absent for another level.
Value levelRow(const Value& row, int level) {
    const Value levels = row["levels"];
    if (!levels.isTable() || level < 1 || static_cast<std::size_t>(level) > levels.size())
        return {};
    return levels.at(static_cast<std::size_t>(level - 1));
}

/// The tile's level of its resource data; the data's first level when the tile names a level past its last.
Value resourceLevelOf(const Call& call, const Value& tile) {
    const Value data = call.findRow("ResourceTileData", "uid", tile["resource_tile_data_uid"]);
    const Value own = levelRow(data, tile["r_level"].integer(1));
    return own.isPresent() ? own : levelRow(data, 1);
}

/// The option's level that the tile's level offers; absent when it offers none of that id.
Value offeredLevel(const Call& call, const Value& tile, int optionId) {
    const Value option = call.findRow("ResourceGatherData", "id", optionId);
    if (!option.isPresent())
        return {};
    const Value offered = resourceLevelOf(call, tile)["resource_gather_data"][Key(option["uid"].text())];
    return offered.isPresent() ? levelRow(option, offered.integer()) : Value();
}

/// Only the city's buildings stand among the requirements of the gather options that the sandbox serves.
bool meetsBuildings(const Call& call, const Value& requirements) {
    for (const auto& [uid, level] : requirements.fields()) {
        if (!call.findRow("Building", "uid", uid).isPresent() || highestBuiltLevel(call, uid) < level.integer())
            return false;
    }
    return true;
}

bool isOn(const Call& call, const char* feature) {
    return call.player.record("GameFeatureCohort", "Global")[feature].truthy();
}

/// The currency of a resource type as a level spells it: the favour is the premium currency, any other type names
/// the currency whose item type it is, in any case.
std::string currencyOfType(const Call& call, const std::string& resourceType) {
    const std::string type = lower(resourceType);
    if (type == "favor")
        return "cur_favor";
    for (const Value& currency : call.content.sheet("Currency").items()) {
        const std::string own = lower(currency["favor_type"].text());
        if (!own.empty() && own == type)
            return currency["uid"].text();
    }
    return {};
}

} // namespace

void showOptions(Call& call) {
    call.player.set("GameFeatureCohort", "Global", {{kOptionsFeature, call.now}, {kMultiplierFeature, call.now}});
}

void requireOption(const Call& call, const Value& tile, int optionId) {
    if (optionId <= 0)
        return;
    require(isOn(call, kOptionsFeature), "marchcontroller_invalid_target");
    const Value level = offeredLevel(call, tile, optionId);
    require(level.isPresent(), "marchcontroller_invalid_target");
    require(meetsBuildings(call, level["visibility_requirements"]) && meetsBuildings(call, level["requirements"]),
            "marchcontroller_invalid_target");
}

Yield yieldOf(const Call& call, const Value& tile, int optionId, double load) {
    const Value option = optionId > 0 ? offeredLevel(call, tile, optionId) : Value();
    if (!option.isPresent())
        return {currencyOfType(call, resourceLevelOf(call, tile)["resource_type"].text()), load};
    const double multiplier = option["resource_amount_multiplier"].number(1);
    const bool multiplies = isOn(call, kMultiplierFeature) && multiplier > 0;
    return {currencyOfType(call, option["resource_type"].text()), multiplies ? load * multiplier : load};
}

} // namespace veldrane::sandbox::GatherOptions
