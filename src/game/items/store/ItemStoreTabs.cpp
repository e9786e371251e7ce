/*
 * Defines the store's tabs and adds or removes the search tab as the player's situation changes.
 * MainTabs gives the fixed tabs; the gate keeps a pointer to the caller's vector of them and edits
 * it in place. Changes to the empire's bonuses and a city teleport lead to refreshTabs, which
 * compares each main tab with what is wanted and signals once if something changed. In-app sales
 * and teleports lead to refreshPurchases, which renews the recent purchases that one nested tab
 * shows.
 */
#include "game/items/store/ItemStoreTabs.h"

#include "game/city/City.h"
#include "game/city/CityConstants.h"
#include "game/city/Empire.h"
#include "game/items/catalogue/costs/ItemShop.h"
#include "game/items/currency/LegacyCurrency.h"
#include "game/rules/bonuses/BonusModel.h"
#include "game/store/RecentPurchases.h"
#include "platform/app/ZRNotificationCenter.h"

#include <algorithm>

namespace veldrane {

// The order counts, since tabs are addressed by position from 1: the shop is 1, the alliance store
// 2 and the player's own items 3.
std::vector<MainTab> ItemStoreTabsVariant::MainTabs() {
    const SubTab general{"store_tab_special", "misc_tab", "store_tab_special_icon.png", FavorItem::kCategoryGeneral,
                         "store_tip_general"};
    const SubTab resources{"store_tab_resources", "resources_tab", "store_tab_resource_icon.png",
                           FavorItem::kCategoryResources, "store_tip_resources"};
    const SubTab speedups{"store_tab_speedup", "speed_up_tab", "store_tab_speedup_icon.png",
                          FavorItem::kCategorySpeedUp, "store_tip_speedup"};
    const SubTab combat{"store_tab_war", "combat_tab", "store_tab_war_icon.png", FavorItem::kCategoryCombat,
                        "store_tip_combat"};
    const SubTab treasures{"store_tab_treasures", "treasures_tab_btn", "store_tab_chest_icon.png",
                           FavorItem::kCategoryTreasures, "store_tip_treasures"};
    // These are copies, so that the bulk actions appear among the player's own items and not in
    // the shop or alliance tabs, which use the plain versions.
    SubTab ownedResources = resources;
    ownedResources.can_use_all = true;
    SubTab ownedTreasures = treasures;
    ownedTreasures.can_open_all = true;

    return {
        {.text = "store_sub_title",
         .id = "shop_tab",
         .key = "favor",
         .currency_uid = LegacyCurrency::FAVOR,
         .can_star = true,
         .subtabs = {resources, speedups}},
        {.text = "guild_sub_title",
         .id = "alliance_tab",
         .key = "alliance",
         .currency_uid = LegacyCurrency::LOYALTY,
         .subtabs = {general, resources, speedups, combat, treasures}},
        {.text = "my_items_title",
         .id = "my_items_tab",
         .key = "my_items",
         .onlymine = true,
         .subtabs = {general, ownedResources, speedups, combat, ownedTreasures}},
    };
}

// `cat` stays empty, so no items are listed by category here. `find_mode` is the mark by which the
// gate finds and removes this tab.
SubTab ItemStoreTabsVariant::SearchTab() {
    return {.text = "store_tab_find", .icon = "search_icon.png", .find_mode = true};
}

std::vector<NestedTab> ItemStoreTabsVariant::NestedSearchTabs() {
    return {{.id = "search_item_tab", .text = "store_tab_find", .filter_mode = FavorItem::kFilterModeAll},
            {.id = "recently_bought_tab",
             .text = "store_tab_recently_bought",
             .filter_mode = FavorItem::kFilterModeRecentlyBought,
             .onlymine = true,
             .populate_empty_search = true}};
}

// The members must be set before refreshBoth, which already reads them. The listeners capture
// `this`, so the gate must stay where it is. If the bonus is active already, onTabsChanged fires
// during this call, and a listener connected later does not hear it.
void ItemSearchGateByBonus::Init(std::vector<MainTab>& tabs, SubTab searchTab, std::vector<NestedTab> nestedTabs) {
    _tabs = &tabs;
    _searchTab = std::move(searchTab);
    _nestedTabs = std::move(nestedTabs);

    const auto refreshBoth = [this] {
        refreshTabs();
        refreshPurchases();
    };
    _listeners += EmpireBonus::_addClassListener([this] { refreshTabs(); });
    _listeners += SyncedData::FindClass("EmpireInAppSale")->_addClassListener([this] { refreshPurchases(); });
    _listeners += ZRNotificationCenter::GetInstance().addObserver(CityConstants::CITY_TELEPORTED_PROVINCE_NOTIFICATION,
                                                                  refreshBoth);
    refreshBoth();
}

void ItemSearchGateByBonus::refreshTabs() {
    const Ref<City> city = City::current();
    const Ref<Empire> empire = Empire::current();
    // Without a city or an empire, and during a special event, the search tab is not wanted, and
    // one already there is taken away.
    const bool wanted = city && empire && !city->inSpecialEvent() && empire->getBonus("item_store_search_bonus") > 0;
    bool changed = false;
    for (MainTab& tab : *_tabs) {
        // A tab that already matches is left alone, so repeated refreshes neither add a second
        // search tab nor send a signal for nothing.
        if (std::ranges::any_of(tab.subtabs, &SubTab::find_mode) == wanted)
            continue;
        changed = true;
        // The search tab goes to the end, so the positions of the other sub-tabs hold when it
        // comes or goes.
        if (wanted)
            tab.subtabs.push_back(searchTabFor(tab));
        else
            std::erase_if(tab.subtabs, [](const SubTab& subTab) { return subTab.find_mode; });
    }
    if (changed)
        onTabsChanged();
}

// Works on a copy of the template, as the nested tabs differ by main tab. With the recent
// purchases active, the player's own items get both nested tabs, while the shop gets just the
// first, because the second is `onlymine`.
SubTab ItemSearchGateByBonus::searchTabFor(const MainTab& tab) const {
    SubTab search = _searchTab;
    for (const NestedTab& nested : _nestedTabs) {
        const bool isOff =
            nested.filter_mode == FavorItem::kFilterModeRecentlyBought && !ItemShop::IsRecentlyBoughtSearchActive();
        if (!isOff && (tab.onlymine || !nested.onlymine))
            search.subtabs.push_back(nested);
    }
    return search;
}

// Asks for the purchases only if the feature is active and a nested tab would show them.
void ItemSearchGateByBonus::refreshPurchases() const {
    if (ItemShop::IsRecentlyBoughtSearchActive() &&
        std::ranges::count(_nestedTabs, FavorItem::kFilterModeRecentlyBought, &NestedTab::filter_mode) > 0)
        RecentPurchases::refresh(true);
}

} // namespace veldrane
