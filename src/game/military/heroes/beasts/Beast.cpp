/*
 * Answers questions about beast records: images, locations, default beasts and prices. Lookups go
 * from a beast id to its record and, for a location, on to the unit that the record names. A price
 * starts from the costs of a level row and passes through BeastLevelTarget with the current city
 * as the source of bonuses, so there is none without a city.
 */
#include "game/military/heroes/beasts/Beast.h"

#include "game/city/City.h"
#include "game/items/UlvNamedBonusUtils.h"
#include "game/military/heroes/beasts/SyncedBeastUnit.h"
#include "game/military/troops/Unit.h"
#include "game/rules/bonuses/NamedBonus.h"

namespace veldrane {

// Keys whose value is false are left out, so a table with none switched on gives an empty set,
// which differs from nothing.
std::optional<std::set<std::string>> Beast::category_uids() const {
    const Value uids = field("category_uids"_k);
    if (!uids.isTable())
        return std::nullopt;
    std::set<std::string> set;
    for (const auto& [uid, on] : uids.fields()) {
        if (on.truthy())
            set.insert(uid);
    }
    return set;
}

Value Beast::getLevelProperty(const Value& level, Key column, Value defaultValue) const {
    const Fields row = levelData(level.integer());
    if (!row.exists())
        return defaultValue;
    const Value cell = row.field(column);
    return cell.truthy() ? cell : defaultValue;
}

std::string Beast::GetPortraitImg(int beastId) {
    const Beast* beast = Get(beastId);
    return beast ? beast->portrait_img() : std::string();
}

// Unlike a missing level 1 image, an unknown beast gives an empty text.
std::optional<std::string> Beast::GetIconImage(int beastId) {
    const Beast* beast = Get(beastId);
    if (!beast)
        return std::string();
    return beast->levelData(1).optionalText("image"_k);
}

std::string Beast::GetLocation(int beastId) {
    const Beast* beast = Get(beastId);
    const Unit* unit = beast ? Unit::GetByUID(beast->unit_uid()) : nullptr;
    return unit ? unit->location() : std::string();
}

std::optional<std::string> Beast::GetDefaultUIDForLocation(std::string_view location) {
    // The first match in GetAll's order wins when several beasts of a location are flagged active.
    for (const Beast* beast : GetAll()) {
        if (beast->active() && GetLocation(beast->id()) == location)
            return beast->uid();
    }
    return std::nullopt;
}

std::optional<std::string> Beast::GetActiveOrDefaultBeastUIDForLocation(std::string_view location) {
    if (std::optional<std::string> active = SyncedBeastUnit::GetActiveBeastUIDForLocation(location))
        return active;
    return GetDefaultUIDForLocation(location);
}

CountMap Beast::GetLevelUpCosts(int beastId, std::optional<int> targetLevel) {
    const Beast* beast = Get(beastId);
    // The last level itself can still be priced: with 10 levels, target 10 passes and 11 gives no
    // costs.
    if (!targetLevel || !beast || *targetLevel > beast->getMaxLevel())
        return {};
    const Fields level = beast->levelData(*targetLevel);
    const Ref<City> city = City::current();
    if (!level.exists() || !city)
        return {};
    return BeastLevelTarget::GetLevelCostBonus(*city, level);
}

Beast::UnlockCosts Beast::GetUnlockCosts(std::optional<int> beastId) {
    if (!beastId)
        return {};
    const Beast* beast = Get(*beastId);
    // Unlocking is priced as reaching level 1.
    return {.costs = GetLevelUpCosts(*beastId, 1), .buildingLevel = beast ? beast->building_level_req() : 0};
}

CountMap BeastLevelTarget::GetLevelCostBonus(const BonusSource& source, const Fields& beastLevel) {
    const Beast* beast = Beast::Get(beastLevel.integer("id"_k));
    CountMap costs;
    for (const auto& [currency, amount] : beastLevel.counts("costs"_k)) {
        // The parameters are rebuilt for each currency, so the resource added for one does not
        // carry over to the next.
        BonusParams params = {{"level", beastLevel.field("level"_k)}};
        UlvNamedBonusUtils::AddResourceParam(params, currency);
        params.set("beast_uid"_k, beast ? beast->uid() : std::string());
        costs[currency] =
            NamedBonusTarget::RoundUp(NamedBonus::ApplyDynamicBonuses(source, amount, BEAST_ITEM_COST_TARGET, params));
    }
    return costs;
}

} // namespace veldrane
