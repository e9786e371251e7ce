/*
 * Sends the wall's requests to the server, works out fire damage and extinguishing prices from
 * static rows and the player's wall, and shows the relocation notice. The requests share one
 * helper that fixes the controller name. Prices are only computed here, not sent along with a
 * request. The notice keeps trying by itself until the scene is free, and it is held so that it
 * does not open twice.
 */
#include "game/city/defense/CityWallController.h"

#include "framework/net/NetController.h"
#include "framework/scene/SceneManager.h"
#include "framework/ui/views/PageView.h"
#include "framework/ui/widgets/Popup.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/city/City.h"
#include "game/city/defense/UserCityWall.h"
#include "game/quests/RepeatingSchedule.h"
#include "game/world/WorldScene.h"
#include "platform/app/ServerTime.h"

namespace veldrane {

namespace {

const StaticData* firstRowOf(std::string_view sheet) {
    const auto& rows = StaticData::FindClass(sheet)->records();
    // These sheets are read as single-row settings; null means that the sheet is empty.
    return rows.empty() ? nullptr : rows.front();
}

void send(std::string action, Value params = {}, NetCallback onSuccess = {}, NetErrorCallback onError = {}) {
    NetController::GetInstance().netRequest({.controller = "city_wall",
                                             .action = std::move(action),
                                             .params = std::move(params),
                                             .callback = std::move(onSuccess),
                                             ._onError = std::move(onError),
                                             ._noqueue = true});
}

bool isSafeToShowPopup() {
    const Ref<SceneBase> scene = SceneManager::GetInstance().getActiveScene();
    return scene && (scene->getName() == City::GetSceneName() || scene->getName() == WorldScene::GetName()) &&
           scene->isIdling() && Popup::Count() <= 0;
}

} // namespace

void CityWallController::ExtinguishFire() {
    // The toast is tied to the success callback, so a failed request does not announce that the
    // fire is out.
    send("extinguish", {}, [](const Value&) {
        Toasts::pushToastWithOptions({.unlocalized_title = "citywall_fire_extinguished",
                                      .content = "citywall_fire_extinguished",
                                      .category = "citywall",
                                      .ignoreMultiple = true});
    });
}

void CityWallController::Repair() {
    send("repair");
}

void CityWallController::UpdateCityWallSlots(const std::map<int, int>& heroIdsBySlotId, NetCallback onSuccess,
                                             NetErrorCallback onError) {
    Value slots = Value::map();
    // Slot ids become text because they serve as the map's keys; hero ids stay numbers.
    for (const auto& [slotId, heroId] : heroIdsBySlotId)
        slots.set(std::to_string(slotId), heroId);
    send("update_city_wall_slots", {{"hero_slot_ids_to_hero_ids", slots}}, std::move(onSuccess), std::move(onError));
}

std::optional<double> CityWallController::GetDamagePeriod() {
    const StaticData* fire = firstRowOf("CityWallFire");
    const double damage = fire ? fire->number("damage_per_second"_k) : 0;
    // The inverse of the damage rate: 0.05 points per second gives 20 seconds per point. A missing
    // row counts as 0 damage, and the check keeps that from being a divisor.
    return damage != 0 ? std::optional(1 / damage) : std::nullopt;
}

CountMap CityWallController::GetExtinguishCost() {
    const Ref<UserCityWall> wall = UserCityWall::current();
    const StaticData* config = firstRowOf("CityWallConfig");
    const StaticData* fire = firstRowOf("CityWallFire");
    // An empty result can therefore mean that the price is unknown, not that it is free.
    if (!wall || !config || !fire)
        return {};
    const RepeatingSchedule* resets = RepeatingSchedule::GetByUID(config->text("fire_reset_schedule_uid"_k));
    // The window is counted from the first extinguishing. Once it has expired, or if there is no
    // schedule, the stored count is disregarded and the price starts again at the first level.
    const bool isSameWindow = resets && serverTime() < resets->getExpirationTime(wall->first_extinguish_ts());
    const int putOut = isSameWindow ? wall->extinguish_count() : 0;
    // Levels count from 1, and the last one holds for all further fires. With 3 levels, 0 fires
    // put out gives level 1, 2 gives level 3, and 7 also gives level 3.
    return fire->levelData(std::min(putOut, fire->levelCount() - 1) + 1).counts("stop_costs"_k);
}

void CityWallController::tryShowRelocatedPopup() {
    // A held view without an implementation does not count as open, so a later call can load the
    // notice again.
    if (_relocatedPopup && _relocatedPopup->hasImpl())
        return;
    // This call replaces any retry still pending, so that at most one is waiting.
    _retry.cancel();
    if (!isSafeToShowPopup())
        return _retry.schedule([this] { tryShowRelocatedPopup(); });

    // Letting go of the view on closing allows the notice to be shown again. The callback captures
    // this object, so it is wrapped by the object's lifetime guard.
    const auto forget = _lifetime.guard([this](Arguments) { _relocatedPopup.reset(); });
    _relocatedPopup = PageView::LoadModal("banner_message_popup",
                                          {{"title", "citywall_relocated"},
                                           {"description", "citywall_relocated_description"},
                                           {"banner", "citygate_banner01.png"},
                                           {"error_state", true},
                                           {"button_text", "citywall_relocated_btn_text"},
                                           {"on_close", Value::function(forget)}},
                                          "banner_message_popup.rml");
}

} // namespace veldrane
