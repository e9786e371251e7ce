/*
 * Carries out the simpler building actions: popups that ask or refuse, and requests that go
 * straight to the server. The Show functions check the state and open a popup, which gets its data
 * or a callback and does the rest once the player answers. Clearing, moving and placing share one
 * helper that sends outside the request queue. They change no local record themselves, so a caller
 * that needs the outcome passes callbacks.
 */
#include "game/buildings/actions/BuildingActions.h"

#include "framework/engine/Localizator.h"
#include "framework/engine/audio/Sounds.h"
#include "framework/net/NetController.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "framework/ui/widgets/Popup.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/alliance/AllianceUtils.h"
#include "game/app/GameUtils.h"
#include "game/app/Globals.h"
#include "game/buildings/model/Building.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/buildings/popups/BuildingPopups.h"
#include "game/buildings/screens/BuildingHeaderContext.h"
#include "game/city/City.h"
#include "game/military/troops/SyncedCityUnit.h"

namespace veldrane::BuildingUtils {

namespace {

// The error callback comes before the success callback here, because most callers pass only the
// former.
void sendUnqueued(std::string controller, std::string action, Value params, NetErrorCallback onError = {},
                  NetCallback callback = {}) {
    NetController::GetInstance().netRequest({
        .controller = std::move(controller),
        .action = std::move(action),
        .params = std::move(params),
        .callback = std::move(callback),
        ._onError = std::move(onError),
        ._noqueue = true,
    });
}

// True only if no other finished barracks would remain and troops are housed or in training. With
// two finished barracks it is false whatever the troops do; with one and 40 troops inside, it is
// true.
bool isLastBarracksInUse() {
    const Ref<City> city = City::current();
    return city->finishedCountForBuilding(Building::kBarracksUid) <= 1 &&
           (city->countForAllUnit(Unit::Location::BARRACK) > 0 || city->numTrainingInProgress() > 0);
}

void refuseDemolition(std::string_view reason) {
    CommonPopups::Message({.title = "building_demolish_notice", .description = reason, .buttons = {{"btn_ok"}}});
}

// The lambda copies the data, since the answer comes after this function has returned. Yes leads
// to the usual demolition popup, so the player confirms a second time there.
void askBeforeDemolition(std::string_view warning, const Value& data) {
    CommonPopups::Message({
        .title = "building_demolish_confirm_title",
        .description = warning,
        .buttons = {{.text = "btn_yes", .callback = [data] { Popup::LoadModal(BuildingPopups::kDemolish, data); }},
                    {.text = "btn_no", .styleClass = "cancel"}},
    });
}

} // namespace

void FreeUpgrade(SyncedBuilding& building) {
    building.useFreeSpeedup();
}

void PushFreeSpeedupToast() {
    Toasts::pushToast("toasts_free_speedup_title", localize("toasts_free_speedup_description"), "pi_speedup_free.png",
                      Sounds::buildingSpeedUp);
}

void ShowCancel(const Ref<SyncedBuilding>& building) {
    // The captured Ref keeps the building alive while the popup is open.
    ShowCancel([building] { building->cancel(); });
}

void ShowCancel(std::function<void()> request_cancel) {
    Popup::LoadModal(BuildingPopups::kCancel, {{"request_cancel", Value::function(std::move(request_cancel))}});
}

void ShowSpeedup(const Value& data) {
    const BuildingHeaderContext header = BuildingHeaderContext::GetContext(data);
    // The Ref must outlive the raw job pointer below, which points into the same record.
    const Ref<SyncedData> model = header.get_synced_building();
    // Building and expansion records share this interface. A missing record or one of another type
    // gives null, and no popup opens.
    const auto* job = dynamic_cast<const ConstructionJob*>(model.get());
    if (!job)
        return;
    const ConstructionJob::Help help = job->canHelp();
    // The filter value is the whole length of the job, not the time left: a start of 1000 and an
    // end of 4600 give 3600 throughout.
    loadStorePopup({
        {"title", header.speedup_title()},
        {"favor_type", Value::listOf(SyncedBuilding::getSpeedupTypes())},
        {"speedup_target", job->speedupTarget()},
        {"speedup_type", job->speedupType()},
        {"can_help", {{"can_help", help.can_help}, {"type", help.type}}},
        {"filter_data", job->ends().value_or(0) - job->starts().value_or(0)},
        {"location", data["location"_k]},
    });
}

// The first matching branch wins. A hospital without wounded, or barracks that may go, fails its
// condition and continues down the chain to the plain popup.
void ShowDemolish(const Value& data) {
    const std::string uid = data["uid"_k].text();
    if (uid == Building::kHospitalUid && SyncedCityUnit::hasInHospitalUnit())
        refuseDemolition("building_demolish_hopital_not_allowed");
    else if (uid == Building::kBarracksUid && isLastBarracksInUse())
        refuseDemolition("building_demolish_barrack_not_allowed");
    else if (uid == "building_c_urban_prison")
        askBeforeDemolition("building_demolish_prison_confirm", data);
    else if (uid == "building_c_urban_altar" || uid == "building_c_urban_gym")
        askBeforeDemolition("building_demolish_confirm", data);
    else
        Popup::LoadModal(BuildingPopups::kDemolish, data);
}

void ShowMultiUpgrade(int slot) {
    Popup::LoadModal(BuildingPopups::kMultiUpgrade, {{"slot", slot}});
}

bool CanAllianceHelp(int slot) {
    return AllianceUtils::canAllianceHelpTimer(g_kBuildingHelp, slot);
}

void AllianceHelp(int slot, const Ref<rml::Document>& document, std::function<void()> callback) {
    AllianceUtils::requestAndUpdateHelpRML(document, g_kBuildingHelp, slot, false, std::move(callback));
}

// The public order is success, then error; the helper takes them the other way round, hence the
// swap.
void ClearCityObject(int slot, NetCallback callback, NetErrorCallback on_error) {
    sendUnqueued("city", "clear_city_object", {{"slot", slot}}, std::move(on_error), std::move(callback));
}

// This action expects "slot_id", whereas clear_city_object expects "slot".
void ClearInvadedSlot(int slot) {
    sendUnqueued("city_invasion", "clear_invaded_slot", {{"slot_id", slot}});
}

void ClearBesiegedCity() {
    sendUnqueued("city_invasion", "break_free", {});
}

// The tile id travels as text to keep all 64 bits. Read as a double, 9007199254740993 would turn
// into 9007199254740992.
void Move(int slot, std::int64_t tile_id, NetErrorCallback on_error) {
    sendUnqueued("city", "building_move", {{"slot_id", slot}, {"tile_id", std::to_string(tile_id)}},
                 std::move(on_error));
}

// Uses the same "build" action as BuildingContext::get_build_param, with the chosen tile added.
void PlaceNew(int building_id, int slot, std::int64_t tile_id, NetErrorCallback on_error) {
    sendUnqueued("city", "build",
                 {{"building_id", building_id}, {"slot_id", slot}, {"tile_id", std::to_string(tile_id)}},
                 std::move(on_error));
}

} // namespace veldrane::BuildingUtils
