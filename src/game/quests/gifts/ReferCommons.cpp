/*
 * Turns the ReferralCodeReward static data into reward cards and draws them as a list under a
 * given root element. GenerateRewards builds the cards as data, with their reward rows already
 * rendered to markup; appendRewards passes each one as a Value to the list, whose formatter,
 * formatCard, fills the template's elements from it. The Value keys must therefore agree between
 * toValue and formatCard, and the element ids between formatCard and the template handed to the
 * constructor.
 */
#include "game/quests/gifts/ReferCommons.h"

#include "base/Numbers.h"
#include "base/Sort.h"
#include "framework/data/StaticData.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/documents/Subtree.h"
#include "framework/ui/lists/LazyView.h"
#include "framework/ui/lists/ListItem.h"
#include "game/items/icons/ItemDenom.h"

#include <cmath>

namespace veldrane {

namespace ReferralCode {

// SourceUnknown and unlisted numbers such as 3 fall to the default, so a caller has to expect an
// empty key.
std::string_view sourceIdToStr(int source) {
    switch (source) {
    case SourceOther: return "referral_source_other";
    case SourceFacebook: return "referral_source_facebook";
    case SourceAppStore: return "referral_source_appstore";
    default: return {};
    }
}

} // namespace ReferralCode

namespace ReferralCodeHomeVariant {

// formatCard finds its targets by the ids used here, so renaming one means changing it there too.
Markup rewardsRml() {
    return markup("<div class='reward_page vip_card_bg'>"
                  "<div id='title' class='white_text card_title title_bg'/>"
                  "<div id='desc' class='grey_text card_box margin_top_2'/>"
                  "<div id='lvl_bar' class='lvl_bar green_text min_font_8'/>"
                  "<div class='blue_text letter_spacing card_subtitle'>referral_home_rewards</div>"
                  "<div id='payouts' class='card_box'/>"
                  "<div id='bonus_title' class='blue_text letter_spacing card_subtitle'>bonus_rewards</div>"
                  "<div id='bonus_rewards' class='card_box'/></div>");
}

// Rows alternate: index 0 is light, 1 dark, 2 light again.
std::string_view getShade(int index) {
    return index % 2 == 0 ? "chart_background_light" : "chart_background_dark";
}

Markup buildBonusRML(const Markup& itemIcon, const std::string& itemName, double amount, std::string_view shade) {
    // The placeholders are filled by position: shade, icon, name, amount. The amount is rounded
    // down first, so 2.9 counts as 2.
    return markup("<div class='card_container {}'><component src='referral_code_rewards_cell'>"
                  "<data name='image_rewards'>{}</data><data name='payout'>{}</data>"
                  "<data name='payout_count'>{}</data></component></div>",
                  shade, itemIcon, itemName, numberToText(std::floor(amount)));
}

} // namespace ReferralCodeHomeVariant

namespace {

// Makes one row per uid and amount pair. The index starts at 0 on each call, so payouts and bonus
// rewards both begin with a light row.
std::vector<Markup> rowsOf(const Value& rewards) {
    std::vector<Markup> rows;
    int index = 0;
    for (const auto& [uid, amount] : rewards.fields()) {
        // A uid without static data still gets its row, with an empty name.
        const StaticData* found = StaticData::FetchByUID(uid);
        rows.push_back(ReferralCodeHomeVariant::buildBonusRML(
            ItemDenom::GenerateRML(uid), found ? localize(found->getName()) : std::string(), amount.number(),
            ReferralCodeHomeVariant::getShade(index++)));
    }
    return rows;
}

// Reverses listOf, running the separate rows together into one piece of markup for a single
// element.
Markup joined(const Value& rows) {
    Markup all;
    for (const Value& row : rows.items())
        all += Markup::fromValue(row);
    return all;
}

Value listOf(const std::vector<Markup>& rows) {
    Value list = Value::list();
    for (const Markup& row : rows)
        list.push(row.toValue());
    return list;
}

// Fills one cell from the Value that ReferralRewardCard::toValue made. Title and description
// arrive as text keys and are localized here, while the stronghold line arrives as finished text.
void formatCard(rml::Element& cell, const Value& data, int) {
    const Subtree card{Ref<rml::Element>(&cell)};
    card.setText("title", localize(data["title"_k]));
    card.setText("desc", localize(data["desc"_k]));
    const std::string stronghold = data["strongholdTxt"_k].text();
    // The class is set or cleared on every call, so a cell filled a second time does not keep the
    // earlier card's visibility.
    card.setClass("lvl_bar", "hide", stronghold.empty());
    if (!stronghold.empty())
        card.setText("lvl_bar", stronghold);
    card.setMarkup("payouts", joined(data["payouts"_k]));
    // A card without bonus rewards hides the bonus heading and leaves the bonus box unfilled.
    const bool bonus = data["bonus_rewards"_k].size() > 0;
    card.setClass("bonus_title", "hide", !bonus);
    if (bonus)
        card.setMarkup("bonus_rewards", joined(data["bonus_rewards"_k]));
}

} // namespace

Value ReferralRewardCard::toValue() const {
    return {{"title", title},
            {"desc", desc},
            {"strongholdTxt", strongholdTxt},
            {"payouts", listOf(payouts)},
            {"bonus_rewards", listOf(bonus_rewards)}};
}

ReferCommons::ReferCommons(Markup rml, Ref<rml::Element> root_element)
    : _rml(std::move(rml)), _root(std::move(root_element)) {}

std::vector<ReferralRewardCard> ReferCommons::GenerateRewards() {
    // Without the sheet the definitions stay empty and the result is an empty list, not an error.
    const StaticClass* sheet = StaticData::FindClass("ReferralCodeReward");
    std::vector<const StaticData*> definitions = sheet ? sheet->GetAll() : std::vector<const StaticData*>{};
    // The sort is stable, so definitions that share a level keep the order GetAll gave them.
    stableSort(definitions,
               [](const StaticData* a, const StaticData* b) { return a->integer("level"_k) < b->integer("level"_k); });
    std::vector<ReferralRewardCard> cards;
    for (const StaticData* definition : definitions) {
        const int level = definition->integer("level"_k);
        // Level 0 stands for joining and gets no stronghold text; level 5, say, gets the level-up
        // keys and a line with 5 in it. That line is localized now because it needs the level as a
        // parameter.
        ReferralRewardCard card{
            .title = level == 0 ? "referral_code_joining_rewards" : "referral_code_level_up_rewards",
            .desc = level == 0 ? "referral_code_joining_desc" : "referral_code_level_up_desc",
            .strongholdTxt = level == 0 ? std::string() : localize("referral_code_stronghold", {{"level", level}}),
            .payouts = rowsOf(definition->field("payout"_k)),
            .bonus_rewards = rowsOf(definition->field("bonus"_k)),
        };
        cards.push_back(std::move(card));
    }
    return cards;
}

void ReferCommons::appendRewards(const std::vector<ReferralRewardCard>& rewards) {
    // Without a root there is nothing to draw into, and any earlier list is kept.
    if (!_root)
        return;
    // Each call builds a new list for the given rewards and replaces the one held before.
    _list = make<LazyView>(_root);
    // The template is registered under "1", the number that the card items below are created with.
    _list->addTemplate({.rml = _rml, .formator = formatCard}, "1");
    for (const ReferralRewardCard& card : rewards)
        _list->append(ListItem::Of(1, card.toValue()));
    // The spacer comes after the last card, and is added even when there are no cards.
    _list->append(ListItem::Rml(markup("<div class='spacer_referral'/>")));
}

} // namespace veldrane
