/*
 * Decides whether an item is offered with a slider, a chest opener or a button that opens all
 * chests, and carries out the last of these. The checks weigh the item's category and type against
 * active features, city bonuses and VIP benefits. Opening all goes from the page button through a
 * confirmation to a batch of requests, whose responses are merged into one reward popup. A bulk
 * update is requested before the batch and has to be received on every way out.
 */
#include "game/items/catalogue/display/ChestOpening.h"

#include "framework/core/containers/Collections.h"
#include "framework/core/requests/BatchRequest.h"
#include "framework/core/requests/BulkUpdate.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/data/SheetConstants.h"
#include "framework/ui/documents/Subtree.h"
#include "framework/ui/views/PageView.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "framework/ui/widgets/Popup.h"
#include "game/city/City.h"
#include "game/city/empire/SyncedUserVip.h"
#include "game/crafting/CraftDefinitions.h"
#include "game/items/catalogue/definition/ItemTypes.h"

#include <algorithm>

namespace veldrane {

namespace {

bool slidersAreOn() {
    return GameFeatureProvince::isActive("SliderFeature");
}

bool treasureHasSlider(const FavorItem& item) {
    if (item.type() == FavorItem::kTypeSelectChest)
        return City::current()->getCityBonus("unlock_pyo_slider_feature") > 0;
    // A treasure whose contents include a craft recipe gets no slider.
    if (item.type() == FavorItem::kTypeTreasures)
        return std::ranges::none_of(item.contents(),
                                    [](const auto& entry) { return CraftRecipe::GetByUID(entry.first); });
    return item.type() != FavorItem::kTypeCraftedItems;
}

bool generalItemHasSlider(const FavorItem& item) {
    constexpr std::array types = {FavorItem::kTypeMarchMonsterXP, FavorItem::kTypePersistentSkillPoint,
                                  FavorItem::kTypeHeroSkillPoint, FavorItem::kTypeBeastSkillPoint};
    return ItemTypes::IsVipPointType(item.type()) || collections::contains(types, item.type()) ||
           (item.type() == FavorItem::kTypeXp && item.duration() == 0);
}

bool categoryOffersSlider(const FavorItem& item, bool speedupUsable) {
    const std::string& category = item.category();
    // These currencies follow their own feature, so they are settled before the general switch:
    // they can have a slider while "SliderFeature" is off.
    if (category == FavorItem::kCategoryResources && ItemTypes::IsPrizeCaveCurrencyItem(item))
        return GameFeatureProvince::isActive("UsePrizeCaveResourcesSlider");
    if (!slidersAreOn())
        return false;
    if (category == FavorItem::kCategoryTreasures)
        return treasureHasSlider(item);
    if (category == FavorItem::kCategoryResources)
        return item.duration().value_or(0) <= 0;
    // `speedupUsable` matters for this category only.
    if (category == FavorItem::kCategorySpeedUp)
        return speedupUsable && SheetConstants::GetNumber("MISC", "MULTIPLE_SPEEDUP") > 0;
    if (category == FavorItem::kCategoryGeneral)
        return generalItemHasSlider(item);
    return category == FavorItem::kCategoryCombat && item.type() == FavorItem::kTypeHeroEnergy;
}

bool areSeveralChests(std::string_view listedUnder, int itemId, double count) {
    const FavorItem* item = FavorItem::Get(itemId);
    // Both the list and the item must be of the treasures category, so a chest shown under another
    // heading doesn't count, nor does a single one.
    return item && count >= 2 && listedUnder == FavorItem::kCategoryTreasures && item->category() == listedUnder &&
           (item->type() == FavorItem::kTypeRandomChest || item->subType() == FavorItem::kSubTypeOpenMultiple);
}

double vipBenefit(std::string_view name) {
    const auto vip = SyncedUserVip::current();
    // No VIP data, an inactive VIP and an unknown level all give 0, which the callers read as no
    // benefit.
    if (!vip || !SyncedUserVip::isActive() || !VipLevel::Get(vip->vip_level()))
        return 0;
    // The map is kept in a local because `value` points into it.
    const CountMap benefits = vip->getBenefits();
    const double* value = collections::lookup(benefits, name);
    return value ? *value : 0;
}

void showAllRewards(const std::vector<Value>& responses, bool success, const Value&) {
    CountMap rewards;
    for (const Value& response : responses)
        Counts::accumulate(rewards, Counts::fromValue(response["rewards"_k]));
    double total = 0;
    for (const auto& [uid, amount] : rewards)
        total += amount;
    // With nothing won there is no popup, but the bulk update below is still received.
    if (total > 0) {
        const Value summary = {{"rewards", Counts::toValue(rewards)}, {"total_count", total}};
        Popup::LoadModal("random_chest_popup.rml", {{"resp", summary}, {"skip_shuffle", true}});
    }
    // The rounds before an error have opened chests all the same.
    BulkUpdateUtils::receiveBulkUpdate(success || !responses.empty());
}

void startOpeningAll() {
    // Comes before the batch, so that the update is already requested when `showAllRewards`
    // receives it.
    BulkUpdateUtils::requestBulkUpdate();
    // A batch that doesn't start is answered here with false, so that the request above isn't left
    // open.
    if (!BatchRequest::Start(
            {.controller = "inventory", .action = "use_all_random_chest", .onFinished = showAllRewards}))
        BulkUpdateUtils::receiveBulkUpdate(false);
}

void showChestInfo(std::string_view view, std::string_view itemUid) {
    // An unknown uid opens no popup.
    if (const FavorItem* item = FavorItem::GetByUID(itemUid))
        PageView::LoadModal(view, {{"title", item->localizedName()}, {"item_id", item->id()}});
}

} // namespace

namespace ChestOpening {

bool needToShowSliderForItem(int itemId, bool speedupUsable) {
    const FavorItem* item = FavorItem::Get(itemId);
    return item && !item->hidesSlider() && categoryOffersSlider(*item, speedupUsable);
}

bool needToShowOpenAll(std::string_view category, int itemId, double count) {
    return areSeveralChests(category, itemId, count) && vipBenefit("open_all_chests") > 0;
}

bool canOpenMany(std::string_view category, int itemId, double count) {
    // While sliders are on, neither an opener nor opening all is offered through this check.
    if (slidersAreOn() || !areSeveralChests(category, itemId, count))
        return false;
    // Openers need their feature to be active, while opening all needs only the VIP benefit at
    // this point.
    return (GameFeatureProvince::isActive("OpenMultipleChestFeature") && BestChestOpener(count)) ||
           needToShowOpenAll(category, itemId, count);
}

std::optional<Opener> BestChestOpenerItem(double chests) {
    std::optional<Opener> smallestFull, largestPartial;
    for (const FavorItem* item : FavorItem::itemsInType(FavorItem::kTypeChestOpener)) {
        // Openers that the player has run out of, or that open nothing, must not be chosen.
        if (item->getCount() <= 0 || item->value() <= 0)
            continue;
        const Opener opener{item->id(), item->value()};
        // For 10 chests and owned openers of 5, 20 and 50 this settles on the 20; for 100 chests
        // none is enough, so the 50 is taken. The strict comparisons keep the first of equal
        // openers.
        if (opener.value >= chests && (!smallestFull || opener.value < smallestFull->value))
            smallestFull = opener;
        else if (opener.value < chests && (!largestPartial || opener.value > largestPartial->value))
            largestPartial = opener;
    }
    return smallestFull ? smallestFull : largestPartial;
}

std::optional<Opener> BestChestOpenerVipBonus() {
    const double chests = vipBenefit("open_multi_chests");
    // Only the value is set, as no item stands behind this opener.
    return chests > 0 ? std::optional(Opener{.value = chests}) : std::nullopt;
}

std::optional<Opener> BestChestOpener(double chests) {
    const auto item = BestChestOpenerItem(chests);
    const auto vip = BestChestOpenerVipBonus();
    if (!vip || !item)
        return vip ? vip : item;
    // The VIP bonus wins unless it falls short and the item opens more. For 20 chests, a bonus of
    // 10 loses to an item of 15 but beats another 10; for 8 chests it wins against any item.
    return vip->value < chests && item->value > vip->value ? item : vip;
}

} // namespace ChestOpening

void OpenAllChestsUtils::openAllChests(Subtree& page) {
    const auto button = page.find("open_all_chests_btn");
    // A missing or disabled button ends the matter before the player is asked.
    if (!button || button->IsClassSet("disabled_btn"))
        return;
    CommonPopups::Warning({.title = "open_all_chest_confirm_popup_title",
                           .content = "open_all_chest_confirm_popup_body",
                           .cancel_title = "btn_no",
                           .ok_title = "btn_yes",
                           .ok_func = startOpeningAll});
}

void FavorItemHelper::ShowOddsPopupForItem(std::string_view itemUid) {
    showChestInfo("drop_rate_popup", itemUid);
}

void FavorItemHelper::ShowSelectChestPopupForItem(std::string_view itemUid) {
    showChestInfo("select_chest_info_popup", itemUid);
}

} // namespace veldrane
