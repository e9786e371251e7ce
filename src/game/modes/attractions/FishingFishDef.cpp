/*
 * Resolves how a fish looks at a given quality, falling back to the fish's own values.
 */
#include "game/modes/attractions/FishingFishDef.h"

namespace veldrane {

int FishingFishDef::getMaxLevel() const {
    const Value entries = qualities();
    return entries.isTable() ? static_cast<int>(entries.size()) : 0;
}

Value FishingFishDef::getLevelProperty(const Value& level, Key name, Value fallback) const {
    const std::optional<double> number = level.optionalNumber();
    // Qualities count from 1 and entries from 0: quality 2 reads entry 1, while 0, 1.5 or a number
    // above the entry count gives the fallback.
    if (!number || *number < 1 || *number > getMaxLevel() || *number != static_cast<int>(*number))
        return fallback;
    const Value entry = qualities().at(static_cast<std::size_t>(*number) - 1);
    const Value found = entry.isTable() ? entry[name] : Value();
    return found.isPresent() ? found : fallback;
}

std::string FishingFishDef::getBackground(const Value& level) const {
    const Value own = getLevelProperty(level, "background"_k);
    return own.isText() ? std::string(own.view()) : background();
}

} // namespace veldrane
