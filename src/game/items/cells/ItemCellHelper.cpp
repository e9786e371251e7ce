/*
 * Carries out what the buttons of an item cell do: use, buy, buy and use at once, or purchase on a
 * market. An operation marks the cell as requesting and hands over callbacks that free it again,
 * so a path that marks a cell must also pass those callbacks on. MakeRequestData builds them for
 * operations that know their page and may close it, and makeUseData for those that get only a
 * table of parameters. Market purchases loop through the page, which can offer the next purchase
 * after a response.
 */
#include "game/items/cells/ItemCellHelper.h"

#include "base/Log.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/scene/navigation/UINavScene.h"
#include "framework/ui/lists/LazyView.h"
#include "game/diagnostics/BIClientController.h"
#include "game/items/EmpireInventory.h"
#include "game/items/catalogue/costs/ItemPurchase.h"
#include "game/items/catalogue/use/ItemUse.h"
#include "game/items/markets/MarketPage.h"
#include "game/store/PromotionController.h"

#include <algorithm>

namespace veldrane::ItemCellHelper {

namespace {

constexpr std::string_view kTypesThatClose[] = {FavorItem::kTypeMarch, FavorItem::kTypeReinforce,
                                                FavorItem::kTypeChangeImage, FavorItem::kTypeWarMarchSpeed,
                                                FavorItem::kTypeWarMarchLimitedSpeed};

std::function<void()> responseHandler(ItemCellRecord& record, UIDocument& document) {
    // The cell is held strongly and the page weakly: a pending request keeps the cell alive, but
    // not a page that has been closed.
    return [cell = Ref(&record), page = Weak(&document)] {
        if (const Ref<UIDocument> open = page.lock())
            OnResponse(*cell, *open);
    };
}

/// The plain values of a page's parameters.
Value copyPlainValues(const Value& data) {
    // Tables are copied at every depth, and an object found in them is replaced by an empty value.
    // This is why MakeRequestData has to put owner_obj back by hand.
    if (!data.isTable())
        return data.isObject() ? Value() : data;
    Value copy = data.isList() ? Value::list() : Value::map();
    for (const Value& item : data.items())
        copy.push(copyPlainValues(item));
    for (const auto& [key, value] : data.fields())
        copy.set(key, copyPlainValues(value));
    return copy;
}

void callIfGiven(const Value& data, Key name) {
    if (const Value function = data[name]; function.isFunction())
        function();
}

// Marks the cell already while building the data, so the result must be handed to a use or the
// cell stays marked. Each ending frees the cell, resets its selection to 1 and releases the store
// button before on_succeeded or on_failed is called.
UseData makeUseData(ItemCellRecord& record, std::optional<double> useCount, const Value& data) {
    record.setRequesting(true);
    const auto end = [cell = Ref(&record), data] {
        cell->setRequesting(false);
        cell->select(1);
        callIfGiven(data, "_releaseStoreButton"_k);
    };
    const auto endWith = [=](Key outcome) {
        return [=] {
            end();
            callIfGiven(data, outcome);
        };
    };
    UseData use{.callback = endWith("on_succeeded"_k),
                ._onError = endWith("on_failed"_k),
                ._releaseStoreButton = end,
                .use_count = useCount.value_or(record.selectedOrOne())};
    use.context.set("hero_id"_k, data["hero"_k]["id"_k]);
    return use;
}

// Declared ahead because purchaseFunction and purchaseOnMarket need each other: each response is
// processed with a new purchase function for the same cell.
void purchaseOnMarket(const Ref<ItemCellRecord>& cell, const Ref<MarketPage>& page,
                      const MarketStoreData::AcceptedPrice& price);

MarketPage::Purchase purchaseFunction(const Ref<ItemCellRecord>& cell, MarketPage& page) {
    return page.guard(
        [cell, &page](const MarketStoreData::AcceptedPrice& price) { purchaseOnMarket(cell, &page, price); });
}

void purchaseOnMarket(const Ref<ItemCellRecord>& cell, const Ref<MarketPage>& page,
                      const MarketStoreData::AcceptedPrice& price) {
    // Dereferenced unchecked below. BuyAndUseItem takes the market path only if the page has
    // market data.
    const Ref<MarketStoreData> market = MarketStoreData::Of(page->data());
    const UseData request = MakeRequestData(*cell, page->document());
    const auto offerAgain = page->guard([cell, page = page.get()](const Value& response) {
        page->processPurchaseResponse(response, purchaseFunction(cell, *page), *cell);
    });
    const MarketHandler handler{.callback =
                                    [request, offerAgain](const Value& response) {
                                        // The request's own callback runs first and may close the
                                        // page. The offer that follows was wrapped by page->guard
                                        // when it was made.
                                        request.callback(response);
                                        offerAgain(response);
                                    },
                                ._onError = [request](const NetError& error) { request._onError(error.payload); },
                                ._noqueue = true};
    if (market->market_purchase_callback) {
        market->market_purchase_callback(*page, *cell->black_market_item_info, cell->selectedOrOne(), handler, price,
                                         market->active_event.value_or(MarketEvent()).event_id);
    }
    // Runs whether or not a purchase was handed over, so a page without a purchase callback does
    // not leave the cell marked by BuyAndUseItem.
    OnResponse(*cell, page->document());
}

} // namespace

void ClosePage(const Ref<UIDocument>& page) {
    // A callback passes the result of a weak lock, which is null once the page has gone, so a late
    // response closes nothing.
    if (!page || page->IsUnloaded())
        return;
    const Ref<UINavScene> navigation = UINavScene::GetInstance();
    // A page covered by another has to be named to be closed, since popDocument takes no page.
    if (navigation && navigation->topDocument() != page && std::ranges::count(navigation->getNavStack(), page) > 0)
        navigation->closeDocument(page);
    else
        popDocument();
}

void OnResponse(ItemCellRecord& record, const UIDocument& document) {
    if (document.IsUnloaded())
        return;
    // Both marks are cleared because this serves uses and purchases alike, and only one of the two
    // may have been set.
    record.setRequesting(false);
    record.setRequestingBuy(false);
}

UseData MakeRequestData(ItemCellRecord& record, UIDocument& document) {
    UseData data = UseData::FromValue(copyPlainValues(document.GetData()));
    // The one object a store is opened for, such as the monster that its experience items feed, goes with the use.
    if (const Value owner = document.GetData()["owner_obj"_k]; owner.isObject())
        data.context.set("owner_obj"_k, owner);
    const std::function<void()> release = responseHandler(record, document);
    data._onError = release;
    // The page's own release function is captured before the member is overwritten, so the new
    // function calls the old one and not itself.
    data._releaseStoreButton = [release, releasePage = data._releaseStoreButton] {
        release();
        if (releasePage)
            releasePage();
    };
    // The cell is freed before the page closes, because OnResponse does nothing for an unloaded
    // document. Only a response whose completed entry is true closes the page.
    data.callback = [release, tellPage = data.callback, page = Weak(&document)](const Value& response) {
        tellPage(response);
        release();
        if (response["completed"_k] == true)
            ClosePage(page.lock());
    };
    return data;
}

void CloseAfterUse(const ItemCellRecord& record, int itemId, UIDocument& document) {
    const FavorItem* item = FavorItem::Get(itemId);
    // Either the cell's flag or the item's type is enough, but skip_post_process on the page
    // overrules both.
    const bool closes = record.close_on_use || (item && std::ranges::count(kTypesThatClose, item->type()) > 0);
    if (closes && !document.GetData()["skip_post_process"_k])
        ClosePage(&document);
}

void BuyAndUseItem(ItemCellRecord& record, UIDocument& document) {
    const Value data = document.GetData();
    // This button only leads to a sale, so it returns before the cell is marked. From here on the
    // record must have a def.
    if (record.is_get_more_btn) {
        PromotionController::showContextualSale(data["pageId"_k].text(),
                                                data["referrer"_k].integer(BIClientController::kReferrerGoldStore));
        return;
    }

    record.setRequestingBuy(true);
    const Ref<MarketPage> page = DocumentController::Of<MarketPage>(&document);
    // The popup route needs a market page, a market item and market data together. Otherwise the
    // item is bought and used in one request, which the true argument asks for.
    if (page && record.black_market_item_info && MarketStoreData::Of(data))
        page->showPriceChangePopup(record, purchaseFunction(&record, *page), responseHandler(record, document));
    else
        ItemUse::requestUse(record.def->id(), true, MakeRequestData(record, document));
    CloseAfterUse(record, record.def->id(), document);
}

void UseItem(ItemCellRecord& record, int itemId, double useCount, UIDocument& document) {
    // Checked before the cell is marked, since no callback would free it after this return.
    if (EmpireInventory::CountItemById(itemId) < 1)
        return;
    record.setRequesting(true);
    UseData data = MakeRequestData(record, document);
    data.use_count = useCount;
    ItemUse::requestUse(itemId, false, std::move(data));
    CloseAfterUse(record, itemId, document);
}

void RequestUse(ItemCellRecord& record, std::optional<double> useCount, const Value& data) {
    ItemUse::requestUse(record.def->id(), data["buy_and_use"_k].truthy(), makeUseData(record, useCount, data));
}

void RequestUseWithOpener(ItemCellRecord& record, double useCount, int openerId, const Value& data) {
    // The opener goes into the context after the common data has been built, and the false
    // argument means that the item is not bought first, whatever data says in buy_and_use.
    UseData use = makeUseData(record, useCount, data);
    use.context.set("opener_id"_k, openerId);
    ItemUse::requestUse(record.def->id(), false, std::move(use));
}

void BuyItem(ItemCellRecord& record, double count) {
    record.setRequestingBuy(true);
    // One function serves success and failure, and its Ref keeps the cell alive until the purchase
    // has ended.
    const auto end = [cell = Ref(&record)] { cell->setRequestingBuy(false); };
    ItemPurchase::purchaseItem(record.def->id(), {.count = count, .callback = end, ._onError = end});
}

void ScrollToElement(std::string_view targetId, LazyView& list) {
    constexpr std::string_view kPrefix = "button_";
    if (!targetId.starts_with(kPrefix))
        return;
    const std::string_view uid = targetId.substr(kPrefix.size());
    const FavorItem* item = FavorItem::GetByUID(uid);
    if (!item) {
        log::error("Invalid UID %s", uid);
        return;
    }
    // The list counts from 1. Entries that are no item cells fail the cast and are passed over,
    // and an item that is not listed leaves the list where it is.
    for (int index = 1; index <= list.getItemCount(); ++index) {
        if (const auto cell = list.getItemAt(index).as<ItemCellRecord>(); cell && cell->def == item)
            return list.scrollTo(index);
    }
}

} // namespace veldrane::ItemCellHelper
