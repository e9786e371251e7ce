/*
 * Keeps a synced city record live and answers questions about its place, power and invasion state.
 * init hooks the city up to its timer, to name events and to the classes its cached bonuses depend
 * on, and _delete undoes that. _update compares the record before and after a change to announce
 * teleports and hero switches. The invasion questions combine next_invasion_ts with durations that
 * bonuses can override. The section getters form a chain from section set to section to invasion
 * level, and a gap at one step leaves the result empty.
 */
#include "game/city/City.h"

#include "base/Errors.h"
#include "base/Log.h"
#include "framework/core/containers/Collections.h"
#include "framework/data/GameFeatureCohort.h"
#include "framework/data/SheetConstants.h"
#include "framework/diagnostics/Metrics.h"
#include "framework/net/RTE.h"
#include "game/alliance/AllianceController.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/city/CityConstants.h"
#include "game/city/defense/CityInvasionDef.h"
#include "game/military/heroes/Hero.h"
#include "game/military/marches/ArmyUnit.h"
#include "game/military/troops/SyncedCityUnit.h"
#include "game/world/PublicWorldController.h"
#include "game/world/TileLocation.h"
#include "game/world/provinces/Teleportation.h"
#include "platform/app/ServerTime.h"
#include "platform/app/ZRNotificationCenter.h"

namespace veldrane {

namespace {

constexpr std::string_view kInvasionFeature = "CityInvasionFeature";

/// The classes on which income, caps and upkeep depend.
constexpr std::string_view kBonusInputs[] = {"AllianceBonus", "ProvinceBonus",  "EmpireBonus", "CityBonus",
                                             "HeroBonus",     "SyncedCityUnit", "ArmyUnit",    "SyncedBuilding"};

/// One of a city's rates, as a table by resource name.
class RateView final : public Object {
public:
    using Rate = double (City::*)(std::string_view) const;

    RateView(const City* city, Rate rate) : _city(city), _rate(rate) {}
    // Calls the rate method at lookup and keeps no result of its own.
    Value getField(Key name) const override { return (*_city.*_rate)(name.text()); }

private:
    Ref<const City> _city;
    Rate _rate;
};

// A granted bonus above 0 replaces the sheet constant rather than adding to it, and the minimum
// then bounds whichever was taken. Without a current city the constant or its fallback applies.
double invasionPhase(std::string_view bonus, Key constant, double fallback, double minimum) {
    const Ref<City> city = City::current();
    const double granted = city ? city->getHeroBonus(bonus) : 0;
    return std::max(minimum, granted > 0 ? granted : SheetConstants::GetNumber("CITY", constant, fallback));
}

// Scans the records of that class for all cities, so the cost grows with the whole class and not
// with this city.
template <class Record> double powerIn(int cityId) {
    return collections::sum(Record::GetAll(), [cityId](const Ref<Record>& record) {
        return record->city_id() == cityId ? record->getPower() : 0;
    });
}

void announceTeleport(const TileLocation& from, const TileLocation& to) {
    PublicWorldController::applyPostTeleport(from.province_id);
    ZRNotificationCenter::GetInstance().post(TeleportationHelper::CITY_POST_TELEPORT_NOTIFICATION);
    // Province 0 stands for no position, so a move out of it posts no province change.
    if (from.province_id != 0 && from.province_id != to.province_id)
        ZRNotificationCenter::GetInstance().post(CityConstants::CITY_TELEPORTED_PROVINCE_NOTIFICATION);
}

} // namespace

std::map<int, Ref<City>> City::cities() {
    std::map<int, Ref<City>> byId;
    for (const Ref<City>& city : GetAll())
        byId[city->id()] = city;
    return byId;
}

void City::init() {
    if (!current())
        setCurrent(this);
    // The alliance's help lists may have come first.
    if (AllianceController* alliance = Runtime::find<AllianceController>())
        alliance->markOwnHelps();
    // So may a building, in changes that an answer carried ahead of the city's own record, such as work that ended
    // while the client was away.
    for (const Ref<SyncedBuilding>& building : SyncedBuilding::GetAll()) {
        if (building->city_id() == _id)
            buildings.try_emplace(building->slot(), building);
    }
    _tickTimer = make<ZRTimer>(1.0, true, guard([this] { tick(); }));
    _connections.push_back(RTE::addObserver(std::string(RTECityNameChanged), std::bind_front(&City::processRTE, this)));
    for (const std::string_view input : kBonusInputs)
        _connections.push_back(FindClass(input)->_addClassListener([this] { cachedBonuses.clear(); }));
}

bool City::_update(const Delta& what) {
    // Taken before the base class applies the change; read afterwards, old and new would be the
    // same and neither notification would go out.
    const std::optional<TileLocation> oldPlace = map();
    const std::optional<int> oldHero = getCurrentLandingPageHeroId();
    if (!SyncedData::_update(what))
        return false;

    const std::optional<TileLocation> place = map();
    // Both places must exist, so the first position a city receives is not announced as a
    // teleport. A city other than the current one moves without notice.
    if (oldPlace && place && place != oldPlace && current() == this)
        announceTeleport(*oldPlace, *place);
    if (const std::optional<int> hero = getCurrentLandingPageHeroId(); hero && oldHero && hero != oldHero)
        ZRNotificationCenter::GetInstance().post(CityConstants::CITY_SET_LANDINGPAGE_HERO_NOTIFICATION);
    if (place)
        Metrics::RegisterMetadata("province_id", std::to_string(place->province_id));
    return true;
}

void City::_delete() {
    // The connections and the timer hold callbacks into this city, so they go before the base
    // class deletes the record.
    _connections.clear();
    _onTick = {};
    _tickTimer.cancel();
    SyncedData::_delete();
}

void City::tick() {
    protect([this] { _onTick.emit(); });
    _applySingleUpdate(true);
}

void City::processRTE(std::string_view node, const Value& payload) {
    // The event may name another city. A payload without an id compares unequal and is ignored
    // too.
    if (node == RTECityNameChanged && payload["id"_k].optionalInteger() == id())
        write("name"_k, payload["name"_k]);
}

Value City::getField(Key key) const {
    if (key == "id"_k)
        return id();
    if (key == "income"_k)
        return make<RateView>(this, &City::getIncome);
    if (key == "caps"_k)
        return make<RateView>(this, &City::getRssRegenCap);
    if (key == "upkeep"_k)
        return make<RateView>(this, &City::getUpkeep);
    return SyncedData::getField(key);
}

std::optional<TileLocation> City::map() const {
    const Fields place = row("map"_k);
    return place.exists() ? std::optional(TileLocation::From(place)) : std::nullopt;
}

int City::province_id() const {
    return map().value_or(TileLocation()).province_id;
}

bool City::isInThisProvince(int provinceId) const {
    // The position is checked first because province_id() gives 0 without one, and a query for
    // province 0 would otherwise match.
    return map() && province_id() == provinceId;
}

double City::getPower() const {
    return powerIn<ArmyUnit>(id()) + powerIn<SyncedCityUnit>(id()) + powerIn<SyncedBuilding>(id()) +
           powerIn<Hero>(id());
}

bool City::isInvaded() const {
    const double invasion = getNextInvasionTime();
    // A time of 0 does not count as an invasion. At the exact invasion time the city is invaded
    // and no longer besieged, because isBesieged needs now to be strictly earlier.
    return GameFeatureCohort::isActive(kInvasionFeature) && invasion > 0 && invasion <= serverTime();
}

bool City::isBesieged() const {
    const double now = serverTime();
    return GameFeatureCohort::isActive(kInvasionFeature) && now < getNextInvasionTime() && getBesiegedTime() <= now;
}

double City::getBesiegedTime() const {
    const double breach =
        invasionPhase("breach_duration", "BREACH_TIME_DURATION", DEFAULT_BREACH_TIME, MIN_BREACH_TIME_DURATION);
    const double besiege =
        invasionPhase("besiege_duration", "BESIEGE_TIME_DURATION", DEFAULT_BESIEGE_TIME, MIN_BESIEGE_TIME_DURATION);
    // The siege starts this long before the invasion. With the defaults of 12 and 4 hours that is
    // 8 hours; if both phases are equally long, the difference of 0 is raised to 40 - 20 = 20
    // seconds, so the start stays ahead of the invasion.
    return getNextInvasionTime() - std::max(breach - besiege, MIN_BREACH_TIME_DURATION - MIN_BESIEGE_TIME_DURATION);
}

const CitySectionDef* City::getCurrentCitySectionsDef() const {
    // An id of 0 is an ordinary city without sections and stays quiet; only an id with no
    // definition is logged.
    if (city_sections_id() == 0)
        return nullptr;
    const CitySectionDef* sections = CitySectionDef::Get(city_sections_id());
    if (!sections)
        log::error("City:getCurrentCitySectionLevelDef() - CitySectionsDef %s does not exist.", city_sections_id());
    return sections;
}

std::optional<CitySectionLevel> City::getCurrentCitySectionLevelDef(std::optional<int> level) const {
    const CitySectionDef* sections = getCurrentCitySectionsDef();
    if (!sections)
        return std::nullopt;
    const int wanted = level.value_or(unlocked_section());
    std::optional<CitySectionLevel> section = sections->section(wanted);
    if (!section)
        log::error("City:getCurrentCitySectionLevelDef() - CitySection Level %s does not exist.", wanted);
    return section;
}

std::optional<Fields> City::getCurrentCityInvasionLevelDef() const {
    const std::optional<CitySectionLevel> section = getCurrentCitySectionLevelDef();
    const CityInvasionDef* invasion = section ? CityInvasionDef::GetByUID(section->invasion_uid()) : nullptr;
    if (!invasion)
        return std::nullopt;
    // When no gate counts, the highest level is 0 and is raised to 1, so level data is looked up
    // from 1 upwards.
    const Fields level = invasion->levelData(std::max(1, highestLevelForBuilding(section->gate_uid())));
    return level.exists() ? std::optional(level) : std::nullopt;
}

} // namespace veldrane
