/*
 * Lists the favor items of one type and routes a tap on a row back to the page that loaded the
 * table. Loading stores the page's callback in the runtime-wide TapHandlers and writes each item's
 * uid into its row's script call; the registered global function then looks the item up by that
 * uid and hands it to the callback.
 */
#include "game/crafting/screens/ReagentTable.h"

#include "base/Numbers.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/documents/scripts/GlobalFunctions.h"
#include "framework/ui/documents/scripts/InlineHandlers.h"
#include "framework/ui/views/MVCView.h"
#include "framework/ui/views/View.h"
#include "game/items/catalogue/FavorItem.h"

namespace veldrane {

namespace {

// There is one callback for the whole runtime, not one per table: the table loaded last receives
// the taps.
struct TapHandlers {
    Value callback;
};

/// The items of one type with the player's count of each; a tap on one hands it to the page's cell callback.
class ReagentTable final : public View {
public:
    static ViewDeclaration Elements() {
        return {
            {"rows", MVC::TEXT},
            {"empty", MVC::VISIBLE},
        };
    }

private:
    void onLoad(const Value& params) override {
        Runtime::get<TapHandlers>().callback = params["callback"_k];
        Markup rows;
        int shown = 0;
        for (const FavorItem* item : FavorItem::GetAll()) {
            // Only the type decides, so an item the player has none of still gets a row with 0.
            // The "empty" element therefore shows when no item has this type, not when the counts
            // are zero.
            if (item->type() != params["favor_type"_k].text())
                continue;
            ++shown;
            rows += markup("<div class='row' onclick='{}'><img class='icon' src='{}'/><div class='grow bold'>{}</div>"
                           "<div class='muted' donttranslate='true'>{}</div></div>",
                           scriptHandler("craftReagentTapped", item->uid()), item->getImage(), item->getName(),
                           comma_format(item->getCount()));
        }
        child("rows").setMarkup(rows);
        child("empty").setVisible(shown == 0);
    }
};

} // namespace

namespace ReagentTableView {

void Register() {
    MVCView::Register<ReagentTable>("reagent_table");
    GlobalFunctions::Register("craftReagentTapped", [](const std::string& uid) {
        // Taken into a local before the call, so a table that loads meanwhile can replace the
        // stored callback. An unknown uid or a callback that is no function makes the tap do
        // nothing.
        const Value callback = Runtime::get<TapHandlers>().callback;
        if (const FavorItem* item = FavorItem::GetByUID(uid); item && callback.isFunction())
            callback(Value(item));
    });
}

} // namespace ReagentTableView

} // namespace veldrane
