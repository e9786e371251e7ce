/*
 * Turns the alliance's wars into city timers, one per war key, each holding its war as data. Init
 * connects the empire and army feeds, which lead to Refresh and a rebuild from the controller's
 * joined list. ProcessNotification handles a notice about a single war by removing that war's
 * timer and syncing it again if ShowTimer agrees. A timer reads its texts, icon and times from the
 * war it holds, so it copes with that war being absent.
 */
#include "game/alliance/war/AllianceWarCityTimer.h"

#include "base/Log.h"
#include "base/Runtime.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "game/alliance/war/AllianceWar.h"
#include "game/alliance/war/AllianceWarController.h"
#include "game/city/Empire.h"
#include "game/city/timers/CityTimerConstant.h"
#include "game/city/timers/CityTimerManager.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/military/marches/Army.h"
#include "platform/app/ServerTime.h"

namespace veldrane {

std::string_view AllianceWarCityTimer::type() const {
    return CityTimerConstant::type::ALLIANCEWAR;
}

namespace {

struct Feeds {
    Connections connections;
    bool empireSeen = false;
};

// Empty while no empire exists. ShowTimer tests for that before comparing names, since an empty
// name would equal a war's empty attacker_empire.
std::string ownEmpireName() {
    const Ref<Empire> empire = Empire::current();
    return empire ? empire->getName() : std::string();
}

void syncWar(const Ref<AllianceWar>& war, bool shown) {
    CityTimerManager::SyncTimer(CityTimerManager::KindOf<AllianceWarCityTimer>(), war->war_key(),
                                shown ? Ref<Object>(war) : Ref<Object>());
}

} // namespace

// Starts from empty connections and a lowered flag, so a second run waits anew for the first
// empire notice. Only that first notice can refresh: the exchange raises the flag and returns its
// old value, which turns later ones away.
void AllianceWarCityTimer::Init() {
    Feeds& feeds = Runtime::get<Feeds>();
    feeds.connections.clear();
    feeds.empireSeen = false;
    feeds.connections += Empire::_addClassListener([] {
        Feeds& seen = Runtime::get<Feeds>();
        if (std::exchange(seen.empireSeen, true))
            return;
        if (Empire::current())
            Refresh();
    });
    // The joined rallies are found through the player's armies too, so an army of a war may bring its timer.
    feeds.connections += Army::_addListener([](const Army::Notice& notice) {
        if (Empire::current() && notice.record && notice.record->number("war_id"_k) > 0)
            Refresh();
    });
}

// Removal comes before the controller check, so no timers of this kind stay behind when there is
// no controller. Being in the joined list is the whole test here.
void AllianceWarCityTimer::Refresh() {
    CityTimerManager::RemoveTimer(kName);
    AllianceWarController* wars = AllianceWarController::Existing();
    if (!wars)
        return;
    for (const Ref<AllianceWar>& war : wars->getJoinedRallyList())
        syncWar(war, true);
}

std::optional<bool> AllianceWarCityTimer::ProcessNotification(const Notification& note) {
    if (!Empire::current())
        return std::nullopt;
    if (note.name == AllianceWar::kAllianceWarListGetNotification) {
        Refresh();
        return std::nullopt;
    }
    // The notices carry their war differently: under `war`, under `sender`, or only as a slot
    // whose war key is looked up in the controller. A war that cannot be found counts as handled.
    Ref<AllianceWar> war;
    if (note.name == AllianceWar::kAllianceWarBeganNotification ||
        note.name == AllianceWar::kAllianceWarEndedNotification)
        war = AllianceWar::GetWarFromZRObj(note.userInfo["war"_k]);
    else if (note.name == AllianceWar::kAllianceWarUpdateNotification)
        war = AllianceWar::GetWarFromZRObj(note.userInfo["sender"_k]);
    else if (note.name == AllianceWar::kAllianceWarSlotUpdateNotification) {
        const Ref<AllianceWarSlot> slot = AllianceWarSlot::GetWarSlotFromZRObj(note.userInfo["slot"_k]);
        if (slot && AllianceWarController::Existing())
            war = AllianceWarController::GetInstance().getWarById(slot->war_key());
    } else {
        log::error("unknown notification received: %s", note.name);
        return false;
    }
    if (!war)
        return true;
    // The old timer goes first in each case, so an ended war needs no further step.
    CityTimerManager::RemoveTimer(kName, war->war_key());
    if (note.name != AllianceWar::kAllianceWarEndedNotification)
        syncWar(war, ShowTimer(war.get()));
    return true;
}

// States are compared by their order. Finished (5), canceled (6) and busy (7) lie above returning
// (4) and show nothing. For a marching rally (2), its leader gets false, while a member with a
// slot or an army in it gets true.
bool AllianceWarCityTimer::ShowTimer(const AllianceWar* war) {
    if (!war || war->role() != AllianceWar::kAllianceWarRoleAttacker)
        return false;
    if (war->state() > AllianceWar::kAllianceWarStateReturning)
        return false;
    const std::string own = ownEmpireName();
    // Once the leader's rally marches, the leader's own march timer shows it.
    if (!own.empty() && war->attacker_empire() == own && war->state() > AllianceWar::kAllianceWarStateDelay)
        return false;
    if (war->hasSlotOfEmpireName(own))
        return true;
    // An army counts only if both ids match, as a war is identified by alliance and war id
    // together.
    for (const Ref<Army>& army : Army::GetAll())
        if (army->integer("war_id"_k) == war->war_id() && army->integer("alliance_id"_k) == war->getAllianceId())
            return true;
    return false;
}

Ref<AllianceWar> AllianceWarCityTimer::war() const {
    return data.as<AllianceWar>();
}

std::vector<DisplayText> AllianceWarCityTimer::getTimerTexts() const {
    const Ref<AllianceWar> rally = war();
    if (!rally)
        return {"timer_alliancewar_short"};
    // The group test comes first, so a group war of the super encamp type gets the group text.
    const std::string_view description = rally->isGroupWar()             ? "timer_alliancewar_group_short"
                                         : rally->isSuperEncampWarType() ? "timer_alliancewar_super_encamp_short"
                                                                         : "timer_alliancewar_short";
    if (rally->state() == AllianceWar::kAllianceWarStateRally)
        return {description, "alliancewar_march_timer_label"};
    if (rally->state() == AllianceWar::kAllianceWarStateDelay)
        return {description, "alliancewar_delayed_label"};
    return {description, DisplayText(rally->getStatusString())};
}

std::string AllianceWarCityTimer::getIcon() const {
    const Ref<AllianceWar> rally = war();
    return rally && rally->isGroupWar() ? "rally_megaalliance_icon.png" : "war_icon.png";
}

CityTimerBase::ButtonInfo AllianceWarCityTimer::getButtonInfo() const {
    return {.text = "timer_view_button", .style = "navigation"};
}

// Without a war no page opens, yet the promise is still fulfilled.
CityTimerBase::ClickResult AllianceWarCityTimer::clickHandler(const Ref<rml::Element>&) {
    if (const Ref<AllianceWar> rally = war())
        pushDocument("alliance_war.rml", {{"alliance_id", rally->getAllianceId()}, {"war_id", rally->war_id()}});
    return Promise<>::Fulfill();
}

// The base runs first, so the war's phase times are the ones that stand. Without a war, whatever
// the base set remains.
void AllianceWarCityTimer::update(const Ref<Object>& timed) {
    CityTimerBase::update(timed);
    if (const Ref<AllianceWar> rally = war()) {
        start_time = rally->timer_start();
        end_time = rally->timer_end();
    }
}

// The filter value is the time left at the moment of the call: an end_time of 1600 at server time
// 1000 gives 600.
std::optional<CityTimerBase::StoreParams> AllianceWarCityTimer::getStoreParams() const {
    return StoreParams{
        .title = "favorpopup_speedup_training",
        .favor_type = {std::string(FavorItem::kTypeSpeedUp), std::string(FavorItem::kTypeEmpireTroopsSpeedup)},
        .speedup_type = "Training",
        .filter_data = end_time - serverTime()};
}

} // namespace veldrane
