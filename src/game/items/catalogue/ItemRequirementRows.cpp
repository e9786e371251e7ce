/*
 * Supplies the name, image and click handler for requirement rows of the item kind, once Register
 * has added the processor.
 */
#include "game/items/catalogue/ItemRequirementRows.h"

#include "base/Log.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/catalogue/ItemFlows.h"
#include "game/rules/requirements/RequirementListUtil.h"

namespace veldrane::ItemRequirementRows {

namespace {

using namespace RequirementListUtil;

// An unknown uid is logged and gives no display.
std::optional<RequirementDisplay> item(const RequirementRow& row, const std::function<void()>&) {
    const FavorItem* definition = FavorItem::GetByUID(row.uid);
    if (!definition) {
        log::error("Cannot find item with UID %s", row.uid);
        return std::nullopt;
    }
    // The handler keeps a plain pointer, so the definition has to outlive the row.
    const auto showPopup = [definition] {
        RequirementFlow::ShowRequirementForFavorItem(definition);
        return Promise<>();
    };
    return {{.name = nameOf(definition), .image = imageOf(definition), .on_click = showPopup}};
}

} // namespace

void Register() {
    RegisterProcessor(RequirementKind::kItem, item);
}

} // namespace veldrane::ItemRequirementRows
