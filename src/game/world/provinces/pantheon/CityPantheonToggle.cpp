/*
 * Works out which pantheon toggles take part in a combat, what they cost and what they give. A
 * toggle's level is a hero bonus of the current city; the level selects a record, the record names
 * a consumable item, and that item's maps supply the costs and benefits. A tile and an army type
 * give the kind of combat, which is matched together with the side against the toggle's
 * categories. Synced records say which toggles are on, and they count only when their ids are in
 * the displayable set, which is built once and then reused.
 */
#include "game/world/provinces/pantheon/CityPantheonToggle.h"

#include "base/Log.h"
#include "base/Numbers.h"
#include "framework/data/SheetConstants.h"
#include "framework/data/StaticClass.h"
#include "framework/engine/Localizator.h"
#include "game/city/City.h"
#include "game/military/marches/WorldMapArmyGlobals.h"
#include "game/rules/bonuses/NamedBonus.h"
#include "game/world/WorldMapTileData.h"
#include "game/world/WorldUtils.h"
#include "game/world/provinces/RuinTypes.h"

#include <algorithm>

namespace veldrane {

namespace {

double cityHeroBonus(std::string_view uid) {
    // Without a current city the bonus reads as 0, which callers treat as level 0 or as a lock
    // that is still closed.
    const Ref<City> city = City::current();
    return city ? city->getHeroBonus(uid) : 0;
}

PantheonToggle::Costs countsOf(const Value& map) {
    PantheonToggle::Costs counts;
    for (const auto& [uid, value] : map.fields())
        counts[std::string(uid)] = value.number();
    return counts;
}

/// The uids of a set, sent as a list or as a map whose keys they are.
std::vector<std::string> uidsOf(const Value& set) {
    std::vector<std::string> uids;
    if (set.isList()) {
        for (const Value& uid : set.items())
            uids.push_back(uid.toString());
    } else {
        // Only the keys matter in the map form: a key whose value is 0 or false still belongs to
        // the set.
        for (const auto& [uid, on] : set.fields())
            uids.emplace_back(uid);
    }
    return uids;
}

/// The displayable toggle ids, worked out on first use.
struct DisplayableToggleIds {
    std::optional<std::set<int>> ids;
};

} // namespace

bool PantheonCombatCategory::isMatch(std::string_view sideName, std::string_view combatType) const {
    return side() == sideName && combat_type() == combatType;
}

bool PantheonCombatCategory::isUnlocked() const {
    // One bonus at 0 or below is enough to keep the category locked, so values of 5 and 0 give
    // false. With no current city, a category that names a bonus is locked and one that names none
    // is unlocked.
    for (const std::string& uid : uidsOf(field("unlock_bonuses"_k)))
        if (cityHeroBonus(uid) <= 0)
            return false;
    return true;
}

namespace PantheonCombatType {

std::optional<std::string_view> GetTypeFromTile(const Fields* tile, std::string_view armyType) {
    namespace army = WorldMapArmyGlobals::type;
    using namespace WorldMapTileObject;
    if (!tile || armyType.empty())
        return std::nullopt;
    if (armyType != army::ATTACK && armyType != army::WAR && armyType != army::RALLY)
        return std::nullopt;
    // What stands on the tile is tested before who holds it, so a city, a wonder or a shrine gives
    // its kind of combat even when user_id is 0.
    const int overlay = tile->integer("overlay"_k);
    if (overlay == kObjectCity)
        return type::kCity;
    if (overlay == kObjectPveCity)
        return type::kPveCity;
    if (overlay == kObjectWonder)
        return type::kWonder;
    if (overlay == kObjectRuinControlPoint && tile->integer("ruin_type"_k) == RuinTypes::SHRINE.VALUE)
        return type::kShrine;
    // The remaining kind needs a holder: an attack on a tile with overlay kObjectNone gives
    // kEncamped when user_id is 7, but nothing when it is 0.
    if (tile->number("user_id"_k) <= 0)
        return std::nullopt;
    if (overlay == kObjectNone || overlay == kObjectArmy || overlay == kObjectCustomResource ||
        WorldUtils::IsDigSite(overlay))
        return type::kEncamped;
    return std::nullopt;
}

} // namespace PantheonCombatType

int PantheonToggle::getTogglesLevel() const {
    return toInt(cityHeroBonus(level_bonus_uid()));
}

// Raises level 0 to 1, so that a toggle the city has not raised yet can be shown with its first
// level's cost and benefits.
int PantheonToggle::getDisplayToggleLevel() const {
    return std::max(1, getTogglesLevel());
}

// Below level 1 this returns the name's key untranslated, while from level 1 on it returns
// finished text. A caller that shows the result has to localize the first case itself, as the
// page's rows do.
std::string PantheonToggle::getToggleName(std::optional<int> level) const {
    const int shown = level.value_or(getTogglesLevel());
    if (shown < 1)
        return name();
    return localize("level_n_name", {{"level", shown}, {"name", localize(name())}});
}

std::optional<Fields> PantheonToggle::getPantheonToggleLevel(std::optional<int> level) const {
    const Fields data = levelData(level.value_or(getTogglesLevel()));
    return data.exists() ? std::optional(data) : std::nullopt;
}

const PantheonCombatCategory* PantheonToggle::getMatchedCategory(std::string_view sideName,
                                                                 std::string_view combatType) const {
    // The first matching category in the set's order is the one returned, and uids without a
    // record are passed over.
    for (const std::string& uid : uidsOf(field("combat_category_uids"_k))) {
        const PantheonCombatCategory* category = PantheonCombatCategory::GetByUID(uid);
        if (category && category->isMatch(sideName, combatType))
            return category;
    }
    return nullptr;
}

// Null when the level has no record, the item class is not found or the record's uid finds no
// item. The costs and benefits by level both go through here and turn null into an empty map.
const StaticData* PantheonToggle::getConsumableItem(std::optional<int> level) const {
    const std::optional<Fields> data = getPantheonToggleLevel(level);
    const StaticClass* items = StaticData::FindClass("ConsumableBonusItem");
    return data && items ? items->GetByUID(data->text("consumable_bonus_item"_k)) : nullptr;
}

PantheonToggle::Costs PantheonToggle::getCostsByLevel(std::optional<int> level) const {
    const StaticData* item = getConsumableItem(level);
    return item ? countsOf(item->field("costs"_k)) : Costs{};
}

PantheonToggle::Costs PantheonToggle::getBonusesByLevel(std::optional<int> level) const {
    const StaticData* item = getConsumableItem(level);
    return item ? countsOf(item->field("benefits"_k)) : Costs{};
}

PantheonToggle::Costs PantheonToggle::getTotalCosts(double troopCount, std::string_view side, bool isRally) const {
    if (!getPantheonToggleLevel())
        return {};
    Costs costs = getCostsByLevel();
    if (costs.empty())
        return {};
    // A per-march cost is charged once however many troops go, and 0 times for 0 troops. Otherwise
    // each troop pays, and an attacking rally pays the multiplier on top: at 0.5 per troop, 1000
    // troops cost 500, or 750 with a multiplier of 1.5.
    double amount = troopCount;
    if (cost_type() == kPerMarch)
        amount = troopCount == 0 ? 0 : 1;
    else if (isRally && side == PantheonCombatType::kAttacker)
        amount *= GetRallyMultiplier();
    for (auto& [currency, cost] : costs)
        cost *= amount;
    return costs;
}

double PantheonToggle::GetRallyMultiplier() {
    const std::string uid = SheetConstants::Get("COMBAT", "PANTHEON_ITEM_RALLY_MULTIPLIER_UID", "");
    const Ref<City> city = City::current();
    // The floor of 1 means a rally never costs less than a plain march: a missing city, an empty
    // uid or a bonus of 0.8 all give 1.
    return std::max(1.0, city && !uid.empty() ? city->getCityBonus(uid) : 0.0);
}

// The returned reference points into the cache held by Runtime. As later calls return early, a
// toggle that is left out is logged when the set is built and not on each use.
const std::set<int>& PantheonToggle::GetDisplayToggleIds() {
    DisplayableToggleIds& cache = Runtime::get<DisplayableToggleIds>();
    if (cache.ids)
        return *cache.ids;
    std::set<int> ids;
    for (const PantheonToggle* toggle : GetAll()) {
        const bool hasBonus = NamedBonus::GetByUID(toggle->level_bonus_uid()) != nullptr;
        // Level 1 is asked for explicitly, so the result does not depend on the current city's
        // level and can be kept.
        const StaticData* item = toggle->getConsumableItem(1);
        if (hasBonus && item) {
            ids.insert(toggle->id());
            continue;
        }
        log::error("Toggle uid:%s can't display, has levelbonus: %s, has consumable item: %s", toggle->uid(),
                   hasBonus ? toggle->level_bonus_uid() : std::string("false"),
                   item ? item->uid() : std::string("false"));
    }
    cache.ids = std::move(ids);
    return *cache.ids;
}

BonusParams PantheonToggleTarget::GetParams(std::string_view toggleUid, std::string_view bonusUid) {
    return {{"toggle", toggleUid}, {"bonus", bonusUid}};
}

double PantheonToggleTarget::ApplyBonuses(const City& city, std::string_view bonusUid, double amount,
                                          std::string_view toggleUid, const ExtraBonuses& extraBonuses) {
    return NamedBonus::ApplyDynamicBonuses(city, amount, kTarget, GetParams(toggleUid, bonusUid), extraBonuses);
}

std::map<std::string, double, std::less<>> PantheonToggleTarget::GetAllActiveGodBonuses() {
    std::map<std::string, double, std::less<>> sums;
    const Ref<City> city = City::current();
    if (!city)
        return sums;
    for (const NamedBonus* bonus : NamedBonus::GetByTarget(kTarget, {{"toggle", NamedBonusTarget::ALL}})) {
        const double value = city->getBonusValue(bonus->uid());
        const PantheonToggleTarget* target = GetByUID(bonus->targetParams());
        // Several god bonuses may raise the same bonus, so their values add up: 5 and 3 for one
        // uid give 8. Bonuses at 0 or below leave no entry, which lets an empty map mean that
        // nothing is raised.
        if (value > 0 && target)
            sums[target->bonus()] += value;
    }
    return sums;
}

bool CityPantheonToggle::HasActiveToggle() {
    const std::set<int>& displayable = PantheonToggle::GetDisplayToggleIds();
    for (const Ref<CityPantheonToggle>& record : GetAll())
        if (record->isActive() && displayable.contains(record->toggle_id()))
            return true;
    return false;
}

std::vector<const PantheonToggle*> CityPantheonToggle::GetActiveToggles(std::string_view side,
                                                                        std::string_view combatType) {
    std::vector<const PantheonToggle*> toggles;
    const std::set<int>& displayable = PantheonToggle::GetDisplayToggleIds();
    for (const Ref<CityPantheonToggle>& record : GetAll()) {
        if (!record->isActive() || !displayable.contains(record->toggle_id()))
            continue;
        const PantheonToggle* toggle = PantheonToggle::Get(record->toggle_id());
        // A record whose toggle is not in the sheet is skipped here, as is one without a category
        // for this side and combat. The matched category must also be unlocked, so being switched
        // on is not enough to take part.
        const PantheonCombatCategory* category = toggle ? toggle->getMatchedCategory(side, combatType) : nullptr;
        if (category && category->isUnlocked())
            toggles.push_back(toggle);
    }
    return toggles;
}

} // namespace veldrane
