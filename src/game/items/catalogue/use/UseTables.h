#pragma once

#include "game/items/catalogue/use/Use.h"

#include <span>

/// Which step serves which item type. Each look-up gives null for a type that it does not list.
namespace veldrane::UseTables {

struct Entry {
    std::string_view type;
    Use::Step step;
};

inline Use::Step find(std::span<const Entry> table, std::string_view type) {
    for (const Entry& entry : table) {
        if (entry.type == type)
            return entry.step;
    }
    return nullptr;
}

/// The tables below. The catalogue lists its own steps; a feature adds those that need it from its Register.cpp.
enum class Table { PrimaryFlow, SecondaryFlow, PrimaryHelper, RequestHelper, ChestHelper, GuardedHelper, FinalHelper };
void Add(Table table, std::span<const Entry> entries);
/// Among the steps that features have added.
Use::Step added(Table table, std::string_view type);
/// The catalogue's own step for the type, else one that a feature has added to the same table.
inline Use::Step find(std::span<const Entry> own, Table table, std::string_view type) {
    const Use::Step step = find(own, type);
    return step ? step : added(table, type);
}

/// Flows that take the place of the purchase confirmation.
Use::Step primaryFlow(std::string_view type);
/// Flows that run where no purchase has to be confirmed.
Use::Step secondaryFlow(std::string_view type);

/// Helpers that win over every other rule, and after which the button is released at once.
Use::Step primaryHelper(std::string_view type);

/// Helpers that yield to resources, unlocks and VIP points, and win over an item's buff.
Use::Step requestHelper(std::string_view type);
Use::Step chestHelper(std::string_view type);
Use::Step guardedHelper(std::string_view type);

/// Helpers for items that have neither a buff nor a generic action.
Use::Step finalHelper(std::string_view type);

} // namespace veldrane::UseTables
