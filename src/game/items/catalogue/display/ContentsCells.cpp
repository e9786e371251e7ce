/*
 * Fills live interface elements with rows and opens the popups that a click on them leads to. The
 * gold store and table functions take their rows from formatTreasureContents, while the meta
 * reward function builds its own; all three wrap a row in a CellData and end in
 * FormatTreasureCell, the table only when its list fills an element. A click then runs
 * showDetails, which opens a popup through openDetails and reports the click if one opened. The
 * daily login preview uses a separate cell and no CellData.
 */
#include "game/items/catalogue/display/ContentsDisplay.h"

#include "base/Log.h"
#include "base/Numbers.h"
#include "base/Strings.h"
#include "framework/ui/documents/Subtree.h"
#include "framework/ui/lists/LazyView.h"
#include "framework/ui/views/PageView.h"
#include "framework/ui/widgets/Popup.h"
#include "game/diagnostics/BIClientController.h"
#include "game/items/catalogue/definition/ItemTypes.h"
#include "game/items/catalogue/display/ChestOpening.h"
#include "game/items/catalogue/display/RowStyle.h"
#include "game/items/icons/ItemDenom.h"
#include "game/items/icons/ItemDenomUtils.h"
#include "game/store/SalesUtils.h"

namespace veldrane::ContentsDisplay {

namespace {

using namespace TreasureContents;

// Entries that go to daily_highlighted_items; later ones go to daily_bottom_items. Of five
// entries, two land in the first and three in the second.
constexpr std::size_t kHighlightedPreviews = 2;
// Id of the element that carries a row's highlight, stripe and text class. FormatTreasureCell
// accepts it as the cell's root or as a descendant.
constexpr std::string_view kTableCell = "treasure_tablecell";

// The frame is the root here. There is no treasure_name or override_bg, so a row's name and
// override picture do not show. The ids must match those that FormatTreasureCell and showGearTier
// look up.
constexpr std::string_view kCondensedCell =
    "<treasure_tablecell id='treasure_tablecell' class='condensed_grid_cell'>"
    "<div class='treasure_img condensed_grid_cell_img'><img id='row_bg' class='treasure_img_bg hidden'/>"
    "<div id='row_image' class='treasure_img1'></div>"
    "<div id='row_gear_tier' class='tier_icon hide'><img class='tier_bg' src='icon_gear_tier.png'/>"
    "<h3 id='row_tier_level' class='tier_level'></h3></div></div>"
    "<div class='condensed_grid_cell_number'><div class='g_v_align_mid_full'></div>"
    "<h3 class='g_v_align_mid_full_text condensed_grid_treasure_tablecell_count'>"
    "<span id='treasure_count' class=''>1</span></h3></div></treasure_tablecell>";

constexpr std::string_view kPreviewCell =
    "<div id='preview_highlight_item' class='lsbasic_daily_login_item'><div class='lsbasic_daily_login_image'>"
    "<img class='lsbasic_daily_login_item_bg invisible' src='spacer.png'/>"
    "<img id='preview_highlight_image' class='lsbasic_daily_login_icon'/></div>"
    "<h4 id='preview_highlight_name' class='lsbasic_daily_login_item_name'></h4>"
    "<h4 id='preview_highlight_count' class='lsbasic_daily_login_num'></h4></div>";

/// Carries a row through the list's items.
struct TableRow final : Object {
    explicit TableRow(CellData cell) : data(std::move(cell)) {}

    // Holds all that the fill needs, because the list may fill the cell long after
    // renderTreasureTable has returned.
    CellData data;
};

/// Sets the element's classes to those that it had when it was first filled, or to `base`, and the row's own.
void restyle(const Ref<rml::Element>& element, const std::string& base, const std::vector<std::string>& rowClasses) {
    constexpr std::string_view kTemplateClass = "template-class";
    if (!element)
        return;
    // Recorded once, before any row's classes are added. Without it, refilling a cell would pile
    // classes up: "cell" would become "cell a" for one row and "cell a b" for the next.
    if (!element->HasAttribute(kTemplateClass))
        element->SetAttribute(kTemplateClass, element->GetClassNames());
    const std::string own = base.empty() ? element->GetAttribute(kTemplateClass) : base;
    element->SetClassNames(own + " " + strings::join(rowClasses, " "));
}

// With no source the old src stays on the element, so the hiding class is what keeps an earlier
// row's picture from showing.
void showPicture(const Subtree& cell, std::string_view id, std::string_view hidingClass, const std::string& source) {
    cell.setClass(id, hidingClass, source.empty());
    if (!source.empty())
        cell.setAttribute(id, "src", source);
}

// The tier text is left alone when there is no tier, since its container is hidden then.
void showGearTier(const Subtree& cell, const std::string& uid) {
    const auto tier = ItemTypes::getBattleGearTier(uid);
    cell.setVisible("row_gear_tier", tier.has_value());
    cell.setClass("row_gear_tier", "show", tier.has_value());
    if (tier)
        cell.setText("row_tier_level", *tier);
}

// Leaves cell_class, hide_info and hide_detail at their defaults; a caller that needs them sets
// them afterwards.
CellData cellOf(Row row, const Options& options) {
    return {.row = std::move(row), .fp_id = options.fp_id, .callback = options.callback};
}

/// False when nothing opened.
bool openDetails(std::string_view uid, bool isLoot) {
    const StaticData* record = StaticData::FetchByUID(uid);
    // The order matters: odds and select chest popups open even when the item popup feature is
    // off, and a loot row shows its odds whatever its record says. Only the general details popup
    // needs both the feature and a record.
    if (isLoot) {
        showOdds(uid);
    } else if (record && record->text("type"_k) == FavorItem::kTypeSelectChest) {
        FavorItemHelper::ShowSelectChestPopupForItem(uid);
    } else if (!SalesUtils::IsItemPopupFeatureActive()) {
        return false;
    } else if (!record) {
        log::critical("Unable to get StaticData with uid %s", uid);
        return false;
    } else {
        PageView::LoadModal("item_details_popup", {{"title", record->getCustomSalesName()}, {"uid", uid}});
    }
    return true;
}

} // namespace

void FormatTreasureCell(rml::Element& element, const CellData& data) {
    const Subtree cell(&element);
    const Row& row = data.row;
    cell.setText("treasure_name", RowStyle::nameOf(row));
    // No base is passed, so the name goes back to its template classes before the class for this
    // uid is added.
    restyle(cell.find("treasure_name"), {}, {ItemDenomUtils::GetDisplayTextClass(row.uid)});
    cell.setText("treasure_count", comma_format(row.amount));
    cell.setMarkup("row_image", ItemDenom::GenerateRML(row.uid));
    // With hide_info the button keeps whatever visibility the template gave it.
    if (!data.hide_info)
        cell.setVisible("sales_loot_box_btn", row.is_loot || row.is_select);

    // The cell may itself be the frame, as with kCondensedCell, so its own id is tested before its
    // descendants are searched.
    const Ref<rml::Element> frame = element.GetId() == kTableCell ? Ref(&element) : cell.find(kTableCell);
    restyle(frame, data.cell_class, {row.highlight, row.stripe_class, std::string(RowStyle::textClassOf(row))});
    showPicture(cell, "row_bg", "hidden", row.background);
    showPicture(Subtree(frame), "override_bg", "hide", row.override_bg);
    showGearTier(cell, row.uid);
    // A reused element may still carry the click handler of an earlier row, so it has to be
    // removed and not merely left unset. The other branch copies the data into the handler, which
    // outlives this call and the caller's CellData.
    if (data.hide_detail)
        element.UnbindEvent("click");
    else
        cell.onClick("", [data] { showDetails(data.row.uid, data.fp_id, data.row.is_loot, data.callback); });
}

void renderTreasureGoldStoreContents(const Contents& contents, const Options& options, rml::Element& parent) {
    std::size_t position = 0;
    for (const Row& row : formatTreasureContents(contents, options).data) {
        CellData data = cellOf(row, options);
        // Numbers the stripes afresh over the rows that are drawn. formatTreasureContents also
        // counts entries that it leaves out: with two classes and the second entry dropped, the
        // third would repeat the first one's stripe, but here it is position 2 and gets the other.
        data.row.stripe_class = SelectStripeClass(++position, options.stripe_classes);
        data.hide_info = options.hide_info;
        if (const auto cell = parent.AppendChildFromRML(GetTreasureGoldStoreCellRml()))
            FormatTreasureCell(*cell, data);
    }
}

void renderTreasureMetaRewardContents(const std::vector<CountMap>& rewards, rml::Element& parent) {
    parent.RemoveAllChildren();
    for (const CountMap& reward : rewards) {
        for (const auto& [uid, amount] : reward) {
            const FavorItem* item = FavorItem::GetByUID(uid);
            // A uid that is no FavorItem gets an empty name but still a cell, because these rows
            // do not pass through formatTreasureContents, which would drop it. A uid found in two
            // rewards gets two cells; amounts are not added up.
            const Row row{.uid = uid, .item_name = item ? item->getCustomSalesName() : "", .amount = amount};
            if (const auto cell = parent.AppendChildFromRML(markup(kCondensedCell), true))
                FormatTreasureCell(*cell, {.row = row, .cell_class = "condensed_grid_cell", .hide_detail = true});
        }
    }
}

void renderTreasureTable(const Contents& contents, LazyView& table, rml::Element* layout, const Options& options) {
    // The markup must be read before RemoveAllChildren below empties the layout.
    const Markup cellMarkup = layout ? layout->GetInnerRML() : GetDefaultTreasureItemRml();
    std::string cellClass;
    if (layout) {
        // The frame's classes are also saved before the children go; they become the base that
        // restyle starts from for each row.
        if (const auto frame = layout->GetElementById(kTableCell))
            cellClass = frame->GetClassNames();
        layout->RemoveAllChildren();
    }
    std::vector<Row> rows = formatTreasureContents(contents, options).data;
    // The layout has been emptied by now even if there are no rows. The check also guards the
    // front() call below.
    if (rows.empty())
        return;

    // Runs when the list fills a cell. It captures nothing, so all that it uses must be in the
    // TableRow.
    const auto fill = [](rml::Element& cell, const Value& row, int) {
        FormatTreasureCell(cell, row.as<TableRow>()->data);
    };
    table.setTemplates({{"treasure", {.rml = cellMarkup, .formator = fill}}});
    // The first row is shown elsewhere by the processor, so it loses its highlight and is erased
    // to keep it from appearing twice. A limit in the options still counts it: with a limit of 5
    // the table gets at most 4 rows.
    if (options.firstItemProcessor) {
        rows.front().highlight.clear();
        options.firstItemProcessor(rows.front());
        rows.erase(rows.begin());
    }
    for (const Row& row : rows) {
        CellData data = cellOf(row, options);
        data.cell_class = cellClass;
        table.append(ListItem::Of("treasure", make<TableRow>(std::move(data))));
    }
}

void renderDailyLoginPreviewGoldStoreLayout(rml::Element& saleCell, const Contents& contents) {
    const auto highlighted = saleCell.GetElementById("daily_highlighted_items");
    const auto others = saleCell.GetElementById("daily_bottom_items");
    // Both containers are required; with either one absent nothing is drawn.
    if (!highlighted || !others)
        return;
    std::size_t drawn = 0;
    for (const auto& [uid, amount] : contents)
        renderDailyLoginPreviewGoldStoreContents(uid, amount, drawn++ < kHighlightedPreviews ? *highlighted : *others);
}

void renderDailyLoginPreviewGoldStoreContents(std::string_view uid, double count, rml::Element& parent) {
    // The cell is appended before the record is looked up, so an unknown uid or one without an
    // image still takes up a place, unfilled.
    const Subtree cell(parent.AppendChildFromRML(markup(kPreviewCell), true));
    const StaticData* record = StaticData::FetchByUID(uid);
    if (!record || record->getImage().empty())
        return;
    cell.setImage("preview_highlight_image", record->getImage());
    cell.setText("preview_highlight_count", comma_format(count));
    cell.setLocalizedText("preview_highlight_name", record->getName());
}

void SetupPreviewBtn(const std::optional<std::string>& previewUid, rml::Element& button) {
    // No uid leaves the button exactly as it was, whereas a uid without a record hides it.
    if (!previewUid)
        return;
    const StaticData* streak = StaticData::FetchByUID(*previewUid);
    button.SetClass("hide", !streak);
    // The handler keeps the bare record pointer, so the record has to live as long as the button
    // can be clicked.
    if (streak)
        Subtree(&button).onClick("",
                                 [streak] { PageView::LoadModal("daily_login_sales_preview", {{"streak", streak}}); });
}

void seeAll(const Value& saleId, bool hideBuyButton) {
    Popup::LoadModal("promo_see_all_popup.rml", {{"fp_id", saleId}, {"hide_buy_button", hideBuyButton}});
}

void showOdds(std::string_view uid) {
    FavorItemHelper::ShowOddsPopupForItem(uid);
}

void showDetails(std::string_view uid, const Value& saleId, bool isLoot, const ImpressionSource& impressionOf) {
    // Asked for before the popup opens, so it describes where the player was at the click. Without
    // a source, an empty Impression is reported.
    const Impression impression = impressionOf ? impressionOf(saleId) : Impression();
    if (openDetails(uid, isLoot)) {
        BIClientController::SendClickSaleItemDetails(saleId, uid, impression.impression_uid, impression.type,
                                                     impression.referrer);
    }
}

} // namespace veldrane::ContentsDisplay
