/*
 * Connects the item catalogue to the systems that use it: requirement rows and checks, record
 * classes, the store controller, a script function and the documents of its screens. Register is
 * the single entry point, and much of what it adds is keyed by a text, such as a class name or a
 * document's file name. Documents with a screen class are registered with it, and the ones in the
 * table get a placeholder that shows only a title.
 */
#include "game/items/catalogue/Register.h"

#include "framework/ui/documents/Documents.h"
#include "framework/ui/documents/scripts/GlobalFunctions.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/catalogue/ItemRequirementRows.h"
#include "game/items/catalogue/SpeedupTimeTarget.h"
#include "game/items/catalogue/costs/ItemFavorCostTarget.h"
#include "game/items/catalogue/costs/StoreController.h"
#include "game/items/catalogue/definition/ItemSheets.h"
#include "game/items/catalogue/display/ContentsDisplay.h"
#include "game/items/catalogue/screens/BestiaryCratePopup.h"
#include "game/items/catalogue/screens/GiftRecipientsView.h"
#include "game/items/catalogue/screens/HeroSelectPopup.h"
#include "game/items/catalogue/screens/HeroSelectionPage.h"
#include "game/items/catalogue/screens/ItemPopups.h"
#include "game/items/catalogue/screens/ProfileImagePage.h"
#include "game/items/catalogue/screens/RenamePage.h"
#include "game/items/catalogue/screens/SaleContentsPopup.h"
#include "game/items/catalogue/screens/SelectChestPopup.h"
#include "game/items/catalogue/screens/TeamSelectorPage.h"
#include "game/items/catalogue/use/FavorItemVariant.h"
#include "game/rules/requirements/Checkers.h"

namespace veldrane::Catalogue {

namespace {

/// Where items lead that the sample content has no page for, each with its title's key.
constexpr std::pair<std::string_view, std::string_view> kPlaceholders[] = {
    {"gift_mode_popup.rml", "item_page_gifts"},
    {"gift_store.rml", "item_page_gifts"},
    {"goldstore_loading_popup.rml", "store_btn"},
    {"profile_change_image_sets.rml", "item_page_portraits"},
};

// Compares the owned count with the query and passes on whether the item can be bought. Without a
// definition there is nothing to count, so the verdict is negative with a count of 0.
Requirements::Verdict checkItem(const Requirements::Query& query) {
    const FavorItem* item = Requirements::definitionOf<FavorItem>(query);
    return item ? Requirements::atLeast(item->getCount(), query, item->isPurchasable())
                : Requirements::Verdict{false, 0, false};
}

} // namespace

void Register() {
    ItemRequirementRows::Register();
    // The class is named by a text, so the compiler does not notice if it stops matching the class
    // name of the definitions.
    Requirements::RequirementCheckers::ForClass(Requirements::CheckType::City, "FavorItem", checkItem);
    FavorItem::Subclass();
    SpeedupTimeTarget::Subclass();
    FIDisplayOrder::Subclass();
    FavorItemAction::Subclass();
    ItemTierData::Subclass();
    ItemFavorCostTarget::Subclass();
    Controllers::Register<StoreController>();
    // Scripts find the function by this name, so a change here has to be made in them too.
    GlobalFunctions::Register("showOdds", ContentsDisplay::showOdds);

    ItemPopups::Register();
    Documents::Register<SelectChestPopup>("select_chest_popup.rml");
    Documents::Register<BestiaryCratePopup>("bestiary_crate_popup.rml");
    GiftRecipientsView::Register();
    HeroSelectPopup::Register();
    Documents::Register<HeroSelectionPage>("hero_selection.rml");
    Documents::Register<ProfileImagePage>("profile_changeimage_popup.rml");
    Documents::Register<RenamePage>("changing_name.rml");
    Documents::Register<SaleContentsPopup>("promo_see_all_popup.rml");
    // The document's name comes from the constant in FavorItemVariant, which keeps the two in
    // step.
    Documents::Register<TeamSelectorPage>(FavorItemVariant::SelectEventTeamPage);
    // A document that gains a screen class above should leave the table, or it would be registered
    // twice.
    for (const auto& [document, title] : kPlaceholders)
        Documents::RegisterPlaceholder(document, std::string(title));
}

} // namespace veldrane::Catalogue
