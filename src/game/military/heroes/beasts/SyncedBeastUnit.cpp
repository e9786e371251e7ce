/*
 * Answers questions about the player's beasts from their synced records: healed count, skill
 * points, building state, and which beasts may join an army. A record finds its static Beast and
 * its Unit on demand and remembers them. The location ties the rest together: feature gates and
 * bonuses are looked up by location and decide how many beasts may act there at once. Skill points
 * sit in fields named after the skill type, while points not yet learned wait in a separate cache
 * that some of the getters take into account.
 */
#include "game/military/heroes/beasts/SyncedBeastUnit.h"

#include "base/Log.h"
#include "base/Sort.h"
#include "base/Strings.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/views/PageView.h"
#include "game/city/City.h"
#include "game/city/monsters/MonsterToggle.h"
#include "game/military/heroes/beasts/Beast.h"
#include "game/military/heroes/beasts/BeastUtils.h"
#include "game/military/troops/Unit.h"
#include "game/rules/bonuses/NamedBonus.h"
#include "game/skills/BeastSkillRecords.h"
#include "game/skills/BoundSkills.h"
#include "game/skills/HeroSkillPreset.h"
#include "game/skills/LearnSkillCaches.h"
#include "game/skills/SkillCategories.h"
#include "game/skills/beast/BeastSkillScene.h"
#include "platform/app/ServerTime.h"

#include <algorithm>
#include <cmath>

namespace veldrane {

namespace {

// The type is lower-cased, so "Fire" and "fire" reach the same field: the prefix
// "used_skill_points_" gives "used_skill_points_fire" for both.
std::string skillField(std::string_view prefix, std::string_view type) {
    return std::string(prefix) + strings::lower(type);
}

std::string typeIdOf(std::string_view typeName) {
    return BoundBeastSkill::GetSkillType(typeName);
}

} // namespace

bool SyncedBeastUnit::_update(const Delta& what) {
    // A refused base update returns before the in-city flag is touched, so the old value stays.
    if (!SyncedData::_update(what))
        return false;
    // A delta without the field leaves the beast counted as away.
    _inCity = what.flag("is_in_city"_k);
    // Written back so that the stored field agrees with _inCity even when the delta did not carry
    // it.
    write("is_in_city"_k, _inCity);
    return true;
}

const Unit* SyncedBeastUnit::getUnit() const {
    // Only a hit is remembered; after a miss the next call looks again, so callers must expect
    // null. getBeast works the same way.
    if (!_unit)
        _unit = Unit::Get(unit_id());
    return _unit;
}

const Beast* SyncedBeastUnit::getBeast() const {
    if (!_beast)
        _beast = Beast::Get(beast_id());
    return _beast;
}

int SyncedBeastUnit::getMaxLevel() const {
    const Beast* beast = getBeast();
    return beast ? beast->getMaxLevel() : 0;
}

std::string SyncedBeastUnit::getLocation() const {
    return getBeast() ? Beast::GetLocation(beast_id()) : std::string();
}

std::string SyncedBeastUnit::getBeastName() const {
    const Beast* beast = getBeast();
    return beast ? beast->getName() : std::string();
}

std::string SyncedBeastUnit::getDesc() const {
    const Beast* beast = getBeast();
    if (!beast)
        return {};
    const std::string levelKey = beast->getLevelProperty(getLevel(), "desc"_k, "").text();
    // The result is the level's key, not its translation: localize only tests whether that key has
    // a text. A level without one falls back to the kind's own desc field.
    return localize(levelKey).empty() ? beast->text("desc"_k) : levelKey;
}

std::string SyncedBeastUnit::getImage() const {
    const Beast* beast = getBeast();
    if (!beast)
        return {};
    const std::string image = beast->getLevelProperty(getLevel(), "image"_k, "").text();
    if (!image.empty())
        return image;
    const Unit* unit = getUnit();
    return unit ? unit->march_image() : std::string();
}

double SyncedBeastUnit::getRegenCount() const {
    // A beast that is away does not heal, however long ago its regeneration started.
    if (!_inCity)
        return 0;
    // Only whole steps count: 10 units of time at a rate of 0.25 make 2.5, which gives 2.
    return std::floor((serverTime() - number("regen_start_ts"_k)) * number("regen_rate"_k));
}

// Adds the healing since the regeneration start to the stored count without storing the sum. With
// a maximum of 100, a stored 40 and 30 healed give 70, while 90 and 30 stop at 100.
double SyncedBeastUnit::getCount() const {
    const double count = number("count"_k);
    // A stored count above the maximum is kept as it is; the clamp below would cut 120 down to
    // 100.
    if (count > getMaxCount())
        return count;
    return std::clamp(count + getRegenCount(), 0.0, getMaxCount());
}

std::string SyncedBeastUnit::getDefaultSkillType() const {
    const Beast* beast = getBeast();
    const BeastSkillCategory* category = beast ? BeastSkillCategory::GetByUID(beast->skill_category()) : nullptr;
    // The fallback covers both an unknown kind and a skill category that is not found, so there is
    // still a type to build field names from.
    return category ? category->type() : std::string(BoundBeastSkill::kStrTypeBeast);
}

double SyncedBeastUnit::getTotalSkillPoints(std::optional<std::string_view> skillType) const {
    const std::string type = skillType ? std::string(*skillType) : getDefaultSkillType();
    const double raw = number(Key(skillField("total_skill_points_", type)));
    const Ref<City> city = City::current();
    // The bonuses are applied through the city, so without one the total stays at the stored
    // points.
    if (!city)
        return raw;
    const Beast* beast = getBeast();
    return NamedBonus::ApplyDynamicBonuses(*city, raw, BeastSkillPointTarget::TARGET,
                                           BeastSkillPointTarget::GetParams(beast ? beast->uid() : std::string()));
}

double SyncedBeastUnit::getUsedSkillPoints(std::string_view skillType, std::optional<std::string_view> display) const {
    std::string name = skillField("used_skill_points_", skillType);
    // The display part is appended as given, not lower-cased: "Fire" with "Web" reads
    // "used_skill_points_fire_Web".
    if (display)
        name += "_" + std::string(*display);
    return number(Key(name));
}

// Can go below zero and ignores points waiting in the cache; availableSkillPoints handles both.
// With 10 in total, 6 used and 5 pending, this gives 4 and the other gives 0, not -1.
double SyncedBeastUnit::getAvailSkillPoints(std::string_view skillType) const {
    if (skillType.empty())
        return 0;
    return getTotalSkillPoints(skillType) - getUsedSkillPoints(skillType);
}

double SyncedBeastUnit::availableSkillPoints(std::string_view skillType) const {
    // The cache is asked by type id, while the record's fields go by type name, hence the
    // conversion.
    const double pending = LearnBeastSkillCache::GetInstance().cachedSkillPointsByType(typeIdOf(skillType), false);
    return std::max(0.0, getAvailSkillPoints(skillType) - pending);
}

double SyncedBeastUnit::getAssignedPresetSkillPoints(int presetSlotId, std::string_view skillType) const {
    if (skillType.empty())
        return 0;
    const Ref<BeastSkillPreset> preset = BeastSkillPreset::SafeGet(beast_id(), presetSlotId);
    const double assigned =
        preset ? preset->number(Key(skillField(HeroSkillPreset::ASSIGNED_PRESET_POINTS_PREFIX, skillType))) : 0;
    // Cached points are already included here, so getAvailPresetSkillPoints leaves them out of
    // what is available, unlike getAvailSkillPoints. With 10 in total, 4 saved and 2 cached, 6 are
    // assigned and 4 available. Without a preset record only the cached ones count.
    return assigned + LearnBeastSkillCache::GetInstance().cachedSkillPointsByType(typeIdOf(skillType), true);
}

double SyncedBeastUnit::getAvailPresetSkillPoints(int presetSlotId, std::string_view skillType) const {
    if (skillType.empty())
        return 0;
    return getTotalSkillPoints(skillType) - getAssignedPresetSkillPoints(presetSlotId, skillType);
}

// The map runs in skill id order, and if two records share a skill id the later one replaces the
// earlier. Without a type, skills of every type are returned.
std::map<int, Ref<BoundBeastSkill>> SyncedBeastUnit::getSkills(std::optional<std::string_view> skillType) const {
    std::map<int, Ref<BoundBeastSkill>> skills;
    for (const Ref<BoundBeastSkill>& skill : BoundBeastSkill::GetAll()) {
        if (skill->beast_id() == id() && (!skillType || skill->type() == *skillType))
            skills[skill->skill_id()] = skill;
    }
    return skills;
}

Ref<SyncedBeastUnit> SyncedBeastUnit::GetByBeastId(int beastId) {
    const Ref<City> city = City::current();
    return city ? Get(city->id(), beastId) : nullptr;
}

Ref<SyncedBeastUnit> SyncedBeastUnit::GetByUnitId(int unitId) {
    const Ref<City> city = City::current();
    if (!city)
        return nullptr;
    for (const Ref<SyncedBeastUnit>& beast : GetAll()) {
        // Only the current city's beasts match here, whereas GetImage takes the first record with
        // that unit id from any city.
        if (beast->city_id() == city->id() && beast->unit_id() == unitId)
            return beast;
    }
    return nullptr;
}

std::string SyncedBeastUnit::GetImage(int unitId) {
    for (const Ref<SyncedBeastUnit>& beast : GetAll()) {
        if (beast->unit_id() == unitId)
            return beast->getImage();
    }
    return {};
}

std::vector<Ref<SyncedBeastUnit>> SyncedBeastUnit::GetAllActiveBeasts() {
    std::vector<Ref<SyncedBeastUnit>> active = GetAll();
    // Filters the local copy; the synced records themselves are not removed.
    std::erase_if(active, [](const Ref<SyncedBeastUnit>& beast) { return !beast->isActive(); });
    return active;
}

std::set<std::string> SyncedBeastUnit::GetAllLocations() {
    std::set<std::string> locations;
    for (const Ref<SyncedBeastUnit>& beast : GetAll())
        locations.insert(beast->getLocation());
    return locations;
}

std::map<std::string, int> SyncedBeastUnit::GetLocationCountsOfUnlockedBeasts() {
    std::map<std::string, int> counts;
    for (const Ref<SyncedBeastUnit>& beast : GetAll())
        ++counts[beast->getLocation()];
    return counts;
}

Ref<SyncedBeastUnit> SyncedBeastUnit::GetFirstActiveBeastForLocation(std::string_view location) {
    for (const Ref<SyncedBeastUnit>& beast : GetAll()) {
        // The getBeast test also lets GetActiveBeastUIDForLocation use the kind of the returned
        // beast without checking it again.
        if (beast->getBeast() && beast->isActive() && beast->getLocation() == location)
            return beast;
    }
    return nullptr;
}

std::optional<std::string> SyncedBeastUnit::GetActiveBeastUIDForLocation(std::string_view location) {
    const Ref<SyncedBeastUnit> beast = GetFirstActiveBeastForLocation(location);
    return beast ? std::optional(beast->getBeast()->uid()) : std::nullopt;
}

// The order of the tests matters: no active beast comes first, then one that is away, and the
// count is compared only for a beast at home.
SyncedBeastUnit::BuildingState SyncedBeastUnit::GetBuildingStateForLocation(std::string_view location) {
    const Ref<SyncedBeastUnit> beast = GetFirstActiveBeastForLocation(location);
    if (!beast)
        return kBuildingStateUnlocked;
    if (!beast->isInCity())
        return kBuildingStateNoBeast;
    // Exact equality works for a healed beast because the clamp in getCount returns the maximum
    // itself once regeneration reaches it.
    return beast->getCount() == beast->getMaxCount() ? kBuildingStateNormal : kBuildingStateWounded;
}

// Tells apart a kind that does not exist, one the current city has no record of, and an owned
// beast that is active or not. Without a current city every known kind reads as locked.
int SyncedBeastUnit::GetStatus(int beastId) {
    if (!Beast::Get(beastId))
        return kStatusNotAvailable;
    const Ref<SyncedBeastUnit> beast = GetByBeastId(beastId);
    if (!beast)
        return kStatusLocked;
    return beast->isActive() ? kStatusActive : kStatusUnlocked;
}

bool SyncedBeastUnit::IsMultiBeastOffenseEnabledByLocation(std::string_view location) {
    // An unknown location falls back to the beast den's gates, so an empty one has to be turned
    // away before the lookup.
    if (location.empty())
        return false;
    const BeastUtils::MultiBeastGates gates = BeastUtils::GetFeaturesAndBonusesFromLocation(location);
    const Ref<City> city = City::current();
    // Both features must be on and the bonus above zero. The city is tested before its bonus is
    // read, so no current city means false.
    return GameFeatureProvince::isActive(Key(gates.multiDefenseFeature)) &&
           GameFeatureProvince::isActive(Key(gates.multiOffenseFeature)) && city &&
           city->getHeroBonus(gates.multiDefenseBonus) > 0;
}

SyncedBeastUnit::BeastList SyncedBeastUnit::buildBeastList() {
    // Both answers hold for a whole location, so they are worked out once per location instead of
    // once per beast. The loop below walks the same records, so each location it asks for has an
    // entry.
    std::map<std::string, bool> multi;
    std::map<std::string, bool> marches;
    for (const std::string& location : GetAllLocations()) {
        multi[location] = IsMultiBeastOffenseEnabledByLocation(location);
        marches[location] = BeastUtils::CanBeastMarchByLocation(location);
    }
    BeastList list;
    for (const Ref<SyncedBeastUnit>& beast : GetAll()) {
        const std::string location = beast->getLocation();
        // An inactive beast still qualifies where several beasts may act at once. Being at home,
        // having a count above zero and standing in a location whose beasts march are required in
        // either case.
        if (!(beast->isActive() || multi[location]) || !beast->isInCity() || beast->getCount() <= 0 ||
            !marches[location])
            continue;
        const Unit* unit = beast->getUnit();
        const Beast* kind = beast->getBeast();
        list.beasts[beast->unit_id()] = {MAX_BEASTS_IN_ARMY_PER_CITY_BY_UID};
        // The count is the limit per army, not the beast's healed count, which only decides above
        // whether it is listed. Without a Unit the entry keeps the record's unit id and empty or
        // zero details.
        list.tiered_beasts.push_back({{"id", unit ? Value(unit->id()) : Value(beast->unit_id())},
                                      {"uid", kind ? kind->uid() : std::string()},
                                      {"image", beast->getImage()},
                                      {"count", MAX_BEASTS_IN_ARMY_PER_CITY_BY_UID},
                                      {"name", unit ? unit->getName() : std::string()},
                                      {"tier", unit ? Value(unit->tier()) : Value()},
                                      {"type", unit ? unit->field("type"_k) : Value()},
                                      {"type_name", unit ? unit->type_name() : std::string()},
                                      {"location", unit ? unit->location() : std::string()},
                                      {"is_beast", true},
                                      {"priority", unit ? unit->priority() : 0}});
    }
    stableSort(list.tiered_beasts,
               [](const Value& a, const Value& b) { return Unit::GeneralSort(Fields(a), Fields(b)); });
    return list;
}

// A location with several beasts allowed adds all its unlocked ones, any other adds one. With 3
// beasts in an enabled location and 2 in another, the sum is 3 + 1 = 4; with marchingOnly,
// locations whose beasts stay at home add nothing.
int SyncedBeastUnit::MaxActiveOver(bool marchingOnly) {
    int most = 0;
    for (const auto& [location, count] : GetLocationCountsOfUnlockedBeasts()) {
        if (marchingOnly && !BeastUtils::CanBeastMarchByLocation(location))
            continue;
        most += IsMultiBeastOffenseEnabledByLocation(location) ? count : 1;
    }
    return most;
}

int SyncedBeastUnit::GetMaxActiveBeasts() {
    return MaxActiveOver(false);
}

int SyncedBeastUnit::GetMaxActiveCanMarchBeasts() {
    return MaxActiveOver(true);
}

Ref<SyncedBeastUnit> SyncedBeastUnit::GetHighestPowerBeastInArmy(int armyId) {
    Ref<SyncedBeastUnit> best;
    for (const Ref<SyncedBeastUnit>& beast : GetAll()) {
        // On equal ratings >= lets the later record win.
        if (beast->getArmyId() == armyId && (!best || beast->getStatRating() >= best->getStatRating()))
            best = beast;
    }
    return best;
}

Ref<SyncedBeastUnit> SyncedBeastUnit::GetHighestPriorityBeastInArmy(int armyId) {
    Ref<SyncedBeastUnit> best;
    double bestPriority = 0;
    for (const Ref<SyncedBeastUnit>& beast : GetAll()) {
        if (beast->getArmyId() != armyId)
            continue;
        const Beast* kind = beast->getBeast();
        const MonsterToggle* toggle = kind ? MonsterToggle::GetByUID(kind->monster_toggle()) : nullptr;
        // A beast whose kind or toggle is not found has no priority and cannot be chosen, so the
        // result may be null even for an army with a beast.
        if (!toggle)
            continue;
        const double priority = toggle->number("priority"_k);
        // The smallest number is the highest priority, and the first record wins a tie: priorities
        // 3, 1, 1 pick the second beast. Testing best first keeps the initial 0 from being taken
        // for a real priority.
        if (!best || priority < bestPriority) {
            best = beast;
            bestPriority = priority;
        }
    }
    return best;
}

SyncedBeastUnit::CategoryPoints SyncedBeastUnit::GetAvailableSkillPointsForCategory(std::string_view beastUid,
                                                                                    std::string_view categoryUid,
                                                                                    std::optional<int> presetSlotId) {
    if (beastUid.empty() || categoryUid.empty())
        return {};
    const Beast* kind = Beast::GetByUID(beastUid);
    if (!kind) {
        log::error("Unknown beast %s", beastUid);
        return {};
    }
    // A beast the player does not own leaves the category null as well, so the one check below
    // covers both cases. Unlike an unknown uid, this is not logged.
    const Ref<SyncedBeastUnit> beast = GetByBeastId(kind->id());
    const BeastSkillCategory* category = beast ? BeastSkillCategory::GetByUID(categoryUid) : nullptr;
    if (!category)
        return {};
    const std::string type = category->type();
    CategoryPoints points;
    if (presetSlotId) {
        points.used = beast->getAssignedPresetSkillPoints(*presetSlotId, type);
        points.available = beast->getAvailPresetSkillPoints(*presetSlotId, type);
    } else {
        points.used = beast->getUsedSkillPoints(type);
        // Points waiting in the cache are not taken off here, whereas the preset branch counts
        // them as used. With 12 in total and 5 used, 7 are available.
        points.available = beast->getTotalSkillPoints(type) - points.used;
    }
    // Points can be taken back only when some are spent and the beast is at home; this holds for
    // presets too.
    points.resettable = points.used > 0 && beast->isInCity();
    return points;
}

void SyncedBeastUnit::OpenSkillPage(std::string_view beastUid, std::optional<int> presetSlotId) {
    const Beast* kind = Beast::GetByUID(beastUid);
    if (!kind) {
        log::error("Cannot find beast %s", beastUid);
        return;
    }
    const std::vector<const BeastSkillCategory*> shown = NonEmptyVisibleCategories(kind->id());
    // The list page is worthwhile only if there is a choice, or if the single category is not the
    // beast's own, which the direct way below would open instead. The size test also guards
    // shown[0]; with no category at all the direct way is taken.
    if (GameFeatureProvince::isActive("AscendedBeastSkillFeature") &&
        (shown.size() > 1 || (shown.size() == 1 && shown[0]->uid() != kind->skill_category()))) {
        PageView::Push("", "beast_unit_skill_list",
                       {{"beast_unit", GetByBeastId(kind->id())},
                        {"unlocked_beast_id", kind->id()},
                        {"preset_slot_id", presetSlotId ? Value(*presetSlotId) : Value()}});
        return;
    }
    const BeastSkillCategory* category = BeastSkillCategory::GetByUID(kind->skill_category());
    if (!category) {
        log::error("Invalid category uid %s, please check feature gate or database.", kind->skill_category());
        return;
    }
    if (const Ref<BeastSkillSceneController> scene =
            BeastSkillSceneController::GetInstance(kind->id(), category->uid(), std::nullopt, presetSlotId))
        scene->open(category->uid());
}

std::optional<std::set<std::string>> SyncedBeastUnit::GetRelevantSkillCategoryUIDs(int beastId) {
    const Beast* kind = Beast::Get(beastId);
    return kind ? kind->category_uids() : std::nullopt;
}

std::vector<const BeastSkillCategory*> SyncedBeastUnit::NonEmptyVisibleCategories(int beastId) {
    const Beast* kind = Beast::Get(beastId);
    if (!kind)
        return {};
    const std::optional<std::set<std::string>> uids = kind->category_uids();
    // The kind's own list is used only when the feature is on and the kind has one; otherwise
    // every visible category is a candidate. Either way, categories in which this beast has no
    // skill are dropped next.
    std::vector<const BeastSkillCategory*> shown = GameFeatureProvince::isActive("AscendedBeastSkillFeature") && uids
                                                       ? BeastSkillCategory::GetVisibleCategoriesFromUidList(*uids)
                                                       : BeastSkillCategory::GetAllVisibleCategories();
    std::erase_if(shown, [kind](const BeastSkillCategory* category) {
        return !BeastSkill::BeastHasSkillType(kind->uid(), category->type());
    });
    return shown;
}

int SyncedBeastUnit::GetAscendedLevel(const SyncedBeastUnit& beast, std::string_view skillType) {
    const Ref<BeastAscendedLevel> record = BeastAscendedLevel::GetByType(beast.id(), skillType);
    // No record for that skill type means level 0, so callers need not tell a missing record from
    // an unraised level.
    return record ? record->level() : 0;
}

} // namespace veldrane
