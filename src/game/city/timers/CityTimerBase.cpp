/*
 * Gives the timer bar's entries their shared behaviour: times taken from a job's record, a button
 * that opens the list of speed-up items, and a request for alliance help that takes the button's
 * place while help is possible. An entry's texts, icon and tier are fixed in init(), while
 * update() supplies the job and its times. In the helpable class one flag, help_req_sent, moves
 * the button from help to speed-ups, and notifications keep it in step with requests made or
 * failed elsewhere.
 */
#include "game/city/timers/CityTimerBase.h"

#include "base/Log.h"
#include "game/alliance/AllianceUtils.h"
#include "game/app/GameUtils.h"
#include "game/items/catalogue/definition/ItemSheets.h"
#include "game/military/heroes/EmpireHeroSlot.h"
#include "game/military/heroes/Hero.h"
#include "platform/app/ServerTime.h"

namespace veldrane {

// The speed-up type and the help entry are left out when unset, while the other keys are always
// written. A help type of 2 becomes an entry with can_help true and type 2.
Value CityTimerBase::StoreParams::toValue() const {
    Value types = Value::list();
    for (const std::string& itemType : favor_type)
        types.push(itemType);

    Value params{{"title", title},
                 {"favor_type", types},
                 {"speedup_target", speedup_target},
                 {"speedup_target_2", speedup_target_2},
                 {"filter_data", filter_data},
                 {"research_type", research_type},
                 {"army_key", army_key}};
    if (!speedup_type.empty())
        params.set("speedup_type"_k, speedup_type);
    if (can_help)
        params.set("can_help"_k, {{"can_help", true}, {"type", *can_help}});
    return params;
}

CityTimerBase::CityTimerBase(std::string timerKey, Ref<Object> timed)
    : key(std::move(timerKey)), data(std::move(timed)) {}

CityTimerBase::~CityTimerBase() = default;

// This work cannot move into the constructor: the getters are virtual, and a call from there would
// not reach the derived kind's versions.
void CityTimerBase::init() {
    timer_texts = getTimerTexts();
    icon = getIcon();
    if (const auto tier = getMaxSpeedupTier())
        tier_data = ItemTierData::GetByUID(*tier);
}

bool CityTimerBase::CanSync(const Object& job) {
    // A job whose end equals the present server time already counts as over.
    return job.getField("ends"_k).number() > serverTime();
}

CityTimerBase::ButtonInfo CityTimerBase::getButtonInfo() const {
    // The tier's own style applies if the kind names a tier, its data exists and its feature is
    // on; otherwise the button has the plain style.
    const bool isTiered = tier_data && tier_data->isFeatureEnabled();
    return {.icon = "speedup_icon_flat.png", .style = isTiered ? tier_data->btnClass() : "navigation"};
}

CityTimerBase::ClickResult CityTimerBase::clickHandler(const Ref<rml::Element>&) {
    const auto params = getStoreParams();
    if (!params) {
        log::error("no store params given, not opening store");
        return std::nullopt;
    }
    loadStorePopup(params->toValue());
    // Already fulfilled, since opening the list leaves no outcome to wait for; without params
    // there is no promise at all.
    return Promise<>::Fulfill();
}

// The constructor stores the job but not its times, so both stay 0 until this has run.
void CityTimerBase::update(const Ref<Object>& timed) {
    data = timed;
    start_time = timed->getField("starts"_k).number();
    end_time = timed->getField("ends"_k).number();
}

std::optional<CityTimerBase::StoreParams> CityTimerBase::getStoreParams() const {
    log::error("CityTimerBase.member.getStoreParams needs to be overridden");
    return std::nullopt;
}

void CityTimerBase::cancel() {
    log::error("CityTimerBase.member.cancel needs to be overridden");
}

std::vector<Ref<Hero>> CityTimerBase::getSlottedHeroes() {
    return slotted_heroes.value_or(std::vector<Ref<Hero>>());
}

std::vector<Ref<Hero>> SyncedDataCityTimerBase::getSlottedHeroes() {
    // Looked up at the first call and kept from then on; the lookup needs a job in data.
    if (!slotted_heroes)
        slotted_heroes = EmpireHeroSlot::GetAllSlottedHeroesForAction(*data);
    return *slotted_heroes;
}

HelpableCityTimerBase::HelpableCityTimerBase(std::string timerKey, Ref<Object> timed, int helpType, int helpItemId)
    : SyncedDataCityTimerBase(std::move(timerKey), std::move(timed)), help_type(helpType), help_item_id(helpItemId) {
    auto& notifications = ZRNotificationCenter::GetInstance();
    // The help type is part of this notification's name, for example "alliancehelp_req_sent3" for
    // type 3, while the failure notice has one name for all types. The handlers use this object,
    // so destroy() drops the observers.
    _observers += notifications.addObserver("alliancehelp_req_sent" + std::to_string(helpType),
                                            [this](const Notification& note) { finishHelpReq(note); });
    _observers += notifications.addObserver(AllianceUtils::kHelpRequestFailedNotification,
                                            [this](const Notification& note) { finishFailedHelpReq(note); });
}

void HelpableCityTimerBase::destroy() {
    _observers.clear();
    // A job that has ended takes its help with it, so that the slot may ask again for its next job.
    const double ends = data ? data->getField("ends"_k).number() : 0;
    // A timer removed while its job still runs keeps the mark, so help already asked for is not
    // offered again. With no job the end counts as 0, and the mark is cleared.
    if (ends <= serverTime())
        AllianceUtils::clearHelpMark(help_type, help_item_id);
}

bool HelpableCityTimerBase::canHelp() const {
    return !help_req_sent && AllianceUtils::canAllianceHelpTimer(help_type, help_item_id);
}

CityTimerBase::ButtonInfo HelpableCityTimerBase::getButtonInfo() const {
    if (!canHelp())
        return CityTimerBase::getButtonInfo();
    return {.text = AllianceUtils::canVipHelp() ? "timer_vip_help_button" : "timer_help_button", .style = "gold_btn"};
}

CityTimerBase::ClickResult HelpableCityTimerBase::clickHandler(const Ref<rml::Element>& v_button) {
    if (!canHelp())
        return CityTimerBase::clickHandler(v_button);
    // Set before the request goes out, so a quick second tap opens the speed-ups instead of asking
    // twice. A failure notice for this job sets it back.
    help_req_sent = true;
    AllianceUtils::requestAndUpdateHelpRML(v_button, help_type, help_item_id, false);
    return Promise<>::Fulfill();
}

void HelpableCityTimerBase::finishHelpReq(const Notification& note) {
    // The type needs no check here, as the observed name contains it. A note without an item id
    // gives an empty optional, which equals no id.
    if (note.userInfo["item_id"_k].optionalInteger() == help_item_id)
        help_req_sent = true;
}

void HelpableCityTimerBase::finishFailedHelpReq(const Notification& note) {
    // Slots and other item ids can coincide between help types, so under the shared failure name
    // both values must match before help is offered again.
    if (note.userInfo["item_id"_k].optionalInteger() == help_item_id &&
        note.userInfo["help_type"_k].optionalInteger() == help_type)
        help_req_sent = false;
}

void NotifSyncedCityTimerBase::ProcessNotification(const Notification&) {
    log::error("NotifSyncedCityTimerBase.class.ProcessNotification be overridden");
}

} // namespace veldrane
