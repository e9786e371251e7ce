/*
 * Takes an item's use from the first check to the step that carries it out. A bought use must pass
 * the payment check and any other use the ownership check; then the item's type picks a step,
 * first from the primary table and then through the ordered rules of chooseHelper. The chosen step
 * gets a copy of the use with its toast text filled in, and sends a request or opens a popup.
 */
#include "game/items/catalogue/use/UseTables.h"

#include "base/Log.h"
#include "framework/core/containers/Collections.h"
#include "framework/engine/Localizator.h"
#include "framework/engine/audio/Sounds.h"
#include "framework/ui/widgets/Popup.h"
#include "game/app/PlayerContext.h"
#include "game/items/catalogue/costs/CostGate.h"
#include "game/items/catalogue/costs/ItemCosts.h"
#include "game/items/catalogue/definition/ItemSheets.h"
#include "game/items/catalogue/definition/ItemTypes.h"
#include "game/items/catalogue/use/FavorItemVariant.h"
#include "game/skills/SkillCategories.h"

namespace veldrane::UseSteps {

namespace {

/// An item that both stores sell is paid for in premium currency, as it is when bought alone.
bool isPaidInPremium(const FavorItem& item) {
    return item.isForStore(FavorItem::kFavorStore) || !item.isForAllianceStore();
}

// Only an item sold in the alliance store alone is checked against loyalty, which also needs an
// alliance. The cost checks are handed the error callback; the branch without an alliance fails
// the use itself.
bool canPay(const Use& use) {
    if (isPaidInPremium(use.item()))
        return use.isPaidInLoyalty() || CostGate::checkFavorCost(use.item(), use.data._onError);
    if (PlayerContext::hasAlliance())
        return CostGate::checkLoyaltyCost(use.item(), use.data._onError);
    Popup::LoadModal("alliance_detail_popup.rml");
    use.fail();
    return false;
}

// One item is enough here; the amount to use is settled later by the step.
bool isOwned(const Use& use) {
    if (use.item().getCount() >= 1)
        return true;
    showError("not_enough_items_title", "userinventorycontroller_not_enough_items");
    use.release();
    return false;
}

// Works on its own copy, so the use that dispatch holds keeps its toast text as it was.
Use withToast(Use use) {
    if (use.item().toastsOnUse() && !FavorItemVariant::NO_TOAST_ON_USED)
        use.toastText = ItemCosts::GetBoostDescFromCurrencyItem(use.item(), localize(use.item().toastText()));
    return use;
}

void useResource(const Use& use) {
    // The request goes out from the callback, with the count handed to it, which may be less than
    // the full one.
    UseMultipleConfirmModalIfNeeded(use, resourceCount(use), [use](double count) { RequestUseRssItem(use, count); });
}

/// The server finds the item from the skill type.
void sendUnlock(NetRequest request) {
    request.params.set("item_id"_k, {});
    send(queued(std::move(request)));
}

void useHeroUnlock(const Use& use) {
    sendUnlock(use.request("inventory", "use_ascended_level_item", use.params({"skill_type"})));
}

void useBeastUnlock(const Use& use) {
    sendUnlock(use.request("inventory", "use_ascended_level_item_for_beast", use.params({"skill_type", "beast_id"})));
}

void useVipPointTypeHelper(const Use& use) {
    if (!blockUseVipPoints(use))
        sendSliderAmount(use, use.request("inventory", "use_vip_points"), "vip_points");
}

void useMonsterRecruit(const Use& use) {
    // The popup carries the use's callback itself, so the use is released without waiting for the
    // player.
    FavorItemVariant::RequestUseMonsterRecruit(use);
    use.release();
}

void useBuffHelper(const Use& use) {
    send(withSound(use.request("inventory", "use_buff_item"), Sounds::buffBuy));
}

void useFavorItemActionHelper(const Use& use) {
    sendCurrencyCount(use, use.request("inventory", "use_favor_item_with_action", {{"item_uid", use.item().uid()}}),
                      "item_count");
}

/// Where several rules fit an item, the first wins.
Use::Step chooseHelper(const FavorItem& item) {
    const std::string& type = item.type();
    // A buff of a resource type is kept out here, so that it can still reach the buff rule further
    // down.
    if (!item.isBuff() && ItemTypes::IsRssUsableType(type))
        return useResource;
    if (collections::contains(HeroSkillCategory::unlock_item_types(), type))
        return useHeroUnlock;
    if (collections::contains(BeastSkillCategory::unlock_item_types(), type))
        return useBeastUnlock;
    if (ItemTypes::IsVipPointType(type))
        return useVipPointTypeHelper;
    if (type == FavorItem::kTypeMarchMonsterRecruit)
        return useMonsterRecruit;
    // These tables come before the buff rule, so a buff whose type has an entry in one of them
    // takes that step.
    for (const auto table : {UseTables::requestHelper, UseTables::chestHelper, UseTables::guardedHelper}) {
        if (const Use::Step helper = table(type))
            return helper;
    }
    if (item.isBuff())
        return useBuffHelper;
    if (FavorItemAction::Supports(type))
        return useFavorItemActionHelper;
    // May be empty too, which hasHelper reports as false and dispatch logs.
    return UseTables::finalHelper(type);
}

} // namespace

// Follows the same lookup as dispatch but runs no check and no step.
bool hasHelper(const FavorItem& item) {
    return UseTables::primaryHelper(item.type()) || chooseHelper(item);
}

void dispatch(const Use& use) {
    if (!(use.buy ? canPay(use) : isOwned(use)))
        return;
    // A primary step's use is released as soon as the step returns. A step from chooseHelper is
    // not released here, so it has to see to that itself, as useMonsterRecruit does.
    if (const Use::Step helper = UseTables::primaryHelper(use.item().type())) {
        helper(withToast(use));
        use.release();
    } else if (const Use::Step other = chooseHelper(use.item())) {
        other(withToast(use));
    } else {
        log::critical("No Type Match:%s", use.item().type());
        use.release();
    }
}

} // namespace veldrane::UseSteps
