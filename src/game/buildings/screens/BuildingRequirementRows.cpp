/*
 * Supplies the look and the click of a requirement row that asks for a building level. Register()
 * hands the function to the requirement list, which can then use it for rows of the building kind.
 */
#include "game/buildings/screens/BuildingRequirementRows.h"

#include "framework/engine/Localizator.h"
#include "game/buildings/model/Building.h"
#include "game/rules/requirements/RequirementListUtil.h"

namespace veldrane::BuildingRequirementRows {

namespace {

using namespace RequirementListUtil;
using RequirementFlow::ButtonCallbacks;

// An unknown uid still gives a row with a name and a click, but without image, asset, mesh or
// text.
std::optional<RequirementDisplay> building(const RequirementRow& row, const std::function<void()>&) {
    const Building* kind = Building::GetByUID(row.uid);
    const int level = levelOf(row);
    RequirementDisplay display{
        .name = localize("requirements_building_name", {{"building_name", nameOf(kind)}, {"level_number", level}})};
    std::string text;
    if (kind) {
        display.image = kind->getImage(level);
        display.asset = kind->getAsset(level);
        if (const auto mesh = kind->getMeshInfo(level))
            display.mesh_info = {
                {"mesh", mesh->mesh}, {"camera_distance", mesh->camera_distance}, {"idle", mesh->idle}};
        text = kind->getRequirementText(level).value_or("");
    }
    // The click may come long after the row is gone, so all it needs is copied. The image is
    // copied too, which is why the display must be filled in before this point.
    display.on_click = immediate([uid = row.uid, level, text, image = display.image] {
        ShowRequirementIfHasText("building_unmet_req", text, image, &ButtonCallbacks::on_goto,
                                 [uid, level] { RequirementFlow::RequireBuilding(uid, level); });
    });
    return display;
}

} // namespace

void Register() {
    RegisterProcessor(RequirementKind::kBuilding, building);
}

} // namespace veldrane::BuildingRequirementRows
