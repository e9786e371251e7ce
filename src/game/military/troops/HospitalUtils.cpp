/*
 * Works out how many injured troops each healing queue can take and how many places are left, and
 * asks the player before a healing is cancelled. Capacities come from the current city's bonuses,
 * and for the base queue also from its buildings. Vacancies start from those capacities and
 * subtract the patients of each synced troop row. Hospital and infirmary share the same code and
 * differ in the bonus names and the patient counters.
 */
#include "game/military/troops/HospitalUtils.h"

#include "framework/engine/Localizator.h"
#include "framework/net/NetController.h"
#include "framework/ui/documents/DocumentController.h"
#include "framework/ui/documents/UIDocument.h"
#include "framework/ui/documents/scripts/ScriptFunction.h"
#include "framework/ui/widgets/Popup.h"
#include "game/buildings/model/Building.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/city/City.h"
#include "game/military/troops/SyncedCityUnit.h"
#include "game/military/troops/TroopOrders.h"
#include "game/military/troops/Unit.h"

#include <cmath>

namespace veldrane::HospitalUtils {

namespace {

/// The names that make up the base queue's capacity, in the hospital or the infirmary.
struct Ward {
    // Used twice: as the name of the city's flat bonus and as the name of a building's benefit.
    std::string_view base;
    // Names a bonus of the city.
    std::string_view percent;
    // Names a benefit of the building, which scales how much of the percent bonus that building
    // passes on.
    std::string_view factor;
};
constexpr Ward kHospital{"troop_regen", "troop_regen_percent", "troop_regen_percent_factor"};
constexpr Ward kInfirmary{"reserve_regen", "reserve_regen_percent", "reserve_regen_percent_factor"};

/// What the percent bonus adds through the buildings of one kind, rounded down.
double percentIncrease(const City& city, const Ward& ward, std::string_view buildingUid) {
    const double percent = city.getHeroBonus(ward.percent);
    // The building check also covers the loop, which uses the same lookup without testing it
    // again.
    if (percent <= 0 || !Building::GetByUID(buildingUid))
        return 0;
    double sum = 0;
    for (const Ref<SyncedBuilding>& building : city.getBuildingsWithUID(buildingUid)) {
        const CountMap benefits = Building::GetByUID(buildingUid)->getBenefits(building->getLevel());
        const auto factor = benefits.find(ward.factor);
        const auto base = benefits.find(ward.base);
        // A building counts only if its level grants both benefits. A base of 1000, a factor of
        // 0.5 and a percent bonus of 0.2 add 100.
        if (factor != benefits.end() && base != benefits.end())
            sum += base->second * factor->second * percent;
    }
    // The sum is rounded, not each building: two buildings that add 10.6 each give 21, not 20.
    return std::floor(sum);
}

double capacityOf(const Ward& ward, std::optional<std::string_view> queue) {
    const Ref<City> city = City::current();
    if (!city)
        return 0;
    // No queue and the base queue mean the same. The hospital and the hospital ward buildings are
    // rounded separately before they are added.
    if (!queue || *queue == Unit::BASE_HOSPITAL_QUEUE)
        return city->getHeroBonus(ward.base) + percentIncrease(*city, ward, Building::kHospitalUid) +
               percentIncrease(*city, ward, Building::kHospitalwardUid);
    const auto bonuses = Unit::GetHospitalQueueBonuses(queue);
    if (!bonuses)
        return 0;
    // The first bonus is an amount and the second a share on top of it: 500 with 0.25 gives 625.
    // Building benefits play no direct part here.
    return std::floor(city->getHeroBonus(bonuses->first) * (1 + city->getHeroBonus(bonuses->second)));
}

// Troops already being healed still take up a place, so they count along with those who wait.
double patientsOf(const SyncedCityUnit& troops, bool isInfirmary) {
    return isInfirmary ? troops.infirmary_count() + troops.infirmary_heal_count()
                       : troops.injured_count() + troops.in_heal_count();
}

} // namespace

double GetHospitalCapacity(std::optional<std::string_view> queue) {
    return capacityOf(kHospital, queue);
}

double GetInfirmaryCapacity(std::optional<std::string_view> queue) {
    return capacityOf(kInfirmary, queue);
}

Places GetHospitalCapacities(bool isInfirmary) {
    Places capacities;
    for (const Unit* unit : Unit::GetAll()) {
        const std::optional<std::string> queue = unit->getHospitalQueueName();
        // Many units can share a queue, so its capacity is worked out only the first time it turns
        // up.
        if (queue && !capacities.contains(*queue))
            capacities[*queue] = isInfirmary ? GetInfirmaryCapacity(*queue) : GetHospitalCapacity(*queue);
    }
    return capacities;
}

Places GetHospitalVacancies(bool isInfirmary) {
    Places vacancies = GetHospitalCapacities(isInfirmary);
    const std::string base(Unit::BASE_HOSPITAL_QUEUE);
    // The overflow below is charged to the base queue, so its entry must hold the real capacity
    // even if no unit names that queue.
    if (!vacancies.contains(base))
        vacancies[base] = isInfirmary ? GetInfirmaryCapacity() : GetHospitalCapacity();
    for (const Ref<SyncedCityUnit>& troops : SyncedCityUnit::GetAll()) {
        const std::optional<std::string> queue = troops->unit() ? troops->unit()->getHospitalQueueName() : std::nullopt;
        if (!queue)
            continue;
        double patients = patientsOf(*troops, isInfirmary);
        // With 30 places left in a queue of its own and 50 patients, the queue drops to 0 and 20
        // patients go on to the base queue; if that had 10 places, it ends at -10. Patients of the
        // base queue skip this step and are subtracted in full below.
        if (double& own = vacancies[*queue]; *queue != base && own > 0) {
            const double taken = std::min(own, patients);
            own -= taken;
            patients -= taken;
        }
        vacancies[base] -= patients;
    }
    return vacancies;
}

void ShowCancel(const Ref<SyncedHealing>& healing, DocumentController* page) {
    // The page is held weakly, as it may be gone by the time the player confirms.
    auto confirm = [healing, weakPage = Weak<DocumentController>(page)] {
        // Without a healing the question still appears, but confirming it sends nothing.
        if (!healing)
            return;
        NetRequest request{.controller = "city", .action = "cancel_healing", ._noqueue = true};
        const Ref<DocumentController> owner = weakPage.lock();
        // Picks the sender: the time bar if the page is still open and has one, otherwise the open
        // page, otherwise the global controller. The cancellation thus goes out even after the
        // page was closed.
        const Ref<rml::Element> bar = owner && !owner->isClosed() ? owner->find("heal_troop_timebar") : nullptr;
        if (bar)
            WaitRequest(bar, std::move(request));
        else if (owner && !owner->isClosed())
            owner->netRequest(std::move(request));
        else
            NetController::GetInstance().netRequest(std::move(request));
    };
    Popup::LoadModal("build_popup_no_image.rml", {{"title", localize("healtroop_cancel_title")},
                                                  {"message", localize("healtroop_cancel_message")},
                                                  {"two_btns", true},
                                                  {"yes_func", scriptFunction(std::move(confirm))}});
}

} // namespace veldrane::HospitalUtils
