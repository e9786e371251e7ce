/*
 * Puts the target's province name and coordinates, and the player's loyalty, into the scout popup;
 * each function writes its texts by element id and keeps nothing.
 */
#include "game/military/marches/screens/ScoutConfirmPopupVariant.h"

#include "base/Printf.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/documents/Subtree.h"
#include "game/city/Empire.h"
#include "platform/rml/Document.h"

namespace veldrane::ScoutConfirmPopupVariant {

void getCoordination(const Ref<rml::Document>& document, std::string_view provinceName, std::string_view coord) {
    const Subtree elements(document);
    elements.setText("coordinates_name", std::string(provinceName));
    elements.setText("coordinates_value", std::string(coord));
}

void setLoyalty(const Ref<rml::Document>& document) {
    const Ref<Empire> empire = Empire::current();
    // Without a current empire the total is shown as 0 instead of leaving the element's old text
    // in place.
    const double loyalty = empire ? empire->loyalty() : 0;
    Subtree(document).setText("loyalty_total",
                              localize("alliance_store_loyalty_title") + " " + formatText("%h", loyalty));
}

} // namespace veldrane::ScoutConfirmPopupVariant
