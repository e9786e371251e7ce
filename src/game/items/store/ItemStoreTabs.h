#pragma once

#include "framework/data/Watcher.h"

namespace veldrane {

/// Which of some tabs is chosen, counted from 1; observable as `selected`.
class TabSelection final : public Watcher {
public:
    /// 0 while none is.
    int selected() const { return get("selected"_k).integer(); }
    void select(int index) { set("selected"_k, index); }
};

/// A tab within the search tab.
struct NestedTab {
    std::string_view id;
    std::string_view text;
    std::string_view filter_mode;
    bool onlymine = false;
    /// An empty search lists everything instead of nothing.
    bool populate_empty_search = false;
};

struct SubTab {
    std::string_view text;
    std::string_view id;
    std::string_view icon;
    std::string_view cat;
    std::string_view tip;
    bool can_use_all = false;
    bool can_open_all = false;
    bool find_mode = false;
    std::vector<NestedTab> subtabs;
    Ref<TabSelection> subtab_state;
};

struct MainTab {
    std::string_view text;
    std::string_view id;
    /// What a caller passes as `starting_tab`.
    std::string_view key;
    std::string_view currency_uid;
    bool can_star = false;
    bool onlymine = false;
    std::vector<SubTab> subtabs;
    Ref<TabSelection> subtab_state;
};

/// This deployment's tabs of the item store.
namespace ItemStoreTabsVariant {

std::vector<MainTab> MainTabs();
SubTab SearchTab();
std::vector<NestedTab> NestedSearchTabs();

} // namespace ItemStoreTabsVariant

/// Gives each main tab a search tab while the player has the bonus for it, and keeps the recent purchases fresh.
class ItemSearchGateByBonus {
public:
    /// The tabs must outlast the gate.
    void Init(std::vector<MainTab>& tabs, SubTab searchTab, std::vector<NestedTab> nestedTabs);

    Signal<> onTabsChanged;

private:
    void refreshTabs();
    void refreshPurchases() const;
    SubTab searchTabFor(const MainTab& tab) const;

    std::vector<MainTab>* _tabs = nullptr;
    SubTab _searchTab;
    std::vector<NestedTab> _nestedTabs;
    Connections _listeners;
};

} // namespace veldrane
