#pragma once

#include "base/Markup.h"
#include "game/rules/requirements/RequirementResult.h"

namespace veldrane {

namespace rml {
class Document;
}

/// The requirement rows of the build, upgrade and research pages.
///
/// A page puts the markup into its element "requirements", and publishes what the buttons call: `buyAndUse(uid)`,
/// `purchaseItem()` and `showGetMoreMessagePopup(itemId)`.
namespace BuildingUpgradeHelper {

/// Whose rows they are.
struct Page {
    /// Set on research pages only.
    std::optional<int> research_type;
    /// Chooses the store page for a missing item.
    std::string building_uid;
};

/// What is said of an item that is not on sale yet. The texts are finished.
struct ItemMessage {
    std::string title;
    std::string description;
    std::string description_2;
    /// Whether the message applies.
    bool gate = false;
};

/// Offers the ways to the store that item buttons take.
void RegisterHandlers();

/// With `occlude_requirements`, a level that is still hidden shows only what blocks it.
Markup get_requirements(const RequirementResult& reqs, const Page& page, bool occlude_requirements = false);
/// Refreshes the rows in place. A full build queue that has no row is taken out of `reqs`.
void update_requirements(RequirementResult& reqs, const Page& page, const Ref<rml::Document>& doc);
/// One unmet row, by default naming the next stronghold level, and the item rows.
Markup hideBuildingUpgradeRequirements(const RequirementResult& reqs, std::string_view building_uid,
                                       std::string_view custom_text = {});

/// The items of the latest get_requirements(), by uid.
const std::map<std::string, RequirementRow, std::less<>>& required_items();
const std::map<std::string, ItemMessage, std::less<>>& show_msg_popup_uids();

} // namespace BuildingUpgradeHelper

} // namespace veldrane
