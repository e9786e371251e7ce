/*
 * Supplies the steps from which the flows and helpers of the item types are built. Some reshape a
 * request before `send`, some put a popup in the way and carry on from its button, and some test a
 * condition and end the use themselves. Popups and requests answer later, so their callbacks hold
 * copies of the use.
 */
#include "game/items/catalogue/use/Use.h"

#include "base/Numbers.h"
#include "base/Strings.h"
#include "framework/core/containers/Collections.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/engine/Localizator.h"
#include "framework/engine/audio/AudioEngine.h"
#include "framework/net/NetController.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "game/city/City.h"
#include "game/city/buffs/CityBuff.h"
#include "game/city/empire/SyncedUserVip.h"
#include "game/items/catalogue/definition/ItemTypes.h"
#include "game/items/catalogue/use/ChooseHeroFavorItemUtil.h"
#include "game/items/catalogue/use/FavorItemVariant.h"
#include "game/items/currency/CurrencyTarget.h"
#include "game/items/currency/LegacyCurrency.h"
#include "game/military/heroes/Hero.h"
#include "platform/rml/Document.h"

namespace veldrane::UseSteps {

namespace {

NetCallback reportTotal(const Use& use, std::string name, double total) {
    return [use, name = std::move(name), total](const Value& response) { use.succeedWithTotal(response, name, total); };
}

// `reasons` must not be empty. Only a captured hero and present reinforcements can be overridden,
// by `apply(true)` after a yes; if neither is among the reasons, the first one is shown and the
// truce is not applied. Given both, the question names both.
void answerTruceObstacles(const std::vector<std::string>& reasons, const std::function<void(bool)>& apply) {
    const bool capturedHero = collections::contains(reasons, "buff_captured_hero");
    const bool reinforcements = collections::contains(reasons, "buff_reinforcements_present");
    if (!capturedHero && !reinforcements) {
        CommonPopups::Ok({.title = "citytimer_march_sorry", .description = reasons.front()});
        return;
    }
    const char* question = !capturedHero    ? "truce_return_reinforcements"
                           : reinforcements ? "truce_return_both"
                                            : "truce_return_captured_hero";
    CommonPopups::Confirm({.title = CommonPopups::kNoticeTitle,
                           .content = question,
                           .cancel_title = "btn_no",
                           .ok_title = "btn_yes",
                           .ok_func = [apply] { apply(true); }});
}

// Empty when the points may be used. The missing feature or VIP record is ruled out first because
// the later checks read that record, and the top level before a next one is looked up. At level 4
// the refusal names level 5 and the item type it needs.
std::optional<DisplayText> vipPointsObstacle(const FavorItem& item) {
    const auto vip = SyncedUserVip::current();
    if (!GameFeatureProvince::isActive("LegacyVipFeature") || !vip)
        return "err_feature_not_enabled";
    if (vip->isMaxLevel())
        return "vip_already_max";
    if (item.type() == SyncedUserVip::GetNextVipPointItemType())
        return {};
    const VipLevel* next = VipLevel::Get(vip->vip_level() + 1);
    const StaticData* needed = SyncedUserVip::GetNextVipPointType();
    return DisplayText("bad_vip_point_type", {{"level", next ? next->level() : 0},
                                              {"needed_type", needed ? localize(needed->getName()) : ""}});
}

} // namespace

void send(NetRequest request) {
    NetController::GetInstance().netRequest(std::move(request));
}

NetRequest queued(NetRequest request) {
    request._noqueue = false;
    return request;
}

NetRequest withoutBuy(NetRequest request) {
    request.params.set("buy"_k, {});
    return request;
}

// Wraps the callback that the request has now, so it belongs after any change of callback; one
// assigned later would drop the sound.
NetRequest withSound(NetRequest request, SoundEntry sound) {
    request.callback = [sound, report = std::move(request.callback)](const Value& response) {
        AudioEngine::GetInstance().playSound(sound);
        report(response);
    };
    return request;
}

// Replaces the error handler that `Use::request` installed, so `_onError` is not called for a
// server error.
NetRequest unreported(NetRequest request, const Use& use) {
    request._onError = [use](const NetError&) { use.release(); };
    return request;
}

void showError(DisplayText title, DisplayText description) {
    CommonPopups::Error({.title = std::move(title), .description = std::move(description)});
}

void stopWithNotice(const Use& use, std::string_view description) {
    showNotice(description);
    use.release();
}

void handOver(const Use& use, std::string_view page, const Value& params) {
    pushDocument(page, params);
    use.release();
}

void showNotice(DisplayText description) {
    showError(CommonPopups::kNoticeTitle, std::move(description));
}

void showMessage(DisplayText title, DisplayText description, std::function<void()> onButton) {
    CommonPopups::Message({.title = std::move(title),
                           .description = std::move(description),
                           .buttons = {{.text = "btn_ok", .callback = std::move(onButton)}}});
}

void confirmReplacement(const Use& use, const std::string& currentName, const std::string& newName) {
    const Value names = {{"current_buff", localize(currentName)}, {"new_buff", localize(newName)}};
    const auto popup = CommonPopups::Confirm({.title = "replace_buff_title",
                                              .content = {"buff_replace_warning", names},
                                              .cancel_title = "popup_cancel",
                                              .ok_title = "replace_btn_text",
                                              .ok_func = use.later(dispatch),
                                              .cancel_func = use.data._onError});
    // Without a popup neither button can ever answer, so the caller is told at once.
    if (!popup)
        use.fail();
}

// Starts from 0, which is also the result without a city or when no bonus is positive.
double CalculateNamedBonus(std::span<const std::string_view> bonusUids) {
    double largest = 0;
    const Ref<City> city = City::current();
    for (const std::string_view uid : bonusUids)
        largest = city ? std::max(largest, city->getHeroBonus(uid)) : largest;
    return largest;
}

// A slider's count takes precedence over the bonus. A bonus of 5 with 3 items owned gives 3, a
// bonus of 0 gives 1, and buying gives 1.
double resourceCount(const Use& use) {
    const auto chosen = use.sliderCount();
    const double wanted = chosen ? *chosen : CalculateNamedBonus(FavorItem::ResourceOpenMultipleNamedBonuses);
    return clamp(wanted, 1, use.available());
}

void RequestUseRssItem(const Use& use, double count) {
    const FavorItem& item = use.item();
    // Without a city of its own the request names none, and the server refuses it.
    const Ref<City> city = City::current();
    // A `city_id` in the context goes before the current city.
    const int cityId = use.param("city_id") ? use.param("city_id").integer() : city ? city->id() : 0;
    NetRequest request =
        use.request("inventory", "use_resource_item_validate_bonus", {{"item_count", count}, {"city_id", cityId}});
    // A single item keeps the ordinary report with its toast. Three items with an adjusted value
    // of 1000 are reported as 3000.
    if (count > 1) {
        request.callback = reportTotal(use, localize(ItemTypes::GetResourceNameKey(&item)),
                                       count * CurrencyTarget::GetAdjustedValueFromItem(item));
    }
    // Repeats the whole step with the same count once a hero is chosen, building a new request;
    // the one at hand is not sent.
    const auto retry = [use, count] { RequestUseRssItem(use, count); };
    if (item.type() != FavorItem::kTypeXp || addChosenHero(request, "ChooseHeroForXpFI", use, count, retry))
        send(std::move(request));
}

void UseMultipleConfirmModalIfNeeded(const Use& use, double count, std::function<void(double)> useCount) {
    if (count > 1)
        FavorItemVariant::LoadUseMultipleConfirmModal(use, count, std::move(useCount));
    else
        useCount(1);
}

// Without a slider's count one item is sent, with no question and with the request's own callback.
void sendSliderAmount(const Use& use, NetRequest request, std::string_view totalNameKey) {
    const auto chosen = use.sliderCount();
    if (chosen)
        request.callback = reportTotal(use, localize(totalNameKey), *chosen * use.item().value());
    UseMultipleConfirmModalIfNeeded(use, chosen.value_or(1), [request](double count) mutable {
        request.params.set("amount"_k, count);
        send(request);
    });
}

// Reads `count()`, so `use_count` applies whether or not sliders are on. The report is built only
// after the player's answer: 4 items worth 50 each are reported as 200, while a choice of 1 keeps
// the ordinary report.
void sendCurrencyCount(const Use& use, NetRequest request, std::string countKey) {
    UseMultipleConfirmModalIfNeeded(use, use.count(), [use, request, countKey](double count) mutable {
        if (count > 1) {
            const StaticData* currency = LegacyCurrency::GetByFavorItemType(use.item().type());
            // A type without a currency of its own is reported under the item's name.
            const StaticData& named = currency ? *currency : use.item();
            request.callback = reportTotal(use, localize(named.getName()), count * use.item().value());
        }
        request.params.set(countKey, count);
        send(request);
    });
}

// The button is released as soon as an answer or a failure arrives, before `apply` runs or a
// question is shown. No reasons means the truce is applied unforced.
void ValidateAndApplyTruce(const Use& use, std::function<void(bool force)> apply) {
    const auto onAnswer = [use, apply](const std::vector<std::string>& reasons) {
        use.release();
        if (reasons.empty())
            apply(false);
        else
            answerTruceObstacles(reasons, apply);
    };
    CityBuff::meetTruceRequirements(onAnswer, use.later([](const Use& failed) { failed.release(); }));
}

bool blockUseVipPoints(const Use& use) {
    const auto obstacle = vipPointsObstacle(use.item());
    if (obstacle) {
        showNotice(*obstacle);
        use.releaseAndFail();
    }
    return obstacle.has_value();
}

// With the feature off the request passes unchanged and the result is true. On false the caller
// must drop the request, since `retry` is what resumes the use.
bool addChosenHero(NetRequest& request, Key feature, const Use& use, double count, std::function<void()> retry) {
    if (!GameFeatureProvince::isActive(feature))
        return true;
    const Ref<Hero> hero = ChooseHeroFavorItemUtil::ValidateItemAndData(use.item(), count, use.data, std::move(retry));
    if (hero)
        request.params.set("hero_id"_k, hero->id());
    return bool(hero);
}

} // namespace veldrane::UseSteps
