/*
 * Drives two popups that take their input from parameters and answer through callback parameters.
 * One compares the items held with the number required, buys what is missing and then claims; the
 * other lets the player pick one of several rally times. Both read the callback out and close
 * themselves before calling it, so the callback can open or change screens with the popup already
 * dismissed.
 */
#include "game/military/marches/rallies/RallyScreens.h"

#include "base/Numbers.h"
#include "framework/core/format/TimeFormatter.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/documents/Documents.h"
#include "game/items/EmpireInventory.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/catalogue/costs/ItemPurchase.h"
#include "game/military/marches/RallyVariant.h"

#include <algorithm>
#include <cmath>

namespace veldrane {

// The slot unlock.

double AllianceWarCommissionPopup::owned() const {
    // The inventory record wins because it follows purchases; the item_count given at opening is
    // the fallback when there is no record or no item.
    const Ref<FavorItem> item = param("item"_k).as<FavorItem>();
    const Ref<EmpireInventory> held = item ? EmpireInventory::GetByItemId(item->id()) : nullptr;
    return held ? held->item_count() : param("item_count"_k).number();
}

void AllianceWarCommissionPopup::onLoad() {
    std::string text;
    for (const Value& key : param("main_text_table"_k).items())
        text += (text.empty() ? "" : "\n") + localize(key);
    setText("main_text", text);
    onClick("claim_btn", [this] { claim(); });
    onClick("cancel_btn", [this] {
        // Read before close() so that the call does not depend on the popup's parameters
        // afterwards.
        const Value cancel = param("cancelCallback"_k);
        close();
        if (cancel.isFunction())
            cancel();
    });
    // Runs on inventory changes, such as the arrival of a purchase. Without unlock_after_purchase
    // only the shown amount is updated, and the player has to press the button.
    listenTo<EmpireInventory>([this] {
        refresh();
        if (param("unlock_after_purchase"_k).truthy() && owned() >= param("num_required"_k).number())
            claim();
    });
    refresh();
}

void AllianceWarCommissionPopup::refresh() {
    const Ref<FavorItem> item = param("item"_k).as<FavorItem>();
    if (!item)
        return;
    setImage("item_image", item->getImage());
    setLocalizedText("item_name", item->getName());
    setText("item_amount", comma_format(owned()) + " / " + comma_format(param("num_required"_k).number()));
}

void AllianceWarCommissionPopup::claim() {
    const Ref<FavorItem> item = param("item"_k).as<FavorItem>();
    // A click and an inventory change can both lead here, so the flag lets the claim through once.
    if (_claimed || !item)
        return;
    // With 5 required and 2 held, 3 are bought. This path returns without setting _claimed, so the
    // claim can still follow when the items arrive.
    if (const double missing = param("num_required"_k).number() - owned(); missing > 0) {
        // The item has no use of its own: it is bought into the bag, and the place is claimed once the bag holds
        // enough. A store of its type would offer it only to buy and use.
        ItemPurchase::purchaseItem(item->id(), {.count = std::ceil(missing)});
        return;
    }
    _claimed = true;
    const Value claimed = param("claimCallback"_k);
    close();
    if (claimed.isFunction())
        claimed();
}

// The rally time.

void RallyTimePopup::onLoad() {
    _selected = param("selected"_k);
    publish("cancel", [this] { close(); });
    publish("setTime", [this] {
        const Value onSet = param("onSet"_k);
        // The choice is a member of the popup, so it is copied before closing. If nothing was
        // selected, the popup closes without calling onSet.
        const Value chosen = _selected;
        close();
        if (onSet.isFunction() && chosen.isPresent())
            onSet(chosen);
    });
    RallyVariant::ConfigureRallyTimeActionButtons(*this);
    showTimes();
}

// Rebuilds the whole list from the options, which is how the highlight moves after a click.
void RallyTimePopup::showTimes() {
    removeChildren("times");
    for (const Value& option : param("options"_k).items()) {
        const Subtree row = append("times", markup("<div class='rally_time'></div>"));
        row.setText("", TimeFormatter::HumanFormat(option["seconds"_k].number(), 2));
        row.setClass("", "selected", option["index"_k] == _selected);
        row.setClass("", "locked", option["locked"_k].truthy());
        // Locked times are shown but get no click handler, so they cannot become the selection.
        if (!option["locked"_k].truthy())
            row.onClick("", [this, index = option["index"_k]] {
                _selected = index;
                showTimes();
            });
    }
}

namespace RallyScreens {

void Register() {
    Documents::Register<AllianceWarCommissionPopup>(AllianceWarCommissionPopup::kDocument);
    Documents::Register<RallyTimePopup>(RallyTimePopup::kDocument);
}

} // namespace RallyScreens

} // namespace veldrane
