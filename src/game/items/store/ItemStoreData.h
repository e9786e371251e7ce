#pragma once

#include "base/FunctionRef.h"
#include "base/Runtime.h"
#include "framework/core/tasks/Task.h"
#include "game/items/store/ItemStoreLists.h"

namespace veldrane {

/// The model of the item store. Its selections, lists and searches outlast the screen. Tabs count from 1.
class ItemStoreData final : public Singleton<ItemStoreData> {
public:
    ItemStoreData();

    static ItemStoreData& GetData() { return GetInstance(); }
    static void OnUseSpenderChest(const Value& row);

    const std::vector<MainTab>& maintabs() const { return _tabs; }
    TabSelection& maintab_state() const { return *_mainSelection; }
    const std::vector<SubTab>& get_subtabs(int index) const { return _tabs.at(index - 1).subtabs; }
    TabSelection& get_sub_state(int index) { return follow(_tabs.at(index - 1).subtab_state); }
    /// Those of the selected sub-tab.
    std::vector<NestedTab> get_nested_subtabs();
    /// Null while no sub-tab is selected.
    TabSelection* get_nested_state();
    /// Hears when search tabs come or go.
    Connection onTabsChanged(std::function<void()> listener) {
        return _gate.onTabsChanged.connect(std::move(listener));
    }

    /// What the screen shows: `items`, `currency_uid`, `find_mode`, `filter_mode`, `populate_empty_search`,
    /// `nested_tabs`, `has_alliance`, `can_use_all`, `can_open_all`, `open_all_enabled` and `can_star`. The screen
    /// writes `filter_text`, which starts a search.
    Watcher& state() const { return *_state; }

    /// Brings the state in line with the selections.
    void on_tab_change();

private:
    struct Search {
        std::string text;
        std::string mode;
    };

    /// What is remembered of one main tab.
    struct TabMemory {
        std::map<int, ItemStoreLists::List> lists;
        Search lastSearch;
        int lastShown = 1;
    };

    void listen();
    TabSelection& follow(Ref<TabSelection>& selection);
    MainTab* selectedMainTab();
    SubTab* selectedSubTab();
    std::string filterMode() const { return _state->get("filter_mode"_k).text(); }
    ItemStoreLists::List get_cached_items(int mainIndex, int subIndex);
    void applyFilterMode(const SubTab& subTab, int mainIndex);

    void filter_by_text(const Value& text);
    void search(int mainIndex, Search wanted);
    std::vector<Value> collectRows(int mainIndex);

    /// Drops the lists that pass the test, and shows the selected tab again if it is among them.
    void drop(FunctionRef<bool(const MainTab&, const SubTab&)> isStale);
    void dropOwned(std::string_view category = {});
    void onOwnedChanged(const EmpireInventory* owned);
    bool removeShownRow(int itemId);
    void onOptionChanged(std::string_view option);
    void onFeaturesChanged();

    std::vector<MainTab> _tabs = ItemStoreTabsVariant::MainTabs();
    ItemSearchGateByBonus _gate;
    Ref<TabSelection> _mainSelection;
    Ref<Watcher> _state;
    std::map<int, TabMemory> _memory;
    /// The gates at the last reset, to tell a change from the same gates sent again.
    Value _gates;
    ScopedTask _searchTask;
    Connections _listeners;
};

} // namespace veldrane
