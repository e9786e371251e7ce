/*
 * Finds the hero summons on offer, counts those with a free draw ready, and starts recruiting.
 * GetActive joins the summons of running events with the default ones of a category, and the free
 * draw count is built on that list. The recruit methods make no request themselves: they open one
 * shared popup and tell it through its "action" parameter what to do, with the finishing callback
 * passed along as a script value. What a summon costs may be a currency or an item, so both cost
 * getters try the currency first.
 */
#include "game/military/heroes/roster/HeroSummon.h"

#include "base/Numbers.h"
#include "base/Sort.h"
#include "framework/ui/views/PageView.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "game/city/Empire.h"
#include "game/city/empire/ActionCount.h"
#include "game/events/GameEventSolo.h"
#include "game/items/EmpireInventory.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/currency/Currency.h"

#include <algorithm>
#include <limits>

namespace veldrane {

namespace {

// Wraps a copy of the callback, so it can outlive the caller; an empty callback becomes an empty
// Value rather than a function that would throw when called.
Value callbackValue(const HeroSummon::Callback& callback) {
    return callback ? Value::function([callback] { callback(); }) : Value();
}

void openRecruitPopup(Value params) {
    PageView::LoadPopup(HeroSummon::kRecruitPopup, std::move(params));
}

} // namespace

std::vector<const HeroSummon*> HeroSummon::GetActive(std::string_view category) {
    std::vector<const HeroSummon*> active;
    const Ref<Empire> empire = Empire::current();
    const std::optional<int> province = empire ? std::optional(empire->home_province_id()) : std::nullopt;
    for (const Ref<GameEventSolo>& event : GameEventSolo::GetRunningEvents(province)) {
        // The event's theme is the id of the summon it brings; an event without such a theme, or
        // whose theme matches no record, adds nothing.
        const std::optional<int> theme = event->getTheme(GameEventSolo::kThemeHeroSummon);
        const HeroSummon* summon = theme ? Get(*theme) : nullptr;
        if (summon && summon->type() == TYPE_EVENT && summon->category() == category)
            active.push_back(summon);
    }
    // Default summons need no event and follow the event ones, in record order; call Sort to put
    // premium ones first within each type.
    for (const HeroSummon* summon : GetAll()) {
        if (summon->type() == TYPE_DEFAULT && summon->category() == category)
            active.push_back(summon);
    }
    return active;
}

void HeroSummon::Sort(std::vector<const HeroSummon*>& heroSummons) {
    sortBy(heroSummons, [](const HeroSummon* summon) {
        // False sorts before true, so each test is written as "is not": an event premium summon
        // gives (false, false) and comes first, a default one that is not premium gives (true,
        // true) and comes last.
        return std::pair(summon->type() != TYPE_EVENT, summon->summonClass() != CLASS_PREMIUM);
    });
}

HeroSummon::FreeDraws HeroSummon::GetAvailableFreeActionCount(std::string_view category) {
    // The wait stays infinite unless some summon is exhausted or cooling down, so infinity means
    // that there is nothing to wait for.
    FreeDraws draws{.available = 0, .wait = std::numeric_limits<double>::infinity()};
    for (const HeroSummon* summon : GetActive(category)) {
        const ActionCount* action = summon->getFreeActionCount();
        if (!action)
            continue;
        const Ref<EmpireActionCount> counter = EmpireActionCount::Get(action->id());
        const double limit = action->getLimit();
        const bool unlimited = limit == ActionCount::kUnlimited;
        // Without a counter the full limit is still left. An unlimited action becomes infinity, so
        // that only a cooldown can hold it back.
        const double left =
            unlimited ? std::numeric_limits<double>::infinity() : (counter ? counter->getNumberOfActionsLeft() : limit);
        const bool cooling = counter && counter->getRemainingCooldown() > 0;
        if (cooling || left <= 0) {
            // An exhausted summon waits for the action's remaining duration even if it is cooling
            // down as well. In the other case cooling must be true, which guarantees that counter
            // is not null.
            const double wait = left <= 0 ? action->getRemainingDuration() : counter->getRemainingCooldown();
            draws.wait = std::min(draws.wait, wait);
            continue;
        }
        // Counts summons, not draws: one with three free draws left adds 1.
        ++draws.available;
    }
    return draws;
}

void HeroSummon::RecruitFake(int heroId, Callback onFinish) {
    openRecruitPopup({{"action", "recruitFake"}, {"hero_id", heroId}, {"on_finish", callbackValue(onFinish)}});
}

void HeroSummon::Recruit(int heroSummonId, Callback beforePush, Callback onFinish) {
    if (beforePush)
        beforePush();
    openRecruitPopup({{"action", "recruit"}, {"hero_summon_id", heroSummonId}, {"on_finish", callbackValue(onFinish)}});
}

void HeroSummon::RecruitFree(int heroSummonId, Callback beforePush, Callback onFinish) {
    if (beforePush)
        beforePush();
    openRecruitPopup(
        {{"action", "recruit_free"}, {"hero_summon_id", heroSummonId}, {"on_finish", callbackValue(onFinish)}});
}

void HeroSummon::RecruitAll(int heroSummonId, Callback beforePush, Callback onFinish, Callback onCancel) {
    const HeroSummon* summon = Get(heroSummonId);
    const double owned = summon ? summon->getCostOwned() : 0;
    // Only the figure shown in the question: owning 7 shows 7, and owning more than the maximum
    // shows the maximum. The popup gets just the summon's id, not this amount.
    const double amount = std::min<double>(owned, MAXIMUM_RECRUIT_ALL_PULL);
    CommonPopups::Warning({
        .title = "recruit_all_confirm_popup_title",
        .content = {"recruit_all_confirm_popup_body", {{"amount", comma_format(amount)}}},
        .cancel_title = "btn_no",
        .ok_title = "btn_yes",
        .image = summon ? summon->getCostIcon() : std::string(),
        .ok_func =
            [heroSummonId, beforePush, onFinish] {
                // Runs only after the player confirms, so cancelling leaves the caller's state
                // untouched by beforePush. The callbacks are captured by value because the answer
                // comes after RecruitAll has returned.
                if (beforePush)
                    beforePush();
                openRecruitPopup({{"action", "recruit_all"},
                                  {"hero_summon_id", heroSummonId},
                                  {"on_finish", callbackValue(onFinish)}});
            },
        .cancel_func = onCancel,
    });
}

std::string HeroSummon::getCostIcon() const {
    if (const IDisplayable* currency = Currency::GetByUID(cost()))
        return currency->image();
    if (const FavorItem* item = FavorItem::GetByUID(cost()))
        return item->getImage();
    return {};
}

// A cost that names neither a currency nor an item counts as 0 owned.
double HeroSummon::getCostOwned() const {
    if (const IDisplayable* currency = Currency::GetByUID(cost()))
        return currency->getCount();
    if (FavorItem::GetByUID(cost()))
        return EmpireInventory::CountItem(cost());
    return 0;
}

// Null means that the summon has no free draws, and the free draw count passes over it.
const ActionCount* HeroSummon::getFreeActionCount() const {
    const std::string uid = text("free_action_count"_k);
    return uid.empty() ? nullptr : ActionCount::GetByUID(uid);
}

} // namespace veldrane
