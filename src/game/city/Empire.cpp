/*
 * Keeps the player's empire record in step with the server and derives totals from it and from
 * other records. `init` subscribes to pushed events, which `processRTE` turns into notifications,
 * receipts or popups; `_update` compares the record before and after a change and sets off what
 * depends on it; `_delete` drops the subscriptions and the timer. Power, bonuses, skill points and
 * statistics are worked out on demand, not stored.
 */
#include "game/city/Empire.h"

#include "base/Log.h"
#include "base/Strings.h"
#include "framework/core/containers/Collections.h"
#include "framework/core/hooks/DiagnosticsHooks.h"
#include "framework/data/GameFeatureCohort.h"
#include "framework/data/SheetConstants.h"
#include "framework/net/RTE.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "game/alliance/AllianceResearch.h"
#include "game/buildings/model/Building.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/city/City.h"
#include "game/city/empire/BadgeCounts.h"
#include "game/city/empire/EmpireStats.h"
#include "game/city/empire/EventReceipt.h"
#include "game/city/empire/UlvCharacter.h"
#include "game/crafting/EmpireCraftItem.h"
#include "game/hud/PopupHelper.h"
#include "game/items/EmpireInventory.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/beasts/SyncedBeastUnit.h"
#include "game/military/marches/ArmyUnit.h"
#include "game/military/troops/SyncedCityUnit.h"
#include "game/quests/UlvQuestController.h"
#include "game/research/EmpireResearch.h"
#include "game/rules/bonuses/BonusModel.h"
#include "game/rules/bonuses/NamedBonus.h"
#include "game/rules/bonuses/Targets.h"
#include "game/skills/PlayerSkillCategory.h"
#include "game/world/TileLocation.h"
#include "game/world/provinces/Province.h"
#include "platform/app/ServerTime.h"
#include "platform/app/ZRNotificationCenter.h"

namespace veldrane {

namespace {

constexpr const char* kImageChanged = "EVENT_EMPIRE_IMAGE_CHANGED";
constexpr const char* kTitleChanged = "EVENT_EMPIRE_TITLE_CHANGED";
constexpr const char* kMarchMaintenance = "EVENT_MARCH_MAINTENANCE";
constexpr const char* kReceivedNotice = "EVENT_EMPIRE_RECEIVED_NOTICE";
constexpr const char* kRelocated = "EVENT_RELOCATED";

// Looked up by class name when the first power listener arrives. Keep the list in step with the
// sum in `getPower`: a source missing here would still be counted, but its changes would reach no
// listener.
constexpr std::string_view kPowerContributors[] = {
    "AllianceResearch", "ArmyUnit",       "SyncedCityUnit", "SyncedBuilding",
    "EmpireQuest",      "EmpireResearch", "Hero",           "SyncedBeastUnit"};

template <class... Records> double powerOf() {
    return (collections::sum(Records::GetAll(), &Records::getPower) + ...);
}

} // namespace

// The first record becomes the current one, and later ones do not replace it. The placeholder name
// differs from a real one, so the update that brings the real name also posts the name
// notification.
void Empire::init() {
    if (!current())
        setCurrent(this);
    write("name"_k, "<NOT LOGGED IN>");
    for (const char* event : {kImageChanged, kTitleChanged, kMarchMaintenance, kReceivedNotice, kRelocated})
        _rteObservers.push_back(RTE::addObserver(event, std::bind_front(&Empire::processRTE, this)));
}

bool Empire::_update(const Delta& what) {
    // Both old values must be read before the base class applies the delta, which overwrites them.
    const std::optional<int> oldHome = optionalInteger("home_province_id"_k);
    const std::string oldName = getName();
    if (!SyncedData::_update(what))
        return false;

    // The field must be in the delta and its value must differ, so resending the same province
    // does nothing. An empty `oldHome` differs from any number, so a first value of 0 counts as a
    // change.
    if (what.flag("home_province_id"_k) && home_province_id() != oldHome)
        onHomeProvinceChanged();
    if (getName() != oldName)
        ZRNotificationCenter::GetInstance().post(kEmpireNameChangedNotification);
    updateTournamentTitleEndNotifier();
    return true;
}

void Empire::_delete() {
    _rteObservers.clear();
    _powerContributors.clear();
    cleanTitleEndTimer();
    SyncedData::_delete();
}

void Empire::onHomeProvinceChanged() {
    // Only the current empire is named in crash reports; the cohort and visibility steps below run
    // for whichever record changed. The cohort is set first, so the check runs with the new
    // default in place.
    if (current() == this)
        DiagnosticsHooks::GetInstance().setCrashData("home_province", std::to_string(home_province_id()));
    log::info("Home province changed, re-checking static data visibility");
    GameFeatureCohort::setDefaultCohortUid(Character::GetDefaultCohortUid());
    StaticData::CheckDisabledObjects();
}

// An event with another name is ignored. The maintenance popup takes its description from the
// payload, with a fixed text key as the default.
void Empire::processRTE(std::string_view node, const Value& payload) {
    if (node == kImageChanged)
        ZRNotificationCenter::GetInstance().post(kEmpireImageChangedNotification, payload);
    else if (node == kTitleChanged)
        ZRNotificationCenter::GetInstance().post(kEmpireTitleChangedNotification, payload);
    else if (node == kReceivedNotice)
        EventReceipt::receive(payload);
    else if (node == kMarchMaintenance)
        CommonPopups::Error(
            {.title = "error_title", .description = payload["description"_k].text("march_down_for_maintenance")});
    else if (node == kRelocated)
        PopupHelper::showOutsidePages([] {
            CommonPopups::Ok({.title = "language_relocated_title", .description = "language_relocated_description"});
        });
}

// Runs after each accepted update, because the end time may have moved. Cancelling first keeps at
// most one timer: an end at 1000 with the server at 940 starts one of 60, and an end that has been
// reached starts none.
void Empire::updateTournamentTitleEndNotifier() {
    cleanTitleEndTimer();
    if (const double left = number("tournament_title_end_ts"_k) - serverTime(); left > 0)
        _titleEndTimer = make<ZRTimer>(left, [] { ZRNotificationCenter::GetInstance().post(TournamentTitleEnded); });
}

bool Empire::equal(const Fields& a, const Fields& b) {
    return a.number("user_id"_k) == b.number("user_id"_k) && a.number("empire_id"_k) == b.number("empire_id"_k);
}

// Unlike `getCapitalCity`, this does not fall back on the current city.
int Empire::getLevel() {
    const Ref<City> capital = City::Get(kCapitalCityId);
    return capital ? capital->highestLevelForBuilding(Building::kStrongholdUid) : 0;
}

Fields Empire::getStrongholdLevelData() {
    return Building::getLevelData(Building::kStrongholdUid, getLevel());
}

// The limit itself is excluded: with a limit of 6, level 5 qualifies and level 6 does not.
bool Empire::canUseBeginnersTeleport() const {
    return getLevel() < SheetConstants::GetNumber("WORLD", "TELEPORT_PROTECTED_ALLOW_LEVEL_LIMIT") &&
           EmpireInventory::HasItem("pi_new_epic_teleport");
}

Ref<City> Empire::getCapitalCity() const {
    const Ref<City> capital = City::Get(kCapitalCityId);
    return capital ? capital : City::current();
}

// The capital's province counts only if the city has a map and the province is known; otherwise
// the home province is given, which may be 0.
int Empire::getCapitalCityProvinceId(const Empire& empire) {
    const Ref<City> capital = empire.getCapitalCity();
    const bool isKnown = capital && capital->map() && Province::getProvinceInfo(capital->province_id());
    return isKnown ? capital->province_id() : empire.home_province_id();
}

// Prefers the opposite order: the home province first, the capital's only while the home is 0.
int Empire::GetHomeProvinceId(const Empire& empire) {
    return empire.home_province_id() != 0 ? empire.home_province_id() : getCapitalCityProvinceId(empire);
}

double Empire::getPower() const {
    return UlvQuestController::GetPower() +
           powerOf<ArmyUnit, SyncedCityUnit, SyncedBuilding, EmpireResearch, Hero, SyncedBeastUnit, AllianceResearch>();
}

double Empire::getDisplayPower(double power) const {
    const Ref<City> capital = getCapitalCity();
    return capital ? NamedBonus::ApplyDynamicBonuses(*capital, power, PowerConcealTarget::TARGET) : power;
}

// The class listeners are connected once, on the first call, and shared by all later listeners.
// Each change then adds up the whole power again.
Connection Empire::addPowerListener(Listener<double> listener) {
    if (_powerContributors.empty()) {
        for (const std::string_view name : kPowerContributors)
            _powerContributors.push_back(FindClass(name)->_addClassListener([this] { _onPowerUpdate(getPower()); }));
    }
    return _onPowerUpdate.connect(std::move(listener.call));
}

double Empire::getBonus(std::string_view bonus) const {
    return getHomeProvinceBonus(bonus) + BonusModel::ValueIn(EmpireBonus::Get(), bonus);
}

// The larger of the two counts, not their sum: 0.10 from the province and 0.15 from the empire's
// record give 0.15.
double Empire::getHomeProvinceBonus(std::string_view bonus) const {
    const Ref<Province> home = Province::getProvinceInfo(home_province_id());
    const double ofProvince = home ? home->getHomeBonus(bonus) : 0;
    const Ref<EmpireHomeProvinceBonus> ofEmpire = EmpireHomeProvinceBonus::Get();
    return ofEmpire ? std::max(ofProvince, ofEmpire->getBonus(bonus)) : ofProvince;
}

int Empire::getTotalSkillPoints(std::optional<int> typeId) const {
    return integer("total_skill_points" + GetSuffixPlayerSkillType(typeId));
}

int Empire::getUsedSkillPoints(std::optional<int> typeId) const {
    return integer("used_skill_points" + GetSuffixPlayerSkillType(typeId));
}

int Empire::getAvailSkillPoints(std::optional<int> typeId) const {
    return getTotalSkillPoints(typeId) - getUsedSkillPoints(typeId);
}

// The suffix picks the field: a category of type "WAR" reads `total_skill_points_war`. No category
// gives an empty suffix and so the plain field.
std::string Empire::GetSuffixPlayerSkillType(std::optional<int> typeId) {
    const PlayerSkillCategory* category = typeId ? PlayerSkillCategory::GetBySkillTypeId(*typeId) : nullptr;
    return category ? "_" + strings::lower(category->type()) : "";
}

// With 4 slots and items in 1 and 3, the result is 2 and 4.
std::vector<int> Empire::getFreeInventorySlots() const {
    std::vector<int> free;
    for (int slot = 1; slot <= craft_slots(); ++slot) {
        if (!EmpireCraftItem::Get(slot))
            free.push_back(slot);
    }
    return free;
}

int Empire::getMaxInventorySlots() const {
    return SheetConstants::GetInteger("CRAFTING", "CRAFT_SLOTS_MAX", EmpireCraftItem::kMaxNumCraftingSlots) +
           integer("extra_craft_slots"_k);
}

CountMap Empire::getBadgeCounts() const {
    return BadgeCounts::GetAllBadgeCounts();
}

Ref<EmpireStats> Empire::getStatsObject() const {
    return EmpireStats::current();
}

// Merged into a new map, so neither record's own values are touched; a record that does not exist
// is skipped.
Fields Empire::getStats() const {
    const Value all = Value::map();
    for (const Ref<StatsRecord>& stats :
         std::initializer_list<Ref<StatsRecord>>{getStatsObject(), EmpireCombatStats::Get()}) {
        if (stats)
            all.table()->merge(*stats->values().table());
    }
    return Fields(all);
}

} // namespace veldrane
