/*
 * Fills a popup for one item from the parameters it was opened with and carries out the player's
 * choice. onLoad first writes the item's own texts and then lays the given ones over them, after
 * which showButtons settles which buttons stand. The choices that end the popup go through
 * closeWith, which sets _decided before closing, and onUnload reads that flag to tell a choice
 * from a cancel. mustBuy looks at the owned count on each call, so a click acts on the count at
 * that moment, not on the one shown at loading.
 */
#include "base/Log.h"
#include "base/Numbers.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/documents/scripts/ScriptFunction.h"
#include "framework/ui/views/MVCView.h"
#include "framework/ui/views/View.h"
#include "framework/ui/widgets/text/DisplayText.h"
#include "framework/ui/widgets/timers/CountDownTimer.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/catalogue/use/FavorTableViewPopupVariant.h"
#include "game/items/catalogue/use/ItemUse.h"
#include "game/items/icons/ItemDenom.h"
#include "game/items/screens/ItemCellList.h"
#include "game/items/screens/ItemScreens.h"

namespace veldrane {

namespace {

/// Offers one item, named by `item_id` (an id or a uid): to use if it is owned, else to buy and use. The parameters go
/// along with the use. Its model answers `specialSetButtons(text, isPurchase)`.
class SingleItemPopup final : public View {
public:
    static ViewDeclaration Elements() {
        return {
            {"title", MVC::TEXT},
            {"close_btn"},
            {"banner", MVC::IMAGE, MVC::VISIBLE},
            {"picture", MVC::TEXT},
            {"name", MVC::TEXT},
            {"owned", MVC::TEXT},
            {"description", MVC::TEXT},
            {"banner_bottom_text", MVC::TEXT},
            {"gold_btn_desc", MVC::TEXT},
            {"countdown", MVC::VISIBLE},
            {"countdown_text", MVC::TEXT},
            {"countdown_time"},
            {"hero_level", MVC::VISIBLE},
            {"current_level", MVC::TEXT},
            {"next_level", MVC::TEXT},
            {"accept", MVC::TEXT, MVC::VISIBLE, MVC::STATE("premium")},
            {"gold_btn", MVC::TEXT, MVC::VISIBLE},
        };
    }

private:
    void onInit() override {
        child("close_btn").onClick([this] { close(); });
        child("accept").onClick([this] { accept(); });
        child("gold_btn").onClick([this] { closeWith(params()["gold_btn_callback"_k]); });
        // This changes only the look of the accept button and shows it even where showButtons had
        // hidden it. What a click does is still settled in accept through mustBuy.
        model().set("specialSetButtons"_k, scriptFunction([this](const Value&, const Value& text, bool isPurchase) {
                        showText("accept", text);
                        child("accept").setVisible(true).set("premium"_k, isPurchase);
                    }));
    }

    void onLoad(const Value& params) override {
        // For an unknown id the popup still opens with whatever texts the parameters bring, but
        // canAccept then stays false.
        _item = FavorItem::Get(params["item_id"_k].text());
        if (_item)
            showItem();
        else
            log::warning("No item %s for the single item popup", params["item_id"_k]);
        // These come after showItem so that a given text replaces the item's own, while an absent
        // one leaves it standing.
        for (const char* id : {"title", "description", "banner_bottom_text", "countdown_text", "gold_btn_desc"})
            showText(id, params[id]);
        showText("name", params["item_name"_k]);
        child("banner").setSrc(params["banner_image"_k].text()).setVisible(!params["banner_image"_k].view().empty());

        // When the timer calls back, it uses close and not closeWith. _decided stays false, so
        // running out of time counts as a cancel.
        const double countdown = params["countdown_time"_k].number();
        child("countdown").setVisible(countdown > 0);
        if (countdown > 0)
            make<CountDownTimer>(child("countdown_time").getImpl(), countdown, guard([this] { close(); }));
        // Hidden first, so that it can appear only for a popup that was given a hero.
        child("hero_level").setVisible(false);
        if (params["hero"_k])
            SingleItemPopupVariant::showHeroLevel(model(), params);
        showButtons(params);
    }

    void onUnload() override {
        if (const Value onCancel = params()["_onCancel"_k]; onCancel.isFunction() && !_decided)
            onCancel();
    }

    /// An absent text leaves what is there.
    void showText(std::string_view id, const Value& text) {
        if (text)
            child(id).setMarkup(DisplayText::FromValue(text).toMarkup());
    }

    void showItem() {
        child("picture").setMarkup(ItemDenom::GenerateRMLByData(_item));
        child("owned").setText("item_owned", {{"count", comma_format(_item->getCount())}});
        showText("title", _item->getName());
        showText("name", _item->getName());
        showText("description", _item->description());
    }

    // A free item never has to be bought, even with none owned. Without an item the answer is
    // false, so callers may ask before checking _item.
    bool mustBuy() const { return _item && _item->getCount() < 1 && !params()["free"_k]; }

    /// The custom gold button stands in the accept button's place: always, or only where the item must be bought.
    void showButtons(const Value& params) {
        // With only_replace_buy_btn set and 2 owned, mustBuy is false and the normal accept button
        // stays. With none owned the gold button takes its place.
        const bool hasGoldButton = params["use_custom_gold_btn"_k] && (mustBuy() || !params["only_replace_buy_btn"_k]);
        const bool canAccept =
            _item && !params["no_action"_k] && !hasGoldButton && (!mustBuy() || _item->isPurchasable());
        showText("gold_btn", params["gold_btn_label"_k]);
        child("gold_btn").setVisible(hasGoldButton);

        Markup label = localizeMarkup(mustBuy() ? "btn_buy_and_use" : "btn_use");
        for (const auto& [currency, amount] : mustBuy() ? _item->getCosts() : CountMap())
            label += priceMarkup(currency, amount);
        // A confirm callback keeps the accept button visible whatever canAccept says, even next to
        // the gold button or for an unknown item.
        child("accept")
            .setMarkup(label)
            .setVisible(canAccept || params["confirm_callback"_k])
            .set("premium"_k, mustBuy());
    }

    void accept() {
        const Value given = params();
        // The custom use takes precedence, but only if nothing has to be bought. It receives the
        // model and leaves the popup open and undecided, so closing it afterwards still counts as
        // a cancel.
        if (const Value custom = given["custom_use_callback"_k]; custom && !mustBuy()) {
            custom(model().getImpl());
        } else if (given["confirm_callback"_k]) {
            closeWith(given["confirm_callback"_k]);
        } else {
            // The action runs after the popup has closed, so it carries its own copies of the id,
            // the buy flag and the parameters and does not touch the view.
            closeWith(Value::function([id = _item->id(), buy = mustBuy(), given] {
                ItemUse::requestUse(id, buy, UseData::FromValue(given));
            }));
        }
    }

    void closeWith(const Value& action) {
        // The flag must be set before close, or onUnload would take the choice for a cancel and
        // call _onCancel too.
        _decided = true;
        close();
        if (action.isFunction())
            action();
    }

    // Points into the catalogue and is not owned here. It is null when the id is unknown.
    const FavorItem* _item = nullptr;
    bool _decided = false;
};

} // namespace

void ItemScreens::RegisterSingleItemPopup() {
    MVCView::Register<SingleItemPopup>("single_item_popup");
}

} // namespace veldrane
