#pragma once

#include "base/Ref.h"
#include "base/Value.h"

#include <string>
#include <vector>

namespace veldrane {

class EmpireInAppSale;

/// Finds the sales whose contents match what the player types, and puts the matching contents first while a
/// search runs.
namespace SalesSearch {

/// Empty text ends the search.
void SetSearchText(std::string text);
const std::string& GetSearchText();
/// Whether an entry of the sale's contents names an item whose name holds the text, in any case.
bool Matches(const EmpireInAppSale& sale, std::string_view text);
/// The sales that can be bought and match, in the gold store's order.
std::vector<Ref<EmpireInAppSale>> GetResults(std::string_view text);
/// The sale's contents, those that match the running search first.
Value GetOrderedContents(const EmpireInAppSale& sale);

} // namespace SalesSearch
} // namespace veldrane
