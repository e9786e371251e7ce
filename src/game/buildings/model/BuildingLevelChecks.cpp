/*
 * Decides whether a building or tile expansion can be built or raised to a level, combining costs,
 * requirements, the previous level, queue space and slot limits. Most entry points share one level
 * check and add their own queue or slot failures to its result, so that a caller can see several
 * reasons at once. A cheaper yes-or-no check for buildings works without bonuses, and a range
 * check adds up costs and times over consecutive levels.
 */
#include "game/buildings/model/BuildingLevelChecks.h"

#include "game/buildings/model/Building.h"
#include "game/city/City.h"
#include "game/city/CityBonusSource.h"
#include "game/items/EmpireInventory.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/rules/requirements/Checkers.h"
#include "game/world/tiles/EmpireTileExpansion.h"
#include "game/world/tiles/TileExpansion.h"
#include "game/world/tiles/expansions/TileExpansionUtils.h"

namespace veldrane::Requirements {

namespace {

using namespace RequirementKind;

// Costs are taken after bonuses. Item costs are joined with the level's requirements and checked
// together, while currencies are checked as resources. An unknown uid returns a default result
// with nothing checked.
RequirementResult checkLevel(const SourceContext& context, std::string_view uid, int level) {
    const BuildingBase* kind = BuildingBase::FetchKind(uid);
    if (!kind)
        return {};
    const BuildingCosts costs = kind->getBuildingCosts(context, level);
    RequirementResult result =
        _checkCommonRequirements(costs.resource, joined(kind->getRequirements(level), costs.item));
    // Level 1 has no level before it to ask for.
    if (level > 1)
        requirePreviousLevel(result, uid, level, kBuilding);
    return result;
}

// Without a current city the queue counts as not full.
bool isBuildQueueFull() {
    const Ref<City> city = City::current();
    return city && city->isBuildQueueFull();
}

// Null both for an unknown uid and for a definition of another class, so callers test once.
const TileExpansion* fetchExpansion(std::string_view uid) {
    return dynamic_cast<const TileExpansion*>(StaticData::FetchByUID(uid));
}

// One limit on expansion slots: `key` names the failure, `target` selects the bonus-adjusted
// limit, and `counts` tells which standing expansions use it up.
struct SlotLimit {
    std::string_view key;
    std::string_view target;
    bool (*counts)(const TileExpansion& built, const TileExpansion& planned);
};

constexpr SlotLimit kSlotLimits[] = {
    {TileExpansionUtils::EXCEED_TOTAL_LIMIT, TileExpansionTarget::MAX_ALLOWED_TARGET,
     [](const TileExpansion&, const TileExpansion&) { return true; }},
    {TileExpansionUtils::EXCEED_UID_LIMIT, TileExpansionTarget::MAX_UID_ALLOWED_TARGET,
     [](const TileExpansion& built, const TileExpansion& planned) { return built.uid() == planned.uid(); }},
    {TileExpansionUtils::EXCEED_TYPE_LIMIT, TileExpansionTarget::MAX_TYPE_ALLOWED_TARGET,
     [](const TileExpansion& built, const TileExpansion& planned) { return built.type() == planned.type(); }},
};

// Adds up slot costs rather than the number of expansions. With a limit of 5 and 4 taken, a cost
// of 1 fits exactly and passes, while a cost of 2 fails and reports 1 available. A limit of 0 or
// less switches the rule off.
void checkSlotLimit(RequirementResult& result, const SlotLimit& rule, const TileExpansion& planned) {
    double taken = 0;
    for (const Ref<EmpireTileExpansion>& expansion : EmpireTileExpansion::GetTileExpansions()) {
        const TileExpansion* built = fetchExpansion(expansion->getUID());
        if (built && rule.counts(*built, planned))
            taken += built->getSlotCosts();
    }
    const double limit = TileExpansionTarget::ApplyBonuses(CityBonusSource(City::current()), planned, rule.target);
    const double cost = planned.getSlotCosts();
    if (limit <= 0 || taken + cost <= limit)
        return;
    result.fail(rule.key);
    result.resolved[std::string(rule.key)] = {
        .type = std::string(rule.key), .need = limit + cost, .have = limit, .cost = cost, .available = limit - taken};
}

BigNumber ownedSpeedupTime(const std::string& tier) {
    BigNumber seconds;
    for (const auto& [id, count] : EmpireInventory::CountItemsOfType(FavorItem::kTypeSpeedUp, "", tier)) {
        // Both factors become BigNumber before they are multiplied, so large stacks are not
        // limited by the range of the built-in types. Three items worth 60 and two worth 300 give
        // 780.
        if (const FavorItem* item = FavorItem::Get(id))
            seconds += BigNumber(item->value()) * BigNumber(count);
    }
    return seconds;
}

} // namespace

RequirementResult checkBuildingRequirements(const SourceContext& context, std::string_view uid, int level,
                                            bool ignoreQueue) {
    RequirementResult result = checkLevel(context, uid, level);
    if (!ignoreQueue && isBuildQueueFull())
        addFullQueue(result, kBuildQueue);
    return result;
}

// Uses costs without bonuses, as it has no source context, and does not ask for the previous
// level. It can therefore disagree with checkBuildingRequirements. A uid that is not a Building,
// or a level that does not exist, gives false.
bool checkBuildingUpgradeable(std::string_view uid, int level, bool skipCostCheck, bool ignoreQueue) {
    const Building* kind = Building::GetByUID(uid);
    if (!kind || !kind->getLevel(level) || (!ignoreQueue && isBuildQueueFull()))
        return false;
    if (!skipCostCheck) {
        const BuildingCosts costs = kind->getCosts(level);
        if (!checkResourceCosts(costs.resource).passed() || !meetsAll(costs.item))
            return false;
    }
    return meetsAll(kind->getRequirements(level));
}

RequirementResult checkExpansionRequirements(const SourceContext& context, std::string_view uid, int level,
                                             bool ignoreQueue) {
    RequirementResult result = checkLevel(context, uid, level);
    // Expansions have a queue test of their own, but a full queue is reported under the same key
    // as for buildings.
    if (!ignoreQueue && !EmpireTileExpansion::IsQueueOpen())
        addFullQueue(result, kBuildQueue);
    return result;
}

RequirementResult checkExpansionBuildLimitRequirements(const SourceContext& context, std::string_view uid, int level,
                                                       bool ignoreQueue) {
    const TileExpansion* planned = fetchExpansion(uid);
    if (!planned)
        return {};
    RequirementResult result = checkExpansionRequirements(context, uid, level, ignoreQueue);
    // The three limits are checked independently and even after an earlier failure, so one result
    // can hold several of them.
    for (const SlotLimit& rule : kSlotLimits)
        checkSlotLimit(result, rule, *planned);
    return result;
}

// Checks raising a kind through consecutive levels in one go. The previous level and the queue are
// not checked here. If `fromLevel` is above `toLevel`, the range comes back without levels.
std::optional<ExpansionRangeCheck> checkExpansionRequirementsFromLevelToLevel(const SourceContext& context,
                                                                              std::string_view uid, int fromLevel,
                                                                              int toLevel) {
    const BuildingBase* kind = BuildingBase::FetchKind(uid);
    if (!kind)
        return std::nullopt;

    ExpansionRangeCheck range;
    BuildingCosts total;
    std::map<std::string, BigNumber> times;
    for (int level = fromLevel; level <= toLevel; ++level) {
        const BuildingCosts costs = kind->getBuildingCosts(context, level);
        // Costs add up before the check, so each level is tested against the price of the whole
        // way there. With costs of 100, 200 and 300, the second level needs 300 and the third 600.
        // Requirements are not added up: each level brings its own.
        Counts::accumulate(total.item, costs.item);
        Counts::accumulate(total.resource, costs.resource);

        ExpansionLevelCheck& check = range.levels[level];
        check.result = _checkCommonRequirements(total.resource, joined(kind->getRequirements(level), total.item));
        check.amount = kind->getReducedBuildTime(context, level);
        check.speedupsTiers = kind->speedupTiers(level);
        // Levels without a tier are paid for with the items that have none.
        const std::string tier = check.speedupsTiers.empty() ? "" : check.speedupsTiers.front();
        // Time is kept per tier, because each tier is paid from its own items. The copy stored
        // below holds the totals up to this level and does not change with later ones.
        times[tier] += check.amount;
        check.cumulativeTimes = times;
        range.lastLevel = level;
        // Stops after the first level that cannot be afforded or sped up, but that level is
        // already recorded, so `lastLevel` can be a failing one. With 150 seconds owned in a tier
        // and levels of 60 and 120, the total of 180 stops the loop at the second.
        if (check.result.failure || times[tier] > ownedSpeedupTime(tier))
            break;
    }
    return range;
}

} // namespace veldrane::Requirements
