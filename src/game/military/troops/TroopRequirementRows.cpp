/*
 * Supplies the display of troop requirements. Register hands the troop function to the requirement
 * list, which then turns a row's uid into a name, an image and a click that leads to where the
 * unit is obtained.
 */
#include "game/military/troops/TroopRequirementRows.h"

#include "game/buildings/model/Building.h"
#include "game/buildings/screens/BuildingDocuments.h"
#include "game/diagnostics/BIClientController.h"
#include "game/military/troops/Unit.h"
#include "game/rules/requirements/RequirementListUtil.h"
#include "game/store/FavorView.h"
#include "game/store/PromotionController.h"

namespace veldrane::TroopRequirementRows {

namespace {

using namespace RequirementListUtil;

// Commander troops lead to a sale page, the others to the document of their building. A location
// without a branch, such as the wall, does nothing.
void leadToTroop(const Unit& unit) {
    if (unit.isCommanderBarrackUnit())
        PromotionController::showContextualSale(FavorView::PAGE_COMMANDER_TROOPS,
                                                BIClientController::kReferrerRequirements);
    else if (unit.isRunecastBarrackUnit())
        BuildingDocuments::TryShow("building_c_runecast_hall");
    else if (unit.isBarrackUnit())
        BuildingDocuments::TryShow(Building::kBarracksUid);
    else if (unit.isConvertHallBarrackUnit())
        BuildingDocuments::TryShow("building_c_barracks_convert_hall");
    else if (unit.isMercBarracksUnit())
        BuildingDocuments::TryShow("building_c_urban_merc_barracks");
}

// A uid that matches no unit gives no display.
std::optional<RequirementDisplay> troop(const RequirementRow& row, const std::function<void()>&) {
    const Unit* unit = Unit::GetByUID(row.uid);
    if (!unit)
        return std::nullopt;
    // The click holds a plain pointer to the unit, so the unit's record must outlive the row.
    return {{.name = nameOf(unit), .image = imageOf(unit), .on_click = immediate([unit] { leadToTroop(*unit); })}};
}

} // namespace

void Register() {
    RegisterProcessor(RequirementKind::kTroop, troop);
}

} // namespace veldrane::TroopRequirementRows
