/*
 * Draws one randomly picked active sale into a page's placeholder and counts down to its end.
 * Create checks the feature gate; init then collects the page's sales, picks one, prepares
 * stylesheets and elements, and passes the sale through renderPromo and startCountdown. These
 * share _doc, which must be set before either runs, and renderPromo caches what it drew in
 * _containers by fp_id. When the products load, the cached element is dropped and both steps run
 * again. A running countdown holds a Ref to the banner, so close has to run before the banner can
 * go.
 */
#include "game/store/EmbeddedContextualBanner.h"

#include "base/Log.h"
#include "base/Random.h"
#include "base/Sort.h"
#include "base/Strings.h"
#include "framework/core/format/NumberFormatter.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/ui/documents/scripts/InlineHandlers.h"
#include "game/store/EmpireInAppSale.h"
#include "game/store/FavorView.h"
#include "game/store/banners/BannerController.h"
#include "game/store/banners/FavorBanner.h"
#include "platform/app/NotificationNames.h"
#include "platform/app/ServerTime.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/rml/Document.h"
#include "platform/rml/Element.h"

namespace veldrane {

EmbeddedContextualBanner::EmbeddedContextualBanner(int referrer, const Ref<rml::Element>& parent_element,
                                                   std::string_view pageName)
    : _referrer(referrer), _pageName(pageName), _parent(parent_element) {}

Ref<EmbeddedContextualBanner> EmbeddedContextualBanner::Create(int referrer, const Ref<rml::Element>& parent,
                                                               std::string_view pageName) {
    if (!GameFeatureProvince::isActive("EmbeddedSalesFeature"))
        return {};
    return make<EmbeddedContextualBanner>(referrer, parent, pageName);
}

bool EmbeddedContextualBanner::HasContextualSale(std::string_view pageName) {
    // Uses the same lookup as init, so while the sales stay unchanged a page that asks here first
    // gets the answer that the banner will act on.
    return !AllGetContextualSales(FavorView::kFormatThin, pageName).empty();
}

std::vector<Ref<EmpireInAppSale>> EmbeddedContextualBanner::AllGetContextualSales(std::string_view format,
                                                                                  std::string_view pageName) {
    std::vector<Ref<EmpireInAppSale>> found;
    for (const Ref<EmpireInAppSale>& sale : EmpireInAppSale::GetByFormat(format)) {
        // The format index can also hold sales of another status, those that
        // SalesViewId::ShowOnSoldOut lets through, so the status is tested again. Stock and expiry
        // are not tested here.
        if (sale->status() != EmpireInAppSale::kStatusActive)
            continue;
        const std::vector<std::string> pages = sale->getContextualPageNames();
        if (std::find(pages.begin(), pages.end(), pageName) != pages.end())
            found.push_back(sale);
    }
    return found;
}

Ref<EmpireInAppSale> EmbeddedContextualBanner::GetRandomSale(std::vector<Ref<EmpireInAppSale>>& choices) {
    if (choices.empty())
        return nullptr;
    stableSort(choices, EmpireInAppSale::ComesFirst);
    if (choices.size() == 1)
        return choices.front();
    // After the sort, an absent order at the front means that no choice has one. Two absent orders
    // compare equal, so the draw is then among all the choices.
    const std::optional<double> lowest = choices.front()->view_order();
    std::size_t run = 1;
    while (run < choices.size() && choices[run]->view_order() == lowest)
        ++run;
    // For orders 1, 1, 3 the run is 2: a draw of 1 or 2 becomes index 0 or 1, and the third sale
    // can't be picked.
    return choices[static_cast<std::size_t>(Random::GetInstance().integer(1, static_cast<int>(run)) - 1)];
}

void EmbeddedContextualBanner::init() {
    if (!_parent || _pageName.empty())
        return;
    _banners = AllGetContextualSales(FavorView::kFormatThin, _pageName);
    if (_banners.empty())
        return;
    // GetRandomSale sorts the list it is given, so it gets a copy and _banners keeps the index's
    // order.
    std::vector<Ref<EmpireInAppSale>> choices = _banners;
    const Ref<EmpireInAppSale> picked = GetRandomSale(choices);
    if (!picked)
        return;
    const Ref<rml::Document> document = _parent->GetOwnerDocument();
    if (!document)
        return;
    _doc = document.get();
    preload_rcss();
    _elem = SetupBannerElements(_parent);
    renderPromo(picked);
    startCountdown(picked);
    // The callback holds the banner weakly, so waiting for products does not keep it alive; a
    // notification that comes after its end does nothing.
    _productsListener = ZRNotificationCenter::GetInstance().addObserver(
        platform::notifications::kProductsLoaded, [self = Weak<EmbeddedContextualBanner>(this)] {
            if (const Ref<EmbeddedContextualBanner> banner = self.lock())
                banner->onProductsLoaded();
        });
}

void EmbeddedContextualBanner::onProductsLoaded() {
    const Ref<rml::Document> document = _doc.lock();
    // _shown is set at the end of a successful drawing, so a banner whose markup was refused is
    // not tried again here.
    if (!_shown || !_elem || !document || document->IsUnloaded())
        return;
    // A sale drawn before the store priced it holds no price: the same sale is drawn again with the price now known.
    const Ref<EmpireInAppSale> shown = _shown;
    // Without this, renderPromo would find the cached element and put it back with the old price.
    _containers.erase(shown->fp_id());
    renderPromo(shown);
    startCountdown(shown);
}

void EmbeddedContextualBanner::preload_rcss() {
    _stylesheets = PreloadBannerStyleSheets(_doc.lock());
}

void EmbeddedContextualBanner::renderPromo(const Ref<EmpireInAppSale>& promo) {
    _elem->RemoveAllChildren();
    if (const auto cached = _containers.find(promo->fp_id()); cached != _containers.end()) {
        _elem->AppendChild(cached->second);
    } else {
        const std::optional<std::string> block =
            BannerController::RenderThinMarkup(*promo, scriptHandler("openFullScreenSale", promo->fp_id()));
        if (!block || block->empty())
            return log::warning("Can't render invalid rmlblock");
        // The result of lock is used unchecked: a caller must hold the document for the whole
        // call, as init and onProductsLoaded do with their local Ref.
        const Ref<rml::Element> element = _doc.lock()->CreateElement("widebanner");
        _elem->AppendChild(element);
        GameUtils::SetStyleAndInnerRMLWithCache(element, Markup::trusted(*block), &_stylesheets);
        // Has to follow the markup, because the sale's texts go into elements that are looked up
        // by id beneath this one.
        promo->renderDynamicSale(element);
        _containers[promo->fp_id()] = element;
    }
    _shown = promo;
    setupEventData();
}

void EmbeddedContextualBanner::setupEventData() {
    ReportReferrerOnClicks(_parent, _referrer, _referrerHandlers);
}

void EmbeddedContextualBanner::startCountdown(const Ref<EmpireInAppSale>& promo) {
    const Ref<rml::Document> document = _doc.lock();
    // The id comes from the sale's markup: fp_id 42 needs an element "countdown_timer_42". Without
    // one there is no countdown, and the banner lives only as long as others hold it.
    const Ref<rml::Element> timer =
        document ? document->GetElementById("countdown_timer_" + std::to_string(promo->fp_id())) : nullptr;
    if (!timer)
        return;
    const double expires = promo->expires();
    timer->SetInnerText(NumberFormatter::formatTimer(std::max(0.0, expires - serverTime())));
    // The banner lives while its countdown runs, even when its page keeps no hold on it.
    const Weak<rml::Element> weakTimer(timer.get());
    // The expiry is captured as a number, so a later change of the sale's expiry does not move a
    // countdown that already runs.
    _countDownTimer = make<ZRTimer>(1, true, [self = Ref(this), weakTimer, expires] {
        const Ref<rml::Element> shown = weakTimer.lock();
        const double left = expires - serverTime();
        if (shown)
            shown->SetInnerText(NumberFormatter::formatTimer(std::max(0.0, left)));
        // Besides the end of the sale, a lost element or an unloaded document closes the banner;
        // otherwise the callback's own Ref would keep it alive after the player left the page.
        if (left <= 0 || !shown || !shown->GetOwnerDocument() || shown->GetOwnerDocument()->IsUnloaded())
            self->close();
    });
}

// Also ends the redraw on loaded products, so the banner stays as it was last drawn.
void EmbeddedContextualBanner::close() {
    _countDownTimer.cancel();
    _productsListener.disconnect();
}

} // namespace veldrane
