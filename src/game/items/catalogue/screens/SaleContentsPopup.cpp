/*
 * Looks up a sale by `fp_id`, fills the popup with its title and contents, and offers to buy it.
 * All the work is done on load, and an unknown sale closes the popup before anything is drawn.
 */
#include "game/items/catalogue/screens/SaleContentsPopup.h"

#include "framework/ui/lists/LazyView.h"
#include "game/items/catalogue/display/ContentsDisplay.h"
#include "game/store/EmpireInAppSale.h"
#include "game/store/formatter/SaleFormatUtils.h"
#include "game/store/formatter/SalesFormatter.h"

namespace veldrane {

namespace {

/// The sale's own title where its texts name one.
std::string titleOf(const EmpireInAppSale& sale) {
    const SaleFormatUtils::TextPairs texts = SaleFormatUtils::ParseSaleTextPairs(sale.text_pairs());
    const auto title = texts.find("sale_text_title");
    // The fallback is a text key, and the caller localizes whichever of the two it gets.
    return title == texts.end() ? "sale_contents_title" : title->second;
}

} // namespace

void SaleContentsPopup::onLoad() {
    closeOnClick("close");
    const Ref<EmpireInAppSale> sale = EmpireInAppSale::Get(param("fp_id"_k).integer64());
    if (!sale)
        return close();
    setLocalizedText("title", titleOf(*sale));
    _contents = make<LazyView>(find("contents"));
    ContentsDisplay::renderTreasureTable(TreasureContents::FromValue(sale->getOrderedContents()), *_contents, nullptr,
                                         {.fp_id = sale->fp_id()});
    // Only a remaining count of exactly 0 counts as sold out.
    const bool buys = !param("hide_buy_button"_k).truthy() && sale->remaining() != 0;
    setVisible("buy_button", buys);
    if (buys) {
        // The id and version are copied on load, so the purchase names the version that was on
        // show.
        onClick("buy_button", [this, fpId = sale->fp_id(), version = sale->voucher_version()] {
            close();
            SalesFormatter::BuyInAppSale(fpId, version);
        });
    }
}

} // namespace veldrane
