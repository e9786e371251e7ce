/*
 * Opens chests, treasures and crafted items by sending inventory requests and showing the rewards
 * that come back. chestHelper picks the step by item type. The treasure step sends dungeon items
 * their own way and passes the rest to the chest step, which first checks the bag and then
 * branches into select chest, gift or plain opening. The request callbacks hold their own copy of
 * the Use, so an answer that comes later still reports to the use that started it.
 */
#include "game/items/catalogue/use/UseTables.h"

#include "framework/core/containers/Collections.h"
#include "framework/core/hooks/TutorialHooks.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/engine/audio/Sounds.h"
#include "framework/ui/views/PageView.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "framework/ui/widgets/Popup.h"
#include "game/app/PlayerContext.h"
#include "game/city/Empire.h"
#include "game/city/empire/EmpireTarget.h"
#include "game/crafting/CraftDefinitions.h"
#include "game/items/catalogue/use/FavorItemVariant.h"

#include <algorithm>

namespace veldrane {

namespace {

using namespace UseSteps;

/// Offers a bigger bag when the gear would not fit.
bool hasGearSlots(const Use& use, double needed) {
    // Needing nothing passes without asking the empire. Needing 3 slots with 2 free opens the bag
    // offer and fails the use, so a caller that gets false just returns and must not report again.
    if (needed <= 0 || needed <= static_cast<double>(Empire::current()->getFreeInventorySlots().size()))
        return true;
    PageView::LoadModal("single_item_popup", {{"item_id", FavorItem::kEquipmentBag}});
    use.fail();
    return false;
}

// Counts the content entries whose key is a recipe; the other half of the entry is not read. A
// select chest gives one chosen item, so it needs 1 slot or none.
double gearPerChest(const Use& use) {
    if (use.item().type() == FavorItem::kTypeSelectChest)
        return CraftRecipe::GetByUID(use.param("selected_item").text()) ? 1 : 0;
    const auto isRecipe = [](const auto& entry) { return CraftRecipe::GetByUID(entry.first) != nullptr; };
    return static_cast<double>(std::ranges::count_if(use.item().contents(), isRecipe));
}

Value openingParams(const Use& use) {
    return {{"total_count", use.count()}, {"opener_id", use.param("opener_id").integer()}};
}

// The rewards go into the second argument and the first stays empty, while openRandomChest does
// the reverse with the whole answer. The item id comes from the answer and may be absent.
void showRewards(const Value& response, const Value& rewards) {
    FavorItemVariant::ShowPopupOnChestOpened({}, rewards, response["item_id"_k].optionalInteger());
}

void openSelectChest(const Use& use) {
    NetRequest request = use.request("inventory", "use_selected_treasures_item",
                                     {{"total_count", use.count()}, {"selected_item", use.param("selected_item")}});
    request.callback = [use](const Value& response) {
        use.succeed(response);
        // Success is reported for every answer that arrives here, but the popup depends on what
        // the answer holds.
        if (FavorItemVariant::ShouldShowSelectChestOpenedPopup(response))
            showRewards(response, response["rewards"_k]);
    };
    send(withSound(std::move(request), Sounds::itemChest));
}

void chooseGiftRecipient(const Use& use) {
    // No gift request is sent from here. The recipient page gets the item, the count and both
    // handlers, and its callback passes its first argument on as the result of the use.
    if (PlayerContext::hasAlliance()) {
        PageView::Push("select_giftable_treasure_recipient", "giftable_treasure_recipients",
                       {{"item_id", use.item().id()},
                        {"use_count", use.count()},
                        {"callback", Value::function([use](Arguments given) { use.succeed(given[0]); })},
                        {"_onError", use.data._onError.toValue()}});
    } else {
        Popup::LoadModal("alliance_detail_popup.rml");
    }
    // Released on both paths, without waiting for the page to report back.
    use.release();
}

void giveChest(const Use& use) {
    if (GameFeatureProvince::isActive("GiftingSystemV2Feature"))
        return chooseGiftRecipient(use);
    // Without the newer gifting feature the gift goes to one fixed kind of target, which must have
    // been set beforehand; otherwise the player gets a notice and nothing is sent.
    if (!EmpireTarget::HasTarget(EmpireTarget::VALENTINE_TARGET)) {
        CommonPopups::Ok(
            {.title = "gift_target_required_popup_title", .description = "gift_target_required_popup_desc"});
        return use.release();
    }
    NetRequest request = use.request("giftable_inventory", "use_giftable_treasures_item",
                                     {{"total_count", use.count()}, {"type", EmpireTarget::VALENTINE_TARGET}});
    request.callback = [use](const Value& response) {
        use.data.callback(response);
        CommonPopups::Ok({.title = "send_gift_popup_title", .description = "send_gift_popup_desc"});
    };
    send(withSound(withoutBuy(std::move(request)), Sounds::itemChest));
}

void showTreasure(const Value& response) {
    // During the tutorial a single opened chest shows no rewards, and two or more show the plain
    // list. Outside it one chest is enough, and reward_results takes over as soon as it differs
    // from rewards.
    const double opened = response["total_count"_k].number();
    const Value rewards = response["rewards"_k];
    const Value results = response["reward_results"_k];
    if (TutorialHooks::GetInstance().isActive()) {
        if (opened > 1)
            showRewards(response, rewards);
    } else if (opened >= 1) {
        showRewards(response, deepEqual(rewards, results) ? rewards : results);
    }
}

void openTreasure(const Use& use) {
    NetRequest request = use.request("inventory", "use_treasures_item", openingParams(use));
    request.callback = [use](const Value& response) {
        use.succeed(response);
        showTreasure(response);
    };
    send(withSound(std::move(request), Sounds::itemChest));
}

void useTreasureChestTypeHelper(const Use& use) {
    // The check covers the whole batch before anything is sent: two recipes in a chest opened 3
    // times need 6 free slots.
    if (!hasGearSlots(use, gearPerChest(use) * use.count()))
        return;
    // Select chest is tested before giftable, so a chest that is both gets opened rather than
    // given away. Plain opening is the one branch that passes through the cost lock.
    if (use.item().type() == FavorItem::kTypeSelectChest)
        openSelectChest(use);
    else if (use.item().isGiftable())
        giveChest(use);
    else
        RequestUseCostLocked(use, use.later(openTreasure));
}

void useTreasureHelper(const Use& use) {
    // Dungeon consumables and potions are told apart by subtype, skip the bag check and use a
    // request of their own, whose answer is dropped in favour of an empty result.
    const std::string subType = use.item().subType();
    if (!collections::contains(FavorItem::DungeonConsumableTypes, subType) &&
        !collections::contains(FavorItem::DungeonPotionSubTypes, subType))
        return useTreasureChestTypeHelper(use);
    NetRequest request = use.request("inventory", "use_dungeon_consumable_treasure");
    request.callback = [use](const Value&) { use.succeed({}); };
    send(withSound(std::move(request), Sounds::itemChest));
}

void openRandomChest(const Use& use) {
    NetRequest request = use.request("inventory", "use_random_chest", openingParams(use));
    request.callback = [use](const Value& response) {
        use.succeed(response);
        FavorItemVariant::ShowPopupOnChestOpened(response, {}, use.item().id());
    };
    send(std::move(request));
}

void useRandomChestHelper(const Use& use) {
    RequestUseCostLocked(use, use.later(openRandomChest));
}

void useCraftedItemsHelper(const Use& use) {
    // Every content entry counts as one piece here, with no recipe test, so four entries need four
    // free slots.
    if (hasGearSlots(use, static_cast<double>(use.item().contents().size())))
        send(withSound(use.request("craft_inventory", "use_crafteditems_item"), Sounds::itemChest));
}

constexpr UseTables::Entry kHelpers[] = {
    {FavorItem::kTypeTreasures, useTreasureHelper},
    {FavorItem::kTypeSelectChest, useTreasureChestTypeHelper},
    {FavorItem::kTypeRandomChest, useRandomChestHelper},
    {FavorItem::kTypeCraftedItems, useCraftedItemsHelper},
};

} // namespace

Use::Step UseTables::chestHelper(std::string_view type) {
    return find(kHelpers, Table::ChestHelper, type);
}

} // namespace veldrane
