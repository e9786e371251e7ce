/*
 * Opens one of two popups for a queue-unlocking item type. The items are searched in list order
 * for one the player owns; the store popup for the type opens if there is one, and otherwise the
 * first item in the list is put up for sale.
 */
#include "game/city/buffs/QueueOffer.h"

#include "framework/core/tasks/TaskScheduler.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/views/PageView.h"
#include "game/app/GameUtils.h"
#include "game/city/buffs/Buff.h"
#include "game/city/timers/Timer.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/store/PromotionController.h"

namespace veldrane {

namespace {

void showOwnedItems(const Buff& buff) {
    const auto showTimerBar = [] { TaskScheduler::GetInstance().spawn([] { Timer::showDocument(); }); };
    loadStorePopup({{"favor_type", buff.type()},
                    {"title", buff.buff_name()},
                    {"buffs_only", true},
                    {"s_description", buff.long_description()},
                    {"store", FavorItem::kFavorStore},
                    {"image", buff.getImage()},
                    {"callback", Value::function(showTimerBar)}});
}

void offerForSale(const FavorItem& item, const QueueOffer& offer) {
    // The page name is copied into a string because the offer holds only a view, and the button
    // may be pressed long after the offer is gone.
    const auto openStore = [page = std::string(offer.storePage), referrer = offer.referrer] {
        PromotionController::showContextualSale(page, referrer);
    };
    PageView::LoadModal("single_item_popup", {{"item_id", item.uid()},
                                              {"title", localize(offer.title)},
                                              {"description", localize(offer.description)},
                                              {"use_custom_gold_btn", true},
                                              {"gold_btn_label", localize("casino_popup_out_of_chips_ok")},
                                              {"gold_btn_callback", Value::function(openStore)}});
}

} // namespace

bool offerQueue(const QueueOffer& offer) {
    const ItemList& items = FavorItem::itemsInType(offer.itemType);
    const Buff* buff = nullptr;
    for (const FavorItem* item : items) {
        // The buff comes from the first item that has one, up to and including the first owned
        // item, so it need not be the owned item's own.
        if (!buff)
            buff = Buff::GetByUID(item->buffUid());
        if (item->getCount() <= 0)
            continue;
        if (buff)
            showOwnedItems(*buff);
        // An owned item ends the search either way: if no buff was found by then, nothing opens
        // and no sale is offered.
        return buff != nullptr;
    }
    if (!items.empty())
        offerForSale(*items.front(), offer);
    return !items.empty();
}

} // namespace veldrane
