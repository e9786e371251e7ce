/*
 * Registers the item screens with Documents and sets up three small popups by plain load functions
 * instead of controller classes. Two of them fill their texts from parameters and tie their
 * buttons to callbacks that the opener passed in, while the third closes along with the batch it
 * was opened for.
 */
#include "game/items/screens/ItemScreens.h"

#include "framework/ui/documents/Documents.h"
#include "game/items/EmpireBatchBundle.h"

namespace veldrane::ItemScreens {

namespace {

/// The button closes the popup and then calls the function that the parameter holds.
void offerChoice(DocumentController& popup, std::string_view id, Key callback, const Value& argument = {}) {
    // The callback is read while the popup loads and kept with its argument in the handler, so a
    // click no longer needs the parameters.
    popup.onClick(id, [&popup, function = popup.param(callback), argument] {
        popup.close();
        function(argument);
    });
}

void loadUseAllPopup(DocumentController& popup) {
    const Value vipCount = popup.param("vip_count"_k);
    popup.closeOnClick("close");
    popup.setLocalizedText("use_vip", "use_all_vip_count", {{"count", vipCount}});
    popup.setVisible("use_vip", vipCount.number() > 0);
    popup.setVisible("use_item", !popup.param("hide_use_item"_k));
    offerChoice(popup, "use_vip", "vip_callback"_k);
    offerChoice(popup, "use_item", "item_callback"_k);
    offerChoice(popup, "use_one", "one_callback"_k);
}

void loadCombineAllPopup(DocumentController& popup) {
    for (const char* id : {"title", "description", "button_all", "button_one"})
        popup.setLocalizedText(id, popup.param(id));
    popup.closeOnClick("close");
    // Both buttons share one callback, which tells them apart by its argument: true for all, false
    // for one.
    offerChoice(popup, "button_all", "combine_callback"_k, true);
    offerChoice(popup, "button_one", "combine_callback"_k, false);
}

void loadBatchBundlePage(DocumentController& popup) {
    const auto batch = popup.param("empire_batch_bundle"_k).as<EmpireBatchBundle>();
    popup.closeOnClick("close");
    // This listens for changes of the type, so the test looks at the batch that the popup was
    // opened with.
    popup.listenTo<EmpireBatchBundle>([&popup, batch] {
        if (batch->completed() || batch->isDeleted())
            popup.close();
    });
}

} // namespace

void Register() {
    RegisterItemStore();
    RegisterItemTable();
    RegisterSingleItemPopup();
    RegisterMarketPage();
    RegisterBoostPresetPage();
    Documents::Register("use_all_popup.rml", loadUseAllPopup);
    Documents::Register("crafting_combine_all_popup.rml", loadCombineAllPopup);
    Documents::Register("batch_bundle_request.rml", loadBatchBundlePage);
    Documents::RegisterPlaceholder("alliance_timerhelp_popup.rml", "favor_popup_help_title");
}

} // namespace veldrane::ItemScreens
