/*
 * Fills one node of a progression sale chain: formatProgressionSaleContents renders the view into
 * the cell and then sets button, line, texts and reward, with the chain's first sale taking a path
 * of its own. EffectiveProgressionState decides the state that the button shows, and switches in
 * RMLSalesFormatterVariant turn some steps on or off. FormatProgressionSaleButton redoes the
 * button without a cell record. The indicator's animation state belongs to the sale, the redeem
 * observer to the record.
 */
#include "base/Log.h"
#include "base/Numbers.h"
#include "base/Random.h"
#include "framework/engine/Localizator.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/store/EmpireInAppSale.h"
#include "game/store/FavorView.h"
#include "game/store/PurchasingController.h"
#include "game/store/formatter/FormatterElements.h"
#include "game/store/formatter/RMLSalesFormatterVariant.h"
#include "game/store/formatter/SaleFormatUtils.h"
#include "game/store/formatter/SaleUIData.h"
#include "game/store/formatter/SalesFormatter.h"
#include "platform/app/ServerTime.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/rml/Document.h"

namespace veldrane::SalesFormatter {

using namespace FormatterElements;
using namespace SaleFormatUtils;

namespace {

bool is_odd_index_node(int index) {
    return index % 2 == 1;
}

/// Only with the deployment's line switch: the node's side and the line that leads on from it.
void format_progression_sale_line(const Ref<rml::Element>& cell, int index, int count, const EmpireInAppSale& sale) {
    std::string direction;
    int number = 1;
    // Nodes count from 1, so index equal to count is the last one, which is centred and gets an
    // end piece. With five nodes, 1 and 3 get sales_right, 2 and 4 get sales_left, and node 5
    // takes progressionsale_leftend_01.png.
    if (index == count) {
        cell->AddClass("sales_center");
        direction = is_odd_index_node(index) ? "leftend" : "rightend";
        const Ref<rml::Element> parent = cell->GetParentNode();
        setHidden(parent, "spacer", false);
    } else {
        cell->AddClass(is_odd_index_node(index) ? "sales_right" : "sales_left");
        direction = is_odd_index_node(index) ? "left" : "right";
        // Drawn afresh on each format, so a node may get another line image when its cell is
        // formatted again.
        number = Random::GetInstance().integer(1, 3);
    }
    const Ref<rml::Element> line = byId(cell, "sales_progress_lines_image");
    if (!line)
        return;
    line->SetAttribute("src", "progressionsale_" + direction + "_0" + std::to_string(number) + ".png");
    const int state = sale.claim_status();
    line->SetClass("disabled", state == PROGRESSION_SALE_UNLOCKED || state == PROGRESSION_SALE_LOCKED);
}

void formatNodeButton(const Ref<rml::Element>& document, const Ref<rml::Element>& button,
                      const Ref<EmpireInAppSale>& sale, SaleUIData* record, int state) {
    setHidden(document, "claimable_flare",
              !(state == PROGRESSION_SALE_READY_TO_CLAIM || state == PROGRESSION_SALE_UNLOCKED));
    if (const Ref<rml::Element> price = button->GetElementById("price"))
        price->AddClass("hide");
    if (const Ref<rml::Element> text = button->GetElementById("sale_buy_btn_custom_text")) {
        // The range test relies on the order of the state constants; a number outside it falls
        // back to the locked text.
        const bool known = state >= PROGRESSION_SALE_LOCKED && state <= PROGRESSION_SALE_READY_TO_CLAIM;
        text->SetInnerText(localize(known ? RMLSalesFormatterVariant::BuyButtonLocalizationText
                                          : std::string_view("sale_locked_btn")));
    }
    // Only these two states get the buy action. formatProgressionButton has already removed the
    // old handler, so a node in another state does not react with an earlier one.
    if (state == PROGRESSION_SALE_UNLOCKED || state == PROGRESSION_SALE_READY_TO_CLAIM) {
        reset_btn_classes(button);
        button->AddClass(state == PROGRESSION_SALE_UNLOCKED ? "base_btn_bg_gold" : "base_btn_bg_green");
        formatBuyButton(document, sale, record);
    }
    // The deployment's class comes last and replaces the colour picked above; an empty one keeps
    // that colour.
    if (const std::string_view style = RMLSalesFormatterVariant::GetFirstProgressionSaleBuyButtonClass(state);
        !style.empty()) {
        reset_btn_classes(button);
        button->AddClass(style);
    }
    setHidden(document, "checkmark", state != PROGRESSION_SALE_CLAIMED);
}

// Puts name and amount into one text, the name followed by x3 for an amount of 3, and hides the
// separate volume text. If the item is unknown or either element is missing, both elements stay as
// they were.
void SetRewardItem(const Ref<rml::Element>& document, const Value& entry) {
    const FavorItem* item = FavorItem::GetByUID(entry["uid"_k].text());
    const Ref<rml::Element> value = byId(document, "volume_value");
    const Ref<rml::Element> text = byId(document, "volume_text");
    if (!item || !value || !text)
        return;
    value->SetInnerText(localize(item->getName()) + " x" + comma_format(entry["amount"_k].number()));
    text->AddClass("hide");
}

/// The banner's mark of an active chain plays for two seconds from the first format that shows it bought.
void UpdateProgressionSaleActiveIndicator(const Ref<rml::Element>& document, EmpireInAppSale& sale) {
    Value animation = sale.animation();
    // The starting state is stored on the sale, because the view is rendered again on each format
    // and cannot remember that the mark has played.
    if (!animation.isTable()) {
        animation = {{"state", PROGRESSION_SALE_ANIMATION_IDLE}, {"stop_time", 0}};
        sale.setAnimation(animation);
    }
    const bool claimed = sale.claim_status() == PROGRESSION_SALE_CLAIMED;
    const double now = serverTime();
    if (claimed) {
        const int state = animation["state"_k].integer();
        // Moves from idle to play to stop, at most one step per format. First seen as claimed at
        // time 1000, the mark gets the stop time 1002, and the first format after that moves it to
        // stop. Nothing here leads from stop back to idle, so it does not play again.
        if (state == PROGRESSION_SALE_ANIMATION_IDLE && animation["stop_time"_k].number() == 0) {
            animation.set("state"_k, PROGRESSION_SALE_ANIMATION_PLAY);
            animation.set("stop_time"_k, now + PROGRESSION_SALE_ANIMATION_TIME_SECONDS);
        } else if (state == PROGRESSION_SALE_ANIMATION_PLAY && now > animation["stop_time"_k].number()) {
            animation.set("state"_k, PROGRESSION_SALE_ANIMATION_STOP);
            animation.set("stop_time"_k, 0);
        }
    }
    setClass(document, "proceedbanner_size", "is_active", claimed);
    const Ref<rml::Element> indicator = byId(document, "indicator");
    if (!indicator)
        return;
    const bool playing = animation["state"_k].integer() == PROGRESSION_SALE_ANIMATION_PLAY;
    indicator->SetClass("hide", !claimed);
    // A claimed sale shows the fixed mark whenever the animation is not playing.
    indicator->SetClass("proceedbanner_indicator_fixed", claimed && !playing);
    if (playing)
        indicator->AddClass("proceedbanner_indicator_ani");
}

} // namespace

// A state other than locked is returned as it is. A locked sale goes through the deployment's
// check with the rule for its place: enable_rule for the chain's first sale, free_claim_rule for
// the others. Without that rule it stays locked.
int EffectiveProgressionState(const EmpireInAppSale& sale) {
    const int state = sale.claim_status();
    if (state != PROGRESSION_SALE_LOCKED)
        return state;
    if (FavorView::IsFirstProgressionSale(sale) && !sale.enable_rule().empty())
        return RMLSalesFormatterVariant::UpdateLockedClaimStatus(ParseSaleTextPairs(sale.enable_rule()),
                                                                 sale.optin_sale());
    if (!FavorView::IsFirstProgressionSale(sale) && !sale.free_claim_rule().empty())
        return RMLSalesFormatterVariant::UpdateLockedClaimStatus(ParseSaleTextPairs(sale.free_claim_rule()),
                                                                 sale.optin_sale());
    return state;
}

namespace {

/// The button's 2-second pause after a claim lives on the cell's record when there is one.
void formatProgressionButton(const Ref<rml::Element>& document, const Ref<EmpireInAppSale>& sale, SaleUIData* record) {
    const Ref<rml::Element> button = byId(document, "buy_button");
    if (!button || !sale)
        return;
    // The button turns grey and loses its handler before the state is looked at, so a state that
    // gets no action below cannot keep an old one.
    reset_btn_classes(button);
    button->AddClass("base_btn_bg_grey");
    remove_btn_onclick(button);
    const int state = EffectiveProgressionState(*sale);
    if (!FavorView::IsFirstProgressionSale(*sale))
        return formatNodeButton(document, button, sale, record, state);
    if (state == PROGRESSION_SALE_CLAIMED) {
        button->AddClass("hide");
        if (const Ref<rml::Element> price = button->GetElementById("price"))
            price->SetInnerText(localize("sale_purchased_btn"));
        return;
    }
    // Undoes the hiding of the claimed branch when the same document is formatted again.
    button->RemoveClass("hide");
    reset_btn_classes(button);
    button->AddClass(RMLSalesFormatterVariant::GetFirstProgressionSaleBuyButtonClass(state));
    formatBuyButton(document, sale, record);
    formatPrice(document, *sale);
}

} // namespace

// For a caller without a cell record: the null goes on to formatBuyButton, and the rest of the
// node is left alone.
void FormatProgressionSaleButton(const Ref<rml::Element>& document, const Ref<EmpireInAppSale>& sale) {
    formatProgressionButton(document, sale, nullptr);
}

// index runs from 1 to salesCount. Nothing is filled in without a rendered view and a sale. The
// chain's first sale returns early after its texts and indicator; the steps from the reward item
// to the dynamic content belong to the nodes after it.
void formatProgressionSaleContents(const Ref<rml::Element>& cell, SaleUIData& record, int index, int salesCount) {
    if (!cell)
        return;
    Ref<rml::Document> document;
    const Ref<rml::Element> container = byId(cell, "sales_iframe_container");
    if (record.view_rml && container)
        document = Render(container, *record.view_rml);
    if (!document || !record.sale)
        return;
    const Ref<EmpireInAppSale> sale = record.sale;
    const TextPairs pairs = ParseSaleTextPairs(sale->text_pairs());
    if (RMLSalesFormatterVariant::ShouldFormatDefaultRewardInfo) {
        setHidden(document, "img_reward_art", true);
        format_default_reward_info(record, document, "img_top_art", false);
    }
    formatProgressionButton(document, sale, &record);
    if (RMLSalesFormatterVariant::ShouldFormatProgressionSaleLine)
        format_progression_sale_line(cell, index, salesCount, *sale);
    if (FavorView::IsFirstProgressionSale(*sale)) {
        // Only keys that the sale carries are written, so a missing one leaves the layout's own
        // text.
        for (const char* id : {"sale_text_title", "sale_text_subtitle"})
            if (const auto found = pairs.find(id); found != pairs.end())
                setText(document, id, localize(found->second));
        format_text_component_or_hide(document, pairs,
                                      {"sale_text_subtitle_1", "sale_text_subtitle_2", "sale_text_subtitle_3"});
        UpdateProgressionSaleActiveIndicator(document, *sale);
        cell->AddClass("first_sale");
        setHidden(document, "nodebanner_sale_time_container", true);
        return;
    }
    if (const auto title = pairs.find("sale_text_title"); title != pairs.end())
        setText(document, "sale_text_title", localize(title->second));
    const Value contents = sale->contents();
    // Only the first entry shows; empty contents leave the volume elements as rendered.
    if (contents.isList() && contents.size() > 0)
        SetRewardItem(document, contents.at(0));
    setClass(document, "sale_tableview_cell", "sale_tableview_cellbg", true);
    // The last node leads nowhere, so its arrow goes: with a salesCount of 5, at index 5.
    if (index >= salesCount)
        setHidden(document, "next_arrow", true);
    if (RMLSalesFormatterVariant::AddProgressionSaleRedeemVfx) {
        if (const Ref<rml::Element> button = byId(document, "buy_button")) {
            // The old connection goes first, so that a cell formatted twice answers a redemption
            // once. The observer copies the id and holds the button weakly, because the connection
            // lives on the record and the button may be gone by then, in which case lock() gives
            // null.
            record.on_sale_redeem.disconnect();
            const Weak<rml::Element> source(button.get());
            record.on_sale_redeem = ZRNotificationCenter::GetInstance().addObserver(
                PurchasingController::kRedeemSuccess,
                [source, fpId = record.fp_id](const platform::Notification& notice) {
                    animate_sale_redeem(notice, fpId, source.lock());
                });
        }
    }
    sale->renderDynamicSale(document);
}

} // namespace veldrane::SalesFormatter
