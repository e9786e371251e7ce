/*
 * Builds the markup of requirement rows as strings. Each row function fills the slots of a shared
 * cell component and hands them to row(), which adds the red cover for a requirement that is not
 * met. Rows that ask for an amount take their name and numbers from countedSlots(), and show
 * either a mark or a button on the right. getPiCellPageId() stands apart: it picks the store page
 * for a requirement's type.
 */
#include "game/buildings/screens/BuildDetailTableViewCellVariant.h"

#include "framework/data/StaticData.h"
#include "game/store/FavorView.h"

namespace veldrane::BuildDetailTableViewCellVariant {

namespace {

// Used twice per counted row with opposite conditions, once for the mark and once for the button,
// so that exactly one of them is visible.
std::string_view hiddenIf(bool hidden) {
    return hidden ? "hide" : "";
}

// The background slot is filled in both cases: a passed row hides it, a failed one turns it into
// the red cover.
Markup row(bool passed, const Markup& slots) {
    return markup("<component src='build_detail_tableviewcell'><data name='cell_bg' class='{}'/>{}</component>",
                  passed ? "hide" : "red_cover_bg chart_background_cover", slots);
}

Markup nameSlot(std::string_view text) {
    return markup("<data name='left_txt' class='center_text'><val>{}</val></data>", text);
}

// Writes the name and then the amounts, such as 3 / 5, with the first number in red while the
// requirement is not met. The callers choose the ids of the two numbers, since item rows and
// resource rows name them differently.
Markup countedSlots(const CountedCell& cell, const std::string& haveId, const std::string& needId) {
    return markup("<data name='cell' id='req_cell_{}' class='chart_background_dark'/>{}"
                  "<data name='right_txt'><val id='{}' class='{} margin_l_1'>{}</val><val> / </val>"
                  "<val id='{}'>{}</val></data>",
                  cell.uid, nameSlot(cell.name), haveId, cell.did_pass ? "" : "red_text", cell.have, needId, cell.need);
}

// Without an action the whole attribute is left out, so the button gets no empty handler.
Markup clickAttribute(const CountedCell& cell) {
    return cell.action.empty() ? Markup() : markup("onclick='{}'", cell.action);
}

} // namespace

Markup getBuildingCellFormat(bool did_pass, std::string_view icon, std::string_view text, std::string_view uid) {
    return row(did_pass, markup("<data name='left_image' src='{}'/>{}"
                                "<data name='right_image' id='right_image_{}' class='thumbnail_right' src='{}'/>",
                                icon, nameSlot(text), uid, markImage(did_pass)));
}

Markup getResearchCellFormat(bool did_pass, std::string_view icon, std::string_view text, std::string_view uid) {
    return getBuildingCellFormat(did_pass, icon, text, uid);
}

// The mark follows showsCross and not did_pass, so the caller decides it separately from the red
// cover and the red number. With an itemId of 7 the ids are left_7, right_7, right_btn_7 and
// right_image_7, while the cell's own id still comes from cell.uid.
Markup getPiCellFormat(const CountedCell& cell, int itemId, std::string_view buttonStyle, bool showsCross) {
    const std::string id = std::to_string(itemId);
    return row(cell.did_pass,
               markup("<data name='left_image' src='{}' class='thumbnail_img'/>{}"
                      "<data name='right_btn' id='right_btn_{}' class='more_btn gold_btn {}' {}/>"
                      "<data name='right_image' id='right_image_{}' class='thumbnail_right {}' src='{}'/>"
                      "<data name='get_more_container' class='get_more_container {}'/>",
                      cell.image, countedSlots(cell, "left_" + id, "right_" + id), id, buttonStyle,
                      clickAttribute(cell), id, hiddenIf(cell.showsButton), markImage(!showsCross),
                      hiddenIf(!cell.showsButton)));
}

// Here every id is built from cell.uid, so a uid of x gives left_num_x and right_num_x. The uid
// has to be unique among the rows of a document for these ids to be so.
Markup getResourceCellFormat(const CountedCell& cell) {
    return row(cell.did_pass,
               markup("<data name='left_image' src='{}'/>{}"
                      "<data name='right_image' id='right_image_{}' class='{} thumbnail_right' src='{}'/>"
                      "<data name='right_btn' id='right_btn_{}' class='{} min_green' {}/>",
                      cell.image, countedSlots(cell, "left_num_" + cell.uid, "right_num_" + cell.uid), cell.uid,
                      hiddenIf(cell.showsButton), markImage(cell.did_pass), cell.uid, hiddenIf(!cell.showsButton),
                      clickAttribute(cell)));
}

Markup getCurrencyCellFormat(const CountedCell& cell) {
    return getResourceCellFormat(cell);
}

// Research is tested before the type, so it gets a page even when the type is empty. The research
// and item pages carry the item's uid at the end of their name; the others are fixed. A type that
// matches none of the cases falls through to the general building page.
std::optional<std::string> getPiCellPageId(bool isResearch, std::string_view type, const StaticData& item) {
    if (isResearch)
        return std::string(FavorView::PAGE_RESEARCH_GATE_BASE) + item.uid();
    if (type.empty())
        return std::nullopt;
    if (type == "pi" || type == "craft")
        return std::string(FavorView::PAGE_ITEM_GATE_BASE) + item.uid();
    if (type == "building_u_cemetery")
        return std::string(FavorView::PAGE_CEMETERY);
    if (type == "building_c_urban_enchantershall")
        return std::string(FavorView::PAGE_UPGRADE_ENCHANTERS_HALL);
    if (type == "building_u_officer_train")
        return std::string(FavorView::PAGE_UPGRADE_OFFICER_TRAIN);
    return std::string(FavorView::PAGE_BUILDING_GATES);
}

} // namespace veldrane::BuildDetailTableViewCellVariant
