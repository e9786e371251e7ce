/*
 * Keeps one shared DeployState behind free functions that fill, order and lay out the march
 * preview strip and bind the tab bar. OnLoad stores the document, the callbacks and the binder;
 * Initialize then creates the scroll view, and the Add and Remove functions do nothing until it
 * exists. They edit the view by cell index, counted from 1, and the view calls back into
 * PositionElement and UpdateScrolling, which keep `places` in step with the cells. Finalize drops
 * the view and the troop record, while the march options and the measured widths stay.
 */
#include "game/military/marches/formation/MarchDeploy.h"

#include "base/Runtime.h"
#include "base/Sort.h"
#include "framework/data/SheetConstants.h"
#include "framework/data/Watcher.h"
#include "framework/ui/documents/binding/RMLBinding.h"
#include "framework/ui/lists/ListItem.h"
#include "framework/ui/lists/ScrollView.h"
#include "game/city/monsters/CityMonsterToggle.h"
#include "game/city/monsters/MonsterToggle.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/HeroDisplayUtil.h"
#include "game/military/heroes/beasts/SyncedBeastUnit.h"
#include "game/military/troops/Unit.h"
#include "game/world/WorldMapTileData.h"
#include "game/world/controllers/WorldController.h"
#include "platform/rml/Document.h"
#include <fmt/core.h>

#include <map>

namespace veldrane::MarchDeploy {

namespace {

constexpr std::string_view kHeroCell = "hero";
constexpr std::string_view kTroopCell = "troop";
constexpr std::string_view kEmptyCell = "empty";

struct DeployState {
    // The defaults agree with recomputeLoot: protection 0 and no city target give a hidden loot
    // option.
    Ref<Watcher> marchState = make<Watcher>(Value{{"target_is_city", false},
                                                  {"advanced_protection", 0},
                                                  {"hide_loot_opt", true},
                                                  {"disabled_unselected_monsters", false}});
    Ref<ScrollView> scrollView;
    double heroWidth = 0;
    double troopWidth = 0;
    // Nothing here sets this back to false, so the widths are measured once and serve later strips
    // too.
    bool isInitWidth = false;
    // Present from Initialize to Finalize. True marks a unit put on the strip, false one taken off
    // again.
    std::optional<std::map<int, bool>> troops;
    // Weak, so that this long-lived state does not keep a closed document alive; it has to be
    // locked and tested at each use.
    Weak<rml::Document> document;
    std::unique_ptr<RMLBinding> binder;
    HeroUsage heroUsage;
    AllocationLookup allocations;
    std::vector<std::string> tabs;
    // Entry i belongs to the cell with index i + 1, since the view counts its cells from 1.
    std::vector<CellPlace> places;
};

DeployState& state() {
    return Runtime::get<DeployState>();
}

bool heroColumnUsed() {
    return state().heroUsage && state().heroUsage();
}

// The option is derived from two others, so this must run after either changes: OnLoad calls it
// after setting `advanced_protection`, Initialize after `target_is_city`. With protection 1 the
// option shows for a city and hides for another tile; with protection 0 it hides for both.
void recomputeLoot() {
    Watcher& options = *state().marchState;
    options.set("hide_loot_opt",
                !(options.get("advanced_protection"_k).number() > 0 && options.get("target_is_city"_k).truthy()));
}

Ref<rml::Element> element(std::string_view id) {
    const Ref<rml::Document> document = state().document.lock();
    return document ? document->GetElementById(id) : nullptr;
}

void setShown(std::string_view id, bool shown) {
    if (const Ref<rml::Element> found = element(id))
        found->SetClass("hide", !shown);
}

std::string templateOf(int index) {
    return ListItem::templateId(state().scrollView->item(index)).value_or("");
}

Value cellData(int index) {
    return ListItem::data(state().scrollView->item(index));
}

// Goes by the template, because the data that AddHero gives the cell has no `type_key`.
std::optional<int> GetHeroIndex() {
    ScrollView& view = *state().scrollView;
    for (int index = 1; index <= view.count(); ++index) {
        if (templateOf(index) == kHeroCell)
            return index;
    }
    return std::nullopt;
}

std::optional<int> GetMonsterIndex(const std::string& key) {
    ScrollView& view = *state().scrollView;
    for (int index = 1; index <= view.count(); ++index) {
        const Value data = cellData(index);
        if (data["type_key"_k] == "monster" && data["id"_k] == key)
            return index;
    }
    return std::nullopt;
}

std::optional<int> troopIndex(int unitId) {
    ScrollView& view = *state().scrollView;
    for (int index = 1; index <= view.count(); ++index) {
        const Value data = cellData(index);
        if (data["type_key"_k] == kTroopCell && data["id"_k].integer() == unitId)
            return index;
    }
    return std::nullopt;
}

// Monsters share the troop template, so `type_key` has to tell them from units before Unit::Get
// sees the id; a monster's id is a text key, not a unit number.
std::optional<int> GetLastIndexOfBeast() {
    ScrollView& view = *state().scrollView;
    std::optional<int> last;
    for (int index = 1; index <= view.count(); ++index) {
        const Value data = cellData(index);
        const Unit* unit = data["type_key"_k] == kTroopCell ? Unit::Get(data["id"_k].integer()) : nullptr;
        if (unit && unit->isBeast())
            last = index;
    }
    return last;
}

// AddEmptyCellIfNeeded adds the placeholder only to a strip without cells, so there is one at most
// and the search may stop there, before the removal shifts the indexes under the loop.
void RemoveEmptyCell() {
    ScrollView& view = *state().scrollView;
    for (int index = 1; index <= view.count(); ++index) {
        if (templateOf(index) == kEmptyCell) {
            view.remove(index);
            return;
        }
    }
}

void AddEmptyCellIfNeeded() {
    if (state().scrollView->count() == 0)
        state().scrollView->append(ListItem::Of(std::string(kEmptyCell)));
}

// Keeps the order hero, beasts, everything else. In a strip of hero, beast, troop a new beast goes
// to index 3, after the last beast; without a beast it would go to 2, and without a hero as well
// to 1. A second hero is ignored rather than replacing the first.
void InsertUnit(std::string_view templateId, const Value& data) {
    ScrollView& view = *state().scrollView;
    const std::optional<int> hero = GetHeroIndex();
    if (templateId == kHeroCell) {
        if (!hero)
            view.insert(1, ListItem::Of(std::string(templateId), data));
        return;
    }
    const Unit* unit = data["type_key"_k] == kTroopCell ? Unit::Get(data["id"_k].integer()) : nullptr;
    if (unit && unit->isBeast()) {
        const std::optional<int> lastBeast = GetLastIndexOfBeast();
        view.insert(lastBeast ? *lastBeast + 1 : hero ? *hero + 1 : 1, ListItem::Of(std::string(templateId), data));
        return;
    }
    view.append(ListItem::Of(std::string(templateId), data));
}

/// The first layout measures the cells; later ones may run while the document's layout is locked. The widths come
/// from a hero cell, also for a player who has no hero yet: any other cell would give the strip the wrong columns.
void initCellWidth() {
    DeployState& deploy = state();
    if (deploy.isInitWidth)
        return;
    deploy.scrollView->insert(1, ListItem::Of(std::string(kHeroCell), Value{{"hero", Hero::current()}}));
    deploy.scrollView->clear();
    deploy.places.clear();
}

void PositionElement(ScrollView& view, int index) {
    DeployState& deploy = state();
    rml::Element* cell = view.element(index).get();
    if (!cell)
        return;
    cell->SetProperty("position", "absolute");
    // The first cell ever laid out sets the widths, which is why initCellWidth puts in a hero cell
    // before any other. A troop cell here would make all columns half as wide as they should be.
    if (!deploy.isInitWidth) {
        deploy.heroWidth = cell->GetClientWidth();
        deploy.troopWidth = deploy.heroWidth / 2;
        deploy.isInitWidth = true;
    }
    // Cutting the list to index - 1 entries drops the old place of this cell and of those after
    // it, so the push below lands at the right entry. Cells must be laid out in rising order,
    // because PlaceOf reads the places before this one.
    deploy.places.resize(static_cast<std::size_t>(std::max(index - 1, 0)));
    const CellPlace place = PlaceOf(index, heroColumnUsed(), deploy.heroWidth, deploy.places);
    deploy.places.push_back(place);
    cell->SetProperty("left", fmt::format("{}px", place.left));
    cell->SetProperty(place.top ? "top" : "bottom", "0px");
    // A cell that moves from the top row to the bottom one, or back, still carries the other
    // anchor, which would pin it to both edges.
    cell->RemoveProperty(place.top ? "bottom" : "top");
    Value item = view.item(index);
    if (item.isTable())
        item.set("right_end", place.right);
}

void UpdateScrolling(ScrollView& view) {
    const Ref<rml::Element>& container = view.container();
    // The placeholder is a message and not cargo, so a strip that holds only it does not scroll.
    const bool onlyPlaceholder = view.count() == 1 && templateOf(1) == kEmptyCell;
    if (view.count() == 0 || onlyPlaceholder) {
        container->SetScrollWidth(0);
        container->SetClass("scroll_disabled", true);
        return;
    }
    container->SetClass("scroll_disabled", false);
    // Removing the last cell lays out nothing after it, so the places of removed cells are dropped here.
    std::vector<CellPlace>& places = state().places;
    const auto count = static_cast<std::size_t>(view.count());
    if (places.size() > count)
        places.resize(count);
    // The last cell stands in the rightmost column, so its right edge is the width of the content.
    // While some cells still have no place the sizes differ, and the width stays 0 until the
    // layout has caught up.
    container->SetScrollWidth(places.size() == count ? places.back().right : 0);
}

void HeroCellFormatter(rml::Element& cell, const Value& data, int) {
    const Ref<Hero> hero = data["hero"_k].as<Hero>();
    if (!hero)
        return;
    const std::string image = HeroDisplayUtil::GetProfileImage(hero->id(), hero->level()).value_or("");
    cell.SetAttribute("src", image.empty() ? hero->text("avatar"_k) : image);
}

void TroopCellFormatter(rml::Element& cell, const Value& data, int) {
    if (state().binder)
        state().binder->bind(Ref<rml::Element>(&cell), data);
}

// Undoes the bind of TroopCellFormatter, so that a recycled element does not go on following the
// unit it showed before.
void TroopCellRecycle(rml::Element& cell, const Value&, int) {
    if (state().binder)
        state().binder->unbind(Ref<rml::Element>(&cell), true);
}

} // namespace

Ref<Watcher> MarchState() {
    return state().marchState;
}

// With a hero column, cell 1 takes the full hero width and the others fill columns half as wide,
// top row first. For a hero width of 100, cells 1 to 5 span 0-100, 100-150 top, 100-150 bottom,
// 150-200 top and 150-200 bottom. Without it, cells 1 and 2 share 0-50 and cell 3 starts at 50.
// After the first pair, a cell starts at the right edge of the cell two before it; a place absent
// from `before` counts as 0.
CellPlace PlaceOf(int n, bool heroColumn, double heroWidth, const std::vector<CellPlace>& before) {
    const double troopWidth = heroWidth / 2;
    if (n <= 1)
        return {0, heroColumn ? heroWidth : troopWidth, true};
    const int t = heroColumn ? n - 1 : n;
    const auto rightOf = [&](int index) {
        const std::size_t at = static_cast<std::size_t>(std::max(index, 1) - 1);
        return at < before.size() ? before[at].right : 0.0;
    };
    const double left = t <= 2 ? (heroColumn ? rightOf(1) : 0) : rightOf(std::max(1, n - 2));
    return {left, left + troopWidth, t % 2 == 1};
}

void OnLoad(const Ref<rml::Document>& document, HeroUsage heroUsage, AllocationLookup allocations,
            const std::vector<TroopTab>& troopTabs, const Value& unitLists, std::string_view marchType,
            bool heroEnabled, const std::string& formationType, std::optional<int> overlay) {
    DeployState& deploy = state();
    deploy.document = document;
    deploy.heroUsage = std::move(heroUsage);
    deploy.allocations = std::move(allocations);
    deploy.binder = std::make_unique<RMLBinding>(*document);
    deploy.marchState->set("advanced_protection", SheetConstants::GetNumber("CITY", "ADVANCED_PROTECTION", 0));
    recomputeLoot();
    std::vector<TroopTab> sorted = troopTabs;
    // Stable, so tabs with an equal order keep the sequence in which the caller listed them.
    stableSort(sorted, [](const TroopTab& a, const TroopTab& b) { return a.order < b.order; });
    deploy.tabs.clear();
    for (const TroopTab& tab : sorted)
        deploy.tabs.push_back(tab.text);
    if (CityMonsterToggle::CanSendMonstersOnMarch(
            marchType, {.type = formationType, .overlay = overlay, .hero_enabled = heroEnabled}))
        deploy.tabs.emplace_back("march_monsters");
    deploy.tabs.emplace_back("march_options");
    deploy.marchState->set("disabled_unselected_monsters", false);
    Value tabs = Value::list();
    Value selectors = Value::map();
    // Selectors map each tab text to its position counted from 1, matching the initial `selected`
    // of 1. With two troop tabs and monsters allowed, `march_monsters` gets 3 and `march_options`
    // 4.
    for (std::size_t index = 0; index < deploy.tabs.size(); ++index) {
        tabs.push(Value{{"text", deploy.tabs[index]}});
        selectors.set(deploy.tabs[index], static_cast<double>(index + 1));
    }
    if (const Ref<rml::Element> content = document->GetElementById("content"))
        deploy.binder->bind(content, {{"tabs", tabs},
                                      {"tab_state", make<Watcher>(Value{{"selected", 1}})},
                                      {"march_state", deploy.marchState},
                                      {"selectors", selectors},
                                      {"unit_lists", unitLists}});
}

std::vector<std::string> Tabs() {
    return state().tabs;
}

// Needs the document from OnLoad. Without a `troop_table` element it stops before making a view;
// HasTroop then answers false, as the record already exists, and the Add functions have no strip
// to fill.
void Initialize(const WorldMapTileData& tile, WorldController* controller) {
    DeployState& deploy = state();
    deploy.troops.emplace();
    setShown("show_loot_load", WorldMapTileData::IsResourceTile(tile));
    deploy.marchState->set("target_is_city", controller && controller->isCityTile(tile));
    recomputeLoot();
    const Ref<rml::Element> table = element("troop_table");
    if (!table)
        return;
    deploy.places.clear();
    deploy.scrollView = make<ScrollView>(table, PositionElement, UpdateScrolling);
    deploy.scrollView->setTemplates({
        {std::string(kHeroCell),
         {.rml = markup("<img class='deploy_hero'/>"), .formatter = HeroCellFormatter, .onRecycle = {}}},
        {std::string(kTroopCell),
         {.rml = markup("<div class='deploy_troop'><img qd-bind='image'/>"
                        "<div class='deploy_count' qd-bind='data.allocated'/></div>"),
          .formatter = TroopCellFormatter,
          .onRecycle = TroopCellRecycle}},
        {std::string(kEmptyCell), {.rml = markup("<div class='deploy_empty'>march_deploy_empty</div>")}},
    });
    // Runs only after the view is stored in the state and has its templates, since the measuring
    // cell needs the hero template. It leaves the strip empty, hence the placeholder next.
    initCellWidth();
    AddEmptyCellIfNeeded();
}

// The layout is locked while the cells go, and unlocked at the end only if the document was still
// alive at the start. Cells are cleared while the view is still in the state, because the layout
// callbacks look it up there.
void Finalize() {
    DeployState& deploy = state();
    const Ref<rml::Document> document = deploy.document.lock();
    if (document)
        document->LockLayout(true);
    deploy.troops.reset();
    if (deploy.scrollView) {
        deploy.scrollView->clear();
        deploy.scrollView->cleanup();
    }
    deploy.scrollView = {};
    deploy.places.clear();
    if (document)
        document->LockLayout(false);
}

void SetUnselectedMonsterDisabled(bool disabled) {
    state().marchState->set("disabled_unselected_monsters", disabled);
}

// Absent means that no formation is active; false covers both a unit never added and one removed
// since.
std::optional<bool> HasTroop(int unitId) {
    const std::optional<std::map<int, bool>>& troops = state().troops;
    if (!troops)
        return std::nullopt;
    const auto found = troops->find(unitId);
    return found != troops->end() && found->second;
}

std::optional<int> ScrollCount() {
    return state().scrollView ? std::optional(state().scrollView->count()) : std::nullopt;
}

std::vector<Value> Cells() {
    std::vector<Value> cells;
    if (const Ref<ScrollView>& view = state().scrollView) {
        // The placeholder is included, so an empty strip yields one cell here and a ScrollCount of
        // 1.
        for (int index = 1; index <= view->count(); ++index)
            cells.push_back(view->item(index));
    }
    return cells;
}

void AddHero(const Ref<Hero>& hero) {
    if (!state().scrollView || !hero)
        return;
    RemoveEmptyCell();
    InsertUnit(kHeroCell, {{"hero", hero}});
}

void RemoveHeroes() {
    if (!state().scrollView)
        return;
    // Each removal shifts the indexes, so the hero is looked up again every time.
    while (const std::optional<int> hero = GetHeroIndex())
        state().scrollView->remove(*hero);
    AddEmptyCellIfNeeded();
}

void AddMonster(const std::string& monsterKey) {
    if (!state().scrollView)
        return;
    RemoveEmptyCell();
    if (GetMonsterIndex(monsterKey))
        return;
    const Ref<CityMonsterToggle> monster = CityMonsterToggle::Get(monsterKey);
    const MonsterToggle* kind = monster ? monster->toggle() : nullptr;
    InsertUnit(kTroopCell, {{"type_key", "monster"}, {"id", monsterKey}, {"image", kind ? kind->getImage() : ""}});
}

void RemoveMonster(const std::string& monsterKey) {
    if (!state().scrollView)
        return;
    if (const std::optional<int> index = GetMonsterIndex(monsterKey))
        state().scrollView->remove(*index);
    AddEmptyCellIfNeeded();
}

void AddTroop(int unitId) {
    DeployState& deploy = state();
    if (!deploy.scrollView)
        return;
    RemoveEmptyCell();
    const Unit* unit = Unit::Get(unitId);
    if (!unit) {
        // The placeholder was already taken out above, so an unknown unit must put it back if the
        // strip is otherwise empty.
        AddEmptyCellIfNeeded();
        return;
    }
    std::string image = unit->text("image"_k);
    // A beast's picture comes from its synced record instead of the unit, and stays empty while
    // there is no such record.
    if (unit->isBeast()) {
        const Ref<SyncedBeastUnit> beast = SyncedBeastUnit::GetByUnitId(unitId);
        image = beast ? beast->getImage() : std::string();
    }
    InsertUnit(kTroopCell, {{"type_key", kTroopCell},
                            {"id", unitId},
                            {"data", deploy.allocations ? deploy.allocations(unitId) : Value()},
                            {"image", image}});
    if (deploy.troops)
        (*deploy.troops)[unitId] = true;
}

void RemoveTroop(int unitId) {
    DeployState& deploy = state();
    if (!deploy.scrollView)
        return;
    const std::optional<int> index = troopIndex(unitId);
    if (!index)
        return;
    deploy.scrollView->remove(*index);
    // Set to false rather than erased; HasTroop gives the same answer for both.
    if (deploy.troops)
        (*deploy.troops)[unitId] = false;
    AddEmptyCellIfNeeded();
}

// Each troop slot has two overlay halves: n = 3 switches `troop_overlay_3_1` and
// `troop_overlay_3_2` together.
void UpdateTroopOverlay(int n, double value) {
    for (const std::string_view half : {"_1", "_2"})
        setShown(fmt::format("troop_overlay_{}{}", n, half), value != 0);
}

void UpdateBeastOverlay(bool selected) {
    setShown("beast_overlay_2", selected);
}

void OnUpdateHero() {
    const bool used = heroColumnUsed();
    setShown("hero_overlay_1", used);
    setShown("hero_overlay_2", used);
}

} // namespace veldrane::MarchDeploy
