/*
 * Document components that show items given by uid. On each update a component reads its
 * arguments, looks the uid up in the static data and passes the result to its children, as markup
 * for the icon and as bound values for titles and lists. The two lists share listScope() and
 * differ in the function that prepares an entry.
 */
#include "game/items/icons/ItemComponents.h"

#include "base/Log.h"
#include "base/Numbers.h"
#include "framework/data/StaticData.h"
#include "framework/engine/Localizator.h"
#include "game/crafting/CraftDefinitions.h"
#include "game/crafting/CraftUtils.h"
#include "game/items/icons/ItemDenom.h"

namespace veldrane {

namespace {

// An absent Value from `prepare` drops that uid. If all are dropped, `items` is still bound, as an
// empty list.
Value listScope(const Value& uids, Value (*prepare)(double, std::string_view)) {
    Value items = Value::list();
    for (const auto& [uid, number] : uids.fields()) {
        if (const Value item = prepare(number.number(), uid))
            items.push(item);
    }
    return {{"items", items}};
}

/// A crafting row puts its own quality into getName(); this is the plain name of what it yields.
std::string getRewardName(const StaticData& row) {
    if (const auto* recipe = row.as<CraftRecipe>())
        return recipe->output();
    return row.text(row.as<CraftCore>() ? "output_name"_k : "name"_k);
}

} // namespace

// The icon replaces the content of the first child, so the component needs one. The quantity of 0
// keeps a number off the icon.
void ComItemDenomWrapper::onUpdate() {
    const Value args = getArgs();
    if (const Ref<rml::Element> box = elem->GetFirstChild(); box && args["uid"_k]) {
        box->SetInnerRML(ItemDenom::GenerateRML(args["uid"_k].text(), ItemDenom::Background::Own, 0,
                                                args["quality"_k].optionalInteger()));
    }
}

// A quality is tested first, so quality 3 with count 5 gives the level title and no count. Without
// a quality, counts up to 1 give the plain name and larger ones the combined text.
std::optional<std::string> ComItemTitle::GetTitle(std::string_view uid, std::optional<int> quality, double count) {
    const StaticData* row = StaticData::FetchByUID(uid);
    if (!row)
        return std::nullopt;
    if (quality)
        return localize("craftrecpie_name_level", {{"name", localize(getRewardName(*row))}, {"level", quality}});
    const std::string name = localize(row->getName());
    if (count <= 1)
        return name;
    return localize("crafting_combine_popup_item", {{"item_name", name}, {"item_count", comma_format(count)}});
}

void ComItemTitle::onUpdate() {
    const Value args = getArgs();
    if (const auto title =
            GetTitle(args["uid"_k].text(), args["quality"_k].optionalInteger(), args["count"_k].number()))
        bindChildren({{"title", title}});
}

Value ComSimpleItemList::PrepareItemData(double number, std::string_view uid) {
    const StaticData* def = StaticData::FetchByUID(uid);
    if (!def) {
        log::warning("Item is not defined for %s", uid);
        return {};
    }
    // The map's number has two meanings: 4 becomes quality 4 and count 1 for equipment, but count
    // 4 for anything else.
    if (CraftUtils::IsEquipmentUid(uid))
        return {{"def", def}, {"count", 1}, {"quality", number}, {"is_equipment", true}};
    return {{"def", def}, {"count", number}, {"is_equipment", false}};
}

void ComSimpleItemList::onUpdate() {
    if (const Value uids = getArgs()["uids"_k])
        bindChildren(listScope(uids, PrepareItemData));
}

// The number is ignored; the parameter is there to fit the signature that listScope() takes.
// Unknown uids are skipped without a log entry.
Value ComRewardsItemList::PrepareItemData(double, std::string_view uid) {
    const StaticData* def = StaticData::FetchByUID(uid);
    if (!def || def->getName().empty())
        return {};
    return {{"def", def}, {"name", localize(def->getName())}};
}

void ComRewardsItemList::onUpdate() {
    if (const Value uids = getArgs()["uids"_k])
        bindChildren(listScope(uids, PrepareItemData));
}

} // namespace veldrane
