/*
 * Fills the parts of a sale document that exist in just some layouts: the gold store quantity and
 * badge, the page dots, the bound contents views, the info icon and the hero banner.
 * RenderAndFormat runs FormatMVCElements after Format on a sale's document, then
 * formatGoldStoreSale for an anchor sale, or the info, video and hero functions for a daily-deal
 * banner. Elements are found by id, and a layout without one skips that step. Event handlers and
 * observers hold elements weakly, because they can fire after the document has gone.
 */
#include "base/Json.h"
#include "base/Log.h"
#include "base/Numbers.h"
#include "framework/core/format/NumberFormatter.h"
#include "framework/data/StaticData.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/views/PageView.h"
#include "framework/ui/views/ViewModel.h"
#include "game/app/utils/BonusText.h"
#include "game/items/catalogue/display/TreasureContents.h"
#include "game/items/icons/ItemDenomUtils.h"
#include "game/military/heroes/CustomHeroDefinition.h"
#include "game/rules/bonuses/NamedBonus.h"
#include "game/store/EmpireInAppSale.h"
#include "game/store/PurchasingController.h"
#include "game/store/SalesUtils.h"
#include "game/store/SalesViewId.h"
#include "game/store/formatter/FormatterElements.h"
#include "game/store/formatter/SaleFormatUtils.h"
#include "game/store/formatter/SaleUIData.h"
#include "game/store/formatter/SalesFormatter.h"
#include "game/store/screens/SaleViews.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/rml/Document.h"

#include <cmath>
#include <optional>

namespace veldrane::SalesFormatter {

using namespace FormatterElements;

namespace {

constexpr std::string_view kInactiveDot = "pagination_dot_01.png";
constexpr std::string_view kActiveDot = "pagination_dot_02.png";
constexpr std::string_view FEATURED_TEMPLATE_NAME = "featuredsale";
// Stands in when the sale's num_small_items is zero or less.
constexpr double kDefaultSmallItems = 5;

// A position off either end is ignored, so a caller can name the neighbour of the first or last
// dot without checking that it exists.
void setDot(const Ref<rml::Element>& dots, int position, std::string_view image) {
    if (position < 0 || static_cast<std::size_t>(position) >= dots->GetNumChildren())
        return;
    const Ref<rml::Element> dot = dots->GetChild(static_cast<std::size_t>(position));
    if (const Ref<rml::Element> picture = dot ? dot->GetFirstChild() : nullptr)
        picture->SetAttribute("src", image);
}

} // namespace

// Gold store cards

void formatGoldStoreSale(const Ref<rml::Element>& element, SaleUIData& record) {
    if (!element || !record.sale)
        return;
    const EmpireInAppSale& sale = *record.sale;
    // The big number comes from the first formatted item alone. Three packs that each hold 1000
    // units show 3000; three that hold 0.5 give 1.5, floored to 1. An item without a positive unit
    // value keeps its plain count, and a sale without contents shows 0.
    const TreasureContents::Formatted shown =
        TreasureContents::formatTreasureContents(TreasureContents::FromValue(sale.getOrderedContents()));
    double amount = 0;
    if (!shown.data.empty()) {
        amount = shown.data.front().amount;
        // A pack counts as the units it holds.
        if (const StaticData* item = StaticData::FetchByUID(shown.data.front().uid))
            if (const std::optional<double> value = ItemDenomUtils::GetValueFromItem(*item); value && *value > 0)
                amount = std::floor(amount * *value);
    }
    setText(element, "gold_quantity", NumberFormatter::localize(amount));
    formatPrice(element, sale);
    if (byId(element, "buy_btn"))
        formatBuyButton(element, record.sale, &record);
    // The pair's value is a localisation key and not the text itself; the sale's bonus goes into
    // its x_bonus placeholder.
    const SaleFormatUtils::TextPairs pairs = SaleFormatUtils::ParseSaleTextPairs(sale.text_pairs());
    if (const auto bonus = pairs.find("bonus_amount"); bonus != pairs.end() && byId(element, "bonus_amount"))
        setText(element, "bonus_amount",
                localize(bonus->second, {{"x_bonus", NumberFormatter::localize(sale.bonus_amount())}}));
    const std::optional<Value> dynamic = json::decode(sale.dynamic_elements());
    const Ref<rml::Element> badge = byId(element, "badge_top_left");
    const Ref<rml::Element> badgeText = byId(element, "badge_top_left_text");
    // The badge needs both elements and both texts. If one is lacking, or the dynamic elements are
    // not JSON, the badge keeps the look its markup gave it.
    if (dynamic && badge && badgeText) {
        const Value image = (*dynamic)["badge_top_left"_k]["img"_k];
        const Value text = (*dynamic)["badge_top_left_text"_k]["text"_k];
        if (image.isText() && text.isText()) {
            badge->RemoveClass("hide");
            badge->SetAttribute("src", image.text());
            badgeText->SetInnerText(text.text());
        }
    }
    // Dropped before the new observer is added, so a record formatted twice does not animate one
    // purchase twice. The observer copies the sale id and holds the art weakly, so it needs
    // neither the record nor the element to stay alive.
    record.on_sale_redeem.disconnect();
    const Weak<rml::Element> art(byId(element, "top_art").get());
    record.on_sale_redeem = ZRNotificationCenter::GetInstance().addObserver(
        PurchasingController::kRedeemSuccess,
        [art, fpId = record.fp_id](const Notification& notice) { animate_sale_redeem(notice, fpId, art.lock()); });
}

void formatHorizontalScrollPageDots(const Ref<rml::Element>& tab) {
    if (!tab)
        return;
    // The tab owns this handler, so a strong reference captured in it would keep the tab alive
    // through itself.
    const Weak<rml::Element> weakTab(tab.get());
    tab->BindEvent("horizontalpage", [weakTab](rml::Event& event) {
        const Ref<rml::Element> owner = weakTab.lock();
        const Ref<rml::Element> dots = owner ? owner->GetElementById("dots_container") : nullptr;
        if (!dots)
            return;
        const int page = event.GetParameter("page"_k).integer();
        // The dots lie two children apart, so page 2 lights child 4 and dims children 2 and 6.
        // Just the two neighbours are dimmed, which relies on the page moving one step at a time;
        // at page 0 the left neighbour is -2, and setDot ignores it.
        setDot(dots, 2 * page - 2, kInactiveDot);
        setDot(dots, 2 * page + 2, kInactiveDot);
        setDot(dots, 2 * page, kActiveDot);
    });
}

void animate_sale_redeem(const platform::Notification& notice, std::int64_t fpId, const Ref<rml::Element>& source) {
    // A redeem notice reaches the observer of each formatted card, so a card has to drop those
    // that name another sale.
    if (notice.userInfo["sale_fp_id"_k].integer64() != fpId)
        return;
    // Contents that do not decode become an empty list, and the animation still loads.
    const Value loot = json::decode(notice.userInfo["contents"_k].text()).value_or(Value::list());
    PageView::Load("collect_animation", {{"loot", loot}, {"source_element", source}});
}

// Bound contents views and the daily-deal banner

void FormatMVCElements(const Ref<rml::Element>& document, const Ref<EmpireInAppSale>& sale) {
    if (!document || !sale)
        return;
    // Set before the view lookup, so a document without a contents view still gets its purchase
    // limit.
    FormatLimitText(document, sale->remaining());
    Ref<ViewModel> view;
    // The full-screen container wins when a document has both. With neither, the function ends
    // here, and no reduced record is cached either.
    if (const Ref<rml::Element> full = byId(document, "featured_bot_content"))
        view = PageView::BindView(full, "full_screen_sale_contents");
    else if (const Ref<rml::Element> strip = byId(document, "horizontal_contents"))
        view = PageView::BindView(strip, "horizontal_sale_contents");
    else
        return;
    const TreasureContents::Formatted shown =
        TreasureContents::formatTreasureContents(TreasureContents::FromValue(sale->getOrderedContents()));
    // The bonus items are written like text pairs, but just one uid is used: the first in the
    // map's sorted order, not in the written order. "b:1,a:2" gives "a".
    const SaleFormatUtils::TextPairs bonusItems = SaleFormatUtils::ParseSaleTextPairs(sale->text("bonus_items"_k));
    const std::string bonusUid = bonusItems.empty() ? std::string() : bonusItems.begin()->first;
    // The last item of the bonus uid is the highlighted one; the others keep their places.
    std::optional<std::size_t> bonusRow;
    // There is no early exit, so a later match replaces an earlier one: for the uids a, b, a and
    // the bonus uid a, the row is 2, and rows 0 and 1 stay in the plain list.
    for (std::size_t row = 0; row < shown.data.size(); ++row)
        if (!bonusUid.empty() && shown.data[row].uid == bonusUid)
            bonusRow = row;
    Value items = Value::list();
    Value highlighted;
    for (std::size_t row = 0; row < shown.data.size(); ++row) {
        const Value item = {{"uid", shown.data[row].uid}, {"count", shown.data[row].amount}};
        // An empty bonusRow equals no row. Without a match, every item goes to the list and the
        // highlighted value stays empty.
        if (row == bonusRow)
            highlighted = item;
        else
            items.push(item);
    }
    const double small = sale->number("num_small_items"_k);
    const SalesViewId* definition = SalesViewId::GetByViewId(sale->view_id());
    const bool featured = definition && definition->template_name() == FEATURED_TEMPLATE_NAME;
    if (const Ref<SaleViews::SaleContents> contents = view ? view->view<SaleViews::SaleContents>() : nullptr)
        contents->fill(items, sale->fp_id(), highlighted, small > 0 ? small : kDefaultSmallItems, featured);
    // A record that FormatSaleUIData has cached is fuller and must not be replaced. This one fills
    // in what the sale gives directly and leaves view_id, contents and template_id at their
    // defaults.
    if (!SalesUtils::GetCachedSaleUIData(sale->fp_id())) {
        Ref<SaleUIData> reduced = make<SaleUIData>();
        reduced->sale = sale;
        reduced->store_id = sale->store_id();
        reduced->slash_store_id = sale->optionalInteger("slash_store_id"_k);
        reduced->bonus_amount = sale->bonus_amount();
        reduced->expires = sale->expires();
        reduced->highlight_contents = sale->text("highlight_contents"_k);
        reduced->fp_id = sale->fp_id();
        SalesUtils::CacheSaleUiData(reduced);
    }
}

void AddInfoButton(const Ref<rml::Element>& document, const EmpireInAppSale& sale) {
    const Ref<rml::Element> icon = byId(document, "info_icon");
    if (!icon)
        return;
    const SaleFormatUtils::TextPairs pairs = SaleFormatUtils::ParseSaleTextPairs(sale.text_pairs());
    // Returns a copy, because the click handler below outlives the parsed pairs. A missing pair
    // gives an empty string.
    const auto pairOf = [&pairs](const char* key) {
        const auto found = pairs.find(key);
        return found == pairs.end() ? std::string() : found->second;
    };
    // The markup's own onclick would otherwise run beside the bound handler.
    icon->RemoveAttribute("onclick");
    const Weak<rml::Element> weakIcon(icon.get());
    icon->BindEvent("click",
                    [weakIcon, headline = pairOf("sale_text_title"), text = pairOf("sale_text_subtitle")](rml::Event&) {
                        PageView::LoadModal("info_tooltip", {{"uiElement", weakIcon.lock()},
                                                             {"forceDirection", "bottom"},
                                                             {"tapPos", {{"x", 0}, {"y", 0}}},
                                                             {"wide_tooltip", false},
                                                             {"bullet_tooltip", true},
                                                             {"headline", headline},
                                                             {"text", text}});
                    });
}

void AddHypeVideoButton(const Ref<rml::Element>& document) {
    // The container is hidden for every sale; no video is set up here.
    setHidden(document, "hype_video_container", true);
}

void FormatHeroInfo(const Ref<rml::Element>& document, const EmpireInAppSale& sale, std::string_view topPrefab) {
    const SaleFormatUtils::TextPairs pairs = SaleFormatUtils::ParseSaleTextPairs(sale.text_pairs());
    // Despite its name, the banner_image pair holds a hero uid. Without the pair, the hero's
    // definition or its showcase data, the document stays as it was.
    const auto banner = pairs.find("banner_image");
    if (banner == pairs.end())
        return;
    const CustomHeroDefinition* hero = CustomHeroDefinition::GetByUID(banner->second);
    const CustomHeroShowcaseData* showcase = hero ? CustomHeroShowcaseData::GetByHeroUid(banner->second) : nullptr;
    if (!hero || !showcase)
        return;
    // A prefab named by the view takes the place of the hero's own; if neither is set, the display
    // gets an empty name.
    if (const Ref<rml::Element> frame = byId(document, "banner_character"))
        if (const Ref<ViewModel> model = PageView::BindView(frame, "character_display_rtt"))
            if (const Ref<SaleViews::CharacterDisplay> display = model->view<SaleViews::CharacterDisplay>())
                display->fill("sales_character_display.qdpf", "rotate",
                              topPrefab.empty() ? showcase->hero_prefab().value_or("") : std::string(topPrefab),
                              "camera");
    setText(document, "hero_name", localize(hero->hero_name()));
    const Ref<rml::Element> list = byId(document, "hero_info_list");
    if (!list)
        return;
    // The uids listed here choose which bonuses appear, but the lines follow the order of the
    // benefits, not of this list. A benefit that is not listed, or whose bonus is unknown, gets no
    // line.
    const std::vector<std::string> shown = showcase->texts("stats"_k);
    Markup lines;
    for (const auto& [uid, value] :
         CustomHeroShowcaseData::GetMaxLevelBenefitsByHeroUid(banner->second, hero->custom_xp_uid())) {
        const NamedBonus* bonus = NamedBonus::GetByUID(uid);
        if (!bonus || std::find(shown.begin(), shown.end(), uid) == shown.end())
            continue;
        lines += markup("{} :{}<br/>", localize(bonus->name()), localizeBonusByUnit(value, bonus->unit(), true));
    }
    // Replaces the earlier lines, so formatting again does not add to them; without a match the
    // list ends up empty.
    list->SetInnerRML(lines);
}

} // namespace veldrane::SalesFormatter
