/*
 * Turns reward amounts keyed by uid into display rows, puts dropped items in display order, and
 * builds the markup of quest reward tables. The row functions all pass through
 * GetDiffTextAndImage, which tries a uid as currency, then as bonus, then as item. A helper with
 * nothing to say returns a row holding only uid and amount, and the public functions differ in
 * whether they filter such rows out. Definitions are passed around as plain pointers that this
 * code does not own.
 */
#include "game/quests/RewardsUtil.h"

#include "base/Log.h"
#include "base/Numbers.h"
#include "base/Sort.h"
#include "framework/engine/Localizator.h"
#include "game/app/utils/BonusText.h"
#include "game/crafting/Craft.h"
#include "game/crafting/CraftDefinitions.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/catalogue/definition/ItemOrder.h"
#include "game/items/currency/Currency.h"
#include "game/items/currency/LegacyCurrency.h"
#include "game/military/troops/TroopCommons.h"
#include "game/military/troops/Unit.h"
#include "game/quests/UlvQuestController.h"
#include "game/rules/bonuses/NamedBonus.h"
#include "game/world/tiles/TileExpansion.h"
#include "platform/rml/Element.h"

#include <algorithm>

namespace veldrane::RewardsUtil {
namespace {

std::string displayText(const std::string& name, const std::optional<std::string>& value) {
    return value ? localize("cbuilddetail_bonus_display", {{"bonus_name", localize(name)}, {"bonus_value", *value}})
                 : localize(name);
}

// Amounts with the unit "percent" are fractions: a rise from 0.1 to 0.15 is shown as 10 and 15.
// The earlier amount matters for that unit alone. An unknown unit gives no value, and the caller
// then shows the bare name.
std::optional<std::string> valueText(const NamedBonus& bonus, double amount, std::optional<double> before) {
    const std::string unit = bonus.unit();
    if (unit == "single")
        return localize("cbuilddetail_bonus_new", {{"number", comma_format(amount)}});
    if (unit == "percent") {
        if (before)
            return localize("cbuilddetail_bonus_improvement_percent",
                            {{"percent_before", comma_format(*before * 100, true)},
                             {"percent_after", comma_format(amount * 100, true)}});
        return localize("cbuilddetail_bonus_new_percent", {{"percent", comma_format(amount * 100, true)}});
    }
    if (unit == "time")
        return localizeBonusByUnit(amount, "time", true);
    return std::nullopt;
}

RewardRow bonusRow(const NamedBonus& bonus, const std::string& uid, double amount, const CountMap* previous) {
    RewardRow row{.amount = amount, .uid = uid};
    if (!bonus.display())
        return row;
    // Without a previous map the iterator is a mere placeholder. The next line tests the pointer
    // first, so it is compared only when it came from a real map.
    const auto before = previous ? previous->find(uid) : CountMap::const_iterator();
    const bool hasBefore = previous && before != previous->end();
    std::optional<std::string> value;
    // Hero experience shows its full amount even when the previous level has one too.
    if (uid == "hero_xp" || !hasBefore) {
        value = valueText(bonus, amount, std::nullopt);
    } else if (bonus.unit() == "single" || bonus.unit() == "time") {
        // These units show only the gain: 500 before and 800 now reads as 300. An unchanged amount
        // leaves the row without text or image.
        if (amount == before->second)
            return row;
        value = valueText(bonus, amount - before->second, std::nullopt);
    } else {
        if (amount == before->second)
            return row;
        // Both amounts are passed on, so a percentage can show before and after instead of the
        // difference.
        value = valueText(bonus, amount, before->second);
    }
    row.text = displayText(bonus.getName(), value);
    row.image = bonus.icon();
    return row;
}

// An amount of 1 shows the name alone, while 250 shows the name with the number. Zero or less
// leaves text and image empty.
RewardRow currencyRow(const IDisplayable& currency, const std::string& uid, double amount) {
    RewardRow row{.amount = amount, .uid = uid};
    if (amount <= 0)
        return row;
    row.text = amount > 1
                   ? localize("cbuilddetail_bonus_display",
                              {{"bonus_name", localize(currency.name())},
                               {"bonus_value", localize("cbuilddetail_bonus_new", {{"number", comma_format(amount)}})}})
                   : localize(currency.name());
    row.image = currency.image();
    return row;
}

// A uid that is no known item also ends up here, since this is the last kind tried, and yields a
// row without text or image.
RewardRow itemRow(const std::string& uid, double amount) {
    RewardRow row{.amount = amount, .uid = uid};
    const FavorItem* item = FavorItem::GetByUID(uid);
    if (!item || amount <= 0)
        return row;
    row.text = amount > 1 ? localize("quantity_x_name",
                                     {{"name", localize(item->getName())}, {"quantity", numberToText(amount)}})
                          : localize(item->getName());
    row.image = item->getImage();
    return row;
}

// The order list decides what appears. A uid in it without a value is passed over, and a value
// whose uid is not in it gets no row, so callers must list each uid they want shown.
std::vector<RewardRow> rowsOf(const std::vector<std::string>& order, const CountMap& values, const CountMap* previous,
                              const BonusFormatter& formatter = {}) {
    std::vector<RewardRow> rows;
    for (const std::string& uid : order) {
        if (const auto found = values.find(uid); found != values.end())
            rows.push_back(GetDiffTextAndImage(uid, found->second, previous, formatter));
    }
    return rows;
}

// Serves as the order for maps that come without one, so their rows follow the map's own
// iteration.
std::vector<std::string> keysOf(const CountMap& values) {
    std::vector<std::string> keys;
    for (const auto& [uid, amount] : values)
        keys.push_back(uid);
    return keys;
}

CountMap benefitsOf(const StaticData& source, int level) {
    return source.levelData(level).counts("benefit"_k);
}

// The found list is taken by value, so sorting leaves the caller's vector alone. Callers name the
// type explicitly, because it cannot be deduced from a plain function passed as std::function.
template <class Sorted>
void appendSorted(std::vector<const StaticData*>& all, std::vector<const Sorted*> found,
                  const std::function<bool(const Sorted*, const Sorted*)>& less) {
    stableSort(found, less);
    all.insert(all.end(), found.begin(), found.end());
}

// Group 1 tier 3 comes before group 2 tier 1, as the tier only breaks ties within a group. Two
// records equal in both compare false either way, as a sort needs.
bool byGroupThenTier(const StaticData* a, const StaticData* b) {
    const double ga = a->number("group_order_id"_k), gb = b->number("group_order_id"_k);
    return ga != gb ? ga < gb : a->number("tier"_k) < b->number("tier"_k);
}

} // namespace

// The order of the tests settles a uid known to more than one kind. Only bonuses are compared with
// the previous amounts, and a given formatter replaces that comparison entirely.
RewardRow GetDiffTextAndImage(const std::string& uid, double amount, const CountMap* previous,
                              const BonusFormatter& formatter) {
    if (const IDisplayable* currency = Currency::GetByUID(uid))
        return currencyRow(*currency, uid, amount);
    if (const NamedBonus* bonus = NamedBonus::GetByUID(uid))
        return formatter ? formatter(*bonus, uid, amount) : bonusRow(*bonus, uid, amount, previous);
    return itemRow(uid, amount);
}

std::vector<RewardRow> GetRewards(const StaticData& source, int level, bool currentLevelOnly) {
    // Level 1 has no level below it, so it shows full amounts, as does any level when only the
    // current one is wanted. Level 5 is otherwise set against level 4.
    const bool compares = level > 1 && !currentLevelOnly;
    const CountMap previousBenefits = compares ? benefitsOf(source, level - 1) : CountMap{};
    const CountMap previousRewards = compares ? source.levelData(level - 1).counts("display_rewards"_k) : CountMap{};
    const Fields entry = source.levelData(level);
    std::vector<RewardRow> rows =
        rowsOf(entry.texts("ordered_benefit"_k), entry.counts("benefit"_k), compares ? &previousBenefits : nullptr);
    const CountMap rewards = entry.counts("display_rewards"_k);
    // Display rewards are appended after the benefits. They are compared with the previous level's
    // display rewards, not with its benefits.
    for (RewardRow& row : rowsOf(keysOf(rewards), rewards, compares ? &previousRewards : nullptr))
        rows.push_back(std::move(row));
    // The helpers return a row for each listed uid that has a value, even one without text, so the
    // filtering has to happen after both lists are joined.
    std::erase_if(rows, [](const RewardRow& row) { return !row.isShown(); });
    return rows;
}

std::vector<RewardRow> GetAllianceRewards(const StaticData& source, int level, bool currentLevelOnly) {
    // Only tile expansions give alliance benefits; every other source has none to show.
    const TileExpansion* expansion = source.as<TileExpansion>();
    if (!expansion)
        return {};
    // The comparison follows the same rule as in GetRewards, but the rows are returned unfiltered:
    // an unchanged bonus still comes back, with just its uid and amount.
    const bool compares = level > 1 && !currentLevelOnly;
    const CountMap previous = compares ? expansion->getAllianceBenefits(level - 1) : CountMap{};
    return rowsOf(expansion->getOrderedAllianceBenefits(level), expansion->getAllianceBenefits(level),
                  compares ? &previous : nullptr);
}

MultiLevelRows GetMultiLevelRewards(const StaticData& source, const MultiLevelRewards& totals, int endLevel) {
    // Totals have no previous level to be set against, so this writes the whole amount in the
    // bonus's unit. It takes the place of bonusRow and with it of the check whether the bonus is
    // meant for display.
    const BonusFormatter formatter = [](const NamedBonus& bonus, const std::string& uid, double amount) {
        return RewardRow{.text = localize("cbuilddetail_bonus_display",
                                          {{"bonus_name", localize(bonus.getName())},
                                           {"bonus_value", localizeBonusByUnit(amount, bonus.unit(), true)}}),
                         .image = bonus.icon(),
                         .amount = amount,
                         .uid = uid};
    };
    std::vector<std::string> order = source.levelData(endLevel).texts("ordered_benefit"_k);
    // The end level's list may lack a benefit that the totals contain, and rowsOf would drop it.
    // With the order a, b and totals for a, b and c, c is added at the end.
    for (const auto& [uid, amount] : totals.benefits) {
        if (std::ranges::find(order, uid) == order.end())
            order.push_back(uid);
    }
    MultiLevelRows rows{.benefits = rowsOf(order, totals.benefits, nullptr, formatter),
                        .rewards = rowsOf(keysOf(totals.rewards), totals.rewards, nullptr, formatter)};
    // The formatter writes text for zero and negative amounts too, so the amount has to be tested
    // here as well.
    const auto hidden = [](const RewardRow& row) { return row.amount <= 0 || !row.isShown(); };
    std::erase_if(rows.benefits, hidden);
    std::erase_if(rows.rewards, hidden);
    return rows;
}

// The map is sorted by class name, so the groups come out alphabetically, with "Currency" before
// "FavorItem" before "Unit". The order within a group is set by its branch. Uids without a
// definition are left out.
std::vector<const StaticData*>
FilterRewardItems(const std::map<std::string, std::vector<std::string>, std::less<>>& drops) {
    std::vector<const StaticData*> all;
    for (const auto& [className, uids] : drops) {
        if (className == "FavorItem") {
            std::vector<const StaticData*> found;
            for (const std::string& uid : uids)
                if (const StaticData* item = StaticData::FetchByUID(uid))
                    found.push_back(item);
            stableSort(found, ItemOrder::sortFunction(true));
            all.insert(all.end(), found.begin(), found.end());
        } else if (className == "Currency" || className == "LegacyCurrency" || className == "AllianceGift") {
            std::vector<const StaticData*> found;
            // This class is looked up by name and may be absent, in which case its uids find
            // nothing and are left out.
            const StaticClass* gifts = StaticData::FindClass("AllianceGift");
            for (const std::string& uid : uids) {
                const StaticData* definition = className == "Currency"         ? Currency::GetByUID(uid)
                                               : className == "LegacyCurrency" ? LegacyCurrency::GetByUID(uid)
                                               : gifts                         ? gifts->GetByUID(uid)
                                                                               : nullptr;
                if (definition)
                    found.push_back(definition);
            }
            appendSorted<StaticData>(all, found, byGroupThenTier);
        } else if (className == "Unit") {
            TroopCommons::Units units;
            for (const std::string& uid : uids)
                if (const Unit* unit = Unit::GetByUID(uid))
                    units.push_back(unit);
            TroopCommons().sortByBarrackOrder(units);
            all.insert(all.end(), units.begin(), units.end());
        } else {
            // Class names not handled above end up here, and the definition's own type decides the
            // group. A piece, a gem and a resource given in that order come out as gem, resource,
            // piece. Cores and pieces are sorted together, and a definition of another type is
            // logged and dropped.
            std::vector<const StaticData*> gems, materials, parts;
            for (const std::string& uid : uids) {
                const StaticData* found = StaticData::FetchByUID(uid);
                if (!found)
                    continue;
                if (found->as<CraftGem>())
                    gems.push_back(found);
                else if (found->as<CraftResource>())
                    materials.push_back(found);
                else if (found->as<CraftCore>() || found->as<CraftPiece>())
                    parts.push_back(found);
                else
                    log::error("Unrecognized drop item: %s", uid);
            }
            Craft::sort_gems(gems);
            Craft::sort_materials(materials);
            Craft::sort_cores_or_pieces(parts);
            for (const auto* group : {&gems, &materials, &parts})
                all.insert(all.end(), group->begin(), group->end());
        }
    }
    return all;
}

} // namespace veldrane::RewardsUtil

namespace veldrane::QuestRewardTableVariant {

// Shades alternate from dark, so three entries come out dark, light, dark. The shade depends on
// the position in the list alone, so the rows should be built in one call to keep the pattern.
Markup buildTableRML(const std::vector<QuestRewardRow>& entries) {
    Markup rows;
    bool dark = true;
    for (const QuestRewardRow& entry : entries) {
        // An entry with a quality gets that picture in front, and its reward icon then switches to
        // the class "icon2".
        const Markup quality = entry.quality ? markup("<img class='icon' src='{}'/>", *entry.quality) : Markup();
        rows += markup("<quest_reward class='{}'><p>{}<img class='front_bg hide' id='' src='cm_cf_flame.png'/>"
                       "<img id='reward_icon' class='{}' src='{}'/>"
                       "<val id='reward_name' class='reward_name dark_text vertical_align'>{}</val>"
                       "<val class='reward_name_space dark_text vertical_align'>:</val>"
                       "<val id='reward_amount' class='reward_amount dark_text vertical_align'> {}</val></p>"
                       "<div class='divider'/></quest_reward>",
                       dark ? "chart_background_dark" : "chart_background_light", quality,
                       entry.quality ? "icon2" : "icon", entry.image, localize(entry.name), comma_format(entry.amount));
        dark = !dark;
    }
    return rows;
}

} // namespace veldrane::QuestRewardTableVariant

namespace veldrane::QuestRewardTable {

// Replaces whatever the parent held. The frame must be set first, because the rows go into the
// "reward_table" element that it creates. With no entries the title stands above an empty table.
void BuildTable(rml::Element& parent, const std::vector<QuestRewardRow>& entries) {
    parent.SetInnerRML(markup("<reward_quest_table><div class='reward_title'><p>{}</p><div class='divider'/></div>"
                              "<div id='reward_table'/></reward_quest_table>",
                              localize("dailyquest_reward_text")));
    if (const Ref<rml::Element> table = parent.GetElementById("reward_table"))
        table->SetInnerRML(QuestRewardTableVariant::buildTableRML(entries));
}

} // namespace veldrane::QuestRewardTable

namespace veldrane::QuestDetailsVariant {

// Builds a single row whose background and icon class the caller chooses. The last parameter is
// unnamed and has no effect on the result.
Markup generateQuestRewardRML(const QuestRewardRow& entry, const Markup& background, std::string_view iconClass, int) {
    return markup("<quest_reward class='border_color'><p>{}<img id='reward_icon' class='{}' src='{}'/>"
                  "<val id='reward_name' class='reward_name dark_text'>{}</val>"
                  "<val id='reward_amount' class='reward_amount dark_text'> {}</val></p></quest_reward>",
                  background, iconClass, entry.image, localize(entry.name), comma_format(entry.amount));
}

} // namespace veldrane::QuestDetailsVariant
