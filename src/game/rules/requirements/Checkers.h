#pragma once

#include "game/rules/requirements/Requirements.h"

// The test of a single requirement, on which the checks of this folder stand.

namespace veldrane::Requirements {

struct Query {
    /// With its parameters.
    std::string_view uid;
    double required = 0;
    CheckType type = CheckType::City;
    const NonSyncedItems* nonsyncedItems = nullptr;
    const SelectedSlots* selectedSlots = nullptr;
    /// The alliance research that is being checked.
    std::string_view researchUid;
};

struct Verdict {
    bool passed = false;
    std::optional<double> have;
    std::optional<bool> canBuy;
};

Verdict meetsRequirement(const Query& query);
bool meetsAll(const CountMap& requirements);

/// What the player owns of a city resource or a rechargeable currency.
double ownedAmount(std::string_view uid);
/// "core", "piece", "gem" or "banner" for the classes of crafting parts; otherwise empty.
std::string_view craftPartKind(std::string_view className);

/// Both maps in one. Where they share a uid, the larger demand holds.
CountMap joined(CountMap requirements, const CountMap& more);
/// Fails the result, with a row, unless the level before this one has been reached.
void requirePreviousLevel(RequirementResult& result, std::string_view uid, int level, std::string_view kind,
                          CheckType type = CheckType::City);

} // namespace veldrane::Requirements
