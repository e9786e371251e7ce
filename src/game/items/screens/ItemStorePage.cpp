/*
 * Shows the item store as a page whose state lives in the shared ItemStoreData rather than in the
 * page. A tab click or typed search text changes that store, and the page's listeners then redraw
 * rows, tabs and controls from it. ItemCellList draws the rows and hands uses and purchases on to
 * ItemCellHelper. Tab indexes count from 1 throughout, so each access to a tab vector subtracts 1.
 */
#include "framework/data/User.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/documents/Documents.h"
#include "framework/ui/widgets/keyboard/PresetKeyboard.h"
#include "game/app/GameUtils.h"
#include "game/city/Empire.h"
#include "game/items/EmpireInventory.h"
#include "game/items/catalogue/display/ChestOpening.h"
#include "game/items/cells/DonateAllUseAllUtils.h"
#include "game/items/cells/ItemCellHelper.h"
#include "game/items/currency/LegacyCurrency.h"
#include "game/items/markets/CityMarketController.h"
#include "game/items/presets/EmpireBoostPreset.h"
#include "game/items/screens/ItemCellList.h"
#include "game/items/screens/ItemScreens.h"
#include "game/items/store/ItemStoreData.h"

namespace veldrane {

namespace {

/// The shop, the alliance store and the player's own items. `starting_tab` names a main tab by its key.
class ItemStorePage final : public DocumentController {
    void onLoad() override {
        // The list is made before the listeners are added, because showRows and scrollToElement
        // use it without testing for null.
        _list = make<ItemCellList>(
            find("store_table"),
            ItemCellList::Behaviour{.use = [this](ItemCellRecord& row) { ItemCellHelper::OnUse(row, data()); },
                                    .get = [](ItemCellRecord& row) { ItemCellHelper::BuyItem(row); },
                                    .sliderMax = sliderMax});
        publish("getTopTitle", [] { return localize("inventory_page_short_name"); });
        // The bottom bar's Items tab, however the page was reached.
        publish("getTabName", [] { return "ITEMS"; });
        publish("scrollToElement", [this](std::string id) { scrollToElement(id); });
        offerButtons();
        // The selection is settled before the store is told of a change, and the listeners below
        // are added after both, so these first changes do not run this page's handlers.
        selectMainTab(startingTab());
        _store.on_tab_change();

        own(_store.state().UpdateWithFn("items"_k, [this](const Value&) { showRows(); }));
        own(_store.state().UpdateWithFn("filter_text"_k, [this](const Value& text) { showSearchText(text); }));
        own(_store.state().addListener([this] { showControls(); }));
        own(_store.onTabsChanged([this] { selectMainTab(_store.maintab_state().selected()); }));
        // The balance and the bulk buttons depend on the player, the city and the stock as well as
        // on the store's state, so a change of any of these refreshes them.
        listenTo<User>([this] { showControls(); });
        listenTo<Empire>([this] { showControls(); });
        listenTo<EmpireInventory>([this] { showControls(); });
        showControls();
    }

    void onUnload() override { PresetKeyboard::deinitKeyboard(); }

    // A result of 0 keeps the slider hidden. The record's can_use is tested before it is called,
    // so a row without that function gets no slider, like a row whose can_use says no.
    static double sliderMax(const ItemCellRecord& row) {
        const bool slides = row.can_use && row.can_use() && ChestOpening::needToShowSliderForItem(row.def->id());
        return slides ? row.def->getMaxUsableCount() : 0;
    }

    void offerButtons() {
        on("search_text", "textinput-didchange",
           [this] { _store.state().set("filter_text"_k, getValue("search_text")); });
        onClick("use_all_big_btn", [this] { DonateAllUseAllUtils::useAll(document(), "use_all_big_btn"); });
        onClick("open_all_chests_btn", [this] { OpenAllChestsUtils::openAllChests(*this); });
        onClick("presets_btn", EmpireBoostPreset::OpenEditPage);
        onClick("market_btn", [] {
            // The market is prepared again on the click: the button's visibility was settled at
            // load, and there may be no market by now.
            if (const Ref<MarketStoreData> market = CityMarketController::PrepareMarketStoreData())
                pushDocument(ItemScreens::kMarketPage, {{"custom_market_data", market}});
        });
        setVisible("presets_btn", EmpireBoostPreset::IsAvailable());
        setVisible("market_btn", bool(CityMarketController::PrepareMarketStoreData()));
    }

    // Returns a tab index that counts from 1: if the third tab has the wanted key, the result is
    // 3. Without a match the store's last selection stands, or 1 if nothing was selected yet.
    int startingTab() const {
        for (int index = 1; index <= std::ssize(_store.maintabs()); ++index) {
            if (param("starting_tab"_k) == _store.maintabs()[index - 1].key)
                return index;
        }
        return std::max(_store.maintab_state().selected(), 1);
    }

    void selectMainTab(int index) {
        // Each main tab keeps its own sub-tab selection. One that no longer fits goes back to the
        // first: a stored 4 with three sub-tabs becomes 1. This comes before the main tab is
        // selected, so that whoever hears of that change finds a valid sub-tab.
        TabSelection& subTabs = _store.get_sub_state(index);
        if (subTabs.selected() < 1 || subTabs.selected() > std::ssize(_store.get_subtabs(index)))
            subTabs.select(1);
        _store.maintab_state().select(index);
        showTabs();
    }

    /// An item's row names it, and so does any of its buttons: its Use, its Get or its Get many.
    static std::string_view uidOfButton(std::string_view id) {
        // No prefix here begins another, so their order does not matter. "use_btn_42" gives "42".
        // The result is a view into the id and must not outlive it.
        for (const std::string_view prefix : {ItemCellList::kRowIdPrefix, std::string_view("use_btn_"),
                                              std::string_view("button_"), std::string_view("multi_buy_")}) {
            if (id.starts_with(prefix))
                return id.substr(prefix.size());
        }
        return {};
    }

    void scrollToElement(const std::string& id) {
        const std::string_view uid = uidOfButton(id);
        const FavorItem* item = FavorItem::GetByUID(uid);
        const int mainIndex = _store.maintab_state().selected();
        // Opens the sub-tab of the item's category within the current main tab, so that its row
        // can be in the list before the scroll. For an unknown item the loop does not run.
        for (int index = 1; item && index <= std::ssize(_store.get_subtabs(mainIndex)); ++index) {
            if (_store.get_subtabs(mainIndex)[index - 1].cat == item->category())
                _store.get_sub_state(mainIndex).select(index);
        }
        // Whichever button was named, the list is asked for the get button's id: "use_btn_42"
        // scrolls to "button_42".
        if (!uid.empty())
            ItemCellHelper::ScrollToElement("button_" + std::string(uid), *_list);
    }

    template <class Tab>
    void fillTabs(std::string_view bar, const std::vector<Tab>& tabs, int selected, std::function<void(int)> select) {
        // The bar is built anew each time, so the selected class and the click handlers match the
        // tabs just passed in.
        removeChildren(bar);
        for (int index = 1; index <= std::ssize(tabs); ++index) {
            const Tab& tab = tabs[index - 1];
            Markup picture;
            // A category tab and the search tab carry a picture above their label; main and nested tabs do not.
            if constexpr (requires { tab.icon; }) {
                if (!tab.icon.empty())
                    picture = markup(R"(<img class="tab_icon" src="{}"/>)", tab.icon);
            }
            const Subtree button =
                append(bar, markup(R"(<div id="{}" class="tab {}">{}{}</div>)", tab.id.empty() ? "search_tab" : tab.id,
                                   index == selected ? "selected" : "", picture, localizeMarkup(tab.text)));
            button.onClick("", [this, select, index] {
                select(index);
                showTabs();
            });
        }
    }

    void showTabs() {
        const int mainIndex = _store.maintab_state().selected();
        TabSelection& subTabs = _store.get_sub_state(mainIndex);
        // The main tabs go through selectMainTab rather than a bare select, so that the sub-tab is
        // checked too.
        fillTabs("main_tabs", _store.maintabs(), mainIndex, [this](int index) { selectMainTab(index); });
        fillTabs("sub_tabs", _store.get_subtabs(mainIndex), subTabs.selected(),
                 [&subTabs](int index) { subTabs.select(index); });
        // The click handlers hold the nested state by Ref and so keep it alive. A selection below
        // 1 marks the first tab without storing that choice. Whether the bar is seen at all is
        // left to showControls.
        if (const Ref<TabSelection> nested = _store.get_nested_state()) {
            fillTabs("nested_tabs", _store.get_nested_subtabs(), std::max(nested->selected(), 1),
                     [nested](int index) { nested->select(index); });
        }
    }

    void showRows() {
        _list->show(_store.state().get("items"_k));
        if (!_store.state().get("find_mode"_k))
            showTabs();
    }

    void showSearchText(const Value& text) {
        // Typed text goes into the store and comes back here as a change. Comparing first avoids
        // writing the same text into the field that the player is typing in.
        if (text && text.view() != getValue("search_text"))
            setValue("search_text", text);
    }

    void showControls() {
        const Watcher& state = _store.state();
        const std::string currencyUid = state.get("currency_uid"_k).text(LegacyCurrency::FAVOR);
        // The state names the currency of the open tab, with FAVOR as the fallback; a currency
        // that cannot be found shows a balance of 0.
        const LegacyCurrency* currency = LegacyCurrency::GetByUID(currencyUid);
        setMarkup("balance", priceMarkup(currencyUid, currency ? currency->getCount() : 0));
        setVisible("search_row", state.get("find_mode"_k).truthy());
        setVisible("nested_tabs", state.get("nested_tabs"_k).truthy());
        setVisible("no_alliance", currencyUid == LegacyCurrency::LOYALTY && !state.get("has_alliance"_k));
        setVisible("open_all_chests_btn", state.get("can_open_all"_k).truthy());
        // A shown button can still be greyed out: can_open_all decides whether it is there, the
        // stock whether there is anything to open.
        if (state.get("can_open_all"_k))
            setClass("open_all_chests_btn", "disabled_btn", !EmpireInventory::HasOpenAllChestsItems());
        DonateAllUseAllUtils::updateDonateUseAllButtons(document(), true, !state.get("can_use_all"_k));
    }

    // The page holds only a reference, so a tab chosen here stays in the store for startingTab to
    // find.
    ItemStoreData& _store = ItemStoreData::GetData();
    Ref<ItemCellList> _list;
};

} // namespace

void ItemScreens::RegisterItemStore() {
    Documents::Register<ItemStorePage>(GameUtils::GetItemStore());
}

} // namespace veldrane
