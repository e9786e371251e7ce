#include "game/store/chests/MultiplierChest.h"

#include "framework/core/hooks/TutorialHooks.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/net/NetController.h"
#include "framework/scene/SceneManager.h"
#include "game/city/Empire.h"
#include "game/events/GameEventSolo.h"
#include "game/events/GameEvents.h"
#include "game/hud/GameAppDelegate.h"
#include "game/hud/HudIcon.h"
#include "game/scene/HudScene.h"
#include "platform/app/ServerTime.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/rml/Document.h"

namespace veldrane {

namespace {

struct IconState {
    Connection statusObserver;
    Connection chests;
    Connection events;
    /// What the shown icon was loaded with: the event's id, or the chest's.
    std::string shownChoice;
};

IconState& iconState() {
    return Runtime::get<IconState>();
}

/// Whether the scene on screen shows the event icons. The HUD's own flag stays set under a page that has no HUD, and
/// an icon loaded there would stand over the page and take its taps.
bool eventIconsShown() {
    return g_appDelegate().isAllowed(HudPiece::GameEventButtons) && SceneManager::GetInstance().getActiveScene() &&
           HudFlags::OfActiveScene().showGameEventButtons;
}

void onStatusChange(const Value& userInfo) {
    if (userInfo.isPresent() &&
        (!userInfo["event_status"_k].isPresent() || userInfo["event_status"_k].integer() != GameEvents::kGameEventsEnd))
        return;
    if (eventIconsShown())
        MultiplierChestHelper::ShowIcons();
}

} // namespace

Ref<GameEventSolo> MultiplierChest::getEvent() const {
    const std::string id = std::to_string(event_id());
    if (const Ref<GameEventSolo> matched = GameEventSolo::Get(id))
        return matched;
    return GameEventSolo::Class().Get(id).as<GameEventSolo>();
}

bool MultiplierChest::isScorable() const {
    const double now = serverTime();
    return getStartTS() <= now && now <= getEndTS();
}

bool MultiplierChest::isPurchasable() const {
    const double now = serverTime();
    return getStartTS() <= now && now <= getExpireTS();
}

bool MultiplierChest::isOfferedIn(int provinceId) const {
    for (const Value& province : field("province_ids"_k).items()) {
        if (province.number() == provinceId)
            return true;
    }
    return false;
}

void MultiplierChestController::ClaimChest(int chestId, int tier, Callback callback, ErrorCallback onError) {
    NetController::GetInstance().netRequest({.controller = "multiplier_chest",
                                             .action = "claim_chest",
                                             .params = {{"chest_id", chestId}, {"chest_tier", tier}},
                                             .callback =
                                                 [callback](const Value& answer) {
                                                     if (callback)
                                                         callback(answer);
                                                 },
                                             ._onError = onError,
                                             ._noqueue = true});
}

void MultiplierChestController::SyncChest(int eventId, Callback callback, ErrorCallback onError) {
    NetController::GetInstance().netRequest({.controller = "multiplier_chest",
                                             .action = "sync_chest",
                                             .params = {{"event_id", eventId}},
                                             .callback =
                                                 [callback](const Value& answer) {
                                                     if (callback)
                                                         callback(answer);
                                                 },
                                             ._onError = onError,
                                             ._noqueue = true});
}

namespace MultiplierChestHelper {

std::vector<Ref<MultiplierChest>> GetVisibleChests() {
    std::vector<Ref<MultiplierChest>> visible;
    const Ref<Empire> empire = Empire::current();
    if (!empire)
        return visible;
    const int home = empire->home_province_id();
    for (const Ref<MultiplierChest>& chest : MultiplierChest::GetAll()) {
        if (chest->isOfferedIn(home) && chest->isPurchasable())
            visible.push_back(chest);
    }
    return visible;
}

Ref<MultiplierChest> GetCurrentVisibleChest() {
    const std::vector<Ref<MultiplierChest>> visible = GetVisibleChests();
    return visible.empty() ? nullptr : visible.front();
}

Ref<GameEventSolo> GetCurrentEvent() {
    return GameEventSolo::GetFirstEvent(GameEvents::kIsMultiplierChestEvent);
}

Ref<rml::Document> GetCurrentVisibleEventIcon() {
    return HudIcon::GetVisibleHudIconById(MultiplierChest::kIconId);
}

void ShowIcons() {
    if (!GameFeatureProvince::isActive("MultiplierChestFeature") || TutorialHooks::GetInstance().isActive())
        return;
    Ref<GameEventSolo> event = GetCurrentEvent();
    Ref<MultiplierChest> chest;
    if (event && event->isRunning()) {
        // The icon names the running event, and leads to that event's own chest, not to yesterday's that may still
        // wait to be claimed.
        for (const Ref<MultiplierChest>& each : MultiplierChest::GetAll()) {
            if (each->event_id() == event->getEventId())
                chest = each;
        }
    } else {
        event = nullptr;
        chest = GetCurrentVisibleChest();
    }
    if (!event && !chest) {
        HudIcon::HideIconsById(MultiplierChest::kIconId);
        return;
    }
    // An icon loaded with an event that has ended would keep it, and never show the chest: a new choice reloads it.
    // A chest whose scoring window still runs is named as its event until the window closes (its event may not be
    // known yet at the start), so the window's end is a new choice too.
    const std::string choice = event ? "event." + std::to_string(event->getEventId())
                               : MultiplierChestHelper::IsScoring(*chest) ? "scoring." + chest->key()
                                                                          : "chest." + chest->key();
    if (GetCurrentVisibleEventIcon()) {
        if (iconState().shownChoice == choice)
            return;
        HudIcon::HideIconsById(MultiplierChest::kIconId);
    }
    iconState().shownChoice = choice;
    HudIcon::showHudIcons(MultiplierChest::kIconDocument,
                          {{"chest", chest}, {"event", event}, {"refresh_func", Value::function([] { ShowIcons(); })}},
                          MultiplierChest::kIconId);
    iconState().statusObserver = ZRNotificationCenter::GetInstance().addObserver(
        GameEvents::kGameEventsStatusNotification,
        [](const Notification& notification) { onStatusChange(notification.userInfo); });
}

void Follow() {
    // Chests that arrive after the HUD showed its icons are shown as they come, where the HUD allows event icons.
    const auto showWhereAllowed = [] {
        if (eventIconsShown())
            ShowIcons();
    };
    iconState().chests = MultiplierChest::_addClassListener(showWhereAllowed);
    // An event is found only once the server has named its category, which may come after the chest: the icon then
    // names the event in the chest's place.
    iconState().events = ZRNotificationCenter::GetInstance().addObserver(GameEvents::kGameEventsUpdatedNotification,
                                                                         std::function<void()>(showWhereAllowed));
}

void HideIcons() {
    iconState().statusObserver = {};
    HudIcon::HideIconsById(MultiplierChest::kIconId);
}

bool IsScoring(const MultiplierChest& chest) {
    const double now = serverTime();
    return chest.getStartTS() <= now && now < chest.getEndTS();
}

std::optional<int> GetChestNextTier(const MultiplierChest& chest) {
    const SyncedClass* progress = SyncedData::FindClass("MultiplierChestUserState");
    const Ref<SyncedData> state = progress ? progress->Get(chest.key()) : nullptr;
    return state ? state->optionalInteger("next_chest_tier"_k) : std::nullopt;
}

} // namespace MultiplierChestHelper

} // namespace veldrane
