/*
 * Selects, orders and counts the player's monsters for lists and marches. The filters build on
 * each other: the records are narrowed to a type, then to those whose unlock requirements are met,
 * and the sorted lists and the march count start from there. The type test drops records without a
 * definition, so the later filter can use the definition directly. Several functions use the
 * current city without a test and must be called only once there is one.
 */
#include "game/city/monsters/CityMonsterToggle.h"

#include "base/Sort.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/data/SheetConstants.h"
#include "game/city/City.h"
#include "game/military/marches/Army.h"
#include "game/rules/requirements/Requirements.h"
#include "game/world/WorldMapTileData.h"

#include <algorithm>
#include <fmt/core.h>
#include <set>

namespace veldrane {

namespace {

/// The rank up to which an entitlement raises a monster.
constexpr int kEntitledTier = 3;

// An empty overlay equals neither kind, so a march without a known target kind is refused. A
// wonder needs a city bonus besides its feature, a control point the feature alone.
bool mayReinforce(std::optional<int> overlay) {
    if (overlay == WorldMapTileObject::kObjectWonder)
        return GameFeatureProvince::isActive("MonsterWonderFeature"_k) &&
               City::current()->getBonusValue("monster_wonder_defense_unlocked") > 0;
    return overlay == WorldMapTileObject::kObjectRuinControlPoint &&
           GameFeatureProvince::isActive("MonsterControlPointFeature"_k);
}

} // namespace

Ref<CityMonsterToggle> CityMonsterToggle::OfKind(const MonsterToggle& kind) {
    return City::current() ? Get(City::current()->id(), kind.id()) : nullptr;
}

CityMonsterToggle::List CityMonsterToggle::GetAllOfType(std::string_view toggle_type) {
    List monsters = GetAll();
    std::erase_if(monsters, [&](const auto& monster) { return !monster->isOfType(toggle_type); });
    return monsters;
}

CityMonsterToggle::List CityMonsterToggle::GetAllActive(std::string_view toggle_type) {
    List monsters = GetAllOfType(toggle_type);
    std::erase_if(monsters, [](const auto& monster) {
        return !Requirements::checkRequirements(monster->toggle()->unlock_requirements()).passed();
    });
    return monsters;
}

std::vector<std::string> CityMonsterToggle::GetAllActiveKeysSorted(List monster_toggles) {
    const bool rising =
        GameFeatureProvince::isActive("PrioritySortingFeature"_k) && MonsterToggle::getPriorityOrder() <= 0;
    const auto priorityOf = [](const auto& monster) { return monster->toggle() ? monster->toggle()->priority() : 0; };
    stableSort(monster_toggles, [&](const auto& first, const auto& second) {
        const double a = priorityOf(first);
        const double b = priorityOf(second);
        // In rising order the priorities 2, 0, 1 become 1, 2, 0: a pair in which one is not above
        // 0 is still compared falling, which puts such monsters last. Equal priorities keep their
        // order, as the sort is stable.
        return rising && a > 0 && b > 0 ? a < b : a > b;
    });

    std::vector<std::string> keys;
    for (const auto& monster : monster_toggles)
        keys.push_back(monster->key());
    return keys;
}

CityMonsterToggle::SortedKeys CityMonsterToggle::GetAllActiveKeysSortedLists(std::string_view toggle_type) {
    List favorites;
    List others;
    for (const auto& monster : GetAllActive(toggle_type))
        (monster->isFavorite() ? favorites : others).push_back(monster);

    SortedKeys keys{GetAllActiveKeysSorted(favorites), GetAllActiveKeysSorted(others), {}};
    // Favorites precede the others whatever their priority, because each group was sorted by
    // itself.
    keys.total_sorted_toggles = keys.sorted_favorite_toggles;
    for (const std::string& other : keys.sorted_non_favorite_toggles)
        keys.total_sorted_toggles.push_back(other);
    return keys;
}

bool CityMonsterToggle::HasAnyMonsterToggles(std::string_view toggle_type) {
    return !GetAllOfType(toggle_type).empty();
}

bool CityMonsterToggle::HasAvailableMonsterToggles(std::string_view toggle_type) {
    const List monsters = GetAllOfType(toggle_type);
    return std::any_of(monsters.begin(), monsters.end(), [](const auto& monster) { return monster->army_id() == 0; });
}

bool CityMonsterToggle::HasAvailableMonsterMarches(std::string_view toggle_type) {
    const Ref<City> city = City::current();
    // Monsters in one army share a march, so army ids are gathered in a set. Monsters in armies 5,
    // 5 and 8 make two marches, and a bonus of 3 leaves room for one more.
    std::set<int> marches;
    for (const auto& monster : GetAllActive(toggle_type)) {
        if (monster->army_id() == 0)
            continue;
        // An army that is not found still counts as a march; only one known to be of the war type
        // is left out.
        if (const Ref<Army> army = Army::Get(city->id(), monster->army_id()); !army || !army->isWarType())
            marches.insert(monster->army_id());
    }
    return city->getHeroBonus("monster_march_count") > static_cast<double>(marches.size());
}

bool CityMonsterToggle::CanSendMonstersOnMarch(std::string_view march_type, const MarchDelegate& march_delegate) {
    namespace type = WorldMapArmyGlobals::type;
    if (!GameFeatureProvince::isActive("MonsterMarchFeature"_k) || march_delegate.type == "rallyjoin")
        return false;
    if (march_type == type::REINFORCE)
        return march_delegate.hero_enabled && mayReinforce(march_delegate.overlay);
    return march_type == type::WAR || march_type == type::RALLY || march_type == type::ATTACK;
}

std::vector<int> CityMonsterToggle::ValidateCityMonsterToggles() {
    std::vector<int> missing;
    for (const MonsterToggle* kind : MonsterToggle::GetAllOfType()) {
        const Ref<CityMonsterToggle> monster = OfKind(*kind);
        const bool isEntitled = City::current()->getBonusValue(kind->level_bonus_uid()) > 0;
        // An entitled kind is listed when the city lacks it or holds it at rank 2 or lower; from
        // rank 3 on it is complete.
        if (isEntitled && (!monster || monster->rank_tier() < kEntitledTier))
            missing.push_back(kind->id());
    }
    return missing;
}

bool CityMonsterToggle::CanFavorite() {
    return City::current()->getBonusValue(SheetConstants::Get("CITY", "FAVORITE_MONSTER_TOGGLE_BONUS", "")) > 0;
}

const MonsterRank* CityMonsterToggle::getMonsterRank() const {
    // The rank is looked up by a composed uid: a kind with uid "wolf" at tier 2 asks for
    // "wolf_rank_2".
    return toggle() ? MonsterRank::GetByUID(fmt::format("{}_rank_{}", toggle()->uid(), rank_tier())) : nullptr;
}

bool CityMonsterToggle::isLevelLockedByTier() const {
    const MonsterRank* rank = getMonsterRank();
    // The rank is the obstacle only once the experience is full too. With a rank limit of 10, a
    // monster at level 10 is held back when it has the experience for level 11; one at level 9 is
    // not.
    return isLevelLocked() && rank && current_level() >= rank->max_monster_level();
}

Value CityMonsterToggle::getField(Key key) const {
    // Both ids are parts of the record's key, so they are answered here before the base class is
    // asked for a field.
    if (key == "city_id"_k)
        return city_id();
    if (key == "toggle_id"_k)
        return toggle_id();
    if (key == "toggle"_k)
        return toggle();
    return SyncedData::getField(key);
}

EmpireMonsterDefense::DefenseCounts EmpireMonsterDefense::GetDefensesCounts() {
    DefenseCounts counts;
    for (const auto& slot : GetAll()) {
        ++counts.total_count;
        // The comparison adds 1 for a filled slot and 0 for an empty one.
        counts.assigned_count += slot->monster_id() > 0;
    }
    return counts;
}

} // namespace veldrane
