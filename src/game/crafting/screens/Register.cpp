#include "game/crafting/screens/Register.h"

#include "game/crafting/screens/CraftingPages.h"
#include "game/crafting/screens/GearPages.h"
#include "game/crafting/screens/ReagentTable.h"

#include "framework/ui/documents/Documents.h"

namespace veldrane::CraftingScreens {

void Register() {
    CraftingPages::Register();
    GearPages::Register();
    ReagentTableView::Register();
    // The detail popups of single craftables and the collectible page are not in the sample content.
    Documents::RegisterPlaceholder("crafting_cores_pieces_popup.rml", "crafting_core_popup_title");
    Documents::RegisterPlaceholder("crafting_popup.rml", "craft_material_popup_title");
    Documents::RegisterPlaceholder("crafting_combine_popup.rml", "crafting_gem_popup_title");
    Documents::RegisterPlaceholder("item_details_popup.rml", "hero_equipment_document_title");
    Documents::RegisterPlaceholder("crafting_collectible.rml", "crafting_collectible_title");
}

} // namespace veldrane::CraftingScreens
