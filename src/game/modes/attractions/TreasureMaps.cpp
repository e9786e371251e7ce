/*
 * Turns a quality number into the name that map and piece uids are built from.
 */
#include "game/modes/attractions/TreasureMaps.h"

#include "base/Log.h"

namespace veldrane {

std::string TreasureMapCombinable::GetNameForQuality(const Value& quality) {
    const std::optional<double> number = quality.optionalNumber();
    // Quality 3 gives "uncommon"; 0, 7, 2.5 or a value that isn't a number ends in the warning.
    if (number && *number >= 1 && *number <= static_cast<double>(quality_names.size()) && *number == int(*number))
        return std::string(quality_names[static_cast<std::size_t>(*number) - 1]);
    log::warning("Name not found for quality %s", quality.toString());
    return {};
}

} // namespace veldrane
