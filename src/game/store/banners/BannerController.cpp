/*
 * Keeps the thin sale banners in store order, turns them over by time, and prepares their markup
 * and a combined style sheet. The list is filled on first use, and again whenever the sales or a
 * sale's view change, which returns to the first banner. `_currentBanner` counts from 1, so each
 * access to `_banners` subtracts 1. Callers may ask for the next panel as often as they like; the
 * time of the last turn decides whether it moves.
 */
#include "game/store/banners/BannerController.h"

#include "base/Log.h"
#include "base/Numbers.h"
#include "base/Sort.h"
#include "base/Strings.h"
#include "framework/engine/DeviceConfig.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/documents/scripts/InlineHandlers.h"
#include "game/app/PlayerContext.h"
#include "game/items/catalogue/display/ContentsDisplay.h"
#include "game/store/EmpireInAppSale.h"
#include "game/store/FavorView.h"
#include "game/store/IframeSale.h"
#include "game/store/PurchasingController.h"
#include "platform/app/SystemTime.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/rml/Element.h"
#include "platform/rml/StyleSheet.h"

namespace veldrane {

namespace {

constexpr std::string_view kSaleViewChanged = "SaleViewIdIsChanged";
constexpr std::size_t kThinContentsLimit = 3;
/// The once-a-second ticks of the banners land a hair before or after the second; a delay counts as passed within it.
constexpr double kTickSlack = 0.001;

// The search goes on behind the inserted value, so a value that contains its own placeholder is
// not expanded again and the loop ends.
void replaceAll(std::string& text, std::string_view placeholder, std::string_view value) {
    for (std::size_t at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + value.size()))
        text.replace(at, placeholder.size(), value);
}

} // namespace

BannerController::BannerController() {
    _listeners += EmpireInAppSale::_addClassListener([this] { forceLoadViews(); });
    _listeners += ZRNotificationCenter::GetInstance().addObserver(kSaleViewChanged, [this] { forceLoadViews(); });
}

bool BannerController::HasThinMarkup(const EmpireInAppSale& sale) {
    return IframeSale::GetRml(sale.view_id(), FavorView::kFormatThin).has_value();
}

// Sales tied to contextual pages are left out, as are those whose view has no thin markup to
// render.
bool BannerController::qualifies(const EmpireInAppSale& sale) {
    return sale.status() == EmpireInAppSale::kStatusActive && sale.getContextualPageNames().empty() &&
           HasThinMarkup(sale);
}

void BannerController::lazyLoad() {
    if (_state == State::NOT_LOADED)
        forceLoadViews();
}

void BannerController::forceLoadViews() {
    // A reload asked for while one is running returns here, or it would clear `_banners` in the
    // middle of being filled.
    if (_state == State::LOADING)
        return;
    _state = State::LOADING;
    _banners.clear();
    for (const Ref<EmpireInAppSale>& sale : EmpireInAppSale::GetByFormat(FavorView::kFormatThin))
        if (qualifies(*sale))
            _banners.push_back(sale);
    stableSort(_banners, EmpireInAppSale::ComesFirst);
    // The new list may be shorter, so the old position could lie past its end. `_lastRotation`
    // stays as it is, and the delay runs on across a reload.
    _currentBanner = 1;
    _state = State::READY;
}

void BannerController::onShow(const Ref<rml::Element>& bannerElem, const Ref<rml::Element>& tableviewElem) {
    // The banner and the room made for it in the table change together, so that hiding the one
    // leaves no gap in the other.
    if (PlayerContext::tutorialLeads() || !hasPromosToShow()) {
        if (bannerElem)
            bannerElem->SetProperty("display", "none");
        removeRoomforPromos(tableviewElem);
        return;
    }
    if (bannerElem)
        bannerElem->SetProperty("display", "block");
    makeRoomforPromos(tableviewElem);
}

void BannerController::makeRoomforPromos(const Ref<rml::Element>& element) const {
    if (element)
        element->SetClass("with_promos", hasPromosToShow());
}

void BannerController::removeRoomforPromos(const Ref<rml::Element>& element) {
    if (element)
        element->RemoveClass("with_promos");
}

// An empty optional means that there are no banners; a `Rotation` without a banner means that the
// delay has not passed yet.
std::optional<BannerController::Rotation> BannerController::nextPanel() {
    lazyLoad();
    if (_banners.empty())
        return std::nullopt;
    // The delay is that of the banner now on screen; zero or less falls back to `ROTATION_DELAY`.
    const double own = _banners[static_cast<std::size_t>(_currentBanner - 1)]->number("banner_rotation_delay"_k);
    const double delay = own > 0 ? own : ROTATION_DELAY;
    const double now = systemTime();
    // The first call does not wait, as `_lastRotation` is still 0. With a delay of 5 and a last
    // turn at 100, a call at 104.9995 turns the banner and one at 104.9 does not.
    if (_lastRotation != 0 && now - _lastRotation + kTickSlack < delay)
        return Rotation{};
    _lastRotation = now;
    // Wraps around from 1: of three banners, 1 leads to 2, 2 to 3 and 3 back to 1. A single banner
    // stays at 1 but is still reported as rotated.
    _currentBanner = _currentBanner % countBanners() + 1;
    return Rotation{.banner = _banners[static_cast<std::size_t>(_currentBanner - 1)], .rotated = true};
}

Ref<EmpireInAppSale> BannerController::getCurrentBanner() {
    lazyLoad();
    // Asking for the current banner can move it on, since the rotation is brought up to date
    // first. With several banners the very first call therefore gives the second one.
    nextPanel();
    if (_banners.empty())
        return nullptr;
    return _banners[static_cast<std::size_t>(_currentBanner - 1)];
}

BannerController::Precombined BannerController::getPrecombinedStyleSheet() {
    // Starts from the sheet of the last call if there is one, so that the views combined earlier
    // stay in it.
    Ref<const rml::StyleSheet> sheet = _cachedCombinedSheet;
    if (!sheet) {
        log::info("BannerController: cachedCombinedSheet is false");
        sheet = make<rml::StyleSheet>();
    }
    // Forced, not lazy, so that the sheet follows the sales of this moment; it also sets the
    // rotation back to the first banner.
    forceLoadViews();
    for (std::size_t i = 0; i < _banners.size() && i < static_cast<std::size_t>(kPreloadSaleSheet); ++i) {
        const std::string viewId = _banners[i]->view_id();
        log::info("BannerController:_preCombineStyleSheet view_id=%s", viewId);
        const std::optional<std::string> block = IframeSale::GetRml(viewId, FavorView::kFormatThin);
        if (!block)
            continue;
        // When combining gives nothing, the sheet stays as it was and the remaining banners are
        // still tried.
        if (Ref<const rml::StyleSheet> combined = GameUtils::CombineStyleSheet(sheet, *block, &_cachedStylesheets))
            sheet = std::move(combined);
    }
    // Filled before `cacheStylesheets` runs, because that call may clear the names.
    Precombined result{.sheet = sheet, .names = _cachedStylesheets};
    cacheStylesheets(sheet);
    return result;
}

void BannerController::cacheStylesheets(Ref<const rml::StyleSheet> combined) {
    // Past the limit the names and the sheet are dropped together, so the next call starts from an
    // empty sheet; clearing only one would leave the two out of step.
    if (_cachedStylesheets.size() > static_cast<std::size_t>(kMaxPreloadSaleSheet)) {
        log::warning("exceed BannerController.kMaxPreloadSaleSheet");
        _cachedStylesheets.clear();
        _cachedCombinedSheet = nullptr;
        return;
    }
    _cachedCombinedSheet = std::move(combined);
}

bool BannerController::isIphone5() {
    return DeviceConfig::getModel() == std::optional<std::string_view>("iPhone5");
}

std::optional<std::string> BannerController::RenderThinMarkup(const EmpireInAppSale& sale, const std::string& onclick) {
    std::optional<std::string> block = IframeSale::GetRml(sale.view_id(), FavorView::kFormatThin);
    if (!block)
        return std::nullopt;
    // Refers to the string inside `block`, so the replacements below end up in the returned value.
    std::string& text = *block;
    const std::string id = std::to_string(sale.fp_id());
    const TreasureContents::Contents contents = TreasureContents::FromValue(sale.contents());
    // Names and amounts go in as markup that escapes them.
    replaceAll(text, "[id]", id);
    replaceAll(text, "[cell_id]", id);
    replaceAll(text, "[contents]", ContentsDisplay::renderThinPromoContents(contents, kThinContentsLimit).str());
    replaceAll(text, "[price]",
               markup("{}", PurchasingController::GetInstance().getPriceFromStoreId(sale.store_id())).str());
    replaceAll(text, "[header]",
               markup("{}", localize("favor_header", {{"amount", comma_format(sale.favor())}})).str());
    replaceAll(text, "[onclick]", markup("{}", onclick).str());
    replaceAll(text, "[seeall]", markup("{}", scriptHandler("seeAllSaleContents", sale.fp_id())).str());
    // The percent sign is added here: a bonus of 25 goes into the localised text as "25%".
    replaceAll(text, "[bonus_amount]",
               markup("{}", localize("bonus_amount", {{"percent", numberToText(sale.bonus_amount()) + "%"}})).str());
    replaceAll(text, "[gold_value]",
               markup("{}", localize("sales_worth_of_items", {{"amount", comma_format(sale.gold_value())}})).str());
    return block;
}

} // namespace veldrane
