/*
 * Decides what opens for a building. TryShow() goes through a chain of checks, and the first that
 * applies ends it: an unlock action, the radial menu, a refused portal, a locked slot, and at last
 * the building's page. The page comes from PageRegistry, whose entry can also bring its own
 * opener, error text, event restriction and lock test. Missing building data is filled in from the
 * city midway, so the order of the steps matters.
 */
#include "game/buildings/screens/BuildingDocuments.h"

#include "framework/data/User.h"
#include "framework/engine/audio/SoundsMapping.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/views/PageView.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "game/buildings/BuildingUtilsVariant.h"
#include "game/buildings/menu/BuildingOverlays.h"
#include "game/buildings/model/Building.h"
#include "game/buildings/model/BuildingSlot.h"
#include "game/buildings/screens/BuildingRouting.h"
#include "game/buildings/screens/CityBuildingViewModel.h"
#include "game/buildings/screens/PageRegistry.h"
#include "game/city/City.h"

namespace veldrane {

namespace {

/// Some levels are won in a fight or by recruiting.
bool showUnlockAction(std::string_view uid, const Value& data) {
    // The result tells TryShow() whether a popup was opened. A missing kind, a level without an
    // action and an action of a class not handled below all give false, and the search for a page
    // goes on.
    const Ref<BuildingBase> kind = data["buildingType"_k].as<BuildingBase>();
    const auto actionUid = kind ? kind->getLevel(data["level"_k].integer()).unlock_action() : std::nullopt;
    const StaticData* action = actionUid ? StaticData::FetchByUID(*actionUid) : nullptr;
    if (!action)
        return false;

    using Events = SoundsMapping::GAME_EVENTS;
    if (action->classname() == "ArmyPowerAttackData") {
        PageView::LoadModal("city_attack_popup", {{"data", data}}, "v_attack_popup.rml");
        SoundsMapping::PostGameEvent(Events::OPEN_ARMY_ATTACK);
    } else if (action->classname() == "ArmyRecruitData") {
        PageView::LoadModal("recruit_popup", {{"data", data}});
        SoundsMapping::PostGameEvent(Events::OPEN_ARMY_RECRUIT);
    } else if (action->classname() == "RTCombatAttackData") {
        // This popup gets the line-up, city and slot picked out of the data, where the other two
        // receive the data whole.
        const Value building = data["building"_k];
        PageView::LoadModal("minigame_attack_popup", {{"battleLineupUid", action->field("lineup_uid"_k)},
                                                      {"cityId", building["city_id"_k]},
                                                      {"buildingSlot", building["slot"_k]}});
        SoundsMapping::PostGameEvent(Events::OPEN_BUILDING_MENU, {{"buildingUid", uid}});
    } else {
        return false;
    }
    return true;
}

// True means that the slot's own document was shown in place of the building. An empty or unknown
// location counts as not locked.
bool showLockedSlot(std::string_view location) {
    const std::optional<int> slot = location.empty() ? std::nullopt : BuildingSlot::getSlotIdByLocation(location);
    if (!slot || !BuildingSlot::IsSlotFeatureLocked(BuildingSlot::Get(*slot)))
        return false;
    BuildingSlot::ShowDocument(*slot);
    return true;
}

// The model is asked for only when at least one such building is finished. Otherwise the result is
// an empty Value, which TryShow() takes to mean that the city has none.
Value lowestBuildingData(std::string_view uid) {
    const Ref<City> city = City::current();
    const auto model = city->finishedCountForBuilding(uid) > 0 ? city->getLowestLevelBuildingInfo(uid) : nullptr;
    return model ? model->toValue() : Value();
}

void showNoBuilding(const PageRegistry::Entry& entry, const Value& extraParams) {
    if (entry.custom_err_doc)
        entry.custom_err_doc(extraParams);
    else
        CommonPopups::Error({.title = entry.error_title, .description = entry.error_content});
}

// The fallback for a uid without a registry entry. Nothing opens if the slot is unknown or names
// no default document.
void showSlotDefault(const Value& data) {
    const BuildingSlot* slot = BuildingSlot::Get(data["slot"_k].integer());
    if (const auto name = slot ? slot->default_rml_name() : std::nullopt)
        pushDocument(*name, data);
}

} // namespace

void BuildingDocuments::TryShow(std::string_view building_uid, Value building_data, std::string_view building_location,
                                const Value& extra_params) {
    // Looks at the data as the caller passed it. The lowest building is filled in further down, so
    // a call without data never leads to an unlock popup.
    if (building_data && showUnlockAction(building_uid, building_data))
        return;
    // When a radial menu is configured, it takes over here and none of the checks below run unless
    // the caller sets skip_radial_menu.
    if (!BuildingDocumentsVariant::RADIAL_MENU.empty() && !extra_params["skip_radial_menu"_k])
        return ShowRadialMenu(BuildingDocumentsVariant::RADIAL_MENU, building_data);
    if (building_uid == "building_u_portal" && !User::current()->hasPortalAccess())
        return;
    if (showLockedSlot(building_location))
        return;

    const PageRegistry::Entry* entry = PageRegistry::Find(building_uid);
    // Has to come before the test of the entry, because showSlotDefault() reads the slot from this
    // data.
    if (!building_data)
        building_data = lowestBuildingData(building_uid);
    if (!entry)
        return showSlotDefault(building_data);
    if (!building_data)
        return showNoBuilding(*entry, extra_params);
    // Tested after the missing building, so the error for a building the city lacks is still shown
    // during an event.
    if (entry->disable_during_special_events && City::current()->inSpecialEvent(true))
        return;

    // The extra parameters reach a page only through a custom opener; a plain page gets the
    // building data alone.
    if (entry->custom_doc)
        entry->custom_doc(building_data, extra_params);
    else
        pushDocument(entry->rml_name, building_data);
}

std::string_view BuildingDocuments::GetRmlName(std::string_view building_uid) {
    const PageRegistry::Entry* entry = PageRegistry::Find(building_uid);
    return entry ? entry->rml_name : std::string_view();
}

bool BuildingDocuments::IsLocked(std::string_view building_uid) {
    const PageRegistry::Entry* entry = PageRegistry::Find(building_uid);
    // An unknown uid and an entry without a lock test both count as not locked.
    return entry && entry->is_locked && entry->is_locked();
}

void ResourceBuildingPageVariant::OpenBuildingInfo(const Value& data) {
    // Passes on the uid and nothing else. Without a location the lookup treats the kind as a city
    // building, never as a tile expansion, and a kind missing from its table gets the resource
    // page.
    const auto document = BuildingUtils::GetInfoRMLName({{"uid", data["building_uid"_k]}});
    pushDocument(document ? document->name : BuildingUtilsVariant::kResourceInfoPage, data);
}

} // namespace veldrane
