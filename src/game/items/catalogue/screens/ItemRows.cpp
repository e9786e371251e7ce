/*
 * Builds the rows and the closing handlers that the popups share. appendContents makes its rows
 * through append, and cancelWith binds its three ways out through answerOn, so the layout and the
 * order of closing and calling are each set in one place.
 */
#include "game/items/catalogue/screens/ItemRows.h"

#include "base/Numbers.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/widgets/Popup.h"
#include "game/items/catalogue/display/TreasureContents.h"
#include "game/items/icons/ItemDenom.h"

namespace veldrane::ItemRows {

Subtree append(const Subtree& popup, std::string_view uid, std::string_view trailing) {
    const std::string name = TreasureContents::GetItemInfo(uid, 1).name;
    // The id "amount" repeats in every row, so callers should look it up through the returned row,
    // not the popup.
    return popup.append("rows", markup("<div id='row_{}' class='row'><div class='item-picture'>{}</div>"
                                       "<div class='grow'><val>{}</val></div> "
                                       "<div id='amount' class='bold gold'><val>{}</val></div></div>",
                                       uid, ItemDenom::GenerateRML(uid), localize(name.empty() ? "unknown_item" : name),
                                       trailing));
}

void appendContents(const Subtree& popup, const Value& contents) {
    for (const auto& [uid, amount] : TreasureContents::FromValue(contents))
        append(popup, uid, comma_format(TreasureContents::GetItemInfo(uid, amount).amount));
}

void answerOn(const Subtree& popup, std::string_view id, std::string_view event, Value function) {
    popup.on(id, event, [popup, function] {
        // The function runs after the close and so must not count on the popup still being open.
        popup.root()->GetOwnerDocument()->Close();
        if (function.isFunction())
            function();
    });
}

void cancelWith(const Subtree& popup, const Value& function) {
    answerOn(popup, "cancel", "click", function);
    answerOn(popup, "close", "click", function);
    // Back is listened for on the owning document, not on the popup's subtree.
    answerOn(Subtree(popup.root()->GetOwnerDocument()), "", Popup::kBackEvent, function);
}

} // namespace veldrane::ItemRows
