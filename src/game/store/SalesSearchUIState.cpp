/*
 * Ties a watched record to a search engine through a delayed task. A write to `search_text`
 * reaches `onText`, which starts the delay anew; the task then searches and writes the sales and
 * the hint back into the same record. The `shutdown` function holds the shared `Search` and so
 * keeps it alive, while the text listener and `refresh` hold it weakly and do nothing once it is
 * gone.
 */
#include "game/store/SalesSearchUIState.h"

#include "framework/core/tasks/Task.h"
#include "framework/core/tasks/TaskScheduler.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/data/Watcher.h"
#include "framework/engine/Localizator.h"
#include "game/store/EmpireInAppSale.h"
#include "game/store/FavorView.h"
#include "game/store/SalesData.h"
#include "game/store/SalesSearch.h"

#include <memory>

namespace veldrane::SalesSearchUIState {

namespace {

// Leaves out sales that cannot be bought and those shown as small cards, and, while the tab
// feature is off, the sales that belong to a tab.
SalesSearch::Sales searchableSales() {
    const bool tabs = GameFeatureProvince::isActive("GoldStoreTabFeature");
    SalesSearch::Sales sales;
    for (const auto& [id, sale] : EmpireInAppSale::GetAllActive()) {
        if (!tabs && SalesData::isTabSpecificSale(sale.get()))
            continue;
        if (sale->can_buy() && !FavorView::IsSmallCard(sale->view_id()))
            sales.emplace(id, sale);
    }
    return sales;
}

/// What the record, its engine and its pending search share with the operations handed out.
struct Search {
    Ref<Watcher> record = make<Watcher>();
    SalesSearch engine{searchableSales()};
    ScopedTask pending;
    Connection textListener;

    void showStart() {
        record->set("sales_list"_k, Value::list());
        record->set("search_hint"_k, localize("sales_search_start"));
    }

    void onText() {
        // Cancelling comes first, also for an empty text, or a late result would replace the start
        // hint. With changes at 0.0 and 0.1 seconds only the second one searches, at about 0.3.
        pending.cancel();
        const std::string text = record->get("search_text"_k).text();
        // Set before the delay, so `GetOrderedContents` already sorts by the new text while the
        // old list is still in the record.
        SalesSearch::SetSearchText(text);
        if (text.empty())
            return showStart();
        pending = TaskScheduler::GetInstance().spawn([this, text] {
            TaskScheduler& scheduler = TaskScheduler::GetInstance();
            scheduler.wait(kSearchDelay);
            const SalesSearch::Result result = engine.search(text, true);
            // Gives other tasks a turn between searching and building the entries. A text change
            // in that gap cancels this task before it writes outdated results.
            scheduler.yield();
            const std::vector<Ref<EmpireInAppSale>> sales = SalesSearch::getSales(result);
            record->set("sales_list"_k, SalesData::Entries(sales));
            record->set("search_hint"_k,
                        sales.empty() ? localize("sales_search_no_result")
                                      : localize("sales_search_result", {{"amount", static_cast<int>(sales.size())}}));
        });
    }
};

} // namespace

State create_state(const std::optional<std::string>& uid) {
    const auto search = std::make_shared<Search>();
    Watcher& record = *search->record;
    if (uid) {
        const std::string name = localize(SalesSearch::GetDisplayName(*uid));
        const std::vector<Ref<EmpireInAppSale>> found = SalesSearch::getSales(search->engine.searchByUid(*uid));
        record.set("search_uid"_k, *uid);
        record.set("search_mode"_k, true);
        record.set("search_text"_k, name);
        record.set("sales_list"_k, SalesData::Entries(found));
        record.set("search_hint"_k, localize("sales_search_result_contextual",
                                             {{"count", static_cast<int>(found.size())}, {"item_name", name}}));
    } else {
        record.set("search_mode"_k, false);
        record.set("search_text"_k, "");
        search->showStart();
    }
    // The record belongs to `Search` and holds this listener, so a strong pointer here would form
    // a cycle that never frees either. The listener is added after the first values are set;
    // otherwise setting the item's name would start a text search over the list found by uid.
    const std::weak_ptr<Search> weak = search;
    search->textListener = record.addListener("search_text"_k, [weak] {
        if (const std::shared_ptr<Search> live = weak.lock())
            live->onText();
    });
    return {.record = search->record,
            .shutdown =
                [search] {
                    // The listener goes before the task, so that no text change can start a new
                    // search after the cancel. The text and the name cache are shared by the whole
                    // store and are emptied last.
                    search->textListener.disconnect();
                    search->pending.cancel();
                    SalesSearch::SetSearchText({});
                    SalesSearch::ClearCache();
                },
            .refresh =
                [weak] {
                    const std::shared_ptr<Search> live = weak.lock();
                    // Outside search mode there is no result list to renew.
                    if (!live || !live->record->get("search_mode"_k).truthy())
                        return;
                    SalesSearch::ClearCache();
                    live->engine.update(searchableSales());
                    // Runs the search again after the usual delay, by the text in the record, also
                    // when the search began from an item.
                    live->onText();
                }};
}

} // namespace veldrane::SalesSearchUIState
