/*
 * Turns the uids and amounts of a chest or sale into display rows. Contents arrive through
 * FromValue or FromCounts; formatTreasureContents then passes each entry to rowOf, which gets
 * names, pictures and type from GetItemInfo, and adds highlight and stripe. Entries that cannot be
 * shown drop out there, so renderers need not check again. Names stay text keys until
 * GetSaleItemNameWithMultiplier localizes them.
 */
#include "game/items/catalogue/display/TreasureContents.h"

#include "base/Numbers.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/engine/Localizator.h"
#include "game/app/NameValueList.h"
#include "game/city/buffs/Buff.h"
#include "game/crafting/CraftDefinitions.h"
#include "game/crafting/CraftUtils.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/currency/CurrencyTarget.h"
#include "game/social/chat/ProfileImages.h"

#include <cmath>

namespace veldrane::TreasureContents {

namespace {

// Upper bound for the quality that picks a recipe's background.
constexpr int kBestQuality = 6;

Row rowOf(const Entry& entry) {
    const ItemInfo info = GetItemInfo(entry.uid, entry.amount);
    // Being a chest with odds is not enough: the row counts as loot only while the feature is
    // active as well.
    const bool hasOdds = info.type == FavorItem::kTypeRandomChest || info.type == FavorItem::kTypeMarchMonsterRecruit;
    return {.uid = entry.uid,
            .item_name = info.name,
            .amount = info.amount,
            .image = info.image,
            .background = info.background,
            .override_bg = info.override_bg,
            .is_loot = hasOdds && GameFeatureProvince::isActive("LootBoxOddsFeature"),
            .is_select = info.type == FavorItem::kTypeSelectChest};
}

} // namespace

Contents FromValue(const Value& contents) {
    Contents entries;
    // A list supplies its tables through items() and a map its pairs through fields(), so both
    // shapes are read without testing which one was given.
    for (const Value& entry : contents.items())
        entries.push_back({entry["uid"_k].text(), entry["amount"_k].number()});
    for (const auto& [uid, amount] : contents.fields())
        entries.push_back({uid, amount.number()});
    return entries;
}

Contents FromCounts(const CountMap& contents) {
    return FromValue(Counts::toValue(contents));
}

ItemInfo GetItemInfo(std::string_view uid, double amount) {
    // Recipes and buffs are tried before the general lookup because their amount is not a count to
    // show. Both report 1 and leave the type empty, so their rows are never loot or select chests.
    if (const CraftRecipe* recipe = CraftRecipe::GetByUID(uid)) {
        return {.name = recipe->output(),
                .image = recipe->getImage(),
                .background = recipe->getBackgroundImage(clamp(toInt(amount), 1, kBestQuality)),
                .override_bg = recipe->getOverrideBg(),
                .amount = 1};
    }
    if (const Buff* buff = Buff::GetByUID(uid)) {
        return {.name = buff->buff_name(),
                .image = buff->getImage(),
                .override_bg = buff->getOverrideBg(),
                .amount = 1,
                .description = buff->long_description()};
    }
    const StaticData* record = StaticData::FetchByUID(uid);
    // The empty name is what makes formatTreasureContents drop an unknown uid.
    if (!record)
        return {.amount = amount};
    return {.name = record->getCustomSalesName(),
            .image = record->nonEmptyText("image"_k).value_or(record->getImage()),
            .background = GetBackground(record),
            .override_bg = record->getOverrideBg(),
            .amount = amount,
            .description = record->text("description"_k),
            .type = record->text("type"_k)};
}

std::string GetBackground(const StaticData* record) {
    if (!record)
        return {};
    // Gems are settled first and ignore the record's own background fields. A record flagged with
    // quality falls through to those fields if no craft background is found.
    if (CraftGem::GetByUID(record->uid()))
        return CraftUtils::qualityBackgroundForResource(record);
    if (record->flag("quality"_k)) {
        if (std::string background = CraftUtils::GetCraftBackground(*record); !background.empty())
            return background;
    }
    return record->optionalText("bg_image"_k).value_or(record->text("background"_k));
}

std::string GetSaleItemNameWithMultiplier(std::string_view nameKey, const StaticData* itemObject) {
    const std::string name = localize(nameKey);
    const FavorItem* item = itemObject ? itemObject->as<FavorItem>() : nullptr;
    // Requiring a value above zero also protects the division below.
    if (!item || item->category() != FavorItem::kCategoryResources || item->value() <= 0)
        return name;
    // Rounded down, so a partial gain is not overstated: a value of 1000 adjusted to 2500 shows 2,
    // and one adjusted to 1900 gives 1 and leaves the name plain.
    const double multiplier = std::floor(CurrencyTarget::GetAdjustedValueFromItem(*item) / item->value());
    if (multiplier < 2)
        return name;
    return name + " " + localize("inventory_resource_multiplier", {{"multiplier", numberToText(multiplier)}});
}

std::string SelectStripeClass(std::size_t position, const std::vector<std::string>& classes) {
    // With three classes, position 4 gives index 3 % 3 = 0, the first class again. The empty check
    // prevents a modulo by zero, and a position of 0 would wrap around because the type is
    // unsigned.
    return classes.empty() ? std::string() : classes[(position - 1) % classes.size()];
}

Formatted formatTreasureContents(const Contents& contents, const Options& options) {
    const auto highlighted = loadMap(options.highlight_contents);
    const auto bonuses = loadMap(options.bonus_items);
    Formatted formatted;
    std::size_t position = 0;
    for (const Entry& entry : contents) {
        // Counted before anything is skipped, so an entry that is left out still uses up a stripe.
        ++position;
        if (entry.uid == ProfileImages::getAvatarItemUID())
            continue;
        Row row = rowOf(entry);
        // Bonus wins when a uid is in both lists. It also replaces the item's own background,
        // which a plain highlight keeps.
        if (bonuses.contains(entry.uid)) {
            row.highlight = "featured_highlight";
            row.background = "fx_light2.png";
            formatted.hasBonus = true;
        } else if (highlighted.contains(entry.uid)) {
            row.highlight = "treasure_highlight_bg";
        }
        if (row.item_name.empty() || row.image.empty())
            continue;
        // Counts the rows kept, not the entries seen. With a limit of 2 and the entries A, avatar,
        // B, C, the rows are A and B, and the loop ends at C.
        if (options.limit && formatted.data.size() >= *options.limit)
            break;
        row.stripe_class = SelectStripeClass(position, options.stripe_classes);
        formatted.data.push_back(std::move(row));
    }
    return formatted;
}

} // namespace veldrane::TreasureContents
