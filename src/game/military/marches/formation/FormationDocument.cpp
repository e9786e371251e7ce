/*
 * Runs the screen on which a march is put together and sent. initialize resets the state and
 * builds the rows, tabs, cells, options and presets for the scene's delegate; finalize drops the
 * counts again. Sliders, fields, buttons and presets change counts through allocate, which trims
 * them to stock, capacity and reinforcement room and then redraws. send packs counts, hero,
 * monsters, rally time and preset status into one request, and _sending locks counts, hero and
 * monsters until the send fails or the screen is initialized anew. A warning popup can repeat the
 * send with checks bypassed.
 */
#include "game/military/marches/formation/FormationDocument.h"

#include "base/Numbers.h"
#include "base/Sort.h"
#include "framework/core/format/NumberFormatter.h"
#include "framework/core/format/TimeFormatter.h"
#include "framework/data/Watcher.h"
#include "framework/engine/Localizator.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/TopNavBarController.h"
#include "framework/ui/documents/Documents.h"
#include "framework/ui/documents/UIDocument.h"
#include "game/app/loading/LoadingScreenManager.h"
#include "game/city/City.h"
#include "game/city/monsters/CityMonsterToggle.h"
#include "game/city/monsters/CityMonsterToggleStream.h"
#include "game/city/monsters/MonsterToggle.h"
#include "game/crafting/EmpireCraftItem.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/HeroesSourceContext.h"
#include "game/military/heroes/beasts/Beast.h"
#include "game/military/heroes/beasts/SyncedBeastUnit.h"
#include "game/military/marches/MarchUtil.h"
#include "game/military/marches/WorldMapArmyGlobals.h"
#include "game/military/marches/formation/FormationScene.h"
#include "game/military/marches/formation/MarchDelegate.h"
#include "game/military/marches/formation/MarchDeploy.h"
#include "game/military/marches/formation/MarchHelper.h"
#include "game/military/marches/presets/CombatPreset.h"
#include "game/military/marches/presets/CombatPresetScreens.h"
#include "game/military/marches/rallies/RallyMarchDelegates.h"
#include "game/military/marches/rallies/ReinforceMarchDelegates.h"
#include "game/military/troops/DeploymentGroup.h"
#include "game/military/troops/SyncedCityUnit.h"
#include "game/military/troops/Unit.h"
#include "game/world/WorldMapTileData.h"
#include "game/world/controllers/WorldController.h"
#include "game/world/provinces/pantheon/CityPantheonToggle.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace veldrane {

namespace {

namespace type = WorldMapArmyGlobals::type;

/// Beasts do not fill the march's capacity; everything else does.
bool fillsCapacity(const Unit& unit) {
    return !unit.isBeast();
}

// A unit without a deployment group counts as a troop. Tabs, reinforcement room and the totals of
// a send all take the group from here, so they agree on where such a unit belongs.
std::string groupOf(const Unit& unit) {
    const std::string group = unit.getDeploymentGroup();
    return group.empty() ? std::string(DeploymentGroup::GroupUid::TROOP) : group;
}

} // namespace

Ref<FormationScene> FormationDocument::scene() const {
    return param("scene"_k).as<FormationScene>();
}

// Looked up through the scene on each call and null without one, so callers test the result before
// using it.
Ref<MarchDelegate> FormationDocument::delegate() const {
    const Ref<FormationScene> formation = scene();
    return formation ? formation->getDelegate() : nullptr;
}

void FormationDocument::onLoad() {
    publish("initialize", [this](std::string marchType) { initialize(marchType); });
    publish("finalize", [this] { finalize(); });
    publish("onError", [this] { onError(); });
    publish("onClose", [this] { onClose(); });
    publish("getTopTitle", [this] { return getTopTitle(); });
    // The warning popup calls this entry with its bypass flags. The send button below passes false
    // for both, so a first try goes through with no check bypassed.
    publish("sendMarch", [this](bool bypassHero, bool bypassMonsters) { send(bypassHero, bypassMonsters); });
    onClick("send_btn", [this] { send(false, false); });
    onClick("hero_toggle", [this] { setHeroChosen(!_heroChosen); });
    onClick("max_btn", [this] { fillToCapacity(); });
    onClick("clear_btn", [this] { clearAllocations(); });
    publish("march_cells", _cells);
    // Gives the image for one gear slot; a value that holds no craft item yields an empty string.
    publish("gearImage", [](Value item) {
        const Ref<EmpireCraftItem> worn = item.as<EmpireCraftItem>();
        return worn ? worn->getImage() : std::string();
    });
}

std::string FormationDocument::getTopTitle() const {
    const Ref<MarchDelegate> march = delegate();
    return march ? "march_title_" + march->army_type : std::string("march_title");
}

// The document is reused, so the choices of the last march are cleared before the early return
// below. The build steps then depend on each other: groups first, then the tabs made from them,
// then the cells that move into the tabs' panels, and the presets last.
void FormationDocument::initialize(const std::string& marchType) {
    _marchType = marchType;
    _sending = false;
    _heroChosen = false;
    _allocations.clear();
    _monsters.clear();
    _rallyOption = Value();
    _presetStatus = Value();
    _presetSlot = 0;
    const Ref<MarchDelegate> march = delegate();
    const Ref<FormationScene> formation = scene();
    if (!march || !formation)
        return;
    if (const Ref<TopNavBarController> bar = DocumentController::Of<TopNavBarController>(formation->top_nav_bar))
        bar->setTopTitle(getTopTitle());
    // Fills _groups in sorted order, which the tab list below is made from.
    buildUnitRows();
    std::vector<MarchDeploy::TroopTab> tabs;
    for (const Group& group : _groups)
        tabs.push_back({group.order, "deployment_group_" + group.uid});
    // MarchDeploy gets a lookup instead of the counts themselves, so it finds the current Watcher
    // of a unit at the time it asks. A unit that has no row gives an empty Value.
    MarchDeploy::OnLoad(
        Ref<UIDocument>(&document()), [this] { return heroColumnUsed(); },
        [this](int unitId) {
            const auto found = _allocations.find(unitId);
            return found == _allocations.end() ? Value() : Value(found->second);
        },
        tabs, Value::map(), marchType, march->isHeroEnabled(), march->type, march->tile->optionalInteger("overlay"_k));
    // Comes before buildTabs, buildMonsterCells and buildOptions, since they all lay out their
    // panels by MarchDeploy::Tabs().
    MarchDeploy::Initialize(*march->tile, march->controller);
    buildTabs();
    buildHeroCell();
    buildMonsterCells();
    buildOptions();
    selectTab(1);
    // Runs after buildHeroCell, which draws the toggle as not chosen, and before the preset bar,
    // whose default preset may replace this choice.
    if (march->preSelectHero() && Hero::current())
        setHeroChosen(true);
    // May apply the default preset at once, which selects monster cells and moves sliders, so
    // those elements have to exist by now. The refresh after it draws the totals even when neither
    // a hero nor a preset was set.
    buildPresetBar();
    refresh();
}

// The stream is taken out of the member before it is shut down, so a second call finds null and
// does nothing to it.
void FormationDocument::finalize() {
    MarchDeploy::Finalize();
    if (_monsterStream)
        std::exchange(_monsterStream, nullptr)->shutdown();
    _allocations.clear();
    _groups.clear();
}

// Also handed to the send request as its error callback. Counts, hero and monsters are left as
// they were, so the player can correct the march and send again.
void FormationDocument::onError() {
    if (const Ref<FormationScene> formation = scene())
        formation->cancelShowSpinnerTimer();
    LoadingScreenManager::HideLoadingScreen();
    _sending = false;
    refresh();
}

void FormationDocument::onClose() {
    const Ref<FormationScene> formation = scene();
    // After a march left, the scene itself goes on to the world map.
    if (!formation || formation->hasMarched())
        return;
    // Told only when the screen closes without a march having left.
    if (const Ref<MarchDelegate> march = delegate())
        march->formationSceneDidClose();
}

// Building the screen.

void FormationDocument::buildUnitRows() {
    // Makes one Group per deployment group in the list, and one count at 0 for each unit the
    // player can send. The world controller supplies the list when the delegate has one; otherwise
    // it comes from the city's units.
    _groups.clear();
    const Ref<MarchDelegate> march = delegate();
    WorldController* controller = march ? march->controller : nullptr;
    const MarchableUnits units = controller ? controller->getUnitList(true) : SyncedCityUnit::buildUnitList(true);
    for (const Value& row : units.tiered_units) {
        const Unit* unit = Unit::Get(row["id"_k].integer());
        // A skipped unit gets no entry in _allocations, and allocate ignores ids without one.
        // Later code can therefore rely on a stock above 0 for the units in _groups.
        if (!unit || row["count"_k].number() <= 0)
            continue;
        const std::string uid = groupOf(*unit);
        auto group = std::ranges::find(_groups, uid, &Group::uid);
        if (group == _groups.end()) {
            // A group that no definition matches keeps the order 0.
            double order = 0;
            for (const DeploymentGroup* definition : DeploymentGroup::GetAllGroups()) {
                if (definition->uid() == uid)
                    order = definition->sort_order();
            }
            _groups.push_back({uid, order, {}});
            // The push may have moved the vector's storage, so the iterator is taken again from
            // the new end.
            group = std::prev(_groups.end());
        }
        group->units.push_back(unit->id());
        _available[unit->id()] = row["count"_k].number();
        // allocate writes into this Watcher and does not replace it, so a reference to it stays
        // current until the rows are built again.
        _allocations[unit->id()] = make<Watcher>(Value{{"id", unit->id()}, {"allocated", 0}});
    }
    // Stable, so groups with the same order stay in the sequence in which the unit list first
    // named them.
    stableSort(_groups, [](const Group& a, const Group& b) { return a.order < b.order; });
}

void FormationDocument::buildTabs() {
    // The monsters' cells and the options sit in the last panels; the screen is kept between marches, so bring them
    // back beside the panels before these are built again, or they would go with them.
    if (const Ref<rml::Element> panels = document().GetElementById("unit_panels"))
        if (const Ref<rml::Element> home = panels->GetParentNode())
            for (const char* id : {"march_options_body", "monster_cells"})
                if (const Ref<rml::Element> kept = document().GetElementById(id); kept && kept->GetParentNode() != home)
                    home->InsertBefore(kept, panels->GetNextSibling());
    // Only now may the old panels go: the kept elements have been moved out of them above.
    removeChildren("tab_bar");
    removeChildren("unit_panels");
    const std::vector<std::string> tabs = MarchDeploy::Tabs();
    for (std::size_t index = 0; index < tabs.size(); ++index) {
        // Tabs and panels are numbered from 1, so index 0 makes tab_1 and panel_1. selectTab and
        // the panel lookups for monsters and options use the same numbering.
        const int position = static_cast<int>(index + 1);
        const std::string tabId = "tab_" + std::to_string(position);
        append("tab_bar", markup("<div id='{}' class='tab'>{}</div>", tabId, localize(tabs[index])));
        onClick(tabId, [this, position] { selectTab(position); });
        append("unit_panels", markup("<div id='panel_{}' class='march_panel vbox'/>", position));
    }
    // Counts on the tab list starting with the groups in the order of _groups. With three groups
    // and five tabs, panels 1 to 3 take units, panel 4 the monsters and panel 5 the options.
    // Groups beyond the number of tabs get no rows.
    for (std::size_t index = 0; index < _groups.size() && index < tabs.size(); ++index) {
        const std::string panel = "panel_" + std::to_string(index + 1);
        // The pointer needs no test here, because buildUnitRows kept only ids that Unit::Get
        // knows.
        for (const int unitId : _groups[index].units)
            buildUnitRow(panel, *Unit::Get(unitId));
    }
}

// The ids in the markup are derived from the unit's id: unit 12 has unit_row_12, slider_12,
// count_12 and the cell u12. allocate writes back to the slider and the field by these names, so
// the two places must change together.
void FormationDocument::buildUnitRow(const std::string& panel, const Unit& unit) {
    const int id = unit.id();
    const std::string row = "unit_row_" + std::to_string(id);
    const std::string cell = "u" + std::to_string(id);
    const Ref<SyncedBeastUnit> beast = unit.isBeast() ? SyncedBeastUnit::GetByUnitId(id) : nullptr;
    // Set before the markup that refers to it is bound. The letter keeps units and monsters apart
    // in the one map: unit 3 is u3, monster 3 is m3.
    _cells.set(Key(cell), Value{{"unit", Value{{"id", id}, {"name", unit.text("name"_k)}}},
                                {"image", beast ? beast->getImage() : unit.text("image"_k)},
                                {"owned", comma_format(_available[id])}});
    // A beast's cell names its level; a troop's is its kind.
    append(panel, markup("<div id='{}' class='hbox march_unit'>"
                         "<component src='{}' unit_info='march_cells.{}'/>"
                         "<input id='slider_{}' type='range' min='0' max='{}' step='1' value='0' class='grow'/>"
                         "<input id='count_{}' type='text' class='field' value='0' style='width: 56pt'/>"
                         "</div>",
                         row, unit.isBeast() ? "march_beast" : "march_slider", cell, id, _available[id], id));
    bindElement(row);
    // Slider and text field both hand their raw value to allocate, which decides the count and
    // writes it back to both, so they cannot drift apart after a change.
    on("slider_" + std::to_string(id), "change",
       [this, id] { allocate(id, Value(getValue("slider_" + std::to_string(id))).number()); });
    on("count_" + std::to_string(id), "change",
       [this, id] { allocate(id, Value(getValue("count_" + std::to_string(id))).number()); });
}

void FormationDocument::buildHeroCell() {
    const Ref<MarchDelegate> march = delegate();
    const Ref<Hero> hero = Hero::current();
    const bool offered = march && march->isHeroEnabled() && hero;
    setVisible("hero_cell", offered);
    if (offered) {
        setText("hero_name", hero->displayName());
        setText("hero_level", localize("hero_cell_level", {{"level", hero->level()}}));
        // The cell still shows a hero who is away, captured or dead, but the toggle is disabled
        // then. applyPreset repeats the same three tests, since it does not go through the button.
        setEnabled("hero_toggle", hero->inCity() && !hero->isCaptured() && !hero->isDead());
        // What the hero wears goes with the hero.
        _cells.set("hero"_k, Value{{"hero", hero}});
        removeChildren("hero_gear");
        append("hero_gear", markup("<component src='march_hero' hero_info='march_cells.hero'/>"));
        bindElement("hero_gear");
    }
    // A reinforcement that may not take heroes says so where the hero would stand.
    const Ref<ReinforceMarchDelegate> reinforcement = march.as<ReinforceMarchDelegate>();
    const bool refused = reinforcement && !reinforcement->isHeroEnabled();
    setVisible("hero_unavailable", refused);
    if (refused)
        setText("hero_unavailable", reinforcement->getUnavailableHeroMsg());
    // The screen is kept between marches: its toggle must not show the last march's choice.
    showHeroChoice();
}

void FormationDocument::showHeroChoice() {
    setClass("hero_toggle", "selected", _heroChosen);
    setLocalizedText("hero_toggle", _heroChosen ? "march_leave_hero" : "march_take_hero");
}

void FormationDocument::buildMonsterCells() {
    removeChildren("monster_cells");
    const std::vector<std::string> tabs = MarchDeploy::Tabs();
    const bool offered = std::ranges::find(tabs, std::string("march_monsters")) != tabs.end();
    // Done before the test below, so a march without the monsters' tab leaves monsterStream() null
    // instead of keeping the stream of the last march.
    if (_monsterStream)
        std::exchange(_monsterStream, nullptr)->shutdown();
    if (!offered)
        return;
    // The cells read from the stream which monsters stand guard over the city.
    _monsterStream = CityMonsterToggleStream::GetAvailableMonsterStream(
        [](const CityMonsterToggle& monster) { return Value{{"key", monster.key()}}; },
        [](const Value& a, const Value& b) { return a["key"_k].text() < b["key"_k].text(); });
    for (const Ref<CityMonsterToggle>& monster : CityMonsterToggle::GetAllActive()) {
        const MonsterToggle* kind = monster->toggle();
        const std::string key = monster->key();
        // The id is built from the toggle's number, and applyPreset builds the same id to mark a
        // cell, while _monsters and the stream go by the key.
        const std::string cellId = "monster_" + std::to_string(monster->toggle_id());
        const std::string cell = "m" + std::to_string(monster->toggle_id());
        _cells.set(Key(cell), Value{{"monster", monster},
                                    {"monster_stream", _monsterStream},
                                    {"image", kind ? kind->getImage() : std::string()},
                                    {"name", kind ? kind->getName() : std::string()}});
        append("monster_cells", markup("<div id='{}' class='monster_cell {}'>"
                                       "<component src='march_monster' monster_info='march_cells.{}'/></div>",
                                       cellId, monster->army_id() > 0 ? "disabled" : "", cell));
        bindElement(cellId);
        // A monster that already belongs to an army is drawn disabled and gets no handler, so
        // clicking it cannot add it to the march.
        if (monster->army_id() == 0)
            onClick(cellId, [this, key, cellId] { toggleMonster(key, cellId); });
    }
    // The monsters' panel is the one before the options.
    if (const Ref<rml::Element> cells = document().GetElementById("monster_cells"))
        if (const Ref<rml::Element> panel = document().GetElementById("panel_" + std::to_string(tabs.size() - 1)))
            panel->AppendChild(cells);
}

// Moves the options into the last panel, then offers rally times, which only a march of type
// "rallystart" has.
void FormationDocument::buildOptions() {
    const std::vector<std::string> tabs = MarchDeploy::Tabs();
    if (const Ref<rml::Element> options = document().GetElementById("march_options_body"))
        if (const Ref<rml::Element> panel = document().GetElementById("panel_" + std::to_string(tabs.size())))
            panel->AppendChild(options);
    const Ref<Watcher> state = MarchDeploy::MarchState();
    setVisible("loot_option", !state->get("hide_loot_opt"_k).truthy());
    removeChildren("rally_times");
    const Ref<MarchDelegate> march = delegate();
    const bool rally = march && march->type == "rallystart";
    setVisible("rally_time_block", rally);
    if (!rally)
        return;
    // A rally of an alliance group offers the group's rally times.
    const auto* start = dynamic_cast<const RallyStartMarchDelegate*>(march.get());
    const std::string groupType = start && start->war_group_type ? *start->war_group_type : std::string();
    const MarchUtil::RallyTimes times = MarchUtil::GetSortedRallyTime(groupType, march->tile->integer("overlay"_k));
    const Ref<City> city = City::current();
    for (const double seconds : times.sorted_seconds) {
        // The button shows the seconds, but its id and the request carry the option number. Each
        // of the sorted seconds must have an entry in the map, as at() throws for a missing one.
        const int option = times.seconds_to_index.at(seconds);
        const std::string_view bonus = MarchUtil::RequiredBonusForRallyOption(option);
        // A time that names no bonus is open to everyone. Otherwise the city must have that bonus
        // above 0, and without a city the time stays disabled.
        const bool open = bonus.empty() || (city && city->getHeroBonus(bonus) > 0);
        const std::string id = "rally_time_" + std::to_string(option);
        append("rally_times", markup("<div id='{}' class='button small {}'>{}</div>", id, open ? "" : "disabled",
                                     TimeFormatter::FormatTimerShort(seconds)));
        if (open) {
            onClick(id, [this, option] { chooseRallyTime(option); });
            // initialize has cleared the option, so the first open time in sorted order is chosen
            // in advance. If none is open, the option stays empty.
            if (!_rallyOption.isPresent())
                chooseRallyTime(option);
        }
    }
}

// Shows one panel and hides the others; a position outside 1 to the number of tabs would hide them
// all.
void FormationDocument::selectTab(int position) {
    const std::vector<std::string> tabs = MarchDeploy::Tabs();
    for (std::size_t index = 1; index <= tabs.size(); ++index) {
        setClass("tab_" + std::to_string(index), "selected", static_cast<int>(index) == position);
        setVisible("panel_" + std::to_string(index), static_cast<int>(index) == position);
    }
}

// Choosing.

double FormationDocument::allocatedToCapacity(std::optional<int> except) const {
    // Adds up the units that count against capacity, which leaves beasts out. An empty except
    // matches no id, so refresh gets the full sum that way, while allocate leaves out the unit it
    // is changing.
    double total = 0;
    for (const auto& [unitId, allocation] : _allocations) {
        const Unit* unit = Unit::Get(unitId);
        if (unit && fillsCapacity(*unit) && unitId != except)
            total += allocation->get("allocated"_k).number();
    }
    return total;
}

double FormationDocument::capacity() const {
    // Without a scene or a march maximum the result is 0, and allocate then lets only beasts
    // through.
    const Ref<FormationScene> formation = scene();
    return formation && formation->getMarchMax() ? *formation->getMarchMax() : 0;
}

std::optional<double> FormationDocument::roomFor(const Unit& unit) const {
    const Ref<ReinforceMarchDelegate> reinforcement = delegate().as<ReinforceMarchDelegate>();
    // An empty result and 0 differ: empty means that no limit applies, 0 that the group is full.
    // If the target still takes 500 of a group and the other units of it have 180, this unit may
    // send 320.
    const auto remaining = reinforcement ? reinforcement->getRemainingReinforcements() : std::nullopt;
    if (!remaining)
        return std::nullopt;
    const std::string group = groupOf(unit);
    const auto room = remaining->find(group);
    if (room == remaining->end())
        return std::nullopt;
    double taken = 0;
    for (const auto& [unitId, allocation] : _allocations) {
        const Unit* other = Unit::Get(unitId);
        if (other && unitId != unit.id() && groupOf(*other) == group)
            taken += allocation->get("allocated"_k).number();
    }
    // The floor at 0 keeps the limit valid as an upper bound even if the rest of the group already
    // exceeds the room.
    return std::max(0.0, room->second - taken);
}

// Each count change after buildUnitRows passes through here. With 400 in stock, a capacity of 1000
// and 700 taken by other units, a wish for 450.9 becomes 450, then 400, then 300. Nothing changes
// while a send is under way.
void FormationDocument::allocate(int unitId, double wanted) {
    const auto allocation = _allocations.find(unitId);
    const Unit* unit = Unit::Get(unitId);
    if (allocation == _allocations.end() || !unit || _sending)
        return;
    // NaN would pass through the clamp, as its comparisons are all false, so values that are not
    // finite become 0 first. That includes infinity, which does not mean "as many as possible"
    // here.
    double count = std::clamp(std::floor(std::isfinite(wanted) ? wanted : 0), 0.0, _available[unitId]);
    // The unit's own present count is left out of what is taken. At capacity 1000 with 600 of this
    // unit alone, raising it to 800 is measured against 1000, not against the 400 left over.
    if (fillsCapacity(*unit))
        count = std::min(count, std::max(0.0, capacity() - allocatedToCapacity(unitId)));
    // A reinforcement sends no more of a group than the tile still takes.
    if (const std::optional<double> room = roomFor(*unit))
        count = std::min(count, *room);
    allocation->second->set("allocated", count);
    // The trimmed count goes back to both controls, so the player sees what was accepted rather
    // than what was asked for.
    setValue("slider_" + std::to_string(unitId), count);
    setValue("count_" + std::to_string(unitId), count);
    if (const Ref<FormationScene> formation = scene())
        formation->updateSpriteForSlot(unitId, count);
    refresh();
}

// Earlier groups are served first and allocate trims the rest. From an empty screen with capacity
// 1000, a first unit with 800 in stock takes 800 and a second with 500 gets 200. Counts already
// set on later units still hold their share.
void FormationDocument::fillToCapacity() {
    for (const Group& group : _groups) {
        for (const int unitId : group.units)
            allocate(unitId, _available[unitId]);
    }
}

// Looping over the map while calling allocate works because allocate changes the Watchers but
// neither adds nor removes entries of _allocations.
void FormationDocument::clearAllocations() {
    for (const auto& [unitId, allocation] : _allocations)
        allocate(unitId, 0);
}

/// The strip keeps its first column for the hero only on the marches that show heroes and monsters; on the others a
/// chosen hero stands in the strip like any other cell.
bool FormationDocument::heroColumnUsed() const {
    const Ref<FormationScene> formation = scene();
    const Ref<MarchDelegate> march = delegate();
    return formation && march && march->isHeroEnabled() && formation->shouldShowHeroMonster();
}

void FormationDocument::setHeroChosen(bool chosen) {
    const Ref<Hero> hero = Hero::current();
    const Ref<FormationScene> formation = scene();
    if (!hero || !formation || _sending)
        return;
    _heroChosen = chosen;
    showHeroChoice();
    formation->toggleHero({hero}, chosen);
    // The hero changes the march maximum that capacity() reads, so the refresh comes after this
    // call.
    formation->updateMarchMax(chosen ? std::optional(std::vector<Ref<Hero>>{hero}) : std::nullopt);
    refresh();
}

void FormationDocument::toggleMonster(const std::string& key, const std::string& cellId) {
    const Ref<FormationScene> formation = scene();
    if (!formation || _sending)
        return;
    // Erasing doubles as the test: when nothing was removed, the monster was not chosen yet and is
    // added; otherwise it has just been taken off.
    const bool chosen = std::erase(_monsters, key) == 0;
    if (chosen)
        _monsters.push_back(key);
    setClass(cellId, "selected", chosen);
    formation->toggleMonster(key, chosen);
}

void FormationDocument::buildPresetBar() {
    // Only unlocked slots with a preset that is not empty get a button, and the bar is hidden when
    // there is none.
    removeChildren("preset_bar");
    std::vector<Ref<CombatPreset>> presets;
    if (CombatPresetScreens::Available()) {
        for (int slot = 1; slot <= CombatPreset::GetMaxUnlockableSlots(); ++slot) {
            const Ref<CombatPreset> preset = CombatPreset::GetForSlot(slot);
            if (preset && CombatPreset::hasUnlockedPresetSlot(slot) && !preset->isEmpty())
                presets.push_back(preset);
        }
    }
    setVisible("preset_bar", !presets.empty());
    const double most = capacity();
    for (const Ref<CombatPreset>& preset : presets) {
        const int slot = preset->slot_id().value_or(0);
        // A preset that asks for more troops than the city holds still sends what there is.
        bool enough = true;
        // One group that falls short is enough to mark the button; the groups after it are then no
        // longer asked. The button can still be clicked.
        for (const DeploymentGroup* group : DeploymentGroup::GetAllGroups())
            enough = enough && preset->hasEnoughUnits(*group, most);
        const std::string id = "preset_pick_" + std::to_string(slot);
        append("preset_bar", markup("<div id='{}' class='button small{}'>{}</div>", id, enough ? "" : " short",
                                    preset->getDescription()));
        onClick(id, [this, slot] { applyPreset(slot); });
    }
    // Runs after the loop so that the button to be marked already exists. A default preset that is
    // empty is turned away by applyPreset itself.
    if (const Ref<CombatPreset> preset = CombatPreset::GetDefault(); preset && !presets.empty())
        applyPreset(preset->slot_id().value_or(0));
}

void FormationDocument::applyPreset(int slot) {
    const Ref<CombatPreset> preset = CombatPreset::GetForSlot(slot);
    const Ref<MarchDelegate> march = delegate();
    if (!preset || preset->isEmpty() || !march || _sending)
        return;
    // The hero first: it changes the capacity that the shares are of.
    if (const Ref<Hero> hero = Hero::current(); hero && march->isHeroEnabled())
        setHeroChosen(preset->hasHero() && hero->inCity() && !hero->isCaptured() && !hero->isDead());
    // Old counts would take up capacity while the new ones are set one by one: a unit late in the
    // loop could squeeze an earlier one below its share.
    clearAllocations();
    // Read only after the hero has been set, and then used for all the shares.
    const double most = capacity();
    for (const Group& group : _groups) {
        const DeploymentGroup* definition = DeploymentGroup::GetByUID(group.uid);
        for (const int unitId : group.units) {
            const Unit* unit = Unit::Get(unitId);
            if (!unit)
                continue;
            if (unit->isBeast()) {
                const Ref<SyncedBeastUnit> beast = SyncedBeastUnit::GetByUnitId(unitId);
                const Beast* kind = beast ? beast->getBeast() : nullptr;
                // A beast goes as a single unit or not at all.
                allocate(unitId, kind && preset->hasBeast(kind->uid()) ? 1 : 0);
                continue;
            }
            const double value = preset->getAndValidateUnitValue(definition, unitId, most);
            // The group's definition turns the preset's share into a count of the capacity;
            // without a definition the value is taken as the count itself. Either way allocate
            // trims it to the stock and the room that is left.
            allocate(unitId, definition ? definition->convertPercentageToNumber(value, most) : value);
        }
    }
    for (const Ref<CityMonsterToggle>& monster : CityMonsterToggle::GetAllActive()) {
        const MonsterToggle* kind = monster->toggle();
        const std::string key = monster->key();
        const bool wanted = kind && monster->army_id() == 0 && preset->hasMonster(kind->uid());
        // toggleMonster flips the choice, so it is called only where the present state differs
        // from the preset's. Calling it for a monster that is both wanted and already chosen would
        // take it off.
        if (wanted != (std::ranges::find(_monsters, key) != _monsters.end()))
            toggleMonster(key, "monster_" + std::to_string(monster->toggle_id()));
    }
    // Slot 0 means that no preset has been picked yet. The old mark goes before the new one is
    // set, so picking the same slot again ends with it still marked.
    if (_presetSlot > 0)
        setClass("preset_pick_" + std::to_string(_presetSlot), "selected", false);
    _presetSlot = slot;
    // Kept until send copies it into the request.
    _presetStatus = Value{{"preset_slot_id", slot}, {"troops_mismatch", false}};
    setClass("preset_pick_" + std::to_string(slot), "selected", true);
}

// Unmarks the old time before marking the new one, so choosing the same time twice leaves it
// selected.
void FormationDocument::chooseRallyTime(int option) {
    if (_rallyOption.isPresent())
        setClass("rally_time_" + std::to_string(_rallyOption.integer()), "selected", false);
    _rallyOption = option;
    setClass("rally_time_" + std::to_string(option), "selected", true);
}

// Redraws what depends on the counts, the hero or the send lock. It is called after each change to
// them, and it reads the state without altering it.
void FormationDocument::refresh() {
    const double most = capacity();
    const double used = allocatedToCapacity(std::nullopt);
    setText("capacity", comma_format(used) + " / " + comma_format(most));
    // The class is set as soon as the march is full: 1000 of 1000 has it, 999 does not. The second
    // test keeps 0 of 0 from counting as full.
    setClass("capacity", "bad", used >= most && most > 0);
    const Ref<MarchDelegate> march = delegate();
    WorldController* controller = march ? march->controller : nullptr;
    if (controller && march) {
        UnitAllocations allocations;
        for (const auto& [unitId, allocation] : _allocations)
            allocations[std::to_string(unitId)] = allocation->get("allocated"_k).integer();
        const Ref<Hero> hero = Hero::current();
        // The hero is included only while chosen, so the march time shown is that of the march as
        // it stands on the screen.
        const HeroesSourceContext source(_heroChosen && hero ? std::vector<Ref<Hero>>{hero} : std::vector<Ref<Hero>>{},
                                         City::current());
        const MarchDetails details =
            controller->getMarchDetails(*march->tile, march->army_type, march->attack_intended, source, allocations, 0);
        setText("march_time",
                details.march_time > 0 ? TimeFormatter::FormatTimerShort(details.march_time) : std::string("-"));
    }
    if (march)
        refreshBlessings(*march);
    setEnabled("send_btn", !_sending);
}

void FormationDocument::refreshBlessings(const MarchDelegate& march) {
    // A tile or army type that has no pantheon combat type leads to an empty list, which hides the
    // whole line.
    const std::optional<std::string_view> combat =
        PantheonCombatType::GetTypeFromTile(march.tile.get(), march.army_type);
    const std::vector<const PantheonToggle*> toggles =
        combat ? CityPantheonToggle::GetActiveToggles(PantheonCombatType::kAttacker, *combat)
               : std::vector<const PantheonToggle*>{};
    setVisible("pantheon_blessings", !toggles.empty());
    if (toggles.empty())
        return;
    // Unlike the capacity, this sum includes beasts: 1000 troops and one beast make 1001.
    double troops = 0;
    for (const auto& [unitId, allocation] : _allocations)
        troops += allocation->get("allocated"_k).number();
    // The leader's march of a rally fights as the rally, as much as a joiner's does.
    const bool rally =
        march.army_type == WorldMapArmyGlobals::type::RALLY || march.army_type == WorldMapArmyGlobals::type::WAR;
    std::string names;
    double tithe = 0;
    for (const PantheonToggle* toggle : toggles) {
        names += (names.empty() ? "" : ", ") + localize(toggle->name());
        const PantheonToggle::Costs costs = toggle->getTotalCosts(troops, PantheonCombatType::kAttacker, rally);
        // Only the costs in the pantheon's currency are added up. Two blessings that cost 30 and
        // 45 of it show a tithe of 75.
        if (const auto found = costs.find(PantheonToggle::kCurrency); found != costs.end())
            tithe += found->second;
    }
    setLocalizedText("pantheon_blessings", "pantheon_march_blessings",
                     {{"names", names}, {"cost", NumberFormatter::localize(tithe)}});
}

// The test of _sending stops a second request while the first is still open. The flags are passed
// on to MarchHelper, which gets the request whole.
void FormationDocument::send(bool bypassHero, bool bypassMonsters) {
    const Ref<FormationScene> formation = scene();
    const Ref<MarchDelegate> march = delegate();
    if (!formation || !march || _sending)
        return;
    MarchHelper::SendRequest request{.bypass_hero = bypassHero,
                                     .bypass_monsters = bypassMonsters,
                                     .delegate = march,
                                     .rally_time_option = _rallyOption,
                                     .scene = formation.get(),
                                     .monster_toggles = _monsters,
                                     .use_hero = _heroChosen,
                                     .error_callback = guard([this] { onError(); }),
                                     .preset_status = _presetStatus};
    // Each unit with a row is listed, also at a count of 0. The group totals add up within a
    // group, so 300 and 200 of two units in one group give 500.
    for (const auto& [unitId, allocation] : _allocations) {
        request.allocations[unitId] = Value{{"id", unitId}, {"allocated", allocation->get("allocated"_k)}};
        request.units[unitId] = Value{{"id", unitId}, {"count", _available[unitId]}};
        if (const Unit* unit = Unit::Get(unitId))
            request.total_units[groupOf(*unit)] += allocation->get("allocated"_k).number();
    }
    if (const Ref<Hero> hero = Hero::current(); hero && _heroChosen)
        request.selected_heroes.push_back(hero);
    // Whether the march is handed over is known before the request goes, so the screen is locked first.
    _sending = true;
    refresh();
    // A false return means the march was not handed over, so the screen is unlocked at once. After
    // a true return it stays locked until the error callback runs or initialize is called for
    // another march.
    if (!MarchHelper::SendMarchHelper(request)) {
        _sending = false;
        refresh();
    }
}

/// The warning that a hero or monsters could have gone with the march.
class NoHeroWarningPopup final : public DocumentController {
    // Shows the text for each thing that was left behind, and offers to go back or to send
    // regardless.
    void onLoad() override {
        setVisible("no_hero_text", param("no_hero"_k).truthy());
        setVisible("no_monsters_text", param("no_monsters"_k).truthy());
        closeOnClick("cancel_btn");
        closeOnClick("close");
        onClick("send_anyway_btn", [this] {
            // Both flags are read before close(), so nothing after it depends on the popup's own
            // parameters.
            const bool noHero = param("no_hero"_k).truthy();
            const bool noMonsters = param("no_monsters"_k).truthy();
            close();
            // The scene is looked up by name at the time of the click; if it has gone meanwhile,
            // nothing is sent.
            const Ref<FormationScene> formation =
                SceneManager::GetInstance().getScene(FormationScene::kName).as<FormationScene>();
            // Reaches send through the name published in onLoad. Only the warnings that were shown
            // are bypassed: with no hero but no word about monsters, the flags are true and false.
            if (formation)
                callScript(formation->getPopup(), "sendMarch", noHero, noMonsters);
        });
    }
};

// Ties both controllers to their documents; the popup's class is visible in this source file
// alone, so it has to be registered here.
void FormationDocument::Register() {
    Documents::Register<FormationDocument>(FormationScene::kDocument);
    Documents::Register<NoHeroWarningPopup>("no_hero_warning_popup.rml");
}

} // namespace veldrane
