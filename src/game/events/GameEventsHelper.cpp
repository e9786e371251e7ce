/*
 * Keeps a single HUD slot in step with the running events and turns prize lists into display rows.
 * `ShowGameEventIcons` gathers the visible events, lets `GameEventsIconUtil` pick one icon by
 * priority, and then fills, clears or leaves the slot. All the icon functions share `kIconId`, so
 * showing, finding and hiding address the same slot.
 */
#include "game/events/GameEventsHelper.h"

#include "framework/data/StaticData.h"
#include "framework/engine/Localizator.h"
#include "framework/scene/SceneManager.h"
#include "game/app/PlayerContext.h"
#include "game/events/GameEvents.h"
#include "game/events/GameEventsIconUtil.h"
#include "game/hud/HudIcon.h"
#include "game/scene/HudScene.h"

namespace veldrane::GameEventsHelper {

void InitEventIcons() {
    HudIcon::InitEventIcons();
}

bool IsSupportingArenaEvents() {
    return is_supporting_arena_event;
}

Ref<rml::Document> GetCurrentVisibleEventIcon() {
    return HudIcon::GetVisibleHudIconById(kIconId);
}

void ShowGameEventIcons() {
    // During a tutorial the slot is left exactly as it is, neither filled nor cleared.
    if (PlayerContext::tutorialLeads())
        return;
    GameEventsIconUtil::Params params;
    for (const Ref<GameEvents>& event : GameEvents::GetVisibleEventOrCountdown().events)
        params.visibleEvents.push(Value(event.get()));
    // The scene test must stay first, as the flags are read from the active scene.
    if (!SceneManager::GetInstance().getActiveScene() || !HudFlags::OfActiveScene().showGameEventButtons) {
        HideGameEventIcons();
        return;
    }
    // List order decides: when kinds 1 and 2 both qualify, {4, 1, 5, 2, 3} yields kind 1.
    const Value icon = GameEventsIconUtil::GetEventIcon(IconPriorityList, params);
    if (icon.isPresent()) {
        HudIcon::showHudIcons(icon["doc_name"_k].view(), icon, kIconId);
        return;
    }
    // An event icon whose own kind no longer qualifies (its event has ended) goes; any other document stays.
    if (const Ref<rml::Document> shown = GetCurrentVisibleEventIcon();
        shown && GameEventsIconUtil::IsEventIcon(shown->GetSourceURL()))
        HideGameEventIcons();
}

void HideGameEventIcons() {
    HudIcon::HideIconsById(kIconId);
}

Value GetPrizeData(const Value& prizes, const Value& linkedPrizes) {
    Value rows = Value::list();
    for (const Value& prize : prizes.items()) {
        const StaticData* item = StaticData::FetchByUID(prize["uid"_k].text());
        // An unknown item drops its row here, whereas a linked prize below keeps its row and
        // carries the raw record as `item`.
        if (!item)
            continue;
        rows.push(
            {{"name", Localizator::Localize(item->getName())}, {"item", Value(item)}, {"count", prize["count"_k]}});
    }
    for (const Value& linked : linkedPrizes.items()) {
        const StaticData* item = StaticData::FetchByUID(linked["uid"_k].text());
        const std::string name = Localizator::Localize("item_name_for_other_city",
                                                       {{"name", Localizator::Localize(linked["name"_k])},
                                                        {"other_user", Localizator::Localize(linked["user"_k])}});
        rows.push({{"name", name}, {"item", item ? Value(item) : linked}, {"count", linked["count"_k]}});
    }
    return rows;
}

} // namespace veldrane::GameEventsHelper
