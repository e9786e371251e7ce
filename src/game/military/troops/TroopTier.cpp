/*
 * Turns the colour texts of the tier rows into ready entries and looks them up by tier number. The
 * table lives in Runtime and is filled row by row through _update or as a whole through Load,
 * which a failed look-up also calls.
 */
#include "game/military/troops/TroopTier.h"

#include "base/Strings.h"

#include <map>

namespace veldrane {

namespace {

struct TierTable {
    std::map<int, TroopTier::Entry> byTier;
};

// Spaces around a channel are dropped. "255, 128" gives 255, 128, 0, 0, so a text without a fourth
// channel has an alpha of 0.
double channelOf(const std::vector<std::string>& parts, std::size_t index) {
    if (index >= parts.size())
        return 0;
    return Value(std::string(strings::trim(parts[index]))).number();
}

} // namespace

ColorB TroopTier::getColorByString(std::string_view text) {
    const std::vector<std::string> parts = strings::split(text, ",");
    return {channelOf(parts, 0), channelOf(parts, 1), channelOf(parts, 2), channelOf(parts, 3)};
}

TroopTier::Entry TroopTier::entry() const {
    return {.data = this,
            .you = getColorByString(text("march_color_you"_k)),
            .alliance = getColorByString(text("march_color_alliance"_k)),
            .enemy = getColorByString(text("march_color_enemy"_k)),
            .king = getColorByString(text("march_color_king"_k))};
}

void TroopTier::_update() {
    Runtime::get<TierTable>().byTier[tier()] = entry();
}

void TroopTier::Load() {
    std::map<int, Entry>& table = Runtime::get<TierTable>().byTier;
    // Clearing first drops tiers whose rows are gone. If two rows share a tier, the later one
    // wins.
    table.clear();
    for (const TroopTier* row : GetAll())
        table[row->tier()] = row->entry();
}

std::optional<TroopTier::Entry> TroopTier::GetByTier(const Value& tier) {
    if (!tier.isNumber() || !(tier.number() > 0))
        return std::nullopt;
    std::map<int, Entry>& table = Runtime::get<TierTable>().byTier;
    const int wanted = tier.integer();
    // A miss rebuilds the table once before the tier is given up. Load refills the same map, so
    // the reference above stays valid.
    if (!table.contains(wanted))
        Load();
    const auto found = table.find(wanted);
    return found == table.end() ? std::nullopt : std::optional(found->second);
}

} // namespace veldrane
