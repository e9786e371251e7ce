/*
 * Keeps the steps that features add at run time, one growing list per table, and answers look-ups
 * among them with the first match.
 */
#include "game/items/catalogue/use/UseTables.h"

#include "base/Runtime.h"

#include <map>
#include <vector>

namespace veldrane::UseTables {

namespace {

struct AddedSteps {
    std::map<Table, std::vector<Entry>> tables;
};

} // namespace

void Add(Table table, std::span<const Entry> entries) {
    std::vector<Entry>& added = Runtime::get<AddedSteps>().tables[table];
    added.insert(added.end(), entries.begin(), entries.end());
}

Use::Step added(Table table, std::string_view type) {
    const auto& tables = Runtime::get<AddedSteps>().tables;
    // Looking up with find leaves an unknown table without an empty list.
    const auto found = tables.find(table);
    return found == tables.end() ? nullptr : find(found->second, type);
}

} // namespace veldrane::UseTables
