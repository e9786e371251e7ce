#pragma once

#include "base/Value.h"

namespace veldrane {

class EmpireInventory;

namespace rml {
class Document;
class Element;
} // namespace rml

/// This deployment's part in the item table, "favor_tableview_popup.rml".
namespace FavorTableViewPopupVariant {

inline constexpr bool DISABLE_GUILD_STORE = true;

/// Leaves the table for a fresh resource selection page.
void ResourcePopup(rml::Document& document);
/// How many the slider may offer. `timeLeft` is what remains to be covered, in the unit of the item's value.
double GetNumberOfItemsUseable(int itemId, double timeLeft, bool speedupTimer);
bool ValidateUseX(const EmpireInventory* owned, std::optional<double> amount, std::optional<double> usableAmount);
Ref<rml::Element> GetButtonForUseX(rml::Document& document, const EmpireInventory& owned);
/// Writes "vip_active_text" and "vip_header_timer". The countdown ends with the document.
void UpdateVipTimer(rml::Document& document);

} // namespace FavorTableViewPopupVariant

class ViewModel;

namespace SingleItemPopupVariant {

/// Fills and shows "hero_level" for the `hero` of the popup's parameters, unless it has reached the top.
void showHeroLevel(ViewModel& popup, const Value& params);

} // namespace SingleItemPopupVariant
} // namespace veldrane
