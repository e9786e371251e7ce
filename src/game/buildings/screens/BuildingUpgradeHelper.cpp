/*
 * Builds the list of requirements for an upgrade or research page as markup, and later refreshes
 * the same rows in place. get_requirements() turns each resolved requirement of a type it handles
 * into a row and records the required items in the shared State. update_requirements() then finds
 * the elements by ids made from a uid or an item id, so the ids it looks up must stay in step with
 * those in the markup. Sale buttons call handlers by name, so RegisterHandlers() has to run before
 * such a button is pressed.
 */
#include "game/buildings/screens/BuildingUpgradeHelper.h"

#include "base/Log.h"
#include "base/Numbers.h"
#include "base/Strings.h"
#include "framework/core/containers/Collections.h"
#include "framework/core/format/NumberFormatter.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/documents/Subtree.h"
#include "framework/ui/documents/UIDocument.h"
#include "framework/ui/documents/scripts/GlobalFunctions.h"
#include "framework/ui/documents/scripts/InlineHandlers.h"
#include "game/buildings/model/Building.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/buildings/screens/BuildDetailTableViewCellVariant.h"
#include "game/city/City.h"
#include "game/diagnostics/BIClientController.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/currency/Currency.h"
#include "game/research/EmpireResearch.h"
#include "game/store/PromotionController.h"
#include "platform/app/ServerTime.h"

#include <cmath>

namespace veldrane::BuildingUpgradeHelper {

namespace {

using namespace BuildDetailTableViewCellVariant;
using namespace RequirementKind;

constexpr std::string_view kBuildingIcon = "building_icon.png";
// These names go into the markup in saleHandler() and into the registry in RegisterHandlers().
// Sharing the constants keeps the two equal.
constexpr std::string_view kSalesByUidHandler = "showSalesByUid";
constexpr std::string_view kContextualSaleHandler = "showContextualSale";

// The last field is the gate, which is true while the feature is inactive.
ItemMessage notOnSaleUntil(const std::string& uid, std::string_view feature) {
    const Value values{{"name", localize(uid + "_name")}};
    return {localize("get_event_item_popup_title"), localize("get_event_item_popup_upgrade_desc_1", values),
            localize("get_event_item_popup_desc_2", values), !GameFeatureProvince::isActive(feature)};
}

struct State {
    std::map<std::string, RequirementRow, std::less<>> requiredItems;
    // These are evaluated when a State is constructed. The texts and gates keep the language and
    // feature settings of that moment, whatever changes later.
    std::map<std::string, ItemMessage, std::less<>> messages = {
        {"pi_stone_column", notOnSaleUntil("pi_stone_column", "BuildingUpgrades25W1Reveal")},
        {"pi_brass_rods", notOnSaleUntil("pi_brass_rods", "BuildingUpgrades27")},
    };
};

// An item without a message is not gated. One with a message is gated only if its gate was set
// when the State was made.
bool isGated(std::string_view itemUid) {
    const ItemMessage* message = collections::lookup(show_msg_popup_uids(), itemUid);
    return message && message->gate;
}

// Logs an unknown uid and returns null, so callers have to check before they use the item.
const FavorItem* itemOf(const RequirementRow& row) {
    const FavorItem* item = FavorItem::Get(row.uid);
    if (!item)
        log::critical("Unable to get item %s", row.uid);
    return item;
}

// Rounded down here and up in neededAmount(), so that a shortfall stays visible: 99.6 owned
// against 99.8 needed reads 99 and 100, not 100 and 100.
std::string ownedAmount(const RequirementRow& row) {
    return comma_format(std::floor(row.have.value_or(0)));
}

std::string neededAmount(const RequirementRow& row) {
    return comma_format(std::ceil(row.need));
}

// Building the rows

Markup buildingRow(const RequirementRow& row) {
    const Building* kind = Building::Get(row.uid);
    // An unknown uid gives empty markup, which drops the row from the list without disturbing the
    // others.
    if (!kind)
        return {};
    const std::string text =
        localize("requirements_building_name", {{"building_name", kind->localizedName()}, {"level_number", row.need}});
    return getBuildingCellFormat(row.passed, kBuildingIcon, text, kind->uid());
}

Markup researchRow(const RequirementRow& row) {
    const Research* research = Research::Get(row.uid);
    if (!research)
        return {};
    const std::string name = localize(research->getName());
    const std::string text =
        row.need == 1 && research->getMaxLevel() < 2
            ? localize("requirements_name_only", {{"requirements_name", name}})
            : localize("requirements_researching_name", {{"research_name", name}, {"level_number", row.need}});
    return getResearchCellFormat(row.passed, "research_icon.png", text, research->uid());
}

/// Empty when no sale is known to have the item.
std::string saleHandler(const FavorItem& item, const Page& page) {
    constexpr int kReferrer = BIClientController::kReferrerBuildDetailTableView;
    // With the search feature, the sale is looked up by the item when the button is pressed.
    // Otherwise a store page has to be found now, and without one the empty result leaves
    // itemRow() with no button.
    if (GameFeatureProvince::isActive("StoreFrontSearchFeature"))
        return scriptHandler(kSalesByUidHandler, item.uid(), kReferrer);
    const auto storePage = getPiCellPageId(page.research_type.has_value(), page.building_uid, item);
    return storePage ? scriptHandler(kContextualSaleHandler, *storePage, kReferrer) : "";
}

Markup itemRow(const RequirementRow& row, const Page& page) {
    const FavorItem* item = itemOf(row);
    if (!item)
        return {};
    // True for an item that is still lacking, cannot be purchased and is not gated. With 4 of 10
    // such items the row gets the gold sale button; with 10 of 10 it has passed and gets no
    // button.
    const bool onlyInSales = !row.passed && !item->isPurchasable() && !isGated(row.uid);
    // The gate is tested first, so a gated item explains itself in a message instead of leading to
    // a purchase or a sale.
    const std::string action = isGated(row.uid) ? scriptHandler("showGetMoreMessagePopup", item->id())
                               : onlyInSales    ? saleHandler(*item, page)
                                                : scriptHandler("purchaseItem");
    return getPiCellFormat({.uid = item->uid(),
                            .image = item->getImage(),
                            .name = localize(item->getName()),
                            .have = comma_format(row.have.value_or(item->getCount())),
                            .need = comma_format(row.need),
                            .did_pass = row.passed,
                            .showsButton = !row.passed && !action.empty(),
                            .action = action},
                           item->id(), onlyInSales ? "gold_btn" : "min_green", onlyInSales);
}

Markup currencyRow(const RequirementRow& row) {
    const IDisplayable* currency = Currency::GetByUID(row.uid);
    const bool isResource = row.type == kResource;
    // Both formats take the same cell data. Only a resource can get a button and an action here;
    // other currencies just show their amounts.
    const auto cellFormat = isResource ? getResourceCellFormat : getCurrencyCellFormat;
    return cellFormat({.uid = row.uid,
                       .image = currency ? currency->image() : "",
                       .name = currency ? localize(currency->name()) : "",
                       .have = ownedAmount(row),
                       .need = neededAmount(row),
                       .did_pass = row.passed,
                       .showsButton = !row.passed && isResource && !hideGetMoreButton(currency),
                       .action = isResource ? scriptHandler("buyAndUse", row.uid) : ""});
}

/// Nothing while no work is in the page's queue.
std::optional<std::string> queueTimeText(const Page& page) {
    // Needs a current city. The page's research type decides whether research or construction is
    // asked for its end.
    const Ref<City> city = City::current();
    std::optional<double> ends;
    if (page.research_type) {
        if (const Ref<EmpireResearch> research = city->getFirstResearchInProgress(*page.research_type))
            ends = research->completion_time();
    } else if (const Ref<SyncedBuilding> building = city->getBuildingInProgressBy(City::BuildingTime::Ends, true)) {
        ends = building->ends();
    }
    if (!ends)
        return std::nullopt;
    // The time left is the end minus the server's time, so an end of 1000 at server time 940 gives
    // 60 to format.
    return localize("requirements_available_in", {{"time_left", NumberFormatter::formatTimer(*ends - serverTime())}});
}

std::string_view queueFullKey(const Page& page) {
    if (!page.research_type)
        return "requirements_queue_full";
    return page.research_type == Research::kRESEARCH_ABILITY_TRAINING ? "dungeon_mastery_queue_full"
                                                                      : "research_queue_full";
}

Markup queueRow(const RequirementResult& reqs, const Page& page) {
    // A page without a research type counts as regular here, so the second queue feature removes
    // this row from building pages as well. Other research types keep it.
    const bool mayGetSecondQueue =
        page.research_type.value_or(Research::kRESEARCH_REGULAR) == Research::kRESEARCH_REGULAR;
    if (!reqs.failed(page.research_type ? kResearchQueue : kBuildQueue) ||
        (mayGetSecondQueue && GameFeatureProvince::isActive("SecondResearchQueueFeature")))
        return {};
    // The row is built around the time left, so a full queue with no known end gets no row.
    const std::optional<std::string> time = queueTimeText(page);
    if (!time)
        return {};
    return markup("<component src='build_detail_tableviewcell' id='build_queue'>"
                  "<data name='left_image' src='hammer_red_icon.png'/>"
                  "<data name='left_txt' class='requirement_text'><div class='red_text'><val>{}</val></div>"
                  "<div id='build_queue_timer' class='red_text'><val>{}</val></div></data>"
                  "<data name='right_image' class='thumbnail_right' src='mark_x.png'/></component>",
                  localize(queueFullKey(page)), *time);
}

// Refreshing them

void updateQueue(RequirementResult& reqs, const Page& page, const Subtree& rows) {
    // This id is the one queueRow() writes. An existing row is hidden or shown again as the queue
    // changes, never removed.
    if (rows.find("build_queue")) {
        const bool isFull = reqs.failed(kBuildQueue) || (page.research_type && reqs.failed(kResearchQueue));
        const std::optional<std::string> time = isFull ? queueTimeText(page) : std::nullopt;
        rows.setVisible("build_queue", time.has_value());
        rows.setText("build_queue_timer", time);
    } else if (reqs.failed(kBuildQueue)) {
        // With no row on the page to report it, a full build queue stops counting as a failure.
        // This changes the caller's result, and when no other kind has failed the whole failure is
        // cleared.
        reqs.failure->kinds.erase(std::string(kBuildQueue));
        if (reqs.failure->kinds.empty())
            reqs.failure.reset();
    }
}

// The suffix has to equal the one used in the row's markup: a uid for buildings, research and
// resources, the numeric id for items. A row without a mark is skipped.
void updateMark(const Subtree& rows, const std::string& suffix, bool passed) {
    const Ref<rml::Element> mark = rows.find("right_image_" + suffix);
    if (!mark)
        return;
    mark->SetAttribute("src", markImage(passed));
    // The search starts at the mark's parent, so that it finds the background of this row and not
    // that of another.
    Subtree(mark->GetParentNode()).setVisible("cell_bg", !passed);
}

void updateButton(const Subtree& rows, const std::string& suffix, bool shown) {
    const Ref<rml::Element> button = rows.find("right_btn_" + suffix);
    if (!button)
        return;
    // The button and the mark take turns: showing one hides the other. The button's parent is
    // hidden along with it.
    button->SetClass("hide", !shown);
    button->GetParentNode()->SetClass("hide", !shown);
    rows.setVisible("right_image_" + suffix, !shown);
}

void updateLevel(const Subtree& rows, const RequirementRow& row) {
    // The cast gives both branches a common type, so that buildings and research share the check
    // below.
    const StaticData* definition =
        row.type == kBuilding ? static_cast<const StaticData*>(Building::Get(row.uid)) : Research::Get(row.uid);
    // A definition that lacks the needed level is logged but still has its mark updated. Without a
    // definition there is no uid to find the row by.
    if (!definition || !definition->levelData(toInt(row.need)).exists())
        log::critical("Unable to get building requirement %s", row.uid);
    if (definition)
        updateMark(rows, definition->uid(), row.passed);
}

void updateItem(const Subtree& rows, const RequirementRow& row) {
    const FavorItem* item = itemOf(row);
    if (!item)
        return;
    // Item rows are addressed by numeric id, unlike resource rows, which use the uid.
    const std::string id = std::to_string(item->id());
    rows.setClass("left_" + id, "red_text", !row.passed);
    rows.setText("left_" + id, comma_format(item->getCount()));
    rows.setText("right_" + id, comma_format(row.need));
    updateButton(rows, id, !row.passed || isGated(row.uid));
    updateMark(rows, id, row.passed);
}

void updateResource(const Subtree& rows, const RequirementRow& row) {
    rows.setClass("left_num_" + row.uid, "red_text", !row.passed);
    rows.setText("left_num_" + row.uid, ownedAmount(row));
    rows.setText("right_num_" + row.uid, neededAmount(row));
    updateButton(rows, row.uid, !row.passed);
    updateMark(rows, row.uid, row.passed);
}

} // namespace

void RegisterHandlers() {
    GlobalFunctions::Register(
        kSalesByUidHandler, [](std::string uid, int referrer) { PromotionController::ShowSalesByUid(uid, referrer); });
    GlobalFunctions::Register(kContextualSaleHandler, [](std::string page, int referrer) {
        PromotionController::showContextualSale(page, referrer);
    });
}

Markup get_requirements(const RequirementResult& reqs, const Page& page, bool occlude_requirements) {
    // Collected by group, so the page's order does not depend on the order of the resolved
    // requirements. The queue row is added first and so heads its group.
    Markup buildings, currencies, research, items;
    (page.research_type ? research : buildings) += queueRow(reqs, page);
    auto& requiredItems = Runtime::get<State>().requiredItems;
    // Drops the items of the page built before; otherwise required_items() would mix the two.
    requiredItems.clear();
    // A type with no branch here gets no row.
    for (const auto& [key, row] : reqs.resolved) {
        if (row.type == kBuilding) {
            buildings += buildingRow(row);
        } else if (row.type == kResearch || row.type == kAllianceResearch) {
            research += researchRow(row);
        } else if (row.type == kResource || row.type == kCurrency) {
            currencies += currencyRow(row);
        } else if (row.type == kItem) {
            // Recorded even if the item rows are then held back below, or the item turns out to be
            // unknown.
            requiredItems[row.uid] = row;
            items += itemRow(row, page);
        }
    }
    // While a building or research is lacking, occlusion leaves out currencies and items. Both the
    // caller and the game must have it switched on.
    if (occlude_requirements && Building::IsOcclusionActive() && (reqs.failed(kResearch) || reqs.failed(kBuilding)))
        return buildings + research;
    return buildings + currencies + research + items;
}

void update_requirements(RequirementResult& reqs, const Page& page, const Ref<rml::Document>& doc) {
    // The page may have been closed since its rows were built, so the document is checked before
    // it is searched.
    if (!doc || doc->IsUnloaded())
        return log::error("Document has closed");
    const Subtree rows(doc->GetElementById("requirements"));
    if (!rows.root())
        return log::error("Requirements RML not found!");

    // Runs before the rows and may clear the failure in reqs, which callers can read afterwards.
    updateQueue(reqs, page, rows);
    for (const auto& [key, row] : reqs.resolved) {
        // Currency and alliance research rows are not refreshed and keep what they showed when
        // they were built.
        if (row.type == kBuilding || row.type == kResearch)
            updateLevel(rows, row);
        else if (row.type == kItem)
            updateItem(rows, row);
        else if (row.type == kResource)
            updateResource(rows, row);
    }
}

Markup hideBuildingUpgradeRequirements(const RequirementResult& reqs, std::string_view building_uid,
                                       std::string_view custom_text) {
    // One above the highest stronghold the city has: with level 7 the default text asks for level
    // 8.
    const int nextStronghold = City::current()->highestLevelForBuilding(Building::kStrongholdUid) + 1;
    // A custom text of nothing but spaces counts as none. Any other is used as given, without
    // trimming.
    const std::string text = strings::trim(custom_text).empty()
                                 ? localize("requirements_building_name_fake", {{"level_number", nextStronghold}})
                                 : std::string(custom_text);
    // Always marked as failed, since this row stands in for the building requirements that are
    // held back.
    Markup rows = getBuildingCellFormat(false, kBuildingIcon, text, building_uid);
    for (const auto& [key, row] : reqs.resolved) {
        // Items stay visible; other kinds of requirement are left out.
        if (row.type == kItem)
            rows += itemRow(row, {.building_uid = row.uid});
    }
    return rows;
}

// Refers to the shared State and not to a copy, so the next get_requirements() changes what the
// caller sees. Neither update_requirements() nor hideBuildingUpgradeRequirements() touches it.
const std::map<std::string, RequirementRow, std::less<>>& required_items() {
    return Runtime::get<State>().requiredItems;
}

// Keyed by item uid. An entry alone does not block an item; its gate has to be set too, as
// isGated() checks.
const std::map<std::string, ItemMessage, std::less<>>& show_msg_popup_uids() {
    return Runtime::get<State>().messages;
}

} // namespace veldrane::BuildingUpgradeHelper
