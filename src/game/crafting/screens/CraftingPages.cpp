/*
 * Runs the crafting screens: making gear from four materials, combining craftables into the next
 * quality, and browsing the player's gear. The pages are document controllers whose onLoad wires
 * clicks and data listeners and then draws once; later changes go through refresh methods that
 * rebuild the markup from the game's data and the small selection held in the page. Crafting and
 * combining do not touch the stock here: a request goes to the craft controller, and the listeners
 * redraw when synced data changes. The combine page serves the collectibles too, through three
 * virtual methods.
 */
#include "game/crafting/screens/CraftingPages.h"

#include "base/Numbers.h"
#include "framework/core/format/TimeFormatter.h"
#include "framework/engine/Localizator.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/documents/Documents.h"
#include "framework/ui/documents/scripts/InlineHandlers.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "game/app/GameUtils.h"
#include "game/app/utils/BonusText.h"
#include "game/city/City.h"
#include "game/city/CityResource.h"
#include "game/city/Empire.h"
#include "game/crafting/Craft.h"
#include "game/crafting/CraftDefinitions.h"
#include "game/crafting/CraftItemQuality.h"
#include "game/crafting/CraftSet.h"
#include "game/crafting/CraftUtils.h"
#include "game/crafting/EmpireCraftItem.h"
#include "game/crafting/EmpireCraftResource.h"
#include "game/crafting/SyncedCrafting.h"
#include "game/crafting/screens/CraftItemDenom.h"
#include "game/crafting/screens/CraftUIHelper.h"
#include "game/crafting/screens/CraftVariant.h"
#include "game/crafting/screens/ForgePages.h"
#include "game/crafting/screens/ItemEquipmentUtil.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/currency/Currency.h"
#include "platform/app/ServerTime.h"
#include "platform/rml/Element.h"

#include <algorithm>
#include <cmath>

namespace veldrane::CraftingPages {

namespace {

// The slot elements are addressed as slot_1 to slot_4 by this number, and a recipe is looked up
// only when exactly this many materials are chosen.
constexpr int kCraftSlots = 4;

// The material's name is itself a key, so it is localized first and then placed with the quality
// into the item_name_level pattern.
std::string materialName(const CraftResource& material) {
    return localize("item_name_level",
                    {{"item_name", localize(material.text("name"_k))}, {"level", material.quality()}});
}

/// Crafts a piece of gear from four materials: the player picks them, sees what the recipe is, the chance of each
/// quality, the cost and the time, and starts the job.
class CraftPage final : public DocumentController {
    void onLoad() override {
        publish("getTopTitle", [] { return localize("crafting_craft_title"); });
        closeOnClick("close");
        publish("materialClicked", [this](int id) { add(id); });
        // The slot number is captured by value, so each handler keeps its own after the loop has
        // moved on.
        for (int slot = 1; slot <= kCraftSlots; ++slot)
            onClick("slot_" + std::to_string(slot), [this, slot] { remove(slot); });
        onClick("craft_btn", [this] { craft(); });
        onClick("cancel_btn", [this] { cancel(); });
        onClick("speedup_btn", [this] { speedUp(); });
        publish("showRecipeInfo", [this](int id) { showRecipeInfo(id); });
        onClick("equipment_btn", [] { pushDocument("crafting_equipment.rml", Value::map()); });
        onClick("combine_btn", [] { pushDocument("crafting_combine.rml", Value::map()); });
        onClick("forge_core_btn", [] { pushDocument(ForgePages::kCoreForgePage, Value::map()); });
        onClick("potions_btn", [] { pushDocument(ForgePages::kPotionsPage, Value::map()); });
        // A change of stock alters what can still be picked, so the whole page is redrawn, not
        // just the list of materials.
        listenTo<EmpireCraftResource>([this] { refresh(); });
        listenTo<SyncedCrafting>([this] { refresh(); });
        // Gear made or disenchanted, and bags that add slots, change whether the next piece has room.
        listenTo<EmpireCraftItem>([this] { refreshRecipe(); });
        listenTo<Empire>([this] { refreshRecipe(); });
        listenTo<CityResource>([this] { refreshRecipe(); });
        // The countdown moves with the server's clock and not with a data change, so the job part
        // alone is redrawn every second.
        every(1, [this] { refreshJob(); });
        refresh();
    }

    // Copies already chosen count against the stock: with two owned, the first two clicks fill
    // slots and the third is ignored. A click with all four slots full is ignored too.
    void add(int id) {
        if (_chosen.size() >= kCraftSlots || available(id) <= 0)
            return;
        _chosen.push_back(id);
        refresh();
    }

    // Slots count from 1 and the vector from 0. Later picks move up: with 7, 9, 5 chosen, removing
    // slot 1 leaves 9 in slot 1 and 5 in slot 2. The size check keeps a click on an empty slot
    // from erasing past the end.
    void remove(int slot) {
        if (static_cast<std::size_t>(slot) > _chosen.size())
            return;
        _chosen.erase(_chosen.begin() + slot - 1);
        refresh();
    }

    // What is left to pick: owned minus chosen, so five owned and two chosen give 3. A material
    // with no stock record counts as zero owned.
    double available(int id) const {
        const Ref<EmpireCraftResource> stock = EmpireCraftResource::Get(id);
        const double owned = stock ? stock->item_count() : 0;
        return owned - static_cast<double>(std::ranges::count(_chosen, id));
    }

    // Everything is redrawn from _chosen and the synced data. refreshRecipe also recomputes
    // _recipe, _best and _cost, so any change to _chosen must be followed by this call, or craft()
    // would send picks that differ from the recipe on show.
    void refresh() {
        refreshMaterials();
        refreshSlots();
        refreshRecipe();
        refreshJob();
    }

    void refreshMaterials() {
        Markup cells;
        int shown = 0;
        for (const auto& [type, owned] : EmpireCraftResource::GetTypeMap()) {
            for (const OwnedMaterial& stock : owned) {
                // Stock whose definition is not found is skipped and not counted, so the empty
                // notice can appear although such a record exists.
                const CraftResource* material = CraftResource::Get(stock.id);
                if (!material)
                    continue;
                // A material whose last copy is chosen stays in the list, greyed out with zero
                // left, instead of disappearing.
                const double left = available(stock.id);
                cells += CraftingCraftVariant::createMaterialItemRML(
                    material->uid(), left > 0 ? "" : "disabled_item", material->id(), "hide", "hide",
                    CraftUtils::qualityBackgroundForResource(material), material->getImage(), left, material->quality(),
                    material->text("name"_k));
                ++shown;
            }
        }
        setMarkup("materials", cells);
        setVisible("no_materials", shown == 0);
    }

    void refreshSlots() {
        // All four cells are rewritten, filled or not, so that a slot vacated by remove() goes
        // back to its placeholder. An id without a definition is drawn as an empty slot.
        for (int slot = 1; slot <= kCraftSlots; ++slot) {
            const Subtree cell = within("slot_" + std::to_string(slot));
            const CraftResource* material =
                static_cast<std::size_t>(slot) <= _chosen.size() ? CraftResource::Get(_chosen[slot - 1]) : nullptr;
            cell.setImage("image", material ? material->getImage() : "empty_slot.png");
            cell.setImage("quality", material ? CraftUtils::qualityBackgroundForResource(material) : "");
            cell.setText("name", material ? materialName(*material) : "");
        }
    }

    /// The recipe that the chosen materials make, with its chances, cost and time.
    void refreshRecipe() {
        // The recipe depends on how many of each material type are chosen, not on their order:
        // types A, B, A, C give A 2, B 1, C 1. The qualities do not enter the lookup; they feed
        // the chances below.
        CountMap byType;
        std::vector<int> qualities;
        for (const int id : _chosen) {
            if (const CraftResource* material = CraftResource::Get(id)) {
                byType[material->materialType()] += 1;
                qualities.push_back(material->quality());
            }
        }
        _recipe = _chosen.size() == kCraftSlots ? CraftRecipe::GetByMaterialHash(byType) : nullptr;
        // At most one of these three shows: the recipe for four materials that match, no_recipe
        // for four that do not, and the hint for fewer than four.
        setVisible("recipe_panel", _recipe != nullptr);
        setVisible("no_recipe", _chosen.size() == kCraftSlots && !_recipe);
        setVisible("pick_hint", _chosen.size() < kCraftSlots);
        // Every finished piece of gear takes one of the player's slots; with none left the forge would refuse.
        const bool room = Craft::getFreeCraftSlots() > 0;
        setVisible("no_room", _recipe != nullptr && !room);
        // The button and the coin notice are set before the early return, so that a state left by
        // the previous recipe does not stay on the page when there is no recipe now.
        setEnabled("craft_btn", _recipe != nullptr && room);
        setVisible("no_coins", false);
        if (!_recipe)
            return;
        setLocalizedText("recipe_name", _recipe->output());
        setMarkup("recipe_image", CraftingCraftVariant::createCraftItemRML(_recipe->getImage(), _recipe->id()));
        const Craft::ChanceMap chances = Craft::get_quality_chances(qualities);
        Markup rows;
        for (const auto& [quality, chance] : chances) {
            // Qualities that these materials cannot give are left out of the table.
            if (chance <= 0)
                continue;
            const CraftItemQuality* definition = CraftItemQuality::Get(quality);
            // The class table starts at index 0 for quality 1, so quality 3 reads entry 2. A
            // quality outside 1 to 6 gets no class, and one without a definition shows its number
            // as its name.
            rows +=
                markup("<div class='hbox spread'><span class='{}'>{}</span><span donttranslate='true'>{}</span></div>",
                       quality >= 1 && quality <= 6 ? ItemEquipmentUtil::qualities[quality - 1] : "",
                       definition ? definition->text("name"_k) : std::to_string(quality),
                       localizeBonusByUnit(chance, "percent"));
        }
        setMarkup("chances", rows);
        const std::optional<Craft::HighestChance> best = Craft::get_highest_craft_level_chance(qualities);
        // The cost is worked out for the best reachable quality, not for the likeliest one;
        // without any answer quality 1 is used.
        _best = best ? best->quality : 1;
        _cost = _recipe->getTotalCost(_best);
        setMarkup("cost", CraftUIHelper::CostMarkup(_cost));
        // The price is taken when the job starts: short of it, the forge would refuse.
        const bool affordable = std::ranges::all_of(_cost, [](const auto& price) {
            // A price in a currency that cannot be found counts as not affordable. A recipe with
            // an empty cost passes, since all_of is true for an empty range.
            const IDisplayable* currency = Currency::GetByUID(price.first);
            return currency && currency->getCount() >= price.second;
        });
        setVisible("no_coins", !affordable);
        // This replaces the earlier setting, which knew only about room. The recipe is known to
        // exist here, so room and money decide.
        setEnabled("craft_btn", room && affordable);
        // The time shown is the recipe's own craft_time after the hero bonuses, which are told
        // whether the recipe is a relic.
        const double seconds =
            CraftRecipe::applyHeroBonuses(_recipe->number("craft_time"_k), CraftRecipe::isRecipeRelic(_recipe));
        setText("craft_time", TimeFormatter::FormatTimerShort(seconds));
    }

    // Shows either the job or the crafting controls, never both. It runs each second, so the page
    // switches back by itself once isCrafting() turns false; without a city there is no job and
    // the crafting controls show.
    void refreshJob() {
        const Ref<City> city = City::current();
        const Ref<SyncedCrafting> job = city ? SyncedCrafting::Get(city->id()) : nullptr;
        const bool busy = job && job->isCrafting();
        setVisible("job_panel", busy);
        setVisible("craft_panel", !busy);
        if (!busy)
            return;
        // Once the player has called the job off, nothing more is offered on it until the server has ended it.
        CraftingCraftVariant::hideButtonsInCraft(document(), job->cancelled());
        setText("job_name", job->getName());
        // The end time is dereferenced, which relies on the return above for a job that is not
        // crafting. An end at 1000 with the server at 940 shows 60 seconds.
        setText("job_time", TimeFormatter::FormatTimerShort(*job->ends() - serverTime()));
    }

    void craft() {
        if (!_recipe)
            return;
        // The request carries a count for each material id, built by adding one per pick: picks
        // 12, 12, 15, 18 are sent as 12 twice, 15 once and 18 once.
        Value materials = Value::map();
        for (const int id : _chosen)
            materials.set(std::to_string(id), materials[Key(std::to_string(id))].number() + 1);
        // The picks are cleared in the callback and not on sending, so they stay in their slots
        // while the request is under way.
        waitRequest("craft_btn", {.controller = "craft",
                                  .action = "craft_item",
                                  .params = {{"materials", materials}},
                                  .callback = [this](const Value&) {
                                      _chosen.clear();
                                      refresh();
                                  }});
    }

    /// The speed-up items that apply to the job: the general ones and those of its kind of gear.
    void speedUp() const {
        // The job is looked up again at the click, because it may have ended since the page was
        // last drawn.
        const Ref<City> city = City::current();
        const Ref<SyncedCrafting> job = city ? SyncedCrafting::Get(city->id()) : nullptr;
        if (!job || !job->isCrafting())
            return;
        Value types = Value::list();
        types.push(FavorItem::kTypeSpeedUp);
        types.push(job->getAdditionalSpeedUpType());
        // The popup is given both item types, the city whose job is to be shortened, and the
        // seconds that remain as its filter data.
        loadStorePopup({{"title", "favorpopup_speedup_crafting"},
                        {"favor_type", types},
                        {"speedup_target", city->id()},
                        {"speedup_type", "Crafting"},
                        {"filter_data", *job->ends() - serverTime()}});
    }

    void cancel() {
        const Ref<City> city = City::current();
        const Ref<SyncedCrafting> job = city ? SyncedCrafting::Get(city->id()) : nullptr;
        if (!job)
            return;
        // Nothing happens until the player confirms. The handler holds its own reference to the
        // job, so it acts on the job that was running when the question was asked.
        CommonPopups::Confirm({.title = "crafting_cancel_title",
                               .content = "crafting_cancel_desc",
                               .ok_func = guard([this, job] {
                                   // The job is marked before the request goes out, so the next
                                   // refreshJob already hides its buttons and the player cannot
                                   // cancel twice.
                                   job->setCancelled();
                                   netRequest({.controller = "craft", .action = "cancel_craft"});
                               })});
    }

    /// The gear that the recipe makes, shown at the best quality that the chosen materials can give.
    void showRecipeInfo(int id) const {
        const CraftRecipe* recipe = CraftRecipe::Get(id);
        if (!recipe)
            return;
        Value contents = Value::map();
        // _best belongs to the recipe on show and keeps its old value when there is none, so it is
        // used only if the ids lead to the same definition; any other recipe opens at quality 1.
        contents.set(recipe->uid(), _recipe == recipe ? _best : 1);
        Craft::ItemDetailsPopup(contents);
    }

    // Definition ids in slot order, four at most. The same id appears once for every copy picked.
    std::vector<int> _chosen;
    // Points at a shared definition that the page does not own; null unless four materials are
    // chosen and they match a recipe.
    const CraftRecipe* _recipe = nullptr;
    // Has a meaning only while _recipe is set.
    int _best = 1;
    CountMap _cost;
};

/// Combines four craftables of one quality into one of the next, a tab for each kind: cores and pieces, gems,
/// materials and banners. The collectible page runs the same script over the collectible materials alone.
class CombinePage : public DocumentController {
protected:
    // The order here is the order of the tab buttons. The list must not be empty, because onLoad
    // falls back on its first entry.
    virtual std::vector<std::string_view> tabs() const {
        std::vector<std::string_view> order;
        if (CraftingCombineVariant::HasCoresAndPiecesTabs()) {
            order.push_back(CraftUtils::kCore);
            order.push_back(kPiece);
        }
        order.push_back(kGem);
        order.push_back(kMaterial);
        if (CraftingCombineTabDataVariant::canCraftBanners())
            order.push_back(Craft::kBanner);
        return order;
    }
    virtual bool hideGet(std::string_view tab) const { return CraftingCombineVariant::hideGet(tab); }
    virtual std::string_view titleKey() const { return "crafting_combine_title"; }

private:
    void onLoad() override {
        publish("getTopTitle", [this] { return localize(titleKey()); });
        closeOnClick("close");
        publish("combineClicked", [this](int id) { combine(id); });
        publish("itemClicked", [](const std::string& uid) {
            Value contents = Value::map();
            contents.set(uid, 1);
            Craft::ItemDetailsPopup(contents);
        });
        publish("tabClicked", [this](const std::string& tab) { select(tab); });
        publish("subtabClicked", [this](const std::string& filter) {
            _filter = filter;
            refresh();
        });
        onClick("get_btn", [this] { Craft::openChestStorePopup(_tab, {}); });
        onClick("combine_all_btn", [this] { combineAll(); });
        // tabs() is virtual, so the collectible page runs this same code with its own single tab.
        const std::vector<std::string_view> order = tabs();
        // The materials' tab first, unless the page is opened on another.
        const bool asked = param("tab"_k).isText() && std::ranges::count(order, param("tab"_k).view()) > 0;
        // A tab parameter that is missing, is not text or names a tab that this page lacks is
        // ignored. The collectible page has no materials tab and so opens on its first and only
        // one.
        _tab = asked ? param("tab"_k).text()
                     : std::string(std::ranges::count(order, kMaterial) > 0 ? kMaterial : order.front());
        Markup buttons;
        for (const std::string_view tab : order)
            buttons += markup("<div id='tab_{}' class='tab' onclick='{}'><h3 donttranslate='true'>{}</h3></div>", tab,
                              scriptHandler("tabClicked", tab), Craft::getNameFromKey(tab));
        // The ids are tab_ plus the tab's key; refresh() builds the same ids to mark the selected
        // tab, so the two must stay alike.
        setMarkup("tabs", buttons);
        // A bar with one button offers no choice, so it is hidden.
        setVisible("tabs", order.size() > 1);
        listenTo<EmpireCraftResource>([this] { refresh(); });
        refresh();
    }

    // The filter goes back to everything because filters belong to one tab. A gem filter carried
    // to the pieces would go on hiding records there, with no filter row to clear it.
    void select(const std::string& tab) {
        _tab = tab;
        _filter = std::string(Craft::kAllTab);
        refresh();
    }

    /// The filters of the tab: cores by gear type or set, gems by kind; the other tabs have none.
    std::vector<std::string> filters() const {
        // An empty result means that the tab has no filter row; refreshFilters hides the row on
        // it.
        std::vector<std::string> order;
        if (_tab == CraftUtils::kCore)
            order.assign(Craft::kCoreFilterOrder.begin(), Craft::kCoreFilterOrder.end());
        else if (_tab == kGem)
            order.assign(Craft::kGemFilterOrder.begin(), Craft::kGemFilterOrder.end());
        return order;
    }

    // Each tab reads the filter in its own way. For gems, the kGem filter keeps normal ones and
    // any other keeps special ones. Elsewhere the set filter keeps items that belong to some set,
    // and any other filter must equal the record's type.
    bool passesFilter(const StaticData& record) const {
        if (_filter == Craft::kAllTab)
            return true;
        if (_tab == kGem) {
            const int kind = record.integer("gem_type"_k);
            return _filter == kGem ? kind == CraftGem::GEMTYPE_NORMAL : kind == CraftGem::GEMTYPE_SPECIAL;
        }
        if (_filter == Craft::kSetTab)
            return CraftSet::getSetByItemUid(record.uid()) != nullptr;
        return record.text("type"_k) == _filter;
    }

    void refreshFilters() {
        const std::vector<std::string> order = filters();
        setVisible("subtabs", !order.empty());
        setVisible("subtab_title", !order.empty());
        if (order.empty())
            return;
        // The buttons must exist before the loop sets their classes. The loop composes the same
        // subtab_ ids as the pattern passed here.
        setMarkup("subtabs", Craft::constructSubtabRml(order, "subtab_{}", "subtabClicked"));
        for (const std::string& filter : order) {
            // The two classes are opposites and both are set each time, so the button that was on
            // before is switched off.
            setClass("subtab_" + filter, "smal_toggle_on", filter == _filter);
            setClass("subtab_" + filter, "smal_toggle_off", filter != _filter);
        }
        setLocalizedText("subtab_title", Craft::kFilterText(_filter));
    }

    /// The definitions of the current tab, sorted as their kind sorts.
    std::vector<const StaticData*> shownDefinitions() const {
        // A tab with no matching class gives an empty list, and the page then shows its empty
        // notice.
        const StaticClass* kind = Craft::getClassFromCategory(_tab);
        std::vector<const StaticData*> records = kind ? kind->GetAll() : std::vector<const StaticData*>();
        if (_tab == kMaterial || _tab == Craft::kCollectibleMaterial) {
            const bool collectible = _tab == Craft::kCollectibleMaterial;
            // The materials and the collectibles are told apart by a flag: each of the two tabs
            // drops the records whose flag differs from its own.
            std::erase_if(records, [collectible](const StaticData* record) {
                return CraftResource::isCollectible(record->as<CraftResource>()) != collectible;
            });
            Craft::sort_materials(records);
        } else if (_tab == kGem) {
            Craft::sort_gems(records);
        } else {
            Craft::sort_cores_or_pieces(records);
        }
        // Filtering after the sort is fine, as erase_if keeps the order of what remains.
        std::erase_if(records, [this](const StaticData* record) { return !passesFilter(*record); });
        return records;
    }

    void refresh() {
        for (const std::string_view tab : tabs())
            setClass("tab_" + std::string(tab), "selected", tab == _tab);
        setVisible("get_btn", !hideGet(_tab));
        refreshFilters();
        const CountMap owned = Craft::GetResources();
        Markup cells;
        int cell = 0;
        // The batches are rebuilt along with the rows, so combineAll acts on what the current tab
        // and filter show and not on hidden stacks.
        _batches.clear();
        for (const StaticData* record : shownDefinitions()) {
            // The owned counts are keyed by the id written as text. Definitions that the player
            // does not own are skipped.
            const auto found = owned.find(std::to_string(record->id()));
            const double count = found == owned.end() ? 0 : found->second;
            if (count <= 0)
                continue;
            // Counts the rows drawn, not the definitions: it numbers the row elements and, if
            // still 0 at the end, brings up the empty notice.
            ++cell;
            const int quality = record->integer("quality"_k);
            // Collectibles are counted under the ordinary material category. The result maps a
            // quality to an amount; nine of quality 2 give two of quality 3 at four for one.
            const std::map<int, double> made =
                Craft::getCombineCounts(_tab == Craft::kCollectibleMaterial ? kMaterial : _tab, record->id(),
                                        {{std::to_string(record->id()), count}}, quality);
            // Only the next quality up is read. If it has no entry or a zero amount, the row gets
            // no button and the stack stays out of _batches.
            const auto next = made.find(quality + 1);
            const bool canCombine = next != made.end() && next->second > 0;
            if (canCombine)
                _batches.emplace_back(record->id(), next->second);
            const std::string name =
                localize("item_name_level", {{"item_name", localize(record->text("name"_k))}, {"level", quality}});
            cells += markup(
                "<div id='combine_{}' class='row'><img class='icon' src='{}' onclick='{}'/>"
                "<div class='grow' onclick='{}'><div class='bold' donttranslate='true'>{}</div>"
                "<div class='small muted' donttranslate='true'>{}</div></div>{}</div>",
                cell, record->getImage(), scriptHandler("itemClicked", record->uid()),
                scriptHandler("itemClicked", record->uid()), name,
                localize("crafting_owned_count", {{"count", comma_format(count)}}),
                canCombine ? markup("<div id='combine_btn_{}' class='button primary' onclick='{}'>crafting_combine_btn"
                                    "</div>",
                                    record->uid(), scriptHandler("combineClicked", record->id()))
                           : Markup());
        }
        setMarkup("materials", cells);
        setVisible("no_materials", cell == 0);
        setVisible("combine_all_btn", !CraftVariant::ShouldHideCombineAll());
        setEnabled("combine_all_btn", !_batches.empty());
        setClass("combine_all_btn", "disabled", _batches.empty());
    }

    /// Every stack of the tab that holds four or more goes up one quality, as many times as it holds four.
    void combineAll() {
        // One request goes out per stack, and its count is the number of results and not of
        // materials used: a stack of nine sends 2.
        for (const auto& [id, count] : _batches)
            netRequest({.controller = "craft",
                        .action = "combine_resource",
                        .params = {{"item_id", id}, {"count", count}, {"category", _tab}}});
    }

    // A single step: count 1 asks for one craftable of the next quality, however large the stack
    // is.
    void combine(int id) {
        netRequest({.controller = "craft",
                    .action = "combine_resource",
                    .params = {{"item_id", id}, {"count", 1}, {"category", _tab}}});
    }

    // Holds one of the keys from tabs() and is sent as the category of the combine requests.
    std::string _tab;
    std::string _filter = std::string(Craft::kAllTab);
    /// The definitions that the tab can combine now, each with how many of the next quality it makes.
    std::vector<std::pair<int, double>> _batches;
};

/// The collectible materials, combined as the others are; they are never sold, so the page has no get button.
class CollectiblePage final : public CombinePage {
    // With one tab the inherited page hides its tab bar and opens on the collectibles.
    std::vector<std::string_view> tabs() const override { return {Craft::kCollectibleMaterial}; }
    bool hideGet(std::string_view tab) const override { return CraftingCollectibleVariant::hideGet(tab); }
    std::string_view titleKey() const override { return "crafting_collectible_title"; }
};

/// The player's gear, by group: the enchanters hall opens it for one kind of upgrade, and the crafting page for all.
class EquipmentPage final : public DocumentController {
    void onLoad() override {
        publish("getTopTitle", [] { return localize("crafting_equipment_title"); });
        closeOnClick("close");
        _group = param("group"_k).text();
        // May hold a function from the page that opened this one, as the enchanters hall passes to
        // keep only gear that can take a buff; anything else is ignored by items().
        _filter = param("filter"_k);
        setVisible("footer", !param("hide_footer"_k).truthy());
        listenTo<EmpireCraftItem>([this] { refresh(); });
        // Only the buff timers need the clock, so the grid itself is not rebuilt every second.
        every(1, [this] { refreshBuffs(); });
        refresh();
    }

    std::vector<Ref<EmpireCraftItem>> items() const {
        std::vector<Ref<EmpireCraftItem>> items = EmpireCraftItem::GetAllForGroup(_group);
        // Gear with a negative quality is left out, and so is gear that the filter function, if
        // there is one, answers with a false value.
        std::erase_if(items, [this](const Ref<EmpireCraftItem>& item) {
            return item->quality() < 0 || (_filter.isFunction() && !_filter(Value(item)).truthy());
        });
        Craft::sort_equipment(items);
        return items;
    }

    void refresh() {
        const Ref<rml::Element> grid = find("items");
        if (!grid)
            return;
        // The old cells and the old _denom go together: positions given out by _denom must match
        // the cells on the page, or a click would open the wrong item.
        grid->SetInnerRML(Markup());
        _denom = CraftItemDenom(guard([this](int position) { open(position); }));
        const std::vector<Ref<EmpireCraftItem>> shown = items();
        for (const Ref<EmpireCraftItem>& item : shown)
            _denom.GenerateCraftItemComponent(grid, item);
        setVisible("no_items", shown.empty());
        setLocalizedText("item_count", shown.size() == 1 ? "crafting_item_count_one" : "crafting_item_count",
                         {{"count", static_cast<double>(shown.size())}});
        // Fills in the timers at once; otherwise the new cells would wait for the next tick.
        refreshBuffs();
    }

    void refreshBuffs() {
        const Ref<rml::Element> grid = find("items");
        // Positions start at 1 and double as the ids of the cells, so position 3 pairs the element
        // with id 3 and the third item. A missing grid ends the loop before it begins.
        for (int position = 1; grid && position <= static_cast<int>(_denom.size()); ++position)
            CraftItemDenom::SetBuffTimer(grid->GetElementById(std::to_string(position)), _denom.itemAt(position).get());
    }

    void open(int position) {
        const Ref<EmpireCraftItem> item = _denom.itemAt(position);
        if (!item)
            return;
        // The item's slot_id is passed on and not its position, which can change with the next
        // refresh.
        pushDocument("gear_details.rml", {{"slot_id", item->slot_id()}, {"group", _group}});
    }

    std::string _group;
    Value _filter;
    // Remembers which item stands at which position of the grid.
    CraftItemDenom _denom;
};

} // namespace

// Some callers push crafting_combine.rml and crafting_equipment.rml as literal names, so a renamed
// constant has to be changed there as well.
void Register() {
    Documents::Register<CraftPage>(kCraftPage);
    Documents::Register<CombinePage>(kCombinePage);
    Documents::Register<CollectiblePage>(kCollectiblePage);
    Documents::Register<EquipmentPage>(kEquipmentPage);
}

} // namespace veldrane::CraftingPages
