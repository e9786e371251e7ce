#pragma once

#include "base/Ref.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace veldrane {

class EmpireInAppSale;
class ProgressBar;
class SaleUIData;
class Watcher;
namespace platform {
struct Notification;
}
namespace rml {
class Document;
class Element;
} // namespace rml

/// Turns a sale into a filled document: it picks the sale's layout, renders the view's markup through documents kept
/// in the cache directory, and fills prices, times, bonuses, contents, texts and the buy button. A document is given
/// as its root element, a cell or a frame's content.
namespace SalesFormatter {

inline constexpr std::string_view kCacheFolder = "sales";

/// The name a sale's card gives it, or an empty text when it names none.
std::string SaleTitle(const EmpireInAppSale& sale);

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
/// The first item's art and amount in the element `artId`.
void format_default_reward_info(const SaleUIData& record, const Ref<rml::Element>& document, std::string_view artId,
                                bool hideSibling);
void formatMediumSaleCards(const Ref<rml::Element>& document, const SaleUIData& record);
void FormatLimitText(const Ref<rml::Element>& document, double limit);
bool ShouldHideTimer(const EmpireInAppSale* sale);
/// The cell of a rendered template: its document, filled.
Ref<rml::Document> RenderAndFormat(const Ref<rml::Element>& cell, SaleUIData& record);
void BuyInAppSale(std::int64_t fpId, const std::string& voucherVersion);
/// The contents as one of the views "full_screen_sale_contents" or "horizontal_sale_contents", when the document
/// holds its element.
void FormatMVCElements(const Ref<rml::Element>& document, const Ref<EmpireInAppSale>& sale);
void AddInfoButton(const Ref<rml::Element>& document, const EmpireInAppSale& sale);
/// No hype video is offered.
void AddHypeVideoButton(const Ref<rml::Element>& document);
/// The hero that the pair "banner_image" names, with its best benefits.
void FormatHeroInfo(const Ref<rml::Element>& document, const EmpireInAppSale& sale, std::string_view topPrefab);

/// A card of the gem store, or the card part of an anchor sale.
void formatGoldStoreSale(const Ref<rml::Element>& element, SaleUIData& record);
/// Two sales to a page: the dot of page p is the child 2p of "dots_container".
void formatHorizontalScrollPageDots(const Ref<rml::Element>& tab);
/// The rewards fly from `source` when the notice is the redeem of that sale.
void animate_sale_redeem(const platform::Notification& notice, std::int64_t fpId, const Ref<rml::Element>& source);

/// `percentage` from 0 to 1 of the way to the next milestone; `completed` once every milestone is done.
struct StreakProgress {
    double percentage = 0;
    bool completed = false;
};
/// What the bar shows at that progress: a head start of `MISC`/`IAP_STREAK_FAKE` percent at 0.
double StreakBarShown(double percentage);
/// The bar belongs to the caller. Empty without an element.
std::shared_ptr<ProgressBar> FormatStreakBar(const Ref<rml::Element>& element, const StreakProgress& data);
/// `tabNames` maps a store tab's name to its position; choosing a tab sets `selected` on `tabState`.
void formatMetaRewardSale(const Ref<rml::Element>& element, SaleUIData& record, const Ref<Watcher>& tabState,
                          const Value& tabNames);

/// One node of a progression chain; `index` from 1, the banner first.
void formatProgressionSaleContents(const Ref<rml::Element>& cell, SaleUIData& record, int index, int salesCount);
void FormatProgressionSaleButton(const Ref<rml::Element>& document, const Ref<EmpireInAppSale>& sale);
/// The claim state that a node shows: a locked one is measured again against its rule.
int EffectiveProgressionState(const EmpireInAppSale& sale);

/// A daily-login sale in another list, through its own view document.
void formatDailyLoginSale(const Ref<rml::Element>& element, SaleUIData& record);
/// The card "card" of a pack in the store's daily-login tab.
void formatDailyLoginCard(const Ref<rml::Element>& element, SaleUIData& record);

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
