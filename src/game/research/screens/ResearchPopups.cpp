/*
 * Registers the popup that announces the chest a research level rewards, and fills it from the
 * data it is opened with. Register ties the document to a handler, which passes the popup and its
 * data to fillRewardChest. That writes the texts, looks up the chest by uid, appends item rows and
 * wires the buttons.
 */
#include "game/research/screens/ResearchPopups.h"

#include "framework/ui/documents/DocumentController.h"
#include "framework/ui/documents/Documents.h"
#include "framework/ui/widgets/text/DisplayText.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/catalogue/screens/ItemRows.h"
#include "game/items/icons/ItemDenom.h"

namespace veldrane::ResearchPopups {

namespace {

// A text that is not truthy also hides its element, so the same call serves optional texts such as
// the reward tip.
void say(const Subtree& popup, std::string_view id, const Value& text) {
    popup.setMarkup(id, DisplayText::FromValue(text).toMarkup());
    popup.setVisible(id, text.truthy());
}

/// The chest that a research level rewards, what it holds, and the other items of the level.
void fillRewardChest(const Subtree& popup, const Value& params) {
    const std::string uid = params["uid"_k].text();
    say(popup, "title", params["reward_title"_k]);
    say(popup, "description", params["reward_tip"_k]);
    // Without a definition for the uid, the picture, status and contents are skipped, while the
    // title, extra items and buttons are still set up.
    if (const FavorItem* chest = FavorItem::GetByUID(uid)) {
        popup.setMarkup("picture", ItemDenom::GenerateRML(uid));
        popup.show("picture");
        say(popup, "status", chest->getName());
        ItemRows::appendContents(popup, Counts::toValue(chest->contents()));
    }
    if (!params["extra_items"_k].empty())
        ItemRows::appendContents(popup, params["extra_items"_k]);
    ItemRows::cancelWith(popup, {});
    ItemRows::answerOn(popup, "ok", "click", {});
}

} // namespace

void Register() {
    Documents::Register("reward_chest_popup.rml",
                        [](DocumentController& popup) { fillRewardChest(popup, popup.data()); });
}

} // namespace veldrane::ResearchPopups
