/*
 * Drives two crafting screens, one that forges gear from a core and pieces and one that shows the
 * shelf of potions and brews more. Both keep the player's picks in member fields, rebuild whole
 * blocks of markup from those picks and current game data, and route taps back through handlers
 * published by name. A tap changes the picks and redraws; the forge, brew and drink buttons send a
 * request through waitRequest instead. Data listeners call the same redraw methods, so stock,
 * price and room are worked out afresh on each redraw. Register has to run before the pages can be
 * opened by name.
 */
#include "game/crafting/screens/ForgePages.h"

#include "base/Numbers.h"
#include "framework/core/format/TimeFormatter.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/documents/Documents.h"
#include "framework/ui/documents/scripts/InlineHandlers.h"
#include "game/city/CityResource.h"
#include "game/city/Empire.h"
#include "game/city/buffs/CityActivePotion.h"
#include "game/crafting/Craft.h"
#include "game/crafting/CraftDefinitions.h"
#include "game/crafting/CraftSet.h"
#include "game/crafting/CraftUtils.h"
#include "game/crafting/CraftVial.h"
#include "game/crafting/EmpireCraftItem.h"
#include "game/crafting/EmpireCraftResource.h"
#include "game/crafting/screens/CraftUIHelper.h"
#include "game/items/currency/Currency.h"
#include "platform/app/ServerTime.h"

#include <algorithm>
#include <set>

namespace veldrane::ForgePages {

namespace {

constexpr int kPieceSlots = EmpireCraftItem::kPieceSlots;

// Stock is keyed by the id written as text, so id 12 is looked up as "12". An id with no entry
// counts as 0, which lets callers compare without checking for presence first.
double stockOf(const CountMap& stock, int id) {
    const auto found = stock.find(std::to_string(id));
    return found == stock.end() ? 0 : found->second;
}

/// The sets that a piece is kept out of: the keys of its exclusion map, each flagged true (a flag of false leaves its
/// set out), as the kingdom reads them when it takes the pieces.
std::set<std::string, std::less<>> excludedSetsOf(const StaticData& definition) {
    std::set<std::string, std::less<>> sets;
    for (const auto& [set, flag] : definition.field("exclude_sets"_k).fields()) {
        if (flag.truthy())
            sets.insert(std::string(set));
    }
    return sets;
}

// Cores and pieces both pass through here, so the overview generator gets the same shape for the
// main item and for its ingredients.
CraftUIHelper::OverviewPart partOf(const StaticData& definition) {
    return {.uid = definition.uid(),
            .quality = definition.integer("quality"_k),
            .benefits_min = definition.counts("benefits_min"_k),
            .benefits_max = definition.counts("benefits_max"_k),
            .exclude_sets = excludedSetsOf(definition)};
}

/// Forges core gear: the player puts one core and up to six pieces in, sees the range of each stat with the core's
/// hidden recipe, the cost and the time, and starts the job.
class CoreForgePage final : public DocumentController {
    // The published names must match the strings given to scriptHandler in cells and
    // refreshPlaced, since the generated onclick attributes reach these methods through them. The
    // closing refresh draws the page for the first time, with no core chosen.
    void onLoad() override {
        publish("getTopTitle", [] { return localize("crafting_forge_title"); });
        closeOnClick("close");
        publish("coreTapped", [this](int id) { chooseCore(id); });
        publish("pieceTapped", [this](int id) { addPiece(id); });
        publish("placedTapped", [this](int index) { removePiece(index); });
        onClick("forge_btn", [this] { forge(); });
        // A resource change can alter which cells exist and their counts, so it needs the full
        // refresh. The listeners below affect only room and price, and redraw just the overview.
        listenTo<EmpireCraftResource>([this] { refresh(); });
        // The forged gear needs a free gear slot: gear made or disenchanted, and bags of slots, change that.
        listenTo<EmpireCraftItem>([this] { refreshOverview(); });
        listenTo<Empire>([this] { refreshOverview(); });
        listenTo<CityResource>([this] { refreshOverview(); });
        refresh();
    }

    // Pieces may be placed before any core is chosen, when nothing is excluded yet. Changing the
    // core therefore has to drop the placed pieces that the new core's set keeps out; the rest
    // stay in their order.
    void chooseCore(int id) {
        _core = CraftCore::Get(id);
        std::erase_if(_pieces, [this](const CraftPiece* piece) { return excluded(*piece); });
        refresh();
    }

    // The limits are tested here as well as shown in the cell, because a greyed cell still carries
    // its onclick. The same piece can be placed several times, as long as left finds another one
    // in stock.
    void addPiece(int id) {
        const CraftPiece* piece = CraftPiece::Get(id);
        if (!piece || _pieces.size() >= kPieceSlots || left(id) <= 0 || excluded(*piece))
            return;
        _pieces.push_back(piece);
        refresh();
    }

    // The index is the slot number from refreshPlaced, counted from 1, so slot 1 erases the
    // element at offset 0. A tap on an empty slot, such as slot 5 with three pieces placed, is
    // ignored. Pieces after the removed one move up a slot.
    void removePiece(int index) {
        if (index < 1 || static_cast<std::size_t>(index) > _pieces.size())
            return;
        _pieces.erase(_pieces.begin() + index - 1);
        refresh();
    }

    // Placing a piece takes nothing from the stock, so the placed copies are subtracted here: with
    // 3 in stock and 2 placed, 1 is left.
    double left(int pieceId) const {
        const auto placed =
            std::ranges::count_if(_pieces, [&](const CraftPiece* piece) { return piece->id() == pieceId; });
        return stockOf(Craft::GetResources(), pieceId) - static_cast<double>(placed);
    }

    /// A piece never goes into a core of a set that it is excluded from.
    bool excluded(const CraftPiece& piece) const {
        // With no core there is no set to be kept out of, and a core that belongs to no set
        // excludes nothing either.
        if (!_core)
            return false;
        const auto set = CraftSet::getSetByItemUid(_core->uid());
        return set && excludedSetsOf(piece).contains(set->set_uid);
    }

    /// The first hidden recipe of the core whose piece types the placed pieces all bring, as the forge takes it.
    const CraftCoreHiddenRecipe* hiddenRecipe() const {
        if (!_core)
            return nullptr;
        // The order of GetAll decides when several recipes fit, as the first covered one is
        // returned. Extra pieces do not spoil a match: a recipe asking for types A and B is
        // covered by pieces of types A, B and C.
        for (const CraftCoreHiddenRecipe* recipe : CraftCoreHiddenRecipe::GetAll()) {
            if (recipe->core_uid() != _core->uid())
                continue;
            const std::vector<std::string> types = recipe->pieceTypes();
            const bool covered = std::ranges::all_of(types, [this](const std::string& type) {
                return std::ranges::any_of(_pieces, [&](const CraftPiece* piece) { return piece->type() == type; });
            });
            if (covered)
                return recipe;
        }
        return nullptr;
    }

    // Redraws everything that depends on the stock or on the picks. The core is checked first
    // because the cells, the exclusions and the overview all read it.
    void refresh() {
        const CountMap stock = Craft::GetResources();
        // Once the last copy of the chosen core is gone, the choice is cleared, which also hides
        // the overview panel and disables the forge button.
        if (_core && stockOf(stock, _core->id()) <= 0)
            _core = nullptr;
        std::vector<const StaticData*> cores;
        std::vector<const StaticData*> pieces;
        for (const CraftCore* core : CraftCore::GetAll()) {
            if (stockOf(stock, core->id()) > 0)
                cores.push_back(core);
        }
        for (const CraftPiece* piece : CraftPiece::GetAll()) {
            if (stockOf(stock, piece->id()) > 0)
                pieces.push_back(piece);
        }
        Craft::sort_cores_or_pieces(cores);
        Craft::sort_cores_or_pieces(pieces);
        setMarkup("cores", cells(cores, "core", "coreTapped", stock));
        setMarkup("pieces", cells(pieces, "piece", "pieceTapped", stock));
        setVisible("no_cores", cores.empty());
        refreshPlaced();
        refreshOverview();
    }

    // Serves both lists, with kind choosing the id prefix and the counting rule. Pieces show what
    // is left after placing, so the number falls with each tap, while cores show their full stock.
    Markup cells(const std::vector<const StaticData*>& records, std::string_view kind, std::string_view handler,
                 const CountMap& stock) const {
        Markup result;
        for (const StaticData* record : records) {
            // Records are compared by address, so this works only while the list and _core both
            // point to the same shared definitions. No cell is marked when _core is null.
            const bool chosen = record == _core;
            const bool isPiece = kind == "piece";
            const double count = isPiece ? left(record->id()) : stockOf(stock, record->id());
            // The test of isPiece comes before the cast, so a core record is never treated as a
            // CraftPiece.
            const bool usable = count > 0 && (!isPiece || !excluded(*record->as<CraftPiece>()));
            result +=
                markup("<div id='{}_{}' class='unit_frame{}{}' onclick='{}'><div class='item_thumbnail'>"
                       "<img class='thumb_bg' src='{}'/><img class='thumb_img' src='{}'/>"
                       "<div class='thumb_frame'/><div class='thumb_lvl' donttranslate='true'>{}</div>"
                       "<div class='thumb_count' donttranslate='true'>{}</div>"
                       "<div class='thumb_name' donttranslate='true'>{}</div></div></div>",
                       kind, record->id(), chosen ? " selected" : "", usable ? "" : " disabled_item",
                       scriptHandler(handler, record->id()), CraftUtils::qualityBackgroundForResource(record),
                       record->text("image"_k), localize("crafting_m_lvl", {{"level", record->integer("quality"_k)}}),
                       comma_format(count), localize(record->text("name"_k)));
        }
        return result;
    }

    // Draws a slot for each position up to kPieceSlots, filled or not, so the row keeps its
    // length. Slot numbers start at 1, which is what removePiece expects, and slot n shows
    // _pieces[n - 1].
    void refreshPlaced() {
        Markup slots;
        for (int index = 1; index <= kPieceSlots; ++index) {
            const CraftPiece* piece = static_cast<std::size_t>(index) <= _pieces.size() ? _pieces[index - 1] : nullptr;
            slots += markup("<div id='placed_{}' class='craft-slot' onclick='{}'><img class='slot_bg' src='{}'/>"
                            "<img class='slot_img' src='{}'/><div class='slot_frame'/>"
                            "<div class='slot_name' donttranslate='true'>{}</div></div>",
                            index, scriptHandler("placedTapped", index),
                            piece ? CraftUtils::qualityBackgroundForResource(piece) : std::string(),
                            piece ? piece->getImage() : "empty_slot.png",
                            piece ? localize(piece->text("name"_k)) : std::string());
        }
        setMarkup("placed", slots);
    }

    /// The stat ranges of the gear, its cost and its time.
    void refreshOverview() {
        // At least one piece is needed besides the core. These first settings also cover the case
        // without a core, where the method returns early: the button is then disabled and the coin
        // warning cleared, instead of keeping the state of the previous choice.
        const bool ready = _core && !_pieces.empty();
        const bool room = Craft::getFreeCraftSlots() > 0;
        setVisible("overview_panel", _core != nullptr);
        setVisible("no_room", _core && !room);
        setEnabled("forge_btn", ready && room);
        setVisible("no_coins", false);
        if (!_core)
            return;
        setText("core_name", localize(_core->text("output_name"_k)));
        setImage("core_image", _core->text("output_image"_k));
        CraftUIHelper::OverviewItems items{.main = partOf(*_core)};
        CountMap costs;
        double seconds = 0;
        for (const CraftPiece* piece : _pieces) {
            items.ingredients.push_back(partOf(*piece));
            // Costs are summed per currency over the pieces, and a piece placed twice is charged
            // twice. Times add up as well: pieces of 600 and 900 with a hidden recipe of 300 give
            // 1800 before the hero bonuses.
            Counts::accumulate(costs, piece->counts("crafting_rss_costs"_k));
            seconds += piece->number("crafting_time"_k);
        }
        // The matching recipe feeds the cost, the time, the stat overview and the lifetime below,
        // so it is looked up once and shared. It stays null when the placed pieces cover none.
        const CraftCoreHiddenRecipe* hidden = hiddenRecipe();
        if (hidden) {
            Counts::accumulate(costs, hidden->counts("crafting_rss_costs"_k));
            seconds += hidden->number("crafting_time"_k);
        }
        // The two ends of a stat range are boosted by different functions, luck for the minimum
        // and the booster for the maximum, so they must not be swapped.
        const CraftUIHelper::BoostFunctions boost{.minRange = EmpireCraftItem::applyCoreCraftingLuck,
                                                  .maxRange = EmpireCraftItem::applyCoreCraftingBooster};
        setMarkup("overview", CraftUIHelper::GenerateOverviewContainer(items, std::nullopt, boost,
                                                                       EmpireCraftItem::applyCoreRefinement, hidden));
        // The total is worked out from the complete sum, so this has to follow both the pieces and
        // the hidden recipe.
        const CountMap price = CraftCore::getTotalCost(costs);
        setMarkup("cost", CraftUIHelper::CostMarkup(price));
        // The price is taken when the forging starts: short of it, the forge would refuse.
        const bool affordable = std::ranges::all_of(price, [](const auto& entry) {
            // A currency that cannot be found counts as unaffordable. An empty price is
            // affordable, since there is no entry to fail.
            const IDisplayable* currency = Currency::GetByUID(entry.first);
            return currency && currency->getCount() >= entry.second;
        });
        setVisible("no_coins", ready && !affordable);
        // Narrows the earlier setting of the button now that the price is known.
        setEnabled("forge_btn", ready && room && affordable);
        setText("forge_time", TimeFormatter::FormatTimerShort(CraftCore::applyHeroBonuses(seconds)));
        // Core gear breaks after a while: a hidden recipe that names a lifetime of its own gives that one.
        const double own = hidden ? hidden->number("output_duration"_k) : 0;
        // A recipe's own lifetime is lengthened by the relic boost here: 1000 with a boost of 0.2
        // gives 1200. Without one, the core's resolved duration is used as it comes. A result of 0
        // hides the row.
        const double lasts = own > 0 ? own * (1 + CraftUtils::getRelicDurationBoost()) : _core->getResolvedDuration();
        setVisible("lasts_row", lasts > 0);
        setText("forge_lasts", lasts > 0 ? TimeFormatter::FormatTimerShort(lasts) : std::string());
    }

    // Sends the piece ids in slot order, repeating an id for each copy placed. The page closes
    // from the request's callback, so the picks are still there until the answer arrives.
    void forge() {
        if (!_core || _pieces.empty())
            return;
        Value pieces = Value::list();
        for (const CraftPiece* piece : _pieces)
            pieces.push(piece->id());
        waitRequest("forge_btn", {.controller = "craft",
                                  .action = "craft_core",
                                  .params = {{"core_id", _core->id()}, {"pieces", pieces}},
                                  .callback = [this](const Value&) { close(); }});
    }

    // Points to a shared definition that the page does not own; null means no core is chosen.
    const CraftCore* _core = nullptr;
    // Placed pieces in slot order, without gaps and with repeats allowed. addPiece keeps the size
    // within kPieceSlots.
    std::vector<const CraftPiece*> _pieces;
};

/// The player's potions, and the vials that brew more with the ingredient slots the player has.
class PotionsPage final : public DocumentController {
    // The vials are drawn without waiting for the shelf, and the load callback draws them again
    // once the number of potions is known.
    void onLoad() override {
        publish("getTopTitle", [] { return localize("crafting_potions_title"); });
        closeOnClick("close");
        publish("brewTapped", [this](int vialId) { brew(vialId); });
        publish("ingredientTapped", [this](int id) { toggleIngredient(id); });
        publish("drinkTapped", [this](int slot) { drink(slot); });
        listenTo<CityResource>([this] { refreshVials(); });
        listenTo<CityActivePotion>([this] { refreshPotions(); });
        onClick("potions_retry_btn", [this] { load(); });
        // The running potion counts down, and the shelf offers its potions again once it has worn off.
        every(1, [this] { refreshActive(); });
        load();
        refreshVials();
    }

    /// The shelf comes from the kingdom each time the page opens; when it cannot be read, the page says so and asks
    /// again on a tap.
    void load() {
        setVisible("potions_unread", false);
        EmpireCraftPotion::GetAll(guard([this](const Value& list) {
                                      _potions.clear();
                                      for (const Value& entry : list.items())
                                          _potions.push_back(CraftPotion::FromValue(entry));
                                      EmpireCraftPotion::Sort(_potions);
                                      // Must be set before refreshVials runs, because shelfFull
                                      // reports false until a shelf has been read.
                                      _loaded = true;
                                      refreshPotions();
                                      refreshVials();
                                  }),
                                  guard([this](const Value&) {
                                      // A failed reload after an earlier success keeps the rows
                                      // already shown, so the message appears only if no shelf has
                                      // been read yet.
                                      if (!_loaded)
                                          setVisible("potions_unread", true);
                                  }));
    }

    /// The potion categories of a shelf row, each with its filter icon and name.
    static Markup categoriesOf(const CraftPotion& potion) {
        Markup tags;
        for (const std::string& category : EmpireCraftPotion::GetCategories(potion)) {
            const std::string_view icon = Craft::kFilterIcons(category);
            tags += markup("<span class='badge'>{}<span>{}</span></span>",
                           icon.empty() ? Markup() : markup("<img class='icon tiny' src='{}'/>", icon),
                           Craft::kFilterText(category));
        }
        return tags;
    }

    // Rebuilds the shelf and takes a new snapshot of the running potion. Row numbers start at 1
    // and follow the order of _potions, and drink relies on that numbering to find its button.
    void refreshPotions() {
        Markup rows;
        int row = 0;
        // Taken before the rows are built, since it decides whether their drink buttons are
        // disabled. refreshActive later compares against it to notice a change.
        _active = CityActivePotion::GetActivePotion();
        for (const CraftPotion& potion : _potions) {
            ++row;
            const std::string background = EmpireCraftPotion::GetBackground(potion);
            rows += markup("<div id='potion_{}' class='row'>{}<img class='icon' src='{}'/><div class='grow'>"
                           "<div id='potion_name_{}' class='bold' donttranslate='true'>{}</div>"
                           "<div class='small muted' donttranslate='true'>{}</div>"
                           "<div id='potion_categories_{}' class='small'>{}</div></div>"
                           "<div id='potion_time_{}' class='gold' donttranslate='true'>{}</div>"
                           "<div id='drink_{}' class='button{}' onclick='{}'>crafting_drink_btn</div></div>",
                           row, background.empty() ? Markup() : markup("<img class='icon bg' src='{}'/>", background),
                           EmpireCraftPotion::GetImage(potion), row, EmpireCraftPotion::getName(potion),
                           localize(EmpireCraftPotion::GetDescription(potion)), row, categoriesOf(potion), row,
                           TimeFormatter::FormatTimerShort(EmpireCraftPotion::GetDuration(potion)), row,
                           _active ? " disabled" : "", scriptHandler("drinkTapped", potion.slot_id.value_or(0)));
        }
        setMarkup("potions", rows);
        refreshActive();
        setVisible("no_potions", _potions.empty());
        setLocalizedText(
            "potion_count", "crafting_potion_count",
            {{"count", static_cast<double>(_potions.size())}, {"limit", EmpireCraftPotion::GetMaxNumPotionSlots()}});
    }

    /// The potion that the city has drunk, while it lasts.
    void refreshActive() {
        const Ref<CityActivePotion> active = CityActivePotion::GetActivePotion();
        // The rows need rebuilding only when a potion starts or ends, not on each tick.
        // refreshPotions updates _active and then calls back here, where the two now agree, so the
        // mutual call stops after one round.
        if (bool(active) != bool(_active))
            return refreshPotions();
        setVisible("active_potion", bool(active));
        if (!active)
            return;
        setText("active_potion_name", active->getName());
        // Clamped at zero so that a potion already past its end does not show a negative time.
        setText("active_potion_time", TimeFormatter::FormatTimerShort(std::max(0.0, active->ends() - serverTime())));
    }

    /// One potion at a time works on the city: the shelf holds the others back while one does.
    void drink(int slot) {
        if (!_loaded || CityActivePotion::GetActivePotion())
            return;
        // The slot id identifies the potion to the server, while the button id uses the row's
        // position. If the potion with slot 7 is third on the shelf, the request carries 7 and the
        // button is drink_3. A slot no longer on the shelf does nothing.
        const auto row = std::ranges::find(_potions, std::optional<int>(slot), &CraftPotion::slot_id);
        if (row == _potions.end())
            return;
        const std::string id = "drink_" + std::to_string(row - _potions.begin() + 1);
        // The shelf is read again after drinking instead of being edited locally, so the list
        // follows the kingdom's answer.
        waitRequest(id, {.controller = "craftpotion",
                         .action = "drink_potion",
                         .params = {{"slot_id", slot}},
                         .callback = [this](const Value&) { load(); }});
    }

    // An erase count of 0 means the ingredient was not chosen, so it is added at the end. The list
    // keeps the order of the taps, which chosenFor uses to decide who gets a slot.
    void toggleIngredient(int id) {
        if (std::erase(_ingredients, id) == 0)
            _ingredients.push_back(id);
        refreshVials();
    }

    // Gives the vial the earliest picks that fit its slots: with picks 5, 3, 9 and two slots, it
    // gets 5 and 3. Later picks stay in _ingredients and move up when an earlier one is untapped.
    // Ids without a definition take no slot.
    std::vector<const CraftIngredient*> chosenFor(const CraftVial& vial) const {
        std::vector<const CraftIngredient*> chosen;
        for (const int id : _ingredients) {
            const CraftIngredient* ingredient = CraftIngredient::Get(id);
            if (ingredient && static_cast<int>(chosen.size()) < vial.getOwnedIngredientSlots())
                chosen.push_back(ingredient);
        }
        return chosen;
    }

    // Each vial is priced with the ingredients it would really use, so changing a pick can alter
    // every row's price, name and button. That is why a toggle redraws the whole list.
    void refreshVials() {
        Markup ingredients;
        for (const CraftIngredient* ingredient : CraftIngredient::GetAll()) {
            const bool on = std::ranges::count(_ingredients, ingredient->id()) > 0;
            ingredients +=
                markup("<div id='ingredient_{}' class='tab{}' onclick='{}'><img class='icon tiny' src='{}'/>"
                       "<span donttranslate='true'>{}</span></div>",
                       ingredient->id(), on ? " selected" : "", scriptHandler("ingredientTapped", ingredient->id()),
                       ingredient->getImage(), localize(ingredient->text("name"_k)));
        }
        setMarkup("ingredients", ingredients);
        setLocalizedText("ingredient_slots", "crafting_ingredient_slots",
                         {{"count", CraftIngredient::GetOwnedIngredientSlots()}});
        Markup rows;
        bool shortOfCoins = false;
        for (const CraftVial* vial : CraftVial::GetAll()) {
            const std::vector<const CraftIngredient*> chosen = chosenFor(*vial);
            std::vector<Fields> levels;
            for (const CraftIngredient* ingredient : chosen)
                levels.push_back(*ingredient);
            const CountMap price = CraftVial::GetCraftCosts(vial, levels);
            const bool affordable = std::ranges::all_of(price, [](const auto& entry) {
                const IDisplayable* currency = Currency::GetByUID(entry.first);
                return currency && currency->getCount() >= entry.second;
            });
            // One vial out of reach is enough to raise the coin warning, even if others can be
            // paid for. A full shelf hides the warning below, as its own notice takes over.
            shortOfCoins = shortOfCoins || !affordable;
            rows += markup("<div id='vial_{}' class='row'><img class='icon' src='{}'/><div class='grow'>"
                           "<div id='vial_name_{}' class='bold' donttranslate='true'>{}</div>"
                           "<div class='small muted' donttranslate='true'>{}</div></div>"
                           "<div id='vial_cost_{}' class='hbox'>{}</div>"
                           "<div id='brew_{}' class='button primary{}' onclick='{}'>crafting_brew_btn</div></div>",
                           vial->id(), vial->getImage(), vial->id(),
                           vial->getPotionName(chosen.empty() ? nullptr : chosen.front()),
                           TimeFormatter::FormatTimerShort(vial->getOutputDuration()), vial->id(),
                           CraftUIHelper::CostMarkup(price), vial->id(), shelfFull() || !affordable ? " disabled" : "",
                           scriptHandler("brewTapped", vial->id()));
        }
        setMarkup("vials", rows);
        setVisible("shelf_full", shelfFull());
        setVisible("no_coins", shortOfCoins && !shelfFull());
    }

    /// Every potion slot holds a potion: the server would brew no more.
    bool shelfFull() const {
        // Until the shelf has been read its size is unknown, so it does not count as full and the
        // vials stay available.
        return _loaded && static_cast<int>(_potions.size()) >= EmpireCraftPotion::GetMaxNumPotionSlots();
    }

    // Repeats the checks behind the greyed button, whose onclick stays in the markup, and prices
    // the brew again because stock and picks may have changed since it was drawn. The first
    // currency that falls short ends the attempt with nothing sent.
    void brew(int vialId) {
        const CraftVial* vial = CraftVial::Get(vialId);
        if (!vial || shelfFull())
            return;
        std::vector<Fields> levels;
        for (const CraftIngredient* ingredient : chosenFor(*vial))
            levels.push_back(*ingredient);
        for (const auto& [uid, amount] : CraftVial::GetCraftCosts(vial, levels)) {
            const IDisplayable* currency = Currency::GetByUID(uid);
            if (!currency || currency->getCount() < amount)
                return;
        }
        // Uses chosenFor again, so the ids sent are the same ingredients that were just priced,
        // not every pick on the page.
        Value ingredients = Value::list();
        for (const CraftIngredient* ingredient : chosenFor(*vial))
            ingredients.push(ingredient->id());
        // Reloading the shelf afterwards brings in the new potion and updates whether there is
        // room for another.
        waitRequest("brew_" + std::to_string(vialId), {.controller = "craftpotion",
                                                       .action = "craft_potion",
                                                       .params = {{"vial_id", vialId}, {"ingredients", ingredients}},
                                                       .callback = [this](const Value&) { load(); }});
    }

    std::vector<CraftPotion> _potions;
    // The running potion as of the last refreshPotions, null if there was none. It serves for
    // comparison; the countdown reads the current one.
    Ref<CityActivePotion> _active;
    // Turns true with the first shelf read and stays so, even if a later read fails.
    bool _loaded = false;
    // Ids of the tapped ingredients in tap order, without duplicates. There may be more of them
    // than a vial has slots.
    std::vector<int> _ingredients;
};

} // namespace

// Ties each page name to its class; the classes are local to this source, so this is how other
// code reaches them.
void Register() {
    Documents::Register<CoreForgePage>(kCoreForgePage);
    Documents::Register<PotionsPage>(kPotionsPage);
}

} // namespace veldrane::ForgePages
