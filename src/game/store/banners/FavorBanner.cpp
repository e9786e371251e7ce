/*
 * Shows the controller's current sale in a placeholder and slides to the next one when the
 * controller turns. update() is the centre: the timer, the document's "show" event, reload() and
 * the end of a slide all lead to it, and it compares the controller's sale with the one drawn.
 * `_loaded` false asks for a redraw without a slide, while ANIMATING holds updates back until
 * animCompleted(). Rendered sales stay in `_containers` by fp_id and are attached again when their
 * turn returns. With a web view, update() and the timer do nothing.
 */
#include "game/store/banners/FavorBanner.h"

#include "base/Log.h"
#include "framework/core/format/NumberFormatter.h"
#include "framework/ui/documents/RocketAnimate.h"
#include "framework/ui/documents/WebView.h"
#include "framework/ui/documents/scripts/GlobalFunctions.h"
#include "framework/ui/documents/scripts/InlineHandlers.h"
#include "game/app/PlayerContext.h"
#include "game/diagnostics/BIClientController.h"
#include "game/hud/PopupController.h"
#include "game/items/catalogue/display/ContentsDisplay.h"
#include "game/store/EmpireInAppSale.h"
#include "game/store/PromotionController.h"
#include "game/store/SalesUtils.h"
#include "game/store/banners/BannerController.h"
#include "platform/app/NotificationNames.h"
#include "platform/app/ServerTime.h"
#include "platform/app/SystemTime.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/rml/Document.h"
#include "platform/rml/Element.h"
#include "platform/rml/StyleSheet.h"

namespace veldrane {

namespace {

constexpr double kSlideSeconds = 0.5;

} // namespace

StyleSheetCache PreloadBannerStyleSheets(const Ref<rml::Document>& document) {
    BannerController::Precombined precombined = BannerController::getInstance().getPrecombinedStyleSheet();
    if (document && precombined.sheet) {
        // A document with a sheet of its own gets the combination of both; one without takes the
        // precombined sheet as it is.
        const Ref<const rml::StyleSheet> own = document->GetStyleSheet();
        document->SetStyleSheet(own ? own->CombineStyleSheet(*precombined.sheet) : precombined.sheet);
    }
    // A member of a local is not moved on return by itself, so the move avoids copying the cache.
    return std::move(precombined.names);
}

// Reuses what the placeholder already holds, so a second banner on the same parent adds no second
// "favor_banner". An existing first child without children only gets the inner element.
Ref<rml::Element> SetupBannerElements(const Ref<rml::Element>& parent) {
    if (const Ref<rml::Element> existing = parent->GetFirstChild()) {
        log::info("use existing banner");
        if (Ref<rml::Element> inner = existing->GetFirstChild())
            return inner;
        const Ref<rml::Document> document = parent->GetOwnerDocument();
        Ref<rml::Element> inner = document->CreateElement("favor_banner_inner");
        existing->AppendChild(inner);
        return inner;
    }
    const Ref<rml::Document> document = parent->GetOwnerDocument();
    const Ref<rml::Element> banner = document->CreateElement("favor_banner");
    Ref<rml::Element> inner = document->CreateElement("favor_banner_inner");
    banner->AppendChild(inner);
    parent->AppendChild(banner);
    return inner;
}

// Safe to repeat on the same tree: `handled` remembers the hooked elements, so a later call adds
// listeners just to elements that are new since then. An element keeps the referrer it was first
// hooked with.
void ReportReferrerOnClicks(const Ref<rml::Element>& root, int referrer, ReferrerHooks& handled) {
    if (!root)
        return;
    // A freed element's address may be taken by a new one, which must be hooked afresh.
    std::erase_if(handled, [](const auto& entry) { return entry.second.element.expired(); });
    const auto visit = [&](const Ref<rml::Element>& element) {
        if (!element->HasAttribute("onclick"))
            return;
        // A new address gets an empty entry here, whose element cannot match, so the listener is
        // added below; a known living element matches and is left alone.
        ReferrerHook& hook = handled[element.get()];
        if (hook.element.get() == element.get())
            return;
        hook.element = element;
        // Heard before the element's own action, which then reports with this referrer.
        hook.listener = element->AddEventListener(
            "click", [referrer](rml::Event&) { BIClientController::SetReferrer(referrer); }, rml::Phase::Capture);
    };
    visit(root);
    // Walks the tree with an explicit stack instead of recursion; the order of visits does not
    // matter, as each element is hooked on its own.
    std::vector<Ref<rml::Element>> pending = root->Children();
    while (!pending.empty()) {
        const Ref<rml::Element> element = pending.back();
        pending.pop_back();
        visit(element);
        for (const Ref<rml::Element>& child : element->Children())
            pending.push_back(child);
    }
}

FavorBanner::FavorBanner(int referrer, const Ref<rml::Element>& parent_element)
    : _referrer(referrer), _parent(parent_element) {}

// close() returns at once if the banner was closed before or init() never made it live.
FavorBanner::~FavorBanner() {
    close();
}

void FavorBanner::RegisterHandlers() {
    // This is the name that renderPromo() puts into the thin markup. It goes through the popup
    // check in ShowFullScreen(), while "openFullScreenSale" opens the sale directly.
    GlobalFunctions::RegisterForDownloads("showFullScreenSale",
                                          [](const Value& fpId) { ShowFullScreen(fpId.integer64()); });
    GlobalFunctions::RegisterForDownloads(
        "openFullScreenSale", [](const Value& fpId) { PromotionController::showFullScreen(fpId.integer64()); });
    GlobalFunctions::RegisterForDownloads("seeAllSaleContents",
                                          [](const Value& fpId) { ContentsDisplay::seeAll(fpId.integer64()); });
}

// The action is handed to the popup as well, so it runs here only when showCoppa() returns false;
// otherwise it would run twice.
void FavorBanner::ShowFullScreen(std::int64_t fpId) {
    const auto action = [fpId] { PromotionController::showFullScreen(fpId); };
    if (!PopupController::showCoppa(action))
        action();
}

void FavorBanner::init() {
    if (!_parent)
        return log::warning("can't create thin banner - missing banner placeholder");
    const Ref<rml::Document> document = _parent->GetOwnerDocument();
    if (!document)
        return log::warning("can't create banner - self.doc document not found");
    _doc = document.get();
    // Set only once parent and document are known, and before update(), which does nothing on a
    // banner that is not live.
    _live = true;
    _webView = WebView::UsingHTMLSales();
    if (_webView) {
        setupWebView();
    } else {
        _stylesheets = PreloadBannerStyleSheets(document);
        _elem = SetupBannerElements(_parent);
        _state = State::STOPPED;
        _currentPromo = nullptr;
        _nextPromo = nullptr;
        _loaded = false;
        // Draws the first sale at once. The timer is not started here but by the "show" event or a
        // change of the sales.
        update();
    }
    // The listeners hold the banner weakly, so they do not keep it alive; lock() keeps it alive
    // just while a callback runs.
    const Weak<FavorBanner> self(this);
    _documentListeners += document->AddUnloadListener([self] {
        if (const Ref<FavorBanner> banner = self.lock())
            banner->close();
    });
    _documentListeners += document->AddEventListener("show", [self](rml::Event&) {
        if (const Ref<FavorBanner> banner = self.lock())
            banner->viewWillAppear();
    });
    _documentListeners += document->AddEventListener("hide", [self](rml::Event&) {
        if (const Ref<FavorBanner> banner = self.lock())
            banner->viewWillDisappear();
    });
    _salesListener = EmpireInAppSale::_addClassListener([self] {
        if (const Ref<FavorBanner> banner = self.lock())
            banner->onUpdatedEmpireInAppSale();
    });
    _productsListener =
        ZRNotificationCenter::GetInstance().addObserver(platform::notifications::kProductsLoaded, [self] {
            if (const Ref<FavorBanner> banner = self.lock())
                banner->onProductsLoaded();
        });
}

void FavorBanner::setupWebView() {
    Ref<rml::Element> view = _parent->GetFirstChild();
    if (!view) {
        view = _doc.lock()->CreateElement("webview");
        _parent->AppendChild(view);
    }
    view->SetAttribute("href", WebView::SalesPageUrl());
    view->AddClass("favor_banner_webview");
    _elem = view;
}

void FavorBanner::viewWillAppear() {
    if (!_webView) {
        // A slide whose end has not arrived would leave ANIMATING set, and update() would then
        // return without drawing.
        _state = State::STOPPED;
        if (!_loaded)
            update();
        startTimer();
    }
    _inBackground = false;
}

void FavorBanner::viewWillDisappear() {
    if (!_webView)
        stopTimer();
    _inBackground = true;
}

void FavorBanner::startTimer() {
    // The check for an active timer makes repeated calls harmless. Asking for the current banner
    // may itself turn the rotation, and without banners no timer is made.
    if (!_live || _webView || _timer.isActive() || !BannerController::getInstance().getCurrentBanner())
        return;
    const Weak<FavorBanner> self(this);
    _timer = make<ZRTimer>(1, true, [self] {
        if (const Ref<FavorBanner> banner = self.lock())
            banner->update();
    });
}

void FavorBanner::stopTimer() {
    _timer.cancel();
}

void FavorBanner::onUpdatedEmpireInAppSale() {
    if (PlayerContext::tutorialLeads() || _webView)
        return;
    // Nothing is drawn here: the next tick sees the flag and redraws. A hidden banner starts no
    // timer, and viewWillAppear() redraws it instead.
    _loaded = false;
    if (!_inBackground)
        startTimer();
}

void FavorBanner::onProductsLoaded() {
    if (!_live || _webView)
        return;
    // A banner drawn before the store priced its sale holds no price: draw each again from the prices now known.
    _containers.clear();
    // During a slide update() returns early, but `_loaded` stays false, so the update() at the end
    // of animCompleted() does the redraw.
    reload();
}

void FavorBanner::reload() {
    if (_webView)
        return;
    _loaded = false;
    update();
}

void FavorBanner::viewIdChangedInBackground() {
    if (!_webView)
        _loaded = false;
}

// Takes one of three paths: not loaded, it replaces the content without a slide; loaded with
// another sale, it appends that sale and slides; with the same sale, it only refreshes click hooks
// and countdown. For example, with sale 7 drawn and sale 8 current, 8 is added beside 7 and
// becomes `_nextPromo` until the slide ends.
void FavorBanner::update() {
    if (!_live || _webView || _state == State::ANIMATING)
        return;
    BannerController& banners = BannerController::getInstance();
    if (!_loaded && !banners.hasPromosToShow()) {
        _parent->SetProperty("display", "none");
        stopTimer();
    }
    const Ref<EmpireInAppSale> current = banners.getCurrentBanner();
    if (!current)
        return;
    // Compared by id, so a new object for the same sale causes no slide.
    const bool isNew = _loaded && (!_currentPromo || _currentPromo->fp_id() != current->fp_id());
    if (!_loaded) {
        _elem->RemoveAllChildren();
        renderPromo(current);
        _parent->SetProperty("display", "block");
        _currentPromo = current;
    } else if (isNew) {
        renderPromo(current);
        // From here until animCompleted(), timer ticks leave update() at its first check, so no
        // third sale is added during the slide.
        _state = State::ANIMATING;
        const Weak<FavorBanner> self(this);
        RocketAnimate::Animate(_elem, "favor_banner_anim", "left:-100%", kSlideSeconds, "linear", [self](rml::Event&) {
            if (const Ref<FavorBanner> banner = self.lock())
                banner->animCompleted();
        });
        _nextPromo = current;
    }
    // Runs after rendering so that the elements just added are hooked too.
    setupEventData();
    redrawTimer(current);
    _loaded = true;
}

// Ends the slide: the inner element returns to left 0 and the old sale is removed, which puts the
// new one in its place. With children 7 and 8, the loop removes 7 and keeps 8. The closing
// update() then writes the countdown that was skipped during the slide.
void FavorBanner::animCompleted() {
    _state = State::STOPPED;
    if (_elem)
        _elem->SetProperty("left", "0");
    if (!_nextPromo)
        return;
    while (_elem && _elem->GetNumChildren() > 1)
        _elem->RemoveChild(_elem->GetFirstChild());
    _currentPromo = std::exchange(_nextPromo, nullptr);
    update();
}

void FavorBanner::renderPromo(const Ref<EmpireInAppSale>& promo) {
    // Two children are the most a slide needs, the leaving sale and the arriving one.
    if (const std::size_t count = _elem->GetNumChildren(); count >= 2)
        return log::warning("too many banners rendered count: %s", count);
    // The element is attached again as it was rendered, without building its markup anew.
    // onProductsLoaded() empties this map when prices change.
    if (const auto cached = _containers.find(promo->fp_id()); cached != _containers.end()) {
        _elem->AppendChild(cached->second);
        return;
    }
    const double started = systemTime();
    const std::optional<std::string> block =
        BannerController::RenderThinMarkup(*promo, scriptHandler("showFullScreenSale", promo->fp_id()));
    if (!block || block->empty())
        return log::warning("Can't render invalid rmlblock");
    const Ref<rml::Element> element = _doc.lock()->CreateElement("widebanner");
    _elem->AppendChild(element);
    // The cache began with the names of the precombined sheets, and what this sale merges is kept
    // in it for the banner's later sales.
    GameUtils::SetStyleAndInnerRMLWithCache(element, Markup::trusted(*block), &_stylesheets);
    SalesUtils::UpdateSlashPrice(element, *promo);
    promo->renderDynamicSale(element);
    // Stored only after a full rendering, so a sale whose markup was absent or empty is tried
    // again next time.
    _containers[promo->fp_id()] = element;
    log::info("rendering banner promo fp_id: %s view_id: %s time: %s ms", promo->fp_id(), promo->view_id(),
              (systemTime() - started) * 1000);
}

void FavorBanner::redrawTimer(const Ref<EmpireInAppSale>& promo) {
    const Ref<rml::Document> document = _doc.lock();
    if (!document)
        return log::warning("no document found");
    if (!promo)
        return log::warning("no promotion passed to favor banner!");
    // The id carries the sale's fp_id, such as "countdown_timer_42" for sale 42, so two sales side
    // by side have separate timers.
    const Ref<rml::Element> timer = document->GetElementById("countdown_timer_" + std::to_string(promo->fp_id()));
    if (_state == State::ANIMATING)
        return;
    if (!timer)
        return log::warning("NO TIMER AREA FOUND");
    // An expired sale shows zero, not a negative time: expiry at 100 with server time 105 gives
    // max(0, -5) = 0.
    timer->SetInnerText(NumberFormatter::formatTimer(std::max(0.0, promo->expires() - serverTime())));
}

void FavorBanner::setupEventData() {
    ReportReferrerOnClicks(_parent, _referrer, _referrerHandlers);
}

void FavorBanner::close() {
    if (!_live)
        return;
    // Cleared first, so that a late call to update() or startTimer() does nothing and a second
    // close() returns at once.
    _live = false;
    if (_timer.isActive())
        viewWillDisappear();
    if (!_doc.lock())
        log::warning("no owner doc!");
    _documentListeners.clear();
    _salesListener.disconnect();
    _productsListener.disconnect();
    _containers.clear();
    _referrerHandlers.clear();
}

} // namespace veldrane
