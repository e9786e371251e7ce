/*
 * Stateless helpers for the alliance cave: they build stage keys, read condition and ability
 * definitions, and ask the player to pay for a run. The payment has the longest path:
 * PromptUserForRunCosts resolves the cost to an item and opens a popup, and the popup's use
 * callback passes ThresholdMemberCount before it calls enter.
 */
#include "game/modes/caves/alliance/APCUtils.h"

#include "framework/data/GameFeatureProvince.h"
#include "framework/data/Watcher.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/documents/UIDocument.h"
#include "framework/ui/documents/scripts/ScriptFunction.h"
#include "framework/ui/views/PageView.h"
#include "framework/ui/widgets/Popup.h"
#include "game/diagnostics/BIClientController.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/modes/caves/alliance/AlliancePrizeCaveDef.h"
#include "game/modes/caves/alliance/AlliancePrizeCaveSheets.h"
#include "game/store/FavorView.h"
#include "game/store/PromotionController.h"

namespace veldrane::APCUtils {

// Slot 3 gives "monster_3". The round playback finds its stage objects by these keys, so a change
// of prefix has to reach whatever stores the objects.
std::string GenerateMonsterKey(const Value& slot) {
    return "monster_" + slot.toString();
}

std::string GenerateHeroKey(const Value& userId) {
    return "hero_" + userId.toString();
}

// The ids become text keys, so 4, 7 and 4 again give a set of two, "4" and "7".
Ref<Watcher> FormatConditionIds(const Value& conditionIds) {
    auto conditions = make<Watcher>();
    for (const Value& id : conditionIds.items()) {
        const std::string key = id.toString();
        conditions->set(Key(key), true);
    }
    return conditions;
}

std::string GetConditionIcon(int conditionId) {
    const AlliancePrizeCaveConditionDef* condition = AlliancePrizeCaveConditionDef::Get(conditionId);
    return condition ? condition->icon() : std::string();
}

// The limit itself is already full: 19 members pass, 20 get the popup and false.
bool ThresholdMemberCount(int memberCount) {
    if (memberCount < kMemberLimit)
        return true;
    Popup::LoadModal("error_popup.rml",
                     {{"title", "error_title"}, {"translated_desc", localize("apc_cave_full_subscribed")}});
    return false;
}

void PromptUserForRunCosts(int caveId, bool caveLocked, const Value& caveHeroId, int runNumber, int memberCount,
                           EnterFunction enter) {
    const AlliancePrizeCaveDef* cave = AlliancePrizeCaveDef::Get(caveId);
    const AlliancePrizeCaveDef::RunCost cost = cave ? cave->getCaveRunCost() : AlliancePrizeCaveDef::RunCost();
    const FavorItem* item = cost.uid ? FavorItem::GetByUID(*cost.uid) : nullptr;
    // An unknown cave, a cave without a cost and a cost whose uid is no known item all end here.
    // enter is not called then, so a caller has to handle a free run itself.
    if (!item)
        return;
    // The callbacks run after this function has returned, so they hold copies of the uid and the
    // arguments.
    const std::string uid = *cost.uid;
    // The prompt is closed before the member check, so the error for a full cave does not open on
    // top of it. The count checked is the one from when the prompt was opened.
    const auto use = [=, enter = std::move(enter)](const Value& popup) {
        if (const Ref<UIDocument> document = popup.as<UIDocument>())
            document->Close();
        if (ThresholdMemberCount(memberCount) && enter)
            enter(caveId, caveLocked, caveHeroId, runNumber, memberCount, true);
    };
    // With the store search feature active the player sees the sales for this item; otherwise a
    // contextual sale is opened under a page name that ends in the item's uid.
    const auto getMore = [uid] {
        if (FavorItem::GetByUID(uid) && GameFeatureProvince::isActive("StoreFrontSearchFeature"))
            PromotionController::ShowSalesByUid(uid, BIClientController::kReferrerNotEnoughItem);
        else
            PromotionController::showContextualSale(std::string(FavorView::PAGE_GET_ITEM_BASE) + uid,
                                                    BIClientController::kReferrerNotEnoughItem);
    };
    PageView::LoadModal("single_item_popup",
                        {{"item_id", uid},
                         {"title", localize("apc_enter_cave_popup_title")},
                         {"description", localize("apc_enter_cave_popup_description",
                                                  {{"amount", cost.amount}, {"key_name", localize(item->getName())}})},
                         {"use_button_text", localize("apc_enter_cave_popup_use")},
                         {"use_custom_gold_btn", true},
                         {"only_replace_buy_btn", true},
                         {"gold_btn_label", localize("apc_enter_cave_popup_get_more")},
                         {"custom_use_callback", scriptValue(use)},
                         {"gold_btn_callback", scriptValue(getMore)}});
}

// An id without a definition gives false, here and in IsBasicAttackAbility, so false does not
// prove that the ability exists.
bool IsItemAbility(int abilityId) {
    const AlliancePrizeCaveAbilityDef* ability = AlliancePrizeCaveAbilityDef::Get(abilityId);
    return ability && ability->is_item();
}

bool IsBasicAttackAbility(int abilityId) {
    const AlliancePrizeCaveAbilityDef* ability = AlliancePrizeCaveAbilityDef::Get(abilityId);
    return ability && ability->is_basic_attack();
}

} // namespace veldrane::APCUtils
