/*
 * Keeps the state behind the item store: the selected tabs, the lists they show and the running
 * search. A change of selection leads to on_tab_change, which publishes flags and rows in _state,
 * taking the lists from a cache in _memory. In find mode it sets the filter text instead, whose
 * listener starts a task that searches the main tab's other lists. Outside changes forget stale
 * lists through drop, which publishes again if the selected main tab is concerned. Selections and
 * cache keys count from 1, so access to the tab vectors subtracts one.
 */
#include "game/items/store/ItemStoreData.h"

#include "base/Strings.h"
#include "framework/core/tasks/TaskScheduler.h"
#include "framework/data/GameFeatureCohort.h"
#include "framework/settings/GameSettings.h"
#include "framework/ui/documents/scripts/ScriptFunction.h"
#include "game/alliance/AllianceController.h"
#include "game/city/City.h"
#include "game/items/EmpireInventory.h"
#include "game/items/catalogue/costs/ItemShop.h"
#include "game/items/catalogue/definition/ItemOrder.h"
#include "game/items/currency/LegacyCurrency.h"
#include "game/rules/bonuses/BonusModel.h"
#include "game/store/RecentPurchases.h"
#include "game/store/chests/SpenderChestData.h"
#include "platform/app/ZRNotificationCenter.h"

namespace veldrane {

namespace {

constexpr std::string_view kMembershipNotifications[] = {
    AllianceController::kAllianceUserKickedNotification, AllianceController::kAllianceJoinedNotification,
    AllianceController::kAllianceLeftNotification, AllianceController::kAllianceCreatedNotification,
    AllianceController::kAllianceDisbandedNotification};

// Selections count from 1, and 0 or a missing selection means none. Of three tabs, 3 gives the
// element at index 2, while 0 and 4 give null.
template <class Tabs> auto* selectedOf(Tabs& tabs, const Ref<TabSelection>& selection) {
    const int index = selection ? selection->selected() : 0;
    return index >= 1 && index <= std::ssize(tabs) ? &tabs[index - 1] : nullptr;
}

// Cached lists are watchers and search results are plain lists, so both forms are read. The rows
// are copied into a new vector, which lets search erase from it without changing a cached list.
std::vector<Value> rowsOf(const Value& items) {
    std::vector<Value> rows;
    const Ref<Watcher> observable = items.as<Watcher>();
    for (const Value& row : observable ? observable->items() : items.items())
        rows.push_back(row);
    return rows;
}

/// Every cohort's gates as they stand, copied so that later syncs leave them alone.
Value gatesNow() {
    Value gates = Value::map();
    for (const Ref<GameFeatureCohort>& cohort : GameFeatureCohort::GetAll())
        gates.set(cohort->key(), deepCopy(cohort->values()));
    return gates;
}

} // namespace

ItemStoreData::ItemStoreData()
    : _state(make<Watcher>(Value{{"currency_uid", LegacyCurrency::FAVOR},
                                 {"filter_text", ""},
                                 {"find_mode", false},
                                 {"filter_mode", FavorItem::kFilterModeAll},
                                 {"populate_empty_search", true},
                                 {"nested_tabs", false},
                                 {"has_alliance", AllianceController::GetInstance().hasAlliance()}})) {
    _gate.Init(_tabs, ItemStoreTabsVariant::SearchTab(), ItemStoreTabsVariant::NestedSearchTabs());
    follow(_mainSelection);
    listen();
}

void ItemStoreData::listen() {
    _listeners +=
        _state->addListener("filter_text"_k, [this](const Watcher::Change& change) { filter_by_text(change.value); });
    _listeners += EmpireInventory::_addCreateListener([this] { dropOwned(); });
    _listeners +=
        EmpireInventory::_addListener([this](const EmpireInventory::Notice& notice) { onOwnedChanged(notice.record); });
    _listeners += CityBonus::_addClassListener([this] { dropOwned(); });
    // The gates are recorded before listening, so the first notice already has something to be
    // compared with.
    _gates = gatesNow();
    _listeners += GameFeatureCohort::_addClassListener([this] { onFeaturesChanged(); });

    ZRNotificationCenter& center = ZRNotificationCenter::GetInstance();
    _listeners += center.addObserver(GameSettings::kBinaryOptionChange, [this](const Notification& notification) {
        onOptionChanged(notification.userInfo["option"_k].text());
    });
    for (const std::string_view name : kMembershipNotifications) {
        _listeners += center.addObserver(name, [this] {
            dropOwned();
            _state->set("has_alliance"_k, AllianceController::GetInstance().hasAlliance());
        });
    }
}

// The selection is made on first use. The check also keeps repeated calls from adding a second
// listener, which would run on_tab_change twice for one change.
TabSelection& ItemStoreData::follow(Ref<TabSelection>& selection) {
    if (!selection) {
        selection = make<TabSelection>();
        _listeners += selection->addListener("selected"_k, [this] { on_tab_change(); });
    }
    return *selection;
}

MainTab* ItemStoreData::selectedMainTab() {
    return selectedOf(_tabs, _mainSelection);
}

SubTab* ItemStoreData::selectedSubTab() {
    MainTab* tab = selectedMainTab();
    return tab ? selectedOf(tab->subtabs, tab->subtab_state) : nullptr;
}

std::vector<NestedTab> ItemStoreData::get_nested_subtabs() {
    const SubTab* subTab = selectedSubTab();
    return subTab ? subTab->subtabs : std::vector<NestedTab>();
}

TabSelection* ItemStoreData::get_nested_state() {
    SubTab* subTab = selectedSubTab();
    return subTab ? &follow(subTab->subtab_state) : nullptr;
}

void ItemStoreData::OnUseSpenderChest(const Value& row) {
    SpenderChestData::UseSpenderChest(row, [] { GetData().dropOwned(FavorItem::kCategoryTreasures); });
}

// Both numbers count from 1 and must name existing tabs. The cache key holds the main tab and
// subtab but not the filter mode, so applyFilterMode has to clear lists when the mode changes.
ItemStoreLists::List ItemStoreData::get_cached_items(int mainIndex, int subIndex) {
    const MainTab& tab = _tabs[mainIndex - 1];
    const SubTab& subTab = tab.subtabs[subIndex - 1];
    const bool isTreasures = subTab.cat == FavorItem::kCategoryTreasures;
    // This comes before the cache and stores nothing, so the real list is available again once the
    // event is over.
    if (isTreasures && City::current()->inSpecialEvent())
        return {};
    auto& lists = _memory[mainIndex].lists;
    if (const auto cached = lists.find(subIndex); cached != lists.end())
        return cached->second;

    std::vector<Value> chestRows;
    if (isTreasures && tab.onlymine) {
        // When the callback runs, the owned treasure lists are dropped, so the next request builds
        // them with the chests as they are then.
        for (const Value& chest : SpenderChestData::GetChests([this] { dropOwned(FavorItem::kCategoryTreasures); })) {
            chestRows.push_back({{"template_id", ItemStoreLists::kSpenderChestTemplate},
                                 {"chest", chest},
                                 {"on_use_func", scriptFunction(OnUseSpenderChest)}});
        }
    }
    // The returned copy shares its rows with the cached one, which is why removeShownRow can take
    // a row out of both at once.
    return lists[subIndex] = ItemStoreLists::Build(tab, subTab, filterMode(), chestRows);
}

void ItemStoreData::on_tab_change() {
    // A subtab is found only if both selections exist and are in range, so the code below may use
    // them unchecked.
    const SubTab* subTab = selectedSubTab();
    if (!subTab)
        return;
    const MainTab& tab = *selectedMainTab();
    const int mainIndex = _mainSelection->selected();
    const int subIndex = tab.subtab_state->selected();
    TabMemory& memory = _memory[mainIndex];
    // Treasures cannot be opened during the event, so the selection returns to the subtab shown
    // last, or to the first if that was the treasures. Coming from subtab 3 to treasures at 4
    // selects 3 again, and if 4 was shown last it selects 1. Nothing is published on this path.
    if (subTab->cat == FavorItem::kCategoryTreasures && City::current()->inSpecialEvent(true))
        return tab.subtab_state->select(memory.lastShown == subIndex ? 1 : memory.lastShown);

    _searchTask.cancel();
    // This must come before get_cached_items, as it may clear lists of this tab and sets the mode
    // that new ones are built with.
    applyFilterMode(*subTab, mainIndex);
    _state->set("find_mode"_k, subTab->find_mode);
    _state->set("currency_uid"_k, tab.currency_uid.empty() ? Value() : Value(tab.currency_uid));

    const ItemStoreLists::List list = get_cached_items(mainIndex, subIndex);
    _state->set("can_use_all"_k, list.can_use_all);
    _state->set("can_open_all"_k, list.can_open_all);
    _state->set("open_all_enabled"_k, list.open_all_enabled);
    _state->set("can_star"_k, list.can_star);
    memory.lastShown = subIndex;

    if (!subTab->find_mode)
        return _state->set("items"_k, list.items);
    // Without the old result and the old text, the search starts afresh even though its text is the same.
    _state->set("items"_k, {});
    _state->set("filter_text"_k, {});
    _state->set("filter_text"_k, memory.lastSearch.text);
}

void ItemStoreData::applyFilterMode(const SubTab& subTab, int mainIndex) {
    const NestedTab* nested = selectedOf(subTab.subtabs, subTab.subtab_state);
    const std::string_view mode = nested ? nested->filter_mode : FavorItem::kFilterModeAll;
    // Compared before the new mode is written, since afterwards the two would always be equal.
    const bool changed = mode != filterMode();
    _state->set("filter_mode"_k, mode);
    _state->set("populate_empty_search"_k, nested && nested->populate_empty_search);
    _state->set("nested_tabs"_k, subTab.subtabs.size() > 1);
    if (!changed)
        return;

    if (mode == FavorItem::kFilterModeRecentlyBought && ItemShop::IsRecentlyBoughtSearchActive())
        RecentPurchases::refresh(false);
    // The owned lists depend on the mode, also when it has changed by leaving their tab.
    for (auto& [index, memory] : _memory) {
        if (index == mainIndex || _tabs[index - 1].onlymine)
            memory.lists.clear();
    }
}

void ItemStoreData::filter_by_text(const Value& text) {
    // An empty value is no search text. on_tab_change relies on this when it clears the field
    // before setting the old text again.
    if (!_state->get("find_mode"_k) || !text)
        return;
    // A newer text ends the search still running, so an older result cannot overwrite a later one.
    _searchTask.cancel();
    const int mainIndex = _mainSelection->selected();
    const Search wanted{text.text(), filterMode()};
    // Here an empty text shows nothing instead of everything. It is still remembered, so coming
    // back to the tab does not revive the earlier search.
    if (wanted.text.empty() && !_state->get("populate_empty_search"_k)) {
        _memory[mainIndex].lastSearch = wanted;
        _state->set("items"_k, Value::list());
    } else {
        _searchTask = TaskScheduler::GetInstance().spawn([this, mainIndex, wanted] { search(mainIndex, wanted); });
    }
}

void ItemStoreData::search(int mainIndex, Search wanted) {
    // Yielding before the work gives the next text a chance to cancel this search before any list
    // is built.
    TaskScheduler::GetInstance().yield();
    Search& last = _memory[mainIndex].lastSearch;
    // If the new text only extends the last one in the same mode, the rows on show already hold
    // every match. Going from "sw" to "swo" filters those, while going from "s" or back to "sw"
    // gathers the rows anew. If no rows are on show, they are gathered as well.
    const bool narrows = last.text.size() > 1 && wanted.text.starts_with(last.text) && wanted.mode == last.mode;
    std::vector<Value> rows = narrows ? rowsOf(_state->get("items"_k)) : std::vector<Value>();
    if (rows.empty())
        rows = collectRows(mainIndex);

    const std::string text = strings::lower(wanted.text);
    // Rows of another kind have no item name to match, so they drop out of the result.
    std::erase_if(rows, [&](const Value& row) {
        const Ref<ItemStoreRow> item = row.as<ItemStoreRow>();
        return !item || !item->nameContains(text);
    });
    // Remembered only when the filtering is done, together with the rows. A cancelled search thus
    // leaves the last text matching what is on show, which the narrowing depends on.
    last = std::move(wanted);
    _state->set("items"_k, Value::listOf(rows));
}

std::vector<Value> ItemStoreData::collectRows(int mainIndex) {
    std::vector<Value> rows;
    for (int index = 1; index <= std::ssize(get_subtabs(mainIndex)); ++index) {
        // Search subtabs are left out, as they have no rows of their own to contribute.
        if (get_subtabs(mainIndex)[index - 1].find_mode)
            continue;
        for (const Value& row : rowsOf(get_cached_items(mainIndex, index).items))
            rows.push_back(row);
        // Building a list may take a while, so control is handed back after each subtab, where the
        // search can also be cancelled.
        TaskScheduler::GetInstance().yield();
    }
    return rows;
}

// Forgets the lists that isStale picks, for the main tabs that have a memory so far. A stale
// subtab counts as shown if it belongs to the selected main tab, even when another subtab is open,
// because a search there gathers rows from its siblings.
void ItemStoreData::drop(FunctionRef<bool(const MainTab&, const SubTab&)> isStale) {
    bool affectsShown = false;
    for (auto& [mainIndex, memory] : _memory) {
        const MainTab& tab = _tabs[mainIndex - 1];
        for (int index = 1; index <= std::ssize(tab.subtabs); ++index) {
            if (!isStale(tab, tab.subtabs[index - 1]))
                continue;
            memory.lists.erase(index);
            affectsShown |= &tab == selectedMainTab();
        }
    }
    // Done after the loop, since on_tab_change can add entries to _memory while the loop would
    // still be walking it.
    if (affectsShown)
        on_tab_change();
}

void ItemStoreData::dropOwned(std::string_view category) {
    drop([&](const MainTab& tab, const SubTab& subTab) {
        return tab.onlymine && (category.empty() || subTab.cat == category);
    });
}

void ItemStoreData::onOwnedChanged(const EmpireInventory* owned) {
    if (!owned)
        return dropOwned();
    const bool isNone = owned->item_count() == 0;
    const bool wasNone = owned->old_item_count() == 0;
    // Only a count that reaches or leaves zero matters. Going from 5 to 3 changes nothing, going
    // from 0 to 4 drops the owned lists, and going from 1 to 0 first tries to take out the single
    // row and drops the lists only if that fails.
    if (isNone != wasNone && (wasNone || !removeShownRow(owned->id())))
        dropOwned();
}

bool ItemStoreData::removeShownRow(int itemId) {
    // Only a list of owned items may lose the row, as other tabs also show items the player has
    // none of.
    if (!selectedSubTab() || !selectedMainTab()->onlymine)
        return false;
    const auto& lists = _memory[_mainSelection->selected()].lists;
    const auto shown = lists.find(selectedMainTab()->subtab_state->selected());
    const Ref<Watcher> rows = shown == lists.end() ? nullptr : shown->second.items;
    for (std::size_t index = 0; rows && index < rows->size(); ++index) {
        const Ref<ItemStoreRow> row = rows->at(index).as<ItemStoreRow>();
        if (!row || row->def->id() != itemId)
            continue;
        rows->remove(index);
        if (rows->size() == 1)
            rows->append(ItemStoreLists::EmptyRow());
        // Returning at once ends the walk over a list that has just changed, and it tells
        // onOwnedChanged that no rebuild is needed.
        return true;
    }
    return false;
}

void ItemStoreData::onOptionChanged(std::string_view option) {
    drop([&](const MainTab&, const SubTab& subTab) {
        if (option == ItemOrder::kReverseResourcesOption)
            return subTab.cat == FavorItem::kCategoryResources;
        return option == ItemOrder::kReverseSpeedupsOption &&
               (subTab.cat == FavorItem::kCategorySpeedUp || subTab.cat == FavorItem::kCategoryCombat);
    });
}

void ItemStoreData::onFeaturesChanged() {
    // The server sends the gates again with many answers; only a gate that changed resets the store.
    Value gates = gatesNow();
    if (deepEqual(gates, _gates))
        return;
    _gates = std::move(gates);
    // The selection goes back to the first tab before the lists are dropped, so the rebuild in
    // drop works on that tab and not on one the new gates may have changed.
    _mainSelection->select(1);
    if (const Ref<TabSelection>& subSelection = _tabs.front().subtab_state)
        subSelection->select(1);
    drop([](const MainTab&, const SubTab&) { return true; });
}

} // namespace veldrane
