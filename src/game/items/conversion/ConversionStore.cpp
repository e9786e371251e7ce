/*
 * Draws a conversion store into its page and sends the conversions. Loading fetches the crafting
 * parts, keeps them and then draws; until the first answer is in, drawing does nothing. Each
 * redraw rebuilds the tabs, the boost line and the recipe rows from the recipe lists and the parts
 * kept here. Changes in the listened records and clicks on a tab lead to the same redraw, while a
 * finished conversion loads the parts anew.
 */
#include "game/items/conversion/ConversionStore.h"

#include "framework/engine/Localizator.h"
#include "framework/ui/documents/DocumentController.h"
#include "game/city/CityResource.h"
#include "game/city/buffs/Buff.h"
#include "game/city/buffs/CityBuff.h"
#include "game/crafting/CraftDefinitions.h"
#include "game/crafting/EmpireCraftResource.h"
#include "game/items/EmpireInventory.h"
#include "game/items/icons/ItemDenom.h"

#include <algorithm>

namespace veldrane {

namespace {

using Recipe = ItemConvertRecipe;

/// The display name of a category or sub-category, or its key when the sheet has no row for it.
std::string groupName(std::string_view sheet, const std::string& key) {
    // The sheet itself must exist, since only its row is tested; an empty name is treated like a
    // missing one.
    const StaticData* group = StaticData::FindClass(sheet)->GetByUID(key);
    const std::optional<std::string> name = group ? group->nonEmptyText("name"_k) : std::nullopt;
    return name ? localize(*name) : key;
}

/// The key by which the store groups the recipe: the artificers' shop groups by plain names, the others by uids.
std::string categoryOf(const Recipe& recipe) {
    // Must give the same key under which the recipe lists are grouped, or the category chosen in
    // `refresh` would match no tab.
    return recipe.store() == Recipe::STORE_ARTIFICERS_SHOP ? recipe.text("category"_k) : recipe.category_uid();
}

// A reward without an item definition is drawn as gear. Its reward number is then a quality and
// not a count, hence the 0 passed as count.
Markup rewardIcon(const Recipe& recipe) {
    const Recipe::Reward reward = recipe.getRewardItem();
    if (reward.definition)
        return ItemDenom::GenerateRMLByData(reward.definition, ItemDenom::Background::Own, reward.count,
                                            reward.quality);
    const Recipe::Gear gear = recipe.getRewardGear();
    return ItemDenom::GenerateRMLByData(gear.recipe, ItemDenom::Background::Own, 0, gear.quality);
}

} // namespace

// The listeners capture `this`, so the store must neither move nor go away while the page can
// still call them.
ConversionStore::ConversionStore(DocumentController& page, std::string store, Hooks hooks)
    : _page(page), _store(std::move(store)), _hooks(std::move(hooks)) {
    // What a recipe costs lies in these records, and whether its reward's boost runs in the city's buffs.
    _page.listenTo<CityBuff>([this] { refresh(); });
    _page.listenTo<CityResource>([this] { refresh(); });
    _page.listenTo<EmpireInventory>([this] { refresh(); });
    _page.listenTo<EmpireCraftResource>([this] { refresh(); });
}

// The flag is set before the redraw, which would otherwise return at once. An answer replaces the
// whole set of parts, so kinds missing from it are dropped.
void ConversionStore::load() {
    _hooks.fetchIngredients([this](const Value& answer) {
        _ingredients = ParseIngredients(answer);
        _loaded = true;
        refresh();
    });
}

// An answer of {"gem": {"list": {"12": 3, "x": 5}}} gives 3 of id 12 under "gem"; "x" is no
// integer and is left out. An answer that is no table gives an empty result, so the store is still
// drawn.
Requirements::NonSyncedItems ConversionStore::ParseIngredients(const Value& answer) {
    Requirements::NonSyncedItems parts;
    if (!answer.isTable())
        return parts;
    for (const auto& [kind, part] : answer.fields()) {
        const Value counts = part.isTable() ? part["list"_k] : Value();
        if (!counts.isTable())
            continue;
        // Created before the counts are read, so a kind with an empty list still gets an entry,
        // unlike a kind without a list.
        std::map<int, double>& byId = parts[kind];
        for (const auto& [id, count] : counts.fields()) {
            const std::optional<int> number = Value(id).optionalInteger();
            if (number && count.isNumber())
                byId[*number] = count.number();
        }
    }
    return parts;
}

void ConversionStore::refresh() {
    if (!_loaded)
        return;
    const std::vector<std::string> categories = Recipe::GetCategoryUIDs(_store);
    // Searched across the whole store, so the "no_ingredients" notice shows only when no category
    // has anything to convert, not just the open one.
    const std::optional<int> first = Recipe::GetFirstAvailableRecipeToConvert(_store, {}, &_ingredients);
    _page.setVisible("no_ingredients", !first);
    // The open category is kept as long as it is still listed, so a redraw does not move the
    // player. Otherwise, as on the first draw, the category of the first convertible recipe is
    // opened, then the first tab, and with no tabs at all the key stays empty.
    if (std::ranges::find(categories, _category) == categories.end()) {
        const Recipe* convertible = first ? Recipe::Get(*first) : nullptr;
        _category = convertible ? categoryOf(*convertible) : categories.empty() ? std::string() : categories.front();
    }

    _page.removeChildren("convert_tabs");
    for (const std::string& category : categories) {
        const std::string id = "convert_tab_" + category;
        _page.append("convert_tabs",
                     markup("<div id='{}' class='tab'>{}</div>", id, groupName("ItemConvertRecipeCategory", category)));
        _page.setClass(id, "selected", category == _category);
        // The category is copied into the handler because the list it comes from ends with this
        // call.
        _page.onClick(id, [this, category] { showCategory(category); });
    }
    showRunningBoosts();

    _page.removeChildren("convert_recipes");
    // These rows belong to elements that were just removed, so they are dropped along with them.
    _costRows.clear();
    if (_category.empty())
        return;
    for (const std::string& subCategory : Recipe::GetSubCategoryUIDs(_store, _category)) {
        _page.append("convert_recipes",
                     markup("<div class='section'>{}</div>", groupName("ItemConvertRecipeSubCategory", subCategory)));
        for (const Recipe* recipe : Recipe::GetRecipes(_store, _category, subCategory))
            addRecipe(Subtree(_page.find("convert_recipes")), *recipe);
    }
}

// The key is stored before the redraw, because that removes the tabs, and `category` may refer to
// the copy held by a tab's click handler.
void ConversionStore::showCategory(const std::string& category) {
    _category = category;
    refresh();
}

/// How many of the boosts that the open category gives run in the city now.
void ConversionStore::showRunningBoosts() {
    // The line is hidden for a category that gives no boosts. A buff id without a definition still
    // counts in the total, but not as running.
    const std::set<int> buffs = _category.empty() ? std::set<int>() : Recipe::GetBuffsInStore(_store, _category);
    const auto running = std::ranges::count_if(buffs, [](int id) {
        const Buff* buff = Buff::Get(id);
        return buff && Buff::HasActiveBuff(buff->uid());
    });
    _page.setVisible("convert_running", !buffs.empty());
    _page.setLocalizedText("convert_running", "convert_boosts_running",
                           {{"count", static_cast<double>(running)}, {"total", static_cast<double>(buffs.size())}});
}

// The ids that end in the uid are unique on the page, which lets `convert` name its button from
// outside the row. "reward" and "desc" repeat in each row and are therefore reached only through
// `row`.
void ConversionStore::addRecipe(const Subtree& list, const Recipe& recipe) {
    const std::string uid = recipe.uid();
    const Subtree row = list.append(
        "", markup("<div id='convert_{}' class='row'><div id='reward' class='convert_reward'/>"
                   "<div class='grow'><div id='convert_name_{}' class='bold'/><div id='desc' class='small muted'/>"
                   "<div id='convert_progress_{}' class='small'/><div id='convert_running_{}' class='small good'/>"
                   "<div id='convert_costs_{}'/></div>"
                   "<div id='convert_btn_{}' class='button compact primary'/></div>",
                   uid, uid, uid, uid, uid, uid));
    row.setMarkup("reward", rewardIcon(recipe));
    if (const std::optional<Recipe::Texts> texts = recipe.getRewardNameAndDescription()) {
        row.setLocalizedText("convert_name_" + uid, texts->name);
        row.setLocalizedText("desc", texts->description);
    }
    // Requirements count along with costs, so the line covers the same entries as the cost rows
    // below it.
    const Recipe::Progress progress = recipe.getCostProgression(&_ingredients, nullptr, true);
    row.setLocalizedText("convert_progress_" + uid, "convert_costs_met",
                         {{"met", progress.met}, {"total", progress.total}});
    const bool running = recipe.isRewardBuffActive();
    row.setVisible("convert_running_" + uid, running);
    row.setLocalizedText("convert_running_" + uid, "convert_boost_running");

    _costRows.emplace_back(row.find("convert_costs_" + uid)).show(recipe.checkCostsAndRequirements(&_ingredients));

    const std::string button = "convert_btn_" + uid;
    row.setLocalizedText(button, "convert_button");
    row.setEnabled(button, recipe.isActionable(&_ingredients));
    // Captures the recipe by reference, which relies on the definitions outliving the row.
    row.onClick(button, [this, &recipe] { convert(recipe); });
}

// Tests again on the click, since the stock may have changed after the button was drawn.
void ConversionStore::convert(const Recipe& recipe) {
    if (!recipe.isActionable(&_ingredients))
        return;
    _page.waitRequest("convert_btn_" + recipe.uid(), {.controller = "craft",
                                                      .action = "convert_item",
                                                      .params = {{"recipe_uid", recipe.uid()}},
                                                      .callback = [this, &recipe](const Value&) {
                                                          if (_hooks.onConverted)
                                                              _hooks.onConverted(recipe);
                                                          // A plain redraw would still show the parts that
                                                          // were just spent, because their counts come only
                                                          // with a new fetch.
                                                          load();
                                                      }});
}

} // namespace veldrane
