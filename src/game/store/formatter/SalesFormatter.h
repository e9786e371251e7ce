#pragma once

#include "base/Ref.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace veldrane {

class EmpireInAppSale;
class SaleUIData;
namespace rml {
class Document;
class Element;
} // namespace rml

/// Turns a sale into a filled document: it picks the sale's layout, renders the view's markup through documents kept
/// in the cache directory, and fills prices, times, bonuses, contents, texts and the buy button. A document is given
/// as its root element, a cell or a frame's content.
namespace SalesFormatter {

inline constexpr std::string_view kCacheFolder = "sales";

/// Also keeps the record for look-ups by sale id.
Ref<SaleUIData> FormatSaleUIData(const Ref<EmpireInAppSale>& sale, bool isFixedSize);
/// Those with a layout, in the order given.
std::vector<Ref<SaleUIData>> FormatSalesUIData(const std::vector<Ref<EmpireInAppSale>>& sales, bool isFixedSize);
/// Markup that holds a frame goes in as it is; any other becomes a cached document shown in a frame. The frame's
/// document, or absent.
Ref<rml::Document> Render(const Ref<rml::Element>& element, const std::string& markup);
/// The name of the cached document of that markup.
std::string CachedDocumentName(const std::string& markup);

/// The elements that every sale document shares, in a fixed order.
void Format(const Ref<rml::Element>& document, SaleUIData& record);
void formatPrice(const Ref<rml::Element>& document, const EmpireInAppSale& sale);
void updateTime(const Ref<rml::Element>& document, const SaleUIData& record);
void setBonusValues(const Ref<rml::Element>& document, const SaleUIData& record);
/// `record` is absent when a layout formats the button of the sale record itself.
void formatBuyButton(const Ref<rml::Element>& document, const Ref<EmpireInAppSale>& sale, SaleUIData* record);
void format_contents(const Ref<rml::Element>& document, const SaleUIData& record, bool skipFirst, bool hideInfo);
void FormatLimitText(const Ref<rml::Element>& document, double limit);
bool ShouldHideTimer(const EmpireInAppSale* sale);
/// The cell of a rendered template: its document, filled.
Ref<rml::Document> RenderAndFormat(const Ref<rml::Element>& cell, SaleUIData& record);
void BuyInAppSale(std::int64_t fpId, const std::string& voucherVersion);

/// Release what formatting the cell set up, and empty it.
void Clear(const Ref<rml::Element>& cell, SaleUIData& record);
void ProgresionSaleClear(const Ref<rml::Element>& cell, SaleUIData& record);
void GoldStoreSaleClear(const Ref<rml::Element>& cell, SaleUIData& record);

/// Takes off every class that a claim state gives a button, which also shows it again.
void reset_btn_classes(const Ref<rml::Element>& button);
/// Each key's element shows the pair's value as its text, or hides without one.
void format_text_component_or_hide(const Ref<rml::Element>& document,
                                   const std::map<std::string, std::string, std::less<>>& pairs,
                                   const std::vector<std::string>& keys);
/// Unbinds the button's click handlers and drops its inline one, so that one click never runs two actions.
void remove_btn_onclick(const Ref<rml::Element>& button);

} // namespace SalesFormatter
} // namespace veldrane
