/*
 * Runs the button that uses up resource items in bulk, and keeps its label and state up to date.
 * The page's favor_type drives both halves: a text narrows them to one resource, and a missing
 * value means resources in general. useAll asks for confirmation and then sends one request, while
 * updateDonateUseAllButtons recomputes the bar from the city's bonus and the items owned. The
 * UseAllState attached to the page stops useAll from asking again while a request is under way.
 */
#include "game/items/cells/DonateAllUseAllUtils.h"

#include "base/Strings.h"
#include "framework/core/requests/BulkUpdate.h"
#include "framework/engine/Localizator.h"
#include "framework/net/NetController.h"
#include "framework/ui/documents/RocketUtils.h"
#include "framework/ui/documents/Subtree.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "game/city/City.h"
#include "game/city/bars/ResourceHelper.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/catalogue/definition/ItemTypes.h"
#include "game/items/currency/Currency.h"

#include <algorithm>

namespace veldrane::DonateAllUseAllUtils {

namespace {

// The callbacks of the request hold this by Ref as well, so the flag can still be written after
// the page has gone.
struct UseAllState final : Object {
    bool pendingRequest = false;
};

/// Null unless the page lists a single type that is a resource.
const IDisplayable* listedCurrency(const UIDocument& document) {
    const Value type = document.GetData()["favor_type"_k];
    // The page may give a currency's name or an item type. The name is tried first, in lower case,
    // and then the type as written.
    const IDisplayable* named = Currency::GetByName(strings::lower(type.view()));
    return named ? named : Currency::GetByFavorItemType(type.view());
}

std::vector<std::string> listedTypes(const UIDocument& document) {
    const Value type = document.GetData()["favor_type"_k];
    // Three shapes are accepted: a text gives one type, a list gives its texts, and a missing
    // value gives the types that GetResourceUseAllTypes returns.
    if (type.isText())
        return {type.text()};
    std::vector<std::string> types = Fields(document.GetData()).texts("favor_type"_k);
    if (!type) {
        for (const auto& [resource, itemType] : ItemTypes::GetResourceUseAllTypes())
            types.push_back(itemType);
    }
    return types;
}

bool hasUsableItems(const UIDocument& document) {
    return std::ranges::any_of(FavorItem::itemsInType(listedTypes(document)), [](const FavorItem* item) {
        return item->category() == FavorItem::kCategoryResources && item->getCount() > 0;
    });
}

std::string buttonText(const UIDocument& document) {
    if (!document.GetData()["favor_type"_k].isText())
        return localize("use_all_btn");
    const IDisplayable* currency = listedCurrency(document);
    const std::string resource =
        currency ? localize(currency->name())
                 : ResourceHelper::getLocalizedResourceName(strings::lower(document.GetData()["favor_type"_k].view()));
    return localize("use_all_resource_btn", {{"resource", resource}});
}

/// The page does not own the request, since the bulk update has to end even if the page has gone.
void send(const Ref<UseAllState>& state, const Ref<rml::Element>& button, const Value& types) {
    // Set only after the player has said yes, so cancelling the popup leaves nothing to undo.
    state->pendingRequest = true;
    BulkUpdateUtils::requestBulkUpdate();
    showLoadingSpinner(button);
    // Both outcomes run this, because the bulk update begun above has to be ended and the flag and
    // spinner cleared either way. Only a success reports a change.
    const auto finish = [state, button](bool changed) {
        state->pendingRequest = false;
        hideLoadingSpinner(button);
        BulkUpdateUtils::receiveBulkUpdate(changed);
    };
    NetController::GetInstance().netRequest({.controller = "inventory",
                                             .action = "use_all_resource_items",
                                             .params = {{"types", types}},
                                             .callback = [finish](const Value&) { finish(true); },
                                             ._onError = [finish](const NetError&) { finish(false); },
                                             ._noqueue = true});
}

} // namespace

void useAll(UIDocument& document, std::string_view buttonId) {
    const Ref state(&document.attachment<UseAllState>());
    const Ref<rml::Element> button = document.GetElementById(buttonId);
    if (state->pendingRequest || !button || button->IsClassSet("disabled_btn"))
        return;

    // Without a single known resource the list stays empty and the general message is shown;
    // otherwise it holds just that currency's uid.
    Value types = Value::list();
    DisplayText message = "use_all_confirm_message";
    if (const IDisplayable* currency = listedCurrency(document)) {
        types.push(currency->uid());
        message = DisplayText("use_all_with_type_confirm_message", {{"resource", localize(currency->name())}});
    }
    CommonPopups::Message(
        {.title = "use_all_confirm_title",
         .description = message,
         .buttons = {{"btn_no", "cancel"}, {.text = "btn_yes", .callback = [=] { send(state, button, types); }}}});
}

bool updateDonateUseAllButtons(UIDocument& document, bool mayHide, bool hide) {
    const Ref<City> city = City::current();
    const bool unlocked = city && city->getCityBonus("use_all_rss") > 0;
    const bool usable = hasUsableItems(document);
    // The city's bonus is required, and hiding for other reasons needs mayHide. With the bonus but
    // no usable items, the bar shows a disabled button if mayHide is false and disappears if it is
    // true; hide has no effect without mayHide.
    const bool shown = unlocked && !(mayHide && (hide || !usable));

    const Subtree page(&document);
    page.setText("use_all_big_txt", buttonText(document));
    page.setClass("use_all_big_btn", "disabled_btn", !usable);
    page.setClass("use_all_big_btn", "ignore-clicks", !usable);
    page.setAttribute("use_all_big_btn", "disabled", usable ? "" : "disabled");
    page.setVisible("use_all_big", unlocked);
    page.setVisible("donate_use_all", shown);
    if (const Value name = document.GetScope()["store_table_class"_k])
        page.setClass("store_table", name.view(), !shown);
    if (const Value name = document.GetScope()["store_table_all_class"_k])
        page.setClass("store_table", name.view(), shown);
    return shown;
}

} // namespace veldrane::DonateAllUseAllUtils
