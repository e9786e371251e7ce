/*
 * Builds the sub-tab row of the crafting pages, opens the set details and answers one feature
 * check, keeping no state between calls.
 */
#include "game/crafting/screens/CraftVariant.h"

#include "framework/data/GameFeatureProvince.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/documents/scripts/InlineHandlers.h"
#include "game/crafting/Craft.h"

namespace veldrane::CraftVariant {

namespace {

/// The format with the key in its one placeholder.
std::string withKey(std::string_view format, std::string_view key) {
    std::string text(format);
    // Replaces the first placeholder only; a format without one is returned unchanged.
    if (const std::size_t at = text.find("{}"); at != std::string::npos)
        text.replace(at, 2, key);
    return text;
}

} // namespace

Markup constructSubtabRml(const std::vector<std::string>& tabOrder, std::string_view idFormat,
                          std::string_view onClick) {
    Markup row;
    const std::size_t count = tabOrder.size();
    for (std::size_t i = 0; i < count; ++i) {
        const std::string& key = tabOrder[i];
        // The class carries the tab count, and the last tab gets the right-hand form: the third of
        // three is "sub_tab_btn_3_right smal_toggle_off". A single tab is both first and last, so
        // it is "sub_tab_btn_1_right smal_toggle_on".
        const std::string classes = "sub_tab_btn_" + std::to_string(count) + (i + 1 == count ? "_right" : "") +
                                    (i == 0 ? " smal_toggle_on" : " smal_toggle_off");
        // Without a format the key itself becomes the id.
        const std::string id = idFormat.empty() ? key : withKey(idFormat, key);
        // An empty function name leaves the handler empty, so a tap calls nothing.
        const std::string handler = onClick.empty() ? std::string() : scriptHandler(onClick, key);
        row += markup("<div class='{}' id='{}' onclick='{}'><img class='sub_icon' src='{}'/></div>", classes, id,
                      handler, Craft::kFilterIcons(key));
    }
    return row;
}

void SetDetailsClicked(int itemId, int craftType) {
    pushDocument("setbonus_setdetails_popup.rml", {{"item_id", itemId}, {"craft_type", craftType}});
}

bool ShouldHideCombineAll() {
    return !GameFeatureProvince::isActive("CraftingCombineAllFeature");
}

} // namespace veldrane::CraftVariant
