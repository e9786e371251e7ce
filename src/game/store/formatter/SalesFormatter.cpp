/*
 * Turns sales into UI records, renders their markup into cells and fills the resulting documents.
 * FormatSaleUIData chooses the layout and caches the record; RenderAndFormat gets the document,
 * lets the view's own formatters run and then calls Format for the common fields. The record owns
 * the timers and observers started on the way, and their callbacks hold it and the document
 * weakly. A buy click is judged anew by claimOf before anything is purchased. The clear functions
 * stop what a record runs before they empty its cell.
 */
#include "game/store/formatter/SalesFormatter.h"

#include "base/Json.h"
#include "base/Log.h"
#include "base/Markup.h"
#include "base/Numbers.h"
#include "base/Strings.h"
#include "framework/core/format/NumberFormatter.h"
#include "framework/core/format/TimeFormatter.h"
#include "framework/core/tasks/TaskScheduler.h"
#include "framework/data/StaticData.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/views/PageView.h"
#include "framework/ui/views/ViewModel.h"
#include "framework/ui/widgets/Toasts.h"
#include "framework/ui/widgets/timers/CountDownTimer.h"
#include "game/app/utils/TextUtils.h"
#include "game/diagnostics/BIClientController.h"
#include "game/items/catalogue/display/ContentsDisplay.h"
#include "game/items/icons/ItemDenom.h"
#include "game/items/icons/ItemDenomUtils.h"
#include "game/store/EmpireInAppSale.h"
#include "game/store/FavorView.h"
#include "game/store/GoldStoreManager.h"
#include "game/store/IframeSale.h"
#include "game/store/PromotionController.h"
#include "game/store/PurchasingController.h"
#include "game/store/SaleDisplayUtil.h"
#include "game/store/SalesData.h"
#include "game/store/SalesService.h"
#include "game/store/SalesUtils.h"
#include "game/store/SalesViewId.h"
#include "game/store/chests/EmpireSpenderChest.h"
#include "game/store/formatter/RMLSalesFormatterVariant.h"
#include "game/store/formatter/SaleFormatUtils.h"
#include "game/store/formatter/SaleUIData.h"
#include "game/store/screens/SaleViews.h"
#include "platform/app/NotificationNames.h"
#include "platform/app/ServerTime.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/device/Digest.h"
#include "platform/rml/Document.h"
#include "platform/rml/Element.h"
#include "platform/storage/FileManager.h"
#include "platform/storage/Files.h"

#include <cmath>

namespace veldrane::SalesFormatter {

namespace {

// Serves twice: as the number of items shown when the list sets no itemcount, and as the content
// count from which a sale offers "see all".
constexpr int kContentsLimit = 3;
// Upper bound for a list's own itemcount: a list that asks for 80 gets 50.
constexpr int kContentsMaxLimit = 50;
// Taken from the style table at compile time, so the greyed button follows the table when the
// locked style changes there.
constexpr std::string_view kLockedStyle =
    RMLSalesFormatterVariant::GetFirstProgressionSaleBuyButtonClass(SaleFormatUtils::PROGRESSION_SALE_LOCKED);
// How long a claimed button stays grey and without a click handler.
constexpr double kClaimButtonSeconds = 2;
// Linked in this order and ahead of the view's own sheets, so at equal specificity a later sheet
// overrides an earlier one.
constexpr std::string_view kStyleSheets[] = {"base_style.rcss",
                                             "game_style.rcss",
                                             "ItemDenom.rcss",
                                             "goldstore_base_style.rcss",
                                             "game_goldstore_base_style.rcss",
                                             "global_sale_style.rcss"};
constexpr std::string_view kComponents[] = {"c_treasure_tablecell.rml", "c_buy_btn.rml", "c_time_limit.rml"};

// A null root gives a null element, so the helpers below do nothing for a document or an id that
// is missing.
Ref<rml::Element> byId(const Ref<rml::Element>& root, std::string_view id) {
    return root ? root->GetElementById(id) : nullptr;
}

void setText(const Ref<rml::Element>& root, std::string_view id, std::string_view text) {
    if (const Ref<rml::Element> element = byId(root, id))
        element->SetInnerText(text);
}

void setHidden(const Ref<rml::Element>& root, std::string_view id, bool hidden) {
    if (const Ref<rml::Element> element = byId(root, id))
        element->SetClass("hide", hidden);
}

/// Where the cached documents lie. The folder is a content search path, looked at again after each new file.
std::string cacheFolder() {
    return platform::FileManager::GetInstance().getCacheDirectory() + "/" + std::string(kCacheFolder);
}

/// The cached document of a view's markup: its links in the head after the store's own, its promotion in the body.
std::optional<std::string> cachedDocument(const std::string& markup) {
    // The markup is cut at three points: the first link, the opening of the tag that contains
    // "favor_promo", and the last closing bracket. With the link at 0, that tag at 48 and the last
    // bracket at 200, characters 0 to 47 go to the head and 48 to 200 to the body. Text before the
    // first link or after the last bracket is dropped.
    const std::size_t links = markup.find("<link");
    const std::size_t promo = markup.find("favor_promo");
    const std::size_t start = promo == std::string::npos ? std::string::npos : markup.rfind('<', promo);
    const std::size_t end = markup.rfind('>');
    // Links have to come before the promotion, or the lengths computed below would wrap around.
    if (links == std::string::npos || start == std::string::npos || links > start || end < start)
        return std::nullopt;
    std::string document = "<rml>\n<head>\n";
    for (const std::string_view sheet : kStyleSheets)
        document += "<link rel=\"stylesheet\" type=\"text/rcss\" href=\"" + std::string(sheet) + "\"/>\n";
    for (const std::string_view component : kComponents)
        document += "<link type=\"text/component\" href=\"" + std::string(component) + "\"/>\n";
    document += markup.substr(links, start - links);
    document +=
        "\n</head>\n<body style=\"height:auto;\">\n" + markup.substr(start, end + 1 - start) + "\n</body>\n</rml>\n";
    return document;
}

TreasureContents::Options get_opts_for_contents(const SaleUIData& record, int limit, std::string_view stripes) {
    TreasureContents::Options options;
    options.limit = static_cast<std::size_t>(limit);
    options.highlight_contents = record.highlight_contents;
    // Two spaces in a row make an empty entry, which must not become a class name.
    for (const std::string& stripe : strings::split(stripes, " "))
        if (!stripe.empty())
            options.stripe_classes.push_back(stripe);
    options.fp_id = record.fp_id;
    // Captures nothing and works from the sale id it is handed, so it does not depend on the
    // record staying alive.
    options.callback = [](const Value& saleId) {
        const std::int64_t fpId = saleId.integer64();
        return TreasureContents::Impression{.impression_uid = GoldStoreManager::GetInstance().getImpressionUid(fpId),
                                            .type = static_cast<int>(BIClientController::kTypeGoldStoreShown)};
    };
    return options;
}

void formatClaimToast(const SaleFormatUtils::TextPairs& rule) {
    const RMLSalesFormatterVariant::LockedText locked =
        RMLSalesFormatterVariant::GetLockedProgressionSaleFormattedText(rule);
    // The text is empty when each pair that has a toast is already met; then no toast is pushed.
    if (!locked.text.empty())
        Toasts::pushToastWithTitle(locked.key, locked.text);
}

/// The claim state of a click, re-measured on the client; `buy` says whether the click goes on to the purchase, and
/// `target` which sale it buys.
struct Claim {
    // 0 is none of the claim states, which run from 1 to 4.
    int state = 0;
    bool buy = true;
    // Differs from the clicked sale just where the build redirects to the opt-in sale.
    std::int64_t target = 0;
};

Claim claimOf(const EmpireInAppSale& sale) {
    // Starts from the state the server sent and re-measures a locked one. The function pushes
    // toasts itself when it refuses a click, so it should run once per click and not to query a
    // state.
    Claim claim{.state = sale.claim_status(), .target = sale.fp_id()};
    // The first sale of a chain is checked against its enable rule. If that is still unmet, the
    // player sees the missing requirement and the click ends. If it is met, the state stays locked
    // but the purchase goes ahead, unless the free claim rule below changes that.
    if (FavorView::IsFirstProgressionSale(sale) && claim.state == SaleFormatUtils::PROGRESSION_SALE_LOCKED) {
        const SaleFormatUtils::TextPairs rule = SaleFormatUtils::ParseSaleTextPairs(sale.enable_rule());
        if (RMLSalesFormatterVariant::UpdateLockedClaimStatus(rule, sale.optin_sale()) ==
            SaleFormatUtils::PROGRESSION_SALE_LOCKED) {
            formatClaimToast(rule);
            return {.state = claim.state, .buy = false, .target = claim.target};
        }
    }
    // For the rule "player_level:10" and a player at level 12, a bought opt-in sale makes the
    // reward unlocked, and the click claims it. With an opt-in sale that could be bought but is
    // not, the state becomes ready to claim, which is handled next.
    if (claim.state == SaleFormatUtils::PROGRESSION_SALE_LOCKED && !sale.free_claim_rule().empty())
        claim.state = SaleFormatUtils::UpdateProgressionSaleLockedClaimStatus(
            SaleFormatUtils::ParseSaleTextPairs(sale.free_claim_rule()), sale.optin_sale());
    if (claim.state == SaleFormatUtils::PROGRESSION_SALE_READY_TO_CLAIM) {
        // Where the build sends the player on, the click buys the chain's opt-in sale in place of the reward.
        if constexpr (RMLSalesFormatterVariant::RedirectToOptInSale) {
            claim.target = sale.optin_sale();
        } else {
            Toasts::pushToast(SaleFormatUtils::SALE_ACTIVATION_REQUIRED_LOCALIZATION_TOAST_KEY, "");
            claim.buy = false;
        }
    }
    return claim;
}

} // namespace

// Declared here because Format calls it ahead of its definition.
void formatBulletList(const Ref<rml::Element>& document, const SaleFormatUtils::TextPairs& pairs);

// Records

Ref<SaleUIData> FormatSaleUIData(const Ref<EmpireInAppSale>& sale, bool isFixedSize) {
    // The sale must not be null. A view id without a definition leaves the template name empty,
    // and then none of the template checks below matches.
    const SalesViewId* view = SalesViewId::GetByViewId(sale->view_id());
    const std::string templateName = view ? view->template_name() : std::string();
    const auto templateHas = [&](std::string_view marker) {
        return !templateName.empty() && templateName.find(marker) != std::string::npos;
    };
    const std::string viewId = sale->view_id();
    Ref<SaleUIData> record = make<SaleUIData>();
    record->sale = sale;
    record->favor = sale->favor();
    record->store_id = sale->store_id();
    record->slash_store_id = sale->optionalInteger("slash_store_id"_k);
    record->slash_price_multiplier = sale->optionalNumber("slash_price_multiplier"_k);
    // Longer than the sale's own view id whenever there are dynamic elements. Code that needs the
    // plain id, such as the lookup of a view definition, has to ask the sale.
    record->view_id = viewId + sale->dynamic_elements();
    record->contents = sale->contents().isList() ? sale->contents() : Value::list();
    record->price = PurchasingController::GetInstance().getPriceFromStoreId(sale->store_id());
    record->fp_id = sale->fp_id();
    record->bonus_amount = sale->bonus_amount();
    // Two contents give false, three give true.
    record->see_all = static_cast<int>(record->contents.size()) >= kContentsLimit;
    record->expires = sale->expires();
    record->new_user_sale = sale->integer("new_user_sale"_k) > 0;
    record->gold_value = sale->gold_value();
    record->raw_gold_value = sale->raw_gold_value();
    record->highlight_contents = sale->text("highlight_contents"_k);
    record->debug = sale->debug();
    const std::optional<std::vector<std::string>> tabs = sale->goldStoreTabs();
    if (tabs && std::find(tabs->begin(), tabs->end(), SalesData::DAILY_LOGIN_TAB) != tabs->end()) {
        // The first matching branch wins, so their order matters. This one sets no template_id,
        // and FormatSalesUIData then leaves the sale out of its list.
        record->no_confirmation = true;
    } else if (viewId == FavorView::kDefaultViewId) {
        record->template_id = "default_sale";
    } else if (record->view_rml = IframeSale::GetRml(viewId, FavorView::kFormatTraditional); !record->view_rml) {
        // The condition also stores the view's markup in the record. The branches below are
        // reached just when there is some, and the sales caught above never get any.
        record->template_id = "default_sale";
    } else if (templateHas(FavorView::BUNDLE_SALE_VIEW_ID)) {
        record->template_id = "bundle_sale";
        record->hide_info = true;
    } else if (FavorView::IsMediumCard(viewId)) {
        record->template_id = "medium_card";
    } else if (viewId.find(FavorView::META_REWARD_VIEW_ID) != std::string::npos) {
        // Without an available chest the record keeps no template_id and is left out of the list.
        if (EmpireSpenderChest::IsAnyAvailable())
            record->template_id = "meta_reward";
    } else if (templateHas(FavorView::ANCHOR_SALE_VIEW_ID)) {
        record->template_id = "anchor_sale";
    } else if (viewId.find("progression") != std::string::npos || FavorView::IsProgressionSale(sale->is_bundled())) {
        // Tested before the fixed size, so a progression sale keeps its layout in a fixed-size
        // list too.
        record->template_id = "progression";
    } else if (isFixedSize) {
        record->template_id = "fixed_size_sale";
    } else if (FavorView::IsDailyLoginSale(sale->is_bundled())) {
        record->template_id = "daily_login";
    } else if (templateHas(FavorView::DAILY_DEAL_BANNER)) {
        record->template_id = "daily_deal_banner";
    } else if (templateHas(FavorView::DAILY_DEAL)) {
        record->template_id = "daily_deal_sale";
    } else {
        // A sale that has markup of its own but matches no special layout.
        record->template_id = "iframe_sale";
    }
    // Cached even when no template was chosen, so a sale that is left out of the list can still be
    // looked up.
    SalesUtils::CacheSaleUiData(record);
    return record;
}

std::vector<Ref<SaleUIData>> FormatSalesUIData(const std::vector<Ref<EmpireInAppSale>>& sales, bool isFixedSize) {
    std::vector<Ref<SaleUIData>> records;
    // Keeps the order of the sales and drops those without a template.
    for (const Ref<EmpireInAppSale>& sale : sales)
        if (Ref<SaleUIData> record = FormatSaleUIData(sale, isFixedSize); record->template_id)
            records.push_back(std::move(record));
    return records;
}

// The cache of sale documents

std::string CachedDocumentName(const std::string& markup) {
    // The name is a hash of the markup: changed markup gets a new file, and equal markup shares
    // one. The hash does not cover the sheets and components that cachedDocument adds, so a file
    // already written keeps the head it was written with.
    return "sale_" + platform::md5Hex(markup) + ".rml";
}

Ref<rml::Document> Render(const Ref<rml::Element>& element, const std::string& text) {
    if (!element)
        return {};
    // Markup that brings its own iframe goes into the element directly. Other markup is saved as a
    // document and shown through an iframe that names the file.
    if (text.find("<iframe") != std::string::npos) {
        element->SetInnerRML(Markup::trusted(text));
    } else {
        const std::string name = CachedDocumentName(text);
        const std::string folder = cacheFolder();
        platform::FileManager& files = platform::FileManager::GetInstance();
        // The name depends on the content, so a file that exists is not written again.
        if (!files.fileExistsAtPath(folder + "/" + name)) {
            platform::files::createDirectory(folder);
            if (const std::optional<std::string> document = cachedDocument(text))
                files.write(folder + "/" + name, *document);
            else
                log::warning("A sale view's markup lacks its links or its promotion: %s", name);
        }
        // Looked at afresh, so that the file just written is found by its name.
        files.addSearchPath(folder, platform::SearchPathKind::Downloaded);
        element->SetInnerRML(markup("<iframe src='{}' class='sale_frame'/>", name));
    }
    // Both paths expect the iframe to be the element's first child; if there is no child, the
    // result is null.
    const Ref<rml::Element> frame = element->GetFirstChild();
    return frame ? frame->GetContentDocument() : nullptr;
}

// The common formatter

void formatPrice(const Ref<rml::Element>& document, const EmpireInAppSale& sale) {
    // Runs while formatting and again when the store's products load, so both the price and the
    // slashed price must be replaceable at any time.
    setText(document, "price", PurchasingController::GetInstance().getPriceFromStoreId(sale.store_id()));
    SalesUtils::UpdateSlashPrice(document, sale);
}

bool ShouldHideTimer(const EmpireInAppSale* sale) {
    // While the variant's HideTimerWithoutRescheduling is false, this is false for every sale.
    return sale && RMLSalesFormatterVariant::HideTimerWithoutRescheduling && sale->auto_reschedule_every() == 0;
}

void updateTime(const Ref<rml::Element>& document, const SaleUIData& record) {
    // Format calls this once directly, and then the record's timer keeps calling it, so each step
    // has to set its state in full and not rely on the last run.
    if (ShouldHideTimer(record.sale.get()))
        return setHidden(document, "time_limit", true);
    // A renewing sale counts down to the end of its cycle, also past the expiry that the server last sent.
    double expires = record.sale ? record.sale->expires() : record.expires;
    // With an expiry of 1000, the time at 1500, a cycle that began at 1200 and a period of 600,
    // the new end is 1800 and 300 seconds remain.
    if (record.sale && record.sale->auto_reschedule_every() > 0 && expires <= serverTime())
        expires = record.sale->getThisCycleStart() + record.sale->auto_reschedule_every();
    const double remaining = expires > 0 ? expires - serverTime() : 0;
    // Nothing is touched at zero: a sale without an expiry keeps the look of its markup, and one
    // that has run out keeps its last text.
    if (remaining <= 0)
        return;
    // Only a sale that starts another cycle at its expiry refreshes; one that ends there says nothing of a refresh.
    const bool renews = record.sale && record.sale->auto_reschedule_every() > 0 && !record.sale->isLastCycle();
    // Looked up before the countdown, since its presence decides whether a renewing sale still
    // shows the countdown.
    const bool hasRefresh = bool(byId(document, "refresh_time"));
    if (byId(document, "countdown_time")) {
        setHidden(document, "time_limit", false);
        setText(document, "countdown_time", NumberFormatter::formatTimer(remaining));
        // The refresh line already says when a renewing sale's cycle ends: one clock for one time.
        setHidden(document, "countdown_time", renews && hasRefresh);
    }
    if (!hasRefresh)
        return;
    setHidden(document, "refresh_time", !renews);
    if (renews)
        setText(document, "refresh_time",
                localize("refresh_timer_title") + " " + TimeFormatter::HumanFormat(remaining, 2));
}

void setBonusValues(const Ref<rml::Element>& document, const SaleUIData& record) {
    // Checked first, so that a document without either badge element skips decoding the dynamic
    // elements.
    if (!byId(document, "percent_badge_container") && !byId(document, "dynamic_ribbon_badge"))
        return;
    const std::optional<Value> elements = json::decode(record.sale ? record.sale->dynamic_elements() : "");
    // The sale has to ask for the badge through badge_bg; otherwise the container is left as it
    // is.
    if (!elements || !(*elements)["badge_bg"_k].isPresent())
        return;
    // Without a worth there is no share to show.
    if (!(record.gold_value > 0))
        return setHidden(document, "percent_badge_container", true);
    setHidden(document, "percent_badge_container", false);
    // The bonus as a share of the gold value: 125 of 1000 is 12.5 and rounds to 13%.
    setText(document, "percent_text",
            NumberFormatter::abbreviateNum(std::round(record.bonus_amount * 100 / record.gold_value)) + "%");
}

void reset_btn_classes(const Ref<rml::Element>& button) {
    if (!button)
        return;
    // The fixed names come off as well as the variant's, since a button may carry a class that the
    // variant's table does not use.
    for (const char* name :
         {"base_btn_bg", "base_btn_bg_inactive", "base_btn_bg_grey", "base_btn_bg_green", "base_btn_bg_gold"})
        button->RemoveClass(name);
    // The table contains "hide", so this also brings back a button that was hidden as claimed.
    for (const auto& [state, style] : RMLSalesFormatterVariant::BuyButtonStyle)
        button->RemoveClass(style);
}

void format_text_component_or_hide(const Ref<rml::Element>& document, const SaleFormatUtils::TextPairs& pairs,
                                   const std::vector<std::string>& keys) {
    // The keys serve both as element ids and as pair ids. A missing pair and an empty value both
    // hide the element, and a later value shows it again. The text is set as written, without
    // localisation.
    for (const std::string& key : keys) {
        const Ref<rml::Element> element = byId(document, key);
        if (!element)
            continue;
        const auto found = pairs.find(key);
        const bool empty = found == pairs.end() || found->second.empty();
        element->SetClass("hide", empty);
        if (!empty)
            element->SetInnerText(found->second);
    }
}

void remove_btn_onclick(const Ref<rml::Element>& button) {
    if (!button)
        return;
    // Both have to go: a click can come from the bound handler or from the markup's attribute.
    button->UnbindEvent("click");
    button->RemoveAttribute("onclick");
}

void formatBuyButton(const Ref<rml::Element>& document, const Ref<EmpireInAppSale>& sale, SaleUIData* record) {
    const Ref<rml::Element> button = byId(document, "buy_button");
    if (!button || !sale)
        return;
    // A sold-out sale swaps its button for the purchased text, but just when a record is given and
    // the document has both elements; otherwise the button is set up as usual.
    if (record && sale->remaining() == 0 && byId(document, "buy_btn_wrapper") && byId(document, "purchased_text")) {
        setHidden(document, "buy_btn_wrapper", true);
        setHidden(document, "purchased_text", false);
        return;
    }
    button->SetClass("debug_sale", record ? record->debug : sale->debug());
    button->RemoveAttribute("onclick");
    // On a small card the whole card opens the contents and the button loses its own click. The
    // card is expected to be the first child of the document's first child.
    if (FavorView::IsSmallCard(record ? record->view_id : sale->view_id())) {
        button->UnbindEvent("click");
        const Ref<rml::Element> outer = document->GetFirstChild();
        if (const Ref<rml::Element> card = outer ? outer->GetFirstChild() : nullptr)
            card->BindEvent("click", [fpId = sale->fp_id()](rml::Event&) { ContentsDisplay::seeAll(fpId); });
        if (const Ref<rml::Element> area = byId(document, "see_all_area"))
            area->SetProperty("display", "none");
        return;
    }
    // The handler keeps the sale alive but not the document, which owns the button, nor the
    // record, which owns the timer set below. With no record the click still buys, but the button
    // is not greyed afterwards.
    const Weak<rml::Element> weakDocument(document.get());
    const Weak<SaleUIData> weakRecord(record);
    button->BindEvent("click", [sale, weakDocument, weakRecord](rml::Event&) {
        // A UI record has no claim state of its own: the state is the sale's.
        const Claim claim = claimOf(*sale);
        if (!claim.buy)
            return;
        BuyInAppSale(claim.target, sale->voucher_version());
        const Ref<rml::Element> root = weakDocument.lock();
        const Ref<SaleUIData> held = weakRecord.lock();
        // The steps below apply just to an unlocked reward, that is, a claim; an ordinary purchase
        // ends here.
        if (claim.state != SaleFormatUtils::PROGRESSION_SALE_UNLOCKED || !root || !held)
            return;
        const Ref<rml::Element> pressed = byId(root, "buy_button");
        // Without its handler the button cannot send the same claim again during the wait.
        remove_btn_onclick(pressed);
        if (pressed)
            pressed->AddClass(kLockedStyle);
        // Held by the record, so that clearing the cell cancels it.
        held->refresh_claim_btn_timer = make<ZRTimer>(kClaimButtonSeconds, [sale, weakDocument, weakRecord] {
            const Ref<rml::Element> again = weakDocument.lock();
            const Ref<SaleUIData> still = weakRecord.lock();
            if (!again || !still)
                return;
            if (const Ref<rml::Element> later = byId(again, "buy_button"))
                later->RemoveClass(kLockedStyle);
            // Binds the click again, which was removed above; without this the button would stay
            // dead after one claim.
            formatBuyButton(again, sale, still.get());
        });
    });
    if (const Ref<SalesService> service = SalesService::GetInstance(); service && service->isSaleMetadataEnabled())
        button->BindEvent("longpress",
                          [fpId = sale->fp_id()](rml::Event&) { SaleDisplayUtil::ShowSaleMetadataPopup(fpId); });
}

void format_contents(const Ref<rml::Element>& document, const SaleUIData& record, bool skipFirst, bool hideInfo) {
    const Ref<rml::Element> list = byId(document, "treasure_contents");
    if (!list)
        return;
    // Without contents or a sale, the list is hidden; the last line of this function shows it
    // again when contents return.
    if (!record.contents.isList() || !record.sale) {
        list->SetProperty("display", "none");
        return;
    }
    const int limit =
        std::min(static_cast<int>(list->GetNumberAttribute("itemcount", kContentsLimit)), kContentsMaxLimit);
    TreasureContents::Options options = get_opts_for_contents(record, limit, list->GetAttribute("stripeclass"));
    options.hide_info = hideInfo;
    // Removed before rendering, so that the items of an earlier format do not stay beside the new
    // ones.
    list->RemoveAllChildren();
    TreasureContents::Contents contents = TreasureContents::FromValue(record.sale->getOrderedContents());
    // Erased before the item limit applies, so the remaining contents can still fill all the
    // places.
    if (skipFirst && !contents.empty())
        contents.erase(contents.begin());
    ContentsDisplay::renderTreasureGoldStoreContents(contents, options, *list);
    list->SetProperty("display", "block");
}

void format_default_reward_info(const SaleUIData& record, const Ref<rml::Element>& document, std::string_view artId,
                                bool hideSibling) {
    // Starts at 1 so that a record without contents hides the volume text below.
    double amount = 1;
    std::string uid;
    const Ref<rml::Element> art = byId(document, artId);
    if (art && record.contents.isList()) {
        if (record.contents.size() > 0) {
            const Value first = record.contents.at(0);
            uid = first["uid"_k].text();
            amount = first["amount"_k].number();
            // The item's picture replaces the art. The element before the art is hidden just when
            // a picture was found, so without one the card keeps what it had.
            if (const std::optional<std::string> image = ItemDenomUtils::GetImageUrlByUid(uid)) {
                art->SetAttribute("src", *image);
                if (const Ref<rml::Element> sibling = art->GetPreviousSibling(); sibling && hideSibling)
                    sibling->AddClass("hide");
            } else {
                log::error("Formatting medium/small card/progression %s. Image for static item %s cannot be found!",
                           record.fp_id, uid);
            }
        } else {
            log::error("Formatting medium/small/progression card %s. Sale content is empty!", record.fp_id);
        }
    }
    // A count of 5 is shown and a count of 1 is not. Visibility is used in place of display, so
    // the hidden text still takes up its space and the layout does not shift.
    if (const Ref<rml::Element> volume = byId(document, "art_volume_text")) {
        if (amount > 1) {
            volume->RemoveProperty("visibility");
            volume->SetInnerText(Utils::comma_format_with_type(amount, false, uid));
        } else {
            volume->SetProperty("visibility", "hidden");
        }
    }
}

void formatMediumSaleCards(const Ref<rml::Element>& document, const SaleUIData& record) {
    // Other layouts keep their art and volume text untouched.
    if (FavorView::IsMediumCard(record.view_id) || FavorView::IsSmallCard(record.view_id))
        format_default_reward_info(record, document, "center_art_shared", true);
}

void FormatLimitText(const Ref<rml::Element>& document, double limit) {
    if (!byId(document, "sale_buy_limit"))
        return;
    // 1 to 999 show a limit; 0 and values from 1000 up hide the line.
    if (limit > 0 && limit < 1000) {
        setText(document, "sale_buy_limit",
                localize("sale_purchase_limit", {{"number", NumberFormatter::localize(limit)}}));
        setHidden(document, "sale_buy_limit", false);
    } else {
        setHidden(document, "sale_buy_limit", true);
    }
}

void Format(const Ref<rml::Element>& document, SaleUIData& record) {
    if (!document || !record.sale)
        return;
    // A strong reference, also captured by the products observer, so that observer can read the
    // sale without the record.
    const Ref<EmpireInAppSale> sale = record.sale;
    setText(document, "header_OFF", localize("favor_header", {{"amount", comma_format(record.favor)}}));
    if (const Ref<rml::Element> header = byId(document, "header"))
        header->SetInnerRML(PromotionController::rasterizeNumber(record.favor));
    setText(document, "gold_value", localize("sales_worth_of_items", {{"amount", comma_format(record.gold_value)}}));
    setText(document, "raw_gold_value", NumberFormatter::localize(record.raw_gold_value));
    formatMediumSaleCards(document, record);
    formatPrice(document, *sale);
    FormatLimitText(document, sale->remaining());
    const Weak<rml::Element> weakDocument(document.get());
    // Prices come from the purchasing controller, so they are written again once it has the
    // store's products. Assigning the connection replaces the one from an earlier format.
    record.on_product_loaded =
        ZRNotificationCenter::GetInstance().addObserver(platform::notifications::kProductsLoaded, [sale, weakDocument] {
            if (const Ref<rml::Element> root = weakDocument.lock())
                formatPrice(root, *sale);
        });
    if (const Ref<rml::Element> area = byId(document, "see_all_area")) {
        if (record.see_all) {
            if (const Ref<rml::Element> seeAll = byId(document, "see_all_btn")) {
                // Otherwise the markup's own handler would run beside the one bound next.
                seeAll->RemoveAttribute("onclick");
                seeAll->BindEvent("click", [fpId = record.fp_id](rml::Event&) { ContentsDisplay::seeAll(fpId); });
            }
        }
        area->SetProperty("display", record.see_all ? "block" : "none");
    }
    // Called at once so that the time shows before the first tick of the timer below.
    updateTime(document, record);
    // The record owns the timer; a strong reference captured in its callback would keep both
    // alive.
    const Weak<SaleUIData> weakRecord(&record);
    record.remain_timer = make<ZRTimer>(1, true, [weakDocument, weakRecord] {
        const Ref<rml::Element> root = weakDocument.lock();
        if (const Ref<SaleUIData> held = weakRecord.lock(); root && held)
            updateTime(root, *held);
    });
    setText(document, "bonus_amount", "+" + numberToText(record.bonus_amount) + "%");
    if (const Ref<rml::Element> cell = byId(document, "sale_tableview_cell"))
        cell->AddClass("sale_tableview_cellbg");
    sale->renderDynamicSale(document);
    const SaleFormatUtils::TextPairs pairs = SaleFormatUtils::ParseSaleTextPairs(sale->text_pairs());
    const Value ordered = sale->getOrderedContents();
    const Value first = ordered.size() > 0 ? ordered.at(0) : Value();
    // The pair decides whether there is a title, and SaleTitle then localises it with the item
    // count. The icon is filled just along with a title.
    if (pairs.contains("sale_text_title") && byId(document, "sale_text_title")) {
        setText(document, "sale_text_title", SaleTitle(*sale));
        if (const Ref<rml::Element> icon = byId(document, "title_item_icon"))
            icon->SetInnerRML(ItemDenom::GenerateRML(first["uid"_k].text(), ItemDenom::NO_BG));
    }
    // Both subtitles hold localisation keys and accept the same two placeholders.
    for (const char* id : {"sale_text_subtitle", "sale_text_subtitle_2"})
        if (const auto subtitle = pairs.find(id); subtitle != pairs.end() && byId(document, id))
            setText(
                document, id,
                localize(subtitle->second, {{"gold_value", NumberFormatter::abbreviateNum(record.gold_value)},
                                            {"bonus_amount", NumberFormatter::abbreviateNum(record.bonus_amount)}}));
    // The list title also switches the bullet list on: without it, sale_list_ entries are ignored
    // and the container is hidden.
    if (const auto listTitle = pairs.find("sale_list_title"); listTitle != pairs.end()) {
        if (const Ref<rml::Element> info = byId(document, "info_title"))
            info->SetLocalizedText(listTitle->second);
        formatBulletList(document, pairs);
    } else if (const Ref<rml::Element> info = byId(document, "info_list_container")) {
        // Replaces the container's whole class list, not just adding to it as setHidden does.
        info->SetClassNames("hide");
    }
    format_contents(document, record, false, record.hide_info);
    setBonusValues(document, record);
    formatBuyButton(document, sale, &record);
    if (const Ref<rml::Element> preview = byId(document, "daily_login_preview_button"))
        ContentsDisplay::SetupPreviewBtn(sale->optionalText("preview_uid"_k), *preview);
    // Checked because FormatSaleUIData is not the sole maker of records: the reduced ones of
    // FormatMVCElements leave the contents unset.
    if (record.contents.isList())
        ContentsDisplay::renderDailyLoginPreviewGoldStoreLayout(*document,
                                                                TreasureContents::FromValue(record.contents));
}

void formatBulletList(const Ref<rml::Element>& document, const SaleFormatUtils::TextPairs& pairs) {
    const Ref<rml::Element> list = byId(document, "simple_bulletlist");
    const Ref<ViewModel> model = list ? PageView::BindView(list, "simple_bulletlist") : nullptr;
    const Ref<SaleViews::SimpleBulletList> view = model ? model->view<SaleViews::SimpleBulletList>() : nullptr;
    if (!view)
        return;
    std::vector<std::string> lines;
    // Entries are numbered from 0 or from 1, hence the inclusive end. With sale_list_title,
    // sale_list_1 and sale_list_2 there are three pairs, so the numbers 0 to 3 are tried and two
    // lines found. Gaps are skipped, but a number above the count of pairs is not reached.
    for (std::size_t i = 0; i <= pairs.size(); ++i)
        if (const auto line = pairs.find("sale_list_" + std::to_string(i)); line != pairs.end())
            lines.push_back(line->second);
    view->setLines(lines);
}

Ref<rml::Document> RenderAndFormat(const Ref<rml::Element>& cell, SaleUIData& record) {
    Ref<rml::Document> document;
    // A default sale uses the document already loaded in its cell; others are rendered from the
    // markup found by FormatSaleUIData. A record with neither gives null.
    if (record.template_id == "default_sale")
        document = cell ? cell->GetContentDocument() : nullptr;
    else if (record.view_rml)
        document = Render(cell, *record.view_rml);
    if (!document || !record.sale)
        return document;
    // Stops the layout task of an earlier render before a new one takes its place.
    record.scheduler.cancel();
    const Weak<rml::Element> weakCell(cell.get());
    const Weak<SaleUIData> weakRecord(&record);
    const Weak<rml::Document> weakDocument(document.get());
    // The cell may be cleared or reused before the task runs, so it holds all three weakly and
    // gives up if one is gone.
    record.scheduler = TaskScheduler::GetInstance().spawn([weakCell, weakRecord, weakDocument] {
        const Ref<rml::Element> target = weakCell.lock();
        const Ref<rml::Document> filled = weakDocument.lock();
        const Ref<SaleUIData> held = weakRecord.lock();
        if (!target || !filled || !held)
            return;
        // value_or returns a new string, which this reference keeps alive to the end of the task.
        const std::string& layout = held->template_id.value_or("");
        if (layout == "fixed_size_sale" || layout == "medium_card" || layout == "progression") {
            const Ref<rml::Element> parent = target->GetParentNode();
            // Centres the parent in its own parent: heights of 300 and 200 give a top margin of
            // 50px.
            if (const Ref<rml::Element> grand = parent ? parent->GetParentNode() : nullptr)
                grand->SetProperty("margin-top",
                                   numberToText((grand->GetClientHeight() - parent->GetClientHeight()) / 2) + "px");
        }
        // The document takes the cell's size just in the dimensions that the cell sets itself.
        if (target->HasLocalProperty("width"))
            filled->SetProperty("width", numberToText(target->GetClientWidth()) + "px");
        if (target->HasLocalProperty("height"))
            filled->SetProperty("height", numberToText(target->GetClientHeight()) + "px");
    });
    // Goes from the particular to the common and back: the view's own formatter and the dynamic
    // elements first, then Format for the shared fields, then the bound contents view and the
    // extras of single layouts. A later step overwrites what an earlier one put in the same
    // element.
    SalesViewId::FormatSale(record.sale->view_id(), document, cell);
    SalesViewId::FormatDynamicElements(document, *record.sale);
    Format(document, record);
    FormatMVCElements(document, record.sale);
    // Runs after Format, so for an anchor sale the redeem observer set here is the one that the
    // record keeps.
    if (record.template_id == "anchor_sale")
        formatGoldStoreSale(document, record);
    if (record.template_id == "daily_deal_banner") {
        AddInfoButton(document, *record.sale);
        AddHypeVideoButton(document);
        // A view without a definition passes an empty prefab, and FormatHeroInfo then falls back
        // to the hero's own.
        const SalesViewId* view = SalesViewId::GetByViewId(record.sale->view_id());
        FormatHeroInfo(document, *record.sale, view ? view->top_prefab() : std::string());
    }
    return document;
}

std::string SaleTitle(const EmpireInAppSale& sale) {
    // The pair holds a localisation key whose count placeholder gets the amount of the first
    // ordered item. Without the pair the title is empty.
    const SaleFormatUtils::TextPairs pairs = SaleFormatUtils::ParseSaleTextPairs(sale.text_pairs());
    const auto title = pairs.find("sale_text_title");
    if (title == pairs.end())
        return {};
    const Value ordered = sale.getOrderedContents();
    const Value first = ordered.size() > 0 ? ordered.at(0) : Value();
    return localize(title->second, {{"count", comma_format(first["amount"_k].number())}});
}

void BuyInAppSale(std::int64_t fpId, const std::string& voucherVersion) {
    PurchasingController::GetInstance().purchase(fpId, voucherVersion);
}

// Clearing

void Clear(const Ref<rml::Element>& cell, SaleUIData& record) {
    // Everything that could still run for the cell is stopped before its markup is emptied at the
    // end.
    record.scheduler.cancel();
    // The field is emptied before the countdown is closed, so the record no longer points at it
    // while it closes, and clearing twice closes it once.
    for (Ref<CountDownTimer>* countdown : {&record.daily_loging_countdown_timer, &record.meta_reward_countdown_timer})
        if (const Ref<CountDownTimer> running = std::exchange(*countdown, nullptr))
            running->close();
    record.refresh_sale_timer.cancel();
    record.remain_timer.cancel();
    record.refresh_claim_btn_timer.cancel();
    record.on_product_loaded.disconnect();
    // The redeem observer goes too: left behind, it would animate elements that are gone.
    record.on_sale_redeem.disconnect();
    // A null cell is allowed: the timers and observers above are released all the same.
    if (cell)
        cell->SetInnerRML(Markup());
}

void ProgresionSaleClear(const Ref<rml::Element>& cell, SaleUIData& record) {
    // Unlike Clear, this empties just the sale's frame and leaves the rest of the cell's markup in
    // place.
    record.scheduler.cancel();
    record.on_product_loaded.disconnect();
    record.on_sale_redeem.disconnect();
    // Timers of the cell must not touch the released elements.
    record.refresh_claim_btn_timer.cancel();
    if (const Ref<rml::Element> frame = byId(cell, "sales_iframe_container"))
        frame->SetInnerRML(Markup());
}

void GoldStoreSaleClear(const Ref<rml::Element>& cell, SaleUIData& record) {
    record.on_sale_redeem.disconnect();
    Clear(cell, record);
}

} // namespace veldrane::SalesFormatter
