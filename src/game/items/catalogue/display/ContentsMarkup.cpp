/*
 * Turns contents into markup text. renderTreasureContents takes rows from formatTreasureContents,
 * has placeholdersOf map each one to named values and lets fill put these into a template from
 * cellTemplate. The thin promo functions use neither rows nor templates: they look up a record for
 * each entry and write a line for those that have one. Template texts sit in a store shared
 * through Runtime, so a file that was read once is not read again.
 */
#include "game/items/catalogue/display/ContentsDisplay.h"

#include "base/Log.h"
#include "base/Numbers.h"
#include "base/Strings.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/documents/scripts/InlineHandlers.h"
#include "game/items/catalogue/definition/ItemTypes.h"
#include "game/items/catalogue/display/RowStyle.h"
#include "game/items/icons/ItemDenom.h"
#include "game/items/icons/ItemDenomUtils.h"
#include "platform/storage/FileManager.h"

#include <cmath>

namespace veldrane {

namespace {

using namespace TreasureContents;

struct CellTemplates {
    // Template text by file name. An entry exists only after a successful read.
    std::map<std::string, std::string> byFile;
};

Markup cellTemplate(const std::string& file) {
    auto& known = Runtime::get<CellTemplates>().byFile;
    if (!known.contains(file)) {
        const auto source = platform::FileManager::GetInstance().readContent(file);
        // An empty file is logged once and then stored as empty. A file that cannot be read is not
        // stored, so each later call tries it, and logs, again.
        if (!source || source->empty())
            log::error("Cannot find RML file: %s", file);
        if (!source)
            return {};
        known[file] = *source;
    }
    return Markup::trusted(known[file]);
}

// Each value goes through Markup::fromValue before it is inserted. Fragments that are already
// markup, such as the odds button, are therefore handed over with toValue() and not as plain
// strings.
Markup fill(const Markup& pattern, const Value& values) {
    Value escaped = Value::map();
    for (const auto& [name, value] : values.fields())
        escaped.set(name, Markup::fromValue(value).str());
    return Markup::trusted(strings::interp(pattern.str(), escaped));
}

// The click calls the script function showOdds with the uid, so a change to that name has to be
// made on both sides.
Markup oddsButton(const std::string& uid) {
    return markup("<img class='loot_box_info_btn' src='info_2_icon.png' onclick='{}'/>",
                  scriptHandler("showOdds", uid));
}

// The keys must match the placeholder names in the template file. The spacer and the stripe are
// not set here, because they depend on the row's position, which only renderTreasureContents
// knows.
Value placeholdersOf(const Row& row) {
    const auto tier = ItemTypes::getBattleGearTier(row.uid);
    const std::string nameClass = ItemDenomUtils::GetDisplayTextClass(row.uid);
    return {{"highlight_class", row.highlight},
            {"text_class", RowStyle::textClassOf(row)},
            {"override_bg_class", row.override_bg.empty() ? "hide" : ""},
            {"override_bg", row.override_bg},
            {"bg_class", row.background.empty() ? "hidden" : ""},
            {"treasure_img_bg", row.background},
            {"denom_rml", ItemDenom::GenerateRML(row.uid).toValue()},
            {"show_gear_tier", tier ? "show" : "hide"},
            {"tier", Value(tier).text()},
            {"item_name_class", nameClass.empty() ? "treasure_name" : nameClass},
            {"item_name_with_multi", RowStyle::nameOf(row)},
            {"loot_rml", (row.is_loot ? oddsButton(row.uid) : Markup()).toValue()},
            {"amount", comma_format(row.amount)}};
}

// The name is a text key and is localized here; "donttranslate" marks the line as already done. An
// amount of 5 gives "+5x" and the name, after the icon if there is one.
Markup promoLine(const Markup& icon, double amount, const std::string& nameKey) {
    return markup("<h3 class='favor_text' donttranslate='true'>{}+{}x {}</h3>", icon, toInt64(amount),
                  localize(nameKey));
}

} // namespace

namespace ContentsDisplay {

Markup GetDefaultTreasureItemRml() {
    return cellTemplate("ck_default_treasure_item.rml");
}

Markup GetTreasureGoldStoreCellRml() {
    return cellTemplate("ck_treasure_gold_store_cell.rml");
}

Markup GetTreasureContentRml() {
    return cellTemplate("ck_treasure_content.rml");
}

Markup renderTreasureContents(const Contents& contents, const Options& options) {
    const Formatted formatted = formatTreasureContents(contents, options);
    Markup rows;
    std::size_t position = 0;
    for (const Row& row : formatted.data) {
        // Only the first row can get the spacer, and only if the contents hold a bonus item. The
        // increment happens here, so the stripe below uses the same position, counted from 1.
        const bool hasSpacer = ++position == 1 && formatted.hasBonus;
        Value values = placeholdersOf(row);
        values.set("spacer"_k, (hasSpacer ? markup("<div class='cell_spacer'></div>") : Markup()).toValue());
        // Replaces the row's own stripe_class, which also counts entries that were left out, so
        // the stripes alternate without a gap.
        values.set("strip_class"_k, SelectStripeClass(position, options.stripe_classes));
        rows += fill(GetTreasureContentRml(), values);
    }
    return rows;
}

// Default options: no highlights, bonus items, stripes or limit.
Markup renderStoreTreasureContents(const CountMap& contents) {
    return renderTreasureContents(FromCounts(contents));
}

Markup renderThinPromoContents(const Contents& contents, std::optional<std::size_t> limit) {
    Markup lines;
    std::size_t written = 0;
    for (const auto& [uid, amount] : contents) {
        const StaticData* record = StaticData::FetchByUID(uid);
        // The record is tested first, so unknown uids do not use up the limit. With a limit of 2
        // and the entries unknown, A, B, C, the lines are A and B. Without a limit the counter is
        // not touched.
        if (record && (!limit || written++ < *limit))
            lines += promoLine({}, amount, record->getCustomSalesName());
    }
    return lines;
}

Markup renderThinPromoContentsWIcon(const Contents& contents) {
    Markup lines;
    for (const auto& [uid, amount] : contents) {
        // Favor items come first and alliance gifts are the fallback; an entry that is neither
        // gets no line. These lines show getName(), while the lines without an icon show
        // getCustomSalesName().
        const StaticData* record = FavorItem::GetByUID(uid);
        if (!record)
            record = StaticData::FindClass("AllianceGift")->GetByUID(uid);
        if (record)
            lines += promoLine(markup("<img class='favor_item_icon' src='{}'/>", record->getImage()), amount,
                               record->getName());
    }
    return lines;
}

} // namespace ContentsDisplay

// The image, name and count start out empty; whoever inserts the row fills them by id.
Markup AvatarVariant::rewards_rml() {
    return markup("<div class='rewards_cell'><div id='reward_image' class='img_rewards'></div>"
                  "<h3 id='payout' class='left min_font'><span>\u00a0\u00a0</span> <span id='item_name'></span></h3>"
                  "<h3 id='payout_count' class='right min_font'></h3></div>");
}

// Shares the rewards_cell layout with the row above but has no ids, since its texts are final when
// it is built.
Markup AvatarVariant::bonus_rml(std::string_view rowClass, std::string_view name, std::string_view value) {
    return markup("<div class='rewards_cell {}'><div class='left min_font'><h6>{}</h6></div>"
                  "<div class='right min_font'><h6><val>{}</val></h6></div></div>",
                  rowClass, name, value);
}

} // namespace veldrane
