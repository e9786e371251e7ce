#pragma once

#include "base/Value.h"

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace veldrane {

/// Amounts by name: costs by currency uid, items by uid, bonuses by uid.
using CountMap = std::map<std::string, double, std::less<>>;

/// Sums of count maps, and their text form "a:500,b,c:2", in which a count of 1 may be left out.
namespace Counts {

/// Names must not contain "," or ":".
std::string encode(const CountMap& counts, bool shortForm = true);
/// The entries in the order of the text. A count that is not a number reads as 0.
std::vector<std::pair<std::string, double>> pairs(std::string_view text, bool skipZero = true);
/// Counts of one name are added up.
CountMap decode(std::string_view text, bool skipZero = true);

/// The fields of a table from a sheet or the wire, each read as a number.
CountMap fromValue(const Value& table);
Value toValue(const CountMap& counts);

CountMap& accumulate(CountMap& counts, const CountMap& more);

// The calls name their namespace, so that a look-up through the maps' own namespace cannot also find std::accumulate.
template <class... Maps> CountMap& accumulate(CountMap& counts, const Maps&... more) {
    (Counts::accumulate(counts, more), ...);
    return counts;
}

template <class... Maps> CountMap accumulated(const Maps&... maps) {
    CountMap total;
    Counts::accumulate(total, maps...);
    return total;
}

CountMap& multiply(CountMap& counts, double multiplier);
CountMap multiplied(CountMap counts, double multiplier);

} // namespace Counts

} // namespace veldrane
