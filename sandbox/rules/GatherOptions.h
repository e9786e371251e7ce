#pragma once

#include "sandbox/game/Rules.h"

#include <string>

/// What a gathering march brings home: the resource of the tile's level, or that of a gather option that the level
/// offers, which the player chose on the tile's popup and the march names by its `resource_gather_data_id`.
namespace veldrane::sandbox::GatherOptions {

/// The gates that show a terrain tile's gather options on its popup and apply their multipliers.
void showOptions(Call& call);
/// Refuses a gathering march whose option the tile's level does not offer, that is unknown, or whose visibility or
/// requirements the player's city does not meet. An option id of 0 or less gathers the level's own resource.
void requireOption(const Call& call, const Value& tile, int optionId);

/// A currency and how much of it.
struct Yield {
    std::string currency;
    double amount = 0;
};
/// What a march that carries that load from the tile brings home: the option's resource at the option's multiplier,
/// or the level's own resource whole. No currency for a resource that names none.
Yield yieldOf(const Call& call, const Value& tile, int optionId, double load);

} // namespace veldrane::sandbox::GatherOptions
