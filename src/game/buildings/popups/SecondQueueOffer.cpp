#include "framework/core/tasks/TaskScheduler.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/views/PageView.h"
#include "game/app/GameUtils.h"
#include "game/buildings/model/Building.h"
#include "game/catalogue/FavorItem.h"
#include "game/city/City.h"
#include "game/city/buffs/Buff.h"
#include "game/city/timers/Timer.h"
#include "game/diagnostics/BIClientController.h"
#include "game/items/EmpireInventory.h"
#include "game/store/FavorView.h"
#include "game/store/PromotionController.h"

namespace veldrane {

namespace {

void showOwnedItems(const Buff& buff) {
    loadStorePopup({
        {"favor_type", buff.type()},
        {"title", buff.buff_name()},
        {"buffs_only", true},
        {"s_description", buff.long_description()},
        {"store", FavorItem::kFavorStore},
        {"image", buff.getImage()},
        {"callback", Value::function([] { TaskScheduler::GetInstance().spawn([] { Timer::showDocument(); }); })},
    });
}

void offerForSale(const FavorItem& item) {
    const auto openStore = [] {
        PromotionController::showContextualSale(FavorView::PAGE_SECOND_BUILD,
                                                BIClientController::kReferrerPageSecondBuild);
    };
    PageView::LoadModal("single_item_popup", {
                                                 {"item_id", item.uid()},
                                                 {"title", localize("buy_second_build_queue_title")},
                                                 {"description", localize("buy_second_build_queue_desc")},
                                                 {"use_custom_gold_btn", true},
                                                 {"gold_btn_label", localize("casino_popup_out_of_chips_ok")},
                                                 {"gold_btn_callback", Value::function(openStore)},
                                             });
}

} // namespace

bool Building::UseBuildQueueItem() {
    const ItemList& items = FavorItem::itemsInType("SecondBuildQueue");
    if (items.empty() || City::current()->getBuildQueueInUseCount() >= City::kBuildQueueMax)
        return false;

    const Buff* buff = nullptr;
    for (const FavorItem* item : items) {
        if (!buff)
            buff = Buff::GetByUID(item->buffUid());
        if (buff && EmpireInventory::CountItemById(item->id()) > 0) {
            showOwnedItems(*buff);
            return true;
        }
    }
    offerForSale(*items.front());
    return true;
}

} // namespace veldrane
