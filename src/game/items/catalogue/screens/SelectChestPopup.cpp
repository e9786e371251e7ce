/*
 * Lists the contents of a chest as rows of which one at a time can be ticked, and hands the uid of
 * the ticked row to the caller. Loading builds the rows first and then selects nothing, which sets
 * the starting state of the rows, the OK button and the status line in one place. An empty uid
 * stands for no choice throughout.
 */
#include "game/items/catalogue/screens/SelectChestPopup.h"

#include "framework/engine/Localizator.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/catalogue/screens/ItemRows.h"
#include "game/items/icons/ItemDenom.h"

namespace veldrane {

void SelectChestPopup::onLoad() {
    if (const FavorItem* chest = FavorItem::Get(param("item_id").text())) {
        setLocalizedText("title", chest->getName());
        for (const auto& [uid, amount] : TreasureContents::FromValue(chest->field("contents"_k)))
            addRow({uid, amount});
    }
    ItemRows::cancelWith(*this, param("cancel_func"));
    onClick("ok", [this] { claim(); });
    // Has to follow the loop, since it goes over the rows already added.
    select({});
}

void SelectChestPopup::addRow(const TreasureContents::Entry& entry) {
    auto info = TreasureContents::GetItemInfo(entry.uid, entry.amount);
    // Shows the total for all the chests used: an entry of 5 with a `use_count` of 3 reads 15. The
    // callback still gets the uid alone.
    info.amount *= param("use_count").number(1);
    const Subtree row =
        append("rows", markup("<div id='row_{}'>{}</div>", entry.uid, SelectChestPopupVariant::select_item_rml()));
    _rows.emplace_back(entry.uid, row);
    // The row is already in the list, so its size is the row's index from 1: the first row is
    // light, the second dark.
    SelectChestPopupVariant::FormatCell(row, info, _rows.size());
    row.setMarkup("image_container", ItemDenom::GenerateRML(entry.uid));
    row.onClick("", [this, uid = entry.uid] { select(uid); });
}

// Redraws every row, so ticking one also clears the one ticked before.
void SelectChestPopup::select(const std::string& uid) {
    _selected = uid;
    for (const auto& [rowUid, row] : _rows) {
        row.setClass("item_row", "selected", rowUid == uid);
        row.setImage("checkbox", rowUid == uid ? "check_box_ticked.png" : "check_box.png");
    }
    setEnabled("ok", !uid.empty());
    SelectChestPopupVariant::UpdateStatusText(within("status"), !uid.empty());
}

void SelectChestPopup::claim() {
    // Fetched before the popup closes, so that the choice is reported only once the popup is out
    // of the way.
    const Value callback = param("callback");
    close();
    if (callback.isFunction())
        callback(_selected);
}

Markup SelectChestPopupVariant::select_item_rml() {
    return markup("<div id='item_row' class='item_row'><div id='image_container' class='item_img border_outline'></div>"
                  "<h3 id='item_title_name' class='item_title'>Placeholder Lv 1</h3>"
                  "<h3 id='item_title_count' class='item_count'>1</h3><div class='divider_line'></div>"
                  "<img id='checkbox' class='checkbox' src='check_box.png'/></div>");
}

void SelectChestPopupVariant::FormatCell(const Subtree& row, const TreasureContents::ItemInfo& item_info,
                                         std::size_t index) {
    row.setClass("item_row", "chart_background_dark", index % 2 == 0);
    row.setClass("item_row", "chart_background_light", index % 2 == 1);
    row.setLocalizedText("item_title_name", item_info.name);
    row.setText("item_title_count", item_info.amount);
}

void SelectChestPopupVariant::UpdateStatusText(const Subtree& status, bool selected) {
    // Reads 0 of 1 before a choice and 1 of 1 after it, with the action changing from select to
    // claim.
    status.setLocalizedText(
        "", "select_chest_popup_status",
        {{"action", localize(selected ? "btn_claim" : "btn_select")}, {"count", selected ? 1 : 0}, {"max", 1}});
}

} // namespace veldrane
