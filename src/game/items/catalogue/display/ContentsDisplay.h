#pragma once

#include "base/Markup.h"
#include "game/items/catalogue/display/TreasureContents.h"

namespace veldrane {

class LazyView;

namespace rml {
class Element;
}

/// Draws contents as markup or as cells, and opens the popups that a tap on them leads to.
namespace ContentsDisplay {

using TreasureContents::Contents;
using TreasureContents::Options;

struct CellData {
    TreasureContents::Row row;
    /// What the cell's classes are reset to.
    std::string cell_class;
    Value fp_id;
    TreasureContents::ImpressionSource callback;
    bool hide_info = false;
    /// A tap does nothing.
    bool hide_detail = false;
};

/// Fills whichever of the parts of a cell it finds. Nothing of an earlier row remains.
void FormatTreasureCell(rml::Element& cell, const CellData& data);

Markup renderTreasureContents(const Contents& contents, const Options& options = {});
Markup renderStoreTreasureContents(const CountMap& contents);
Markup renderThinPromoContents(const Contents& contents, std::optional<std::size_t> limit = {});
Markup renderThinPromoContentsWIcon(const Contents& contents);

/// Appends to what the parent holds.
void renderTreasureGoldStoreContents(const Contents& contents, const Options& options, rml::Element& parent);
/// Replaces what the parent holds.
void renderTreasureMetaRewardContents(const std::vector<CountMap>& rewards, rml::Element& parent);
/// The children of `layout`, if there is one, become the cell's template and are taken out of it.
void renderTreasureTable(const Contents& contents, LazyView& table, rml::Element* layout = nullptr,
                         const Options& options = {});

void renderDailyLoginPreviewGoldStoreLayout(rml::Element& saleCell, const Contents& contents);
void renderDailyLoginPreviewGoldStoreContents(std::string_view uid, double count, rml::Element& parent);
/// `previewUid` is the sale's `preview_uid`.
void SetupPreviewBtn(const std::optional<std::string>& previewUid, rml::Element& button);

void seeAll(const Value& saleId, bool hideBuyButton = false);
void showOdds(std::string_view uid);
void showDetails(std::string_view uid, const Value& saleId = {}, bool isLoot = false,
                 const TreasureContents::ImpressionSource& impressionOf = {});

Markup GetDefaultTreasureItemRml();
Markup GetTreasureGoldStoreCellRml();
Markup GetTreasureContentRml();

} // namespace ContentsDisplay

/// The rows of this deployment's avatar documents.
namespace AvatarVariant {

inline constexpr bool use_fragment = true;

Markup rewards_rml();
Markup bonus_rml(std::string_view rowClass, std::string_view name, std::string_view value);

} // namespace AvatarVariant
} // namespace veldrane
