/*
 * Keeps the store's tracking in line with what the player sees, either the sale list or the search
 * results. Listeners on both states hand the sales on screen and the matching referrer to
 * `GoldStoreManager` and `BIClientController` through `pointAtScreen`. Entering or leaving search,
 * clearing the text and closing the store also send the reports due at that point.
 */
#include "game/store/SalesEventHandler.h"

#include "framework/data/Watcher.h"
#include "game/diagnostics/BIClientController.h"
#include "game/store/GoldStoreManager.h"

namespace veldrane {

SalesEventHandler::SalesEventHandler(Ref<Watcher> salesModelState, Ref<Watcher> searchState)
    : sales_model_state(std::move(salesModelState)), search_state(std::move(searchState)) {}

void SalesEventHandler::init() {
    pointAtScreen();
    _listeners += search_state->addListener("search_mode"_k, guard([this] { onSearchMode(); }));
    _listeners += search_state->addListener(
        "search_text"_k, guard([this](const Watcher::Change& change) { onSearchText(change.value, change.old); }));
    _listeners += search_state->addListener("sales_list"_k, guard([this] { onResults(); }));
    // Two listeners are needed: this one hears `list` being replaced as a whole, the one below
    // hears its entries being rewritten in place.
    _listeners += sales_model_state->addListener("list"_k, guard([this] { onList(); }));
    if (const Ref<Watcher> list = sales_model_state->get("list"_k).as<Watcher>())
        _listeners += list->addListener(guard([this] { onList(); }));
}

bool SalesEventHandler::searching() const {
    return search_state->get("search_mode"_k).truthy();
}

void SalesEventHandler::pointAtScreen() {
    GoldStoreManager& manager = GoldStoreManager::GetInstance();
    if (searching()) {
        manager.setSortedSales(search_state->get("sales_list"_k));
        BIClientController::SetReferrer(BIClientController::kReferrerGoldStoreSearch);
    } else {
        const Value list = sales_model_state->get("list"_k);
        const Ref<Watcher> watched = list.as<Watcher>();
        // The manager gets a plain table when the list is a watcher, and the value itself
        // otherwise.
        manager.setSortedSales(watched ? watched->toTable() : list);
        BIClientController::SetReferrer(BIClientController::kReferrerGoldStore);
    }
}

void SalesEventHandler::onSaleVisible(int position) {
    GoldStoreManager::GetInstance().trackIndex(position);
}

void SalesEventHandler::onSearchMode() {
    GoldStoreManager& manager = GoldStoreManager::GetInstance();
    if (searching()) {
        // Must come before `pointAtScreen`, while the manager still holds the store's list and not
        // the search results.
        manager.sendBiEvent();
    } else if (const Value uid = search_state->get("search_uid"_k); uid.isText() && !uid.view().empty()) {
        // On leaving, a search for an item's uid takes precedence over typed text, so one search
        // is not reported as both.
        manager.sendContextualSearchEvent(search_state->get("search_text"_k).text(), uid.text());
    } else if (const std::string text = search_state->get("search_text"_k).text(); !text.empty()) {
        manager.sendSearchBiEvent(text);
    }
    pointAtScreen();
}

void SalesEventHandler::onSearchText(const Value& now, const Value& before) {
    // Clearing the box reports the search that it held.
    if (searching() && now.text().empty() && before.text().size() > 1)
        GoldStoreManager::GetInstance().sendSearchBiEvent(before.text());
}

// Ignored during a search, since the list is then not on screen; leaving the search points back at
// it.
void SalesEventHandler::onList() {
    if (!searching())
        pointAtScreen();
}

void SalesEventHandler::onResults() {
    if (!searching())
        return;
    pointAtScreen();
    const Value uid = search_state->get("search_uid"_k);
    // Only a search by uid reports that it found nothing; an empty result for typed text sends no
    // event here.
    if (uid.isText() && !uid.view().empty() && search_state->get("sales_list"_k).size() == 0)
        BIClientController::SendGameEvent(
            BIClientController::kTypeGoldStoreEmptyContextualSearch,
            {.referrer = BIClientController::kReferrerGoldStoreSearch, .customData = {{"search_uid", uid}}});
}

void SalesEventHandler::shutdown() {
    // Sent before the listeners go, so that what was tracked up to closing is still reported.
    GoldStoreManager::GetInstance().sendBiEvent();
    _listeners = {};
}

} // namespace veldrane
