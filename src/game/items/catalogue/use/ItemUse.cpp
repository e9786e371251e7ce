/*
 * Takes a use from the caller to the request, stopping at the first question or refusal that
 * applies. `requestUse` checks in a fixed order: shield block, buff conflict, the type's own
 * primary flow, purchase confirmation, and last a secondary flow or `dispatch`. `requestUseX`
 * skips those checks and sends a counted request, or hands the count to `dispatch` while sliders
 * are on. Each entry point starts with `Use::Begin`, which has already told the caller when it
 * returns nothing.
 */
#include "game/items/catalogue/use/ItemUse.h"

#include "framework/core/containers/Collections.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/engine/Localizator.h"
#include "framework/engine/audio/AudioEngine.h"
#include "framework/engine/audio/Sounds.h"
#include "game/city/City.h"
#include "game/city/buffs/Buff.h"
#include "game/city/buffs/CityBuff.h"
#include "game/city/buffs/EmpireBuff.h"
#include "game/items/catalogue/costs/CostGate.h"
#include "game/items/catalogue/definition/ItemTypes.h"
#include "game/items/catalogue/use/FavorItemVariant.h"
#include "game/items/catalogue/use/UseTables.h"

namespace veldrane::ItemUse {

namespace {

using namespace UseSteps;

/// The text key of what keeps the city from raising a peace shield; empty when nothing does.
std::string_view peaceShieldBlock(const FavorItem& item) {
    // Types outside `TruceItems` return before the city is touched, so the later lines run for
    // shields alone.
    if (!collections::contains(FavorItem::TruceItems, item.type()))
        return {};
    if (CityBuff::GetBuffInType(Buff::kTypeTriggeredBattleBuff))
        return "userinventorycontroller_city_battle_buff_activated";
    return City::current()->getCityBonus("no_truce") > 0 ? "piece_shield_blocked_desc" : "";
}

struct BuffConflict {
    /// The running buff that the new one would replace.
    const Buff* running = nullptr;
    // Collected over every running city buff in the stacks searched, so it can be true when
    // `running` itself is not permanent. Empire buffs do not set it.
    bool isPermanent = false;
};

// An item without a buff, or whose buff has a positive `maximum_uses`, conflicts with nothing. In
// each stack, empire buffs count only if no city buff runs there. With two occupied stacks the
// later one supplies `running`, while a permanent city buff in the first still leaves
// `isPermanent` true.
BuffConflict findConflict(const Buff* buff) {
    BuffConflict conflict;
    if (!buff || buff->maximum_uses() > 0)
        return conflict;
    for (const std::string& stack : buff->stack()) {
        if (const auto cityBuffs = CityBuff::GetBuffsByStack(stack); cityBuffs && !cityBuffs->empty()) {
            conflict.running = cityBuffs->back()->definition();
            for (const Ref<CityBuff>& running : *cityBuffs)
                conflict.isPermanent |= running->isPermanentBuff();
        } else if (const auto* empireBuffs = collections::lookup(EmpireBuff::all_buffs_by_stack(), stack);
                   empireBuffs && !empireBuffs->empty()) {
            conflict.running = empireBuffs->back()->definition();
        }
    }
    return conflict;
}

// `secondaryFlow` gives null for a type without one, and `dispatch` then takes its place.
void runSecondaryFlowOrDispatch(const Use& use) {
    const Use::Step flow = UseTables::secondaryFlow(use.item().type());
    (flow ? flow : dispatch)(use);
}

void confirmPurchase(const Use& use) {
    // Of the secondary flows only the select chest's follows a confirmation: its request is useless without a choice.
    const bool needsChoice = use.item().type() == FavorItem::kTypeSelectChest;
    CostGate::confirmPurchaseCosts(use.item(), use.later(needsChoice ? runSecondaryFlowOrDispatch : dispatch),
                                   use.data._onError);
}

// The listed `favor_type` picks the endpoint, not the type of the item itself; whatever is neither
// VIP points nor hero energy goes out as a speedup.
void sendAmount(const Use& use, double amount) {
    const std::string& listed = use.data.favor_type;
    NetRequest request;
    if (ItemTypes::IsVipPointType(listed)) {
        request = use.request("inventory", "use_vip_points");
    } else if (listed == FavorItem::kTypeHeroEnergy) {
        request = use.request("inventory", "use_hero_energy");
        // Starts over from `requestUseX` with the same data. The context in it is shared, so the
        // second pass can find the hero that was chosen meanwhile, and this first request is
        // dropped.
        const auto retry = [use, amount] { requestUseX(use.item().id(), amount, use.data); };
        if (!addChosenHero(request, "ChooseHeroForHeroEnergyFI", use, amount, retry))
            return;
    } else {
        request = use.request("speedup_inventory", "use_speedup_item",
                              use.params({"speedup_type", "speedup_target", "speedup_target_2"}));
    }
    request.params.set("amount"_k, amount);
    send(std::move(request));
}

} // namespace

void requestUse(int itemId, bool buy, UseData data) {
    const auto use = Use::Begin(itemId, buy, std::move(data));
    if (!use)
        return;
    const FavorItem& item = use->item();
    if (const std::string_view block = peaceShieldBlock(item); !block.empty()) {
        showError("piece_shield_blocked_title", block);
        return use->fail();
    }
    if (item.type() == FavorItem::kTypeLockHeroName)
        return dispatch(*use);

    // A permanent buff refuses the use outright, so it is tested before the offer to replace a
    // running one. An accepted replacement continues in `dispatch` and does not come back to the
    // flows below.
    const BuffConflict conflict = findConflict(item.getBuff());
    if (conflict.isPermanent) {
        showError("error_title", "already_have_permanent_buff_desc");
        use->releaseAndFail();
    } else if (conflict.running && !FavorItemVariant::NO_PROMPT_PRE_BOOST_REPLACE) {
        confirmReplacement(*use, conflict.running->buff_name(), item.getBuff()->buff_name());
    } else if (const Use::Step flow = UseTables::primaryFlow(item.type())) {
        flow(*use);
    } else if (buy && !use->isPaidInLoyalty() && CostGate::needsPurchaseConfirmation(item)) {
        confirmPurchase(*use);
    } else {
        runSecondaryFlowOrDispatch(*use);
    }
}

void requestUseX(int itemId, double amount, UseData data) {
    auto use = Use::Begin(itemId, false, std::move(data));
    if (!use)
        return;
    const bool isVipPoints = ItemTypes::IsVipPointType(use->data.favor_type);
    if (isVipPoints && blockUseVipPoints(*use))
        return;
    // With sliders on, these two types travel through `dispatch`, which gets the amount as
    // `use_count`; other types go on to `sendAmount` even then.
    if ((isVipPoints || use->data.favor_type == FavorItem::kTypeHeroEnergy) &&
        GameFeatureProvince::isActive("SliderFeature")) {
        use->data.use_count = amount;
        return dispatch(*use);
    }
    // Must precede `sendAmount`: the request's callback holds a copy of the use, and a text set
    // after that copy was made would not be shown.
    if (use->item().toastsOnUse()) {
        use->toastText.emplace("quantity_x_name",
                               Value{{"name", localize(use->item().toastText())}, {"quantity", amount}});
    }
    sendAmount(*use, amount);
}

void requestUseHelper(int itemId, bool buy, UseData data) {
    if (const auto use = Use::Begin(itemId, buy, std::move(data)))
        dispatch(*use);
}

bool hasUse(const FavorItem& item) {
    return UseTables::primaryFlow(item.type()) || UseTables::secondaryFlow(item.type()) || hasHelper(item);
}

void playItemUseSound(bool itemBought) {
    AudioEngine::GetInstance().playSound(itemBought ? Sounds::itemBuyUse : Sounds::itemUse);
}

} // namespace veldrane::ItemUse
