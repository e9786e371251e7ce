/*
 * Turns requirement rows about crafting into what a list displays: a name, an image and, for
 * materials, a click action. Register() ties the row kinds to the functions that build them. The
 * material row also leads on to the store, as its click shows an explanation that is given
 * openMaterialStore as a callback.
 */
#include "game/crafting/CraftRequirementRows.h"

#include "framework/engine/Localizator.h"
#include "game/app/GameUtils.h"
#include "game/crafting/CraftDefinitions.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/rules/requirements/RequirementListUtil.h"

namespace veldrane::CraftRequirementRows {

namespace {

using namespace RequirementListUtil;
using Display = std::optional<RequirementDisplay>;
using ViewClose = std::function<void()>;
using RequirementFlow::ButtonCallbacks;

void openMaterialStore() {
    loadStorePopup(
        {{"title", "craft_get_materials"},
         {"favor_type", Value::list({FavorItem::kDisplayTypeRandomMaterialChest, FavorItem::kTypeRandomChest})},
         {"tip", localize("crafting_material_chest_tip")}});
}

Display material(const RequirementRow& row, const ViewClose&) {
    // The row names a type and not one material, so the first material of the type stands for all
    // of them. A type without materials leaves sample null, and the row then has an empty name.
    const std::vector<const CraftResource*>* materials = CraftResource::getMaterialsByType(row.material_type);
    const CraftResource* sample = !materials || materials->empty() ? nullptr : materials->front();
    // The click comes after this function has returned, so the pointer is captured by value.
    const auto explain = [sample] {
        ShowRequirementIfHasText("crafting_unmet_req", sample ? sample->requirement_text() : "", imageOf(sample),
                                 &ButtonCallbacks::on_get_more, openMaterialStore);
    };
    return {{.name = sample ? localize(sample->type_name()) : "",
             .image = imageOf(sample),
             .on_click = immediate(explain)}};
}

Display craftPart(const RequirementRow& row, const ViewClose&) {
    // The uid is looked up through StaticData and not one class, which lets this function serve
    // the four part classes in Register().
    const StaticData* part = StaticData::FetchByUID(row.uid);
    return {{.name = nameOf(part), .image = imageOf(part)}};
}

Display gear(const RequirementRow& row, const ViewClose&) {
    const CraftRecipe* recipe = CraftRecipe::GetByUID(row.uid);
    // Without chosen gear the row has no quality of its own: its need is the quality.
    const Value values = {{"name", recipe ? localize(recipe->output()) : ""},
                          {"level", row.quality.value_or(levelOf(row))}};
    return {{.name = localize("craftrecpie_name_level", values), .image = imageOf(recipe)}};
}

} // namespace

void Register() {
    RegisterProcessor(RequirementKind::kCraftResource, material);
    for (const std::string_view part : {"CraftCore", "CraftPiece", "CraftGem", "CraftBanner"})
        RegisterProcessor(part, craftPart);
    RegisterProcessor(RequirementKind::kGear, gear);
}

} // namespace veldrane::CraftRequirementRows
