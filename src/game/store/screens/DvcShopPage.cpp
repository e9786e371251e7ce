/*
 * Draws the shop page from the watched tables of DvcShopUIState and sends its purchases. A change
 * of the tabs, the tab state or the subtab state leads to render, which rebuilds tabs, subtabs and
 * rows. A click on a tab draws nothing itself: it writes the selection into that state, and the
 * change comes back through the listeners. The lists of subtabs and sales change with the
 * selection, so follow moves a listener from one to the next. Buy takes a purchase through the
 * cost confirmation to the server, then calls back.
 */
#include "game/store/screens/DvcShopPage.h"

#include "base/Numbers.h"
#include "framework/core/containers/Counts.h"
#include "framework/data/StaticData.h"
#include "framework/data/Watcher.h"
#include "framework/engine/Localizator.h"
#include "framework/net/NetController.h"
#include "framework/ui/documents/DocumentController.h"
#include "framework/ui/documents/Documents.h"
#include "framework/ui/documents/scripts/ScriptFunction.h"
#include "game/items/catalogue/costs/CostGate.h"
#include "game/items/icons/ItemDenom.h"
#include "game/store/EmpireInAppSale.h"
#include "game/store/shop/DvcShop.h"
#include "game/store/shop/DvcShopUIState.h"

#include <string>
#include <unordered_map>

namespace veldrane::DvcShopPage {

namespace {

constexpr std::string_view kTabs = "shop_tabs";
constexpr std::string_view kSubtabs = "shop_subtabs";
constexpr std::string_view kItems = "shop_items";

// Joins the costs as amount and name, in the manner of `1,200 Gold, 5 Keys`. A currency without
// static data shows its uid, and no costs give an empty text.
std::string costText(const CountMap& cost) {
    std::string text;
    for (const auto& [uid, amount] : cost) {
        const StaticData* currency = StaticData::FetchByUID(uid);
        text +=
            (text.empty() ? "" : ", ") + comma_format(amount) + " " + (currency ? localize(currency->getName()) : uid);
    }
    return text;
}

class Page final : public DocumentController {
    void onLoad() override {
        publish("getTopTitle", [] { return localize("dvc_shop_title"); });
        // Fetched before the listeners and the first render, which read its tables without a test.
        _state = DvcShopUIState::GetState();
        for (const Ref<Watcher>& watched : {_state.tabs, _state.tab_state, _state.subtab_state})
            own(watched->addListener(guard([this] { render(); })));
        render();
        bind({{"subtab_state", _state.subtab_state},
              {"tab_state", _state.tab_state},
              {"tab_names", _tabNames},
              {"on_sale_visible", scriptFunction([self = Weak<Page>(this)](int position) {
                   // The page is held weakly and the handler is called only when set, so a call
                   // that comes after the page is gone does nothing.
                   if (const Ref<Page> page = self.lock(); page && page->_state.on_iap_sale_visible)
                       page->_state.on_iap_sale_visible(position);
               })}});
    }

    void onUnload() override {
        // The function is taken out before it is called, so it runs once even if unloading happens
        // again.
        if (_state.shutdown)
            std::exchange(_state.shutdown, nullptr)();
    }

    // Redraws the whole page from the present state. renderItems runs for an in-app tab too, where
    // it removes the old rows and stops following their list.
    void render() {
        renderTabs();
        renderSubtabs();
        const bool inApp = _state.tab_state->get("is_iap_tab"_k).truthy();
        const std::string description = _state.subtab_state->get("description"_k).text();
        setText("shop_description", description);
        setVisible("shop_description", !description.empty());
        setVisible("shop_iap", inApp);
        setVisible(kItems, !inApp);
        renderItems(inApp);
    }

    void renderTabs() {
        removeChildren(kTabs);
        const int selected = _state.tab_state->get("selected"_k).integer();
        // An offer that sends the player to another of the store's tabs, such as the spender chest's Buy, names the
        // tab; here it stands at its place in the shop's row.
        std::unordered_map<int, std::string> inAppNames;
        for (const EmpireInAppSale::Tab& tab : EmpireInAppSale::GetTabs())
            inAppNames[tab.tab_id] = tab.tab_name;
        // Emptied in place and not replaced, since onLoad binds this table as `tab_names`.
        _tabNames.table()->clear();
        int position = 0;
        for (const Value& tab : _state.tabs->items()) {
            // Positions count from 1, like `selected`. The third tab gets the id `shop_tab_3`, and
            // if it is an in-app tab that the store lists under the name `gems`, then `gems` maps
            // to 3.
            const std::string id = "shop_tab_" + std::to_string(++position);
            if (const auto name = inAppNames.find(tab["id"_k].integer());
                tab["is_iap_tab"_k].truthy() && name != inAppNames.end())
                _tabNames.set(Key(name->second), position);
            append(kTabs, markup("<div id='{}' class='store_tab{}'>{}<span class='badge{}'>!</span></div>", id,
                                 position == selected ? " selected" : "", localize(tab["text"_k].text()),
                                 tab["badge_alert"_k].truthy() ? "" : " hide"));
            onClick(id, [this, position] { _state.tab_state->set("selected"_k, position); });
        }
    }

    void renderSubtabs() {
        removeChildren(kSubtabs);
        // The shop's own subtabs are a watched list that gains and loses subtabs as the sales come and go.
        const Value subtabs = _state.tab_state->get("subtabs"_k);
        const Ref<Watcher> watched = subtabs.as<Watcher>();
        // Repeated at each render, since another tab brings another list. A plain table or no
        // subtabs at all gives null here, which ends the following.
        follow(_followedSubtabs, _subtabsListener, watched);
        const int selected = _state.subtab_state->get("selected"_k).integer();
        const std::size_t count = watched ? watched->size() : subtabs.isTable() ? subtabs.size() : 0;
        // A single subtab leaves nothing to choose, so the row shows from two on.
        setVisible(kSubtabs, count > 1);
        for (std::size_t index = 0; index < count; ++index) {
            // Both kinds of list are read from index 0, while `selected` and the element ids count
            // from 1.
            const Value subtab = watched ? watched->at(index) : subtabs.at(index);
            const int position = static_cast<int>(index) + 1;
            const std::string id = "shop_subtab_" + std::to_string(position);
            append(kSubtabs, markup("<div id='{}' class='store_tab{}'>{}<span class='badge{}'>!</span></div>", id,
                                    position == selected ? " selected" : "", localize(subtab["text"_k].text()),
                                    subtab["badge_alert"_k].truthy() ? "" : " hide"));
            onClick(id, [this, position] { _state.subtab_state->set("selected"_k, position); });
        }
    }

    /// One row for each sale of the chosen subtab of the shop's own: what it sells, for how much, and its button.
    void renderItems(bool inApp) {
        removeChildren(kItems);
        const Ref<Watcher> sales = inApp ? nullptr : _state.subtab_state->get("dvc_sales"_k).as<Watcher>();
        // A missing list counts as empty, but an in-app tab does not show the notice.
        setVisible("shop_empty", !inApp && (!sales || sales->empty()));
        // A sale bought, or shown or hidden by the server, changes the list in place.
        follow(_followedSales, _salesListener, sales);
        // Comes after follow, so that a tab without such a list still lets go of the earlier one.
        if (!sales)
            return;
        for (const Value& entry : sales->items()) {
            // Sheet records keep their address for as long as the client runs.
            const DvcShopSale* sale = entry["sale_def"_k].as<const DvcShopSale>().get();
            if (!sale)
                continue;
            const std::string uid = sale->uid();
            const std::string item = sale->getPrimaryItem();
            const StaticData* itemData = StaticData::FetchByUID(item);
            // An owner on the user's sale makes the button say that it is bought in place of the
            // cost. Whether it can be clicked depends on `purchasable` alone.
            const bool bought = entry["user_sale"_k]["sale_owner"_k].isPresent();
            const bool purchasable = entry["purchasable"_k].truthy();
            append(kItems, markup("<div id='dvc_sale_{}' class='row'><div class='icon'>{}</div><div class='grow'><div "
                                  "class='bold'>{}</div>"
                                  "<div class='small muted'>{}</div></div><div id='dvc_buy_{}' class='button premium "
                                  "compact{}'>{}</div></div>",
                                  uid, ItemDenom::GenerateRML(item), itemData ? localize(itemData->getName()) : item,
                                  localize("dvc_shop_amount", {{"amount", comma_format(sale->getPrimaryAmount())}}),
                                  uid, purchasable ? "" : " disabled",
                                  bought ? localize("dvc_shop_bought") : costText(sale->cost())));
            if (purchasable)
                onClick("dvc_buy_" + uid, [this, sale] {
                    // Disabled before the confirmation opens, to keep a second click from starting
                    // a second purchase. The render given to Buy then builds the button anew from
                    // the entry.
                    setEnabled("dvc_buy_" + sale->uid(), false);
                    Buy(*sale, guard([this] { render(); }));
                });
        }
    }

    /// Draws again on each change of the list, from now on.
    void follow(Weak<Watcher>& followed, Connection& listener, const Ref<Watcher>& list) {
        // The same list keeps its listener, so repeated renders do not attach one each time; null
        // after null changes nothing either.
        if (list == followed.lock())
            return;
        // Held weakly, so that following a list does not keep it alive after the state has dropped
        // it.
        followed = list;
        listener = list ? list->addListener(guard([this] { render(); })) : Connection();
    }

    DvcShopUIState::State _state;
    // Leads from an in-app tab's name to its position in the row, counted from 1; renderTabs fills
    // it.
    Value _tabNames = Value::map();
    Weak<Watcher> _followedSubtabs;
    Connection _subtabsListener;
    Weak<Watcher> _followedSales;
    Connection _salesListener;
};

} // namespace

// `onDone` is called when the server answers, when the request fails and when the player declines,
// without telling these apart, so the caller reads the outcome from the state. It must hold a
// function, as it is called without a test.
void Buy(const DvcShopSale& sale, std::function<void()> onDone) {
    // Copied, because the request is sent from a callback that may run after `sale` is out of
    // reach.
    const std::string uid = sale.uid();
    CostGate::ConfirmActionCosts(sale.cost(), CostGate::kNotEnoughMessage, "dvc_shop_buy",
                                 [uid, onDone] {
                                     NetController::GetInstance().netRequest(
                                         {.controller = "dvc_shop",
                                          .action = "buy_sale",
                                          .params = {{"sale_uid", uid}},
                                          .callback = [onDone](const Value&) { onDone(); },
                                          ._onError = [onDone](const NetError&) { onDone(); }});
                                 },
                                 {.no_func = onDone});
}

// Ties Page to `kScript`, which is how documents reach the class, since its name is local to this
// source.
void Register() {
    Documents::Register<Page>(kScript);
}

} // namespace veldrane::DvcShopPage
