/*
 * Opens the item shop on the resurrection items under a localized title, passing the caller's
 * callback along in the popup's params as a script value.
 */
#include "game/military/heroes/captivity/HeroDeadProfileVariant.h"

#include "framework/engine/Localizator.h"
#include "game/items/catalogue/OutcomeCallback.h"
#include "game/items/catalogue/costs/ItemShop.h"

namespace veldrane::HeroDeadProfileVariant {

void ShowResurrectPopup(OutcomeCallback callback) {
    ItemShop::PopupItemShop({.favor_type = std::string(FavorItem::kTypeResurrection),
                             .params = {{"title", localize("resurrection_title")}, {"callback", callback.toValue()}}});
}

} // namespace veldrane::HeroDeadProfileVariant
