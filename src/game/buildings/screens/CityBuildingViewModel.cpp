/*
 * Captures what the pages and menus need of one city building, and works out whether a level can
 * be bought outright. Get fills the snapshot, and toValue turns it into the table handed to pages.
 * GetInstantUpgradeInfo picks the level and runs the requirement check, then leaves the decision
 * to GetInstantInfo, which takes the result of any such check.
 */
#include "game/buildings/screens/CityBuildingViewModel.h"

#include "framework/data/GameFeatureProvince.h"
#include "game/app/Globals.h"
#include "game/buildings/menu/ContextSheets.h"
#include "game/buildings/model/Building.h"
#include "game/buildings/model/BuildingLevelChecks.h"
#include "game/buildings/screens/BuildingDocuments.h"
#include "game/city/City.h"
#include "game/rules/requirements/Requirements.h"
#include "platform/app/ServerTime.h"

#include <algorithm>

namespace veldrane {

namespace {

bool doubleTapUpgrades(const CityBuildingViewModel& model) {
    if (model.isMax || BuildingDocuments::IsLocked(model.uid))
        return false;
    if (model.uid == "building_u_cemetery" && !GameFeatureProvince::isActive("GraveyardUpgrades23"))
        return false;
    // A building without an unlock_time does not take the shortcut. With one of 1000 it does so
    // once the server time is past 1000, not yet at 1000.
    const std::optional<double> unlockTime = model.building->optionalNumber("unlock_time"_k);
    return unlockTime && *unlockTime < serverTime();
}

bool lacksSomethingUnsold(const RequirementResult& result) {
    return std::any_of(result.resolved.begin(), result.resolved.end(),
                       [](const auto& entry) { return !entry.second.passed && entry.second.can_buy == false; });
}

} // namespace

Ref<CityBuildingViewModel> CityBuildingViewModel::Get(const Ref<SyncedBuilding>& building, bool doubleTouch,
                                                      bool upgrade) {
    // A building that is neither in action nor idle gives no model either.
    if (!building || !building->definition() || !(building->isInAction() || building->isIdle()))
        return {};
    const Building* kind = Building::GetByUID(building->uid());
    if (!kind)
        return {};

    const auto model = make<CityBuildingViewModel>();
    model->building = building;
    model->buildingType = kind;
    model->uid = kind->uid();
    model->slot = building->slot();
    model->level = building->getLevel();
    model->max_level = kind->getMaxLevel();
    // A level above the maximum counts as the maximum too. At 30 of 30, isMax is true and
    // next_level still becomes 31.
    model->isMax = model->level >= model->max_level;
    model->next_level = model->level + 1;
    model->build_time = kind->getBuildTime(model->next_level);
    model->hasContextGroup = GameFeatureProvince::isActive("BuildingContextualFeature") && ContextGroup::Of(*kind);
    if (building->isInAction()) {
        model->action = building->action();
        model->inBuildingQueue = true;
        model->upgrade = upgrade;
    } else {
        model->upgrade = true;
        // Has to come after the fields above, because doubleTapUpgrades reads isMax, uid and
        // building from this model.
        model->goToUpgrade = doubleTouch && doubleTapUpgrades(*model);
    }
    return model;
}

std::optional<CityBuildingViewModel::InstantUpgradeInfo>
CityBuildingViewModel::GetInstantUpgradeInfo(const SourceContext& source, const CityBuildingViewModel& base) {
    const Building& kind = *base.buildingType;
    // A kind that needs repair is priced for the level it has: at level 7 that is 7, otherwise 8.
    const int level = kind.needs_repair() ? base.level : base.next_level;
    return GetInstantInfo(source, kind, level, Requirements::checkBuildingRequirements(source, base.uid, level));
}

std::optional<CityBuildingViewModel::InstantUpgradeInfo>
CityBuildingViewModel::GetInstantInfo(const SourceContext& source, const BuildingBase& kind, int level,
                                      const RequirementResult& requirements) {
    using namespace RequirementKind;
    const Ref<City> city = City::current();
    if (kind.shouldHideBenefit(level) || requirements.failed(kBuilding) || !city || city->hasBuildingInAction())
        return std::nullopt;
    // Nothing that could be paid for is short, so the price covers the time alone.
    if (!requirements.failed(kResources) && !requirements.failed(kItem) && !requirements.failed(kCurrency))
        return {{InstantAction::Instant, Building::GetTimeFavorCosts(source, kind, level)}};
    // Something is short from here on. One failed row that cannot be bought ends the offer; if
    // wood and an item are missing and both can be bought, the answer is UpgradeNow.
    if (lacksSomethingUnsold(requirements))
        return std::nullopt;
    return {{InstantAction::UpgradeNow, Building::GetUpgradeBuildNowFavorCosts(source, kind.uid(), level)}};
}

Value CityBuildingViewModel::toValue() const {
    // When false, inBuildingQueue and upgrade go out as an empty Value, while goToUpgrade,
    // hasContextGroup and isMax stay booleans. The uid and the level appear under two keys each.
    return {
        {"goToUpgrade", goToUpgrade},
        {"inBuildingQueue", inBuildingQueue ? Value(true) : Value()},
        {"upgrade", upgrade ? Value(true) : Value()},
        {"hasContextGroup", hasContextGroup},
        {"slot", slot},
        {"action", action},
        {"building", building},
        {"level", level},
        {"max_level", max_level},
        {"isMax", isMax},
        {"uid", uid},
        {"building_uid", uid},
        {"building_level", level},
        {"type", Globals::kTypeRegularCity},
        {"buildingType", buildingType},
    };
}

} // namespace veldrane
