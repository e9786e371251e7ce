/*
 * Runs the silo page of one slot, drawing its state from the slot's synced missile and cooldown
 * records. Loading picks a missile, binds the buttons and builds the list; after that, record
 * changes and a one-second timer call refresh, which sets the state line and the buttons. Button
 * presses only send requests, and the page changes when the records do. The chosen missile is a
 * plain pointer to a definition, and a missile held in the slot takes precedence over the player's
 * choice.
 */
#include "game/military/marches/missiles/SiloPage.h"

#include "framework/core/format/NumberFormatter.h"
#include "framework/scene/rtt/PrefabRTTScene.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "framework/ui/widgets/timers/TimeBar.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/city/City.h"
#include "game/military/marches/EmpireMissile.h"
#include "game/military/marches/MarchingCityTimer.h"
#include "game/military/marches/missiles/Missile.h"
#include "game/military/marches/missiles/MissileAimingMode.h"
#include "game/rules/bonuses/BonusModel.h"
#include "game/world/WorldScene.h"

#include <map>

namespace veldrane {

// Every request and record lookup of the page goes through this, so a page opened without a slot
// id works on the default slot throughout.
int SiloPage::slot() const {
    const Value given = param("slot_id"_k);
    return given.isPresent() ? given.integer() : EmpireMissile::DEFAULT_SLOT_ID;
}

void SiloPage::onLoad() {
    publish("getTopTitle", [] { return "build_missile_silo_upgrade"; });
    // The page is opened with the silo's building data, or from a tile popup with only the slot and the tile.
    const int builtLevel = param("level"_k).integer();
    setLocalizedText("level", builtLevel > 0 ? "building_level" : "building_not_built", {{"level", builtLevel}});
    if (const Ref<rml::Element> view = find("silo_view"))
        _view = Missile::CreateMissilePrefabScene(view);
    const Ref<EmpireMissile> held = EmpireMissile::Get(slot());
    // May still be null when there is no default missile, which is why the users of _selected test
    // it first.
    _selected = held && held->getMissile() ? held->getMissile() : Missile::GetDefaultMissile();
    onClick("prepare_btn", [this] {
        if (!_selected)
            return;
        // The cost is tested here as well as in refresh, because the button's enabled state can be
        // up to a second old.
        if (_selected->isCostRequired()) {
            CommonPopups::Error(
                {.title = "error_popup_title", .description = "userinventorycontroller_not_enough_items"});
            return;
        }
        netWaitRequest({.controller = "missile",
                        .action = "prepare",
                        .params = {{"slot_id", slot()}, {"missile_id", _selected->id()}}});
    });
    onClick("cancel_btn",
            [this] { netWaitRequest({.controller = "missile", .action = "cancel", .params = {{"slot_id", slot()}}}); });
    onClick("launch_btn", [this] { launch(); });
    onClick("aim_btn", [this] {
        // The record is looked up at the click and not at load, since the slot may have been
        // filled or emptied in between. An empty slot leaves the page open.
        const Ref<EmpireMissile> held = EmpireMissile::Get(slot());
        if (!held)
            return;
        close();
        MissileAimingMode::Enter(held);
    });
    listenTo<EmpireMissile>([this] { refresh(); });
    listenTo<EmpireMissileCooldown>([this] { refresh(); });
    // The silo's own level takes time off the missiles, so a building that comes in or changes moves the figures,
    // and so does the city's bonus, which the server may send after the building that changed it.
    listenTo<SyncedBuilding>([this] { showTimes(); });
    listenTo<CityBonus>([this] { showTimes(); });
    // The remaining times in the state line are plain text worked out by refresh, so they count
    // down only because it runs again each second.
    every(1, [this] { refresh(); });
    listMissiles();
}

// The time bar and the model's scene are ended here by hand; the scene is removed by its instance
// name.
void SiloPage::onUnload() {
    if (_cooldown)
        _cooldown->close();
    if (_view)
        PrefabRTTScene::removeInstance(_view->getName());
}

void SiloPage::listMissiles() {
    removeChildren("missile_list");
    // The rows hold handles to the elements just removed, so they are dropped together with them.
    _rows.clear();
    std::map<std::string, std::vector<const Missile*>> groups;
    std::vector<std::string> order;
    for (const Missile* missile : Missile::GetAll()) {
        if (missile->shouldHideMissile())
            continue;
        const std::string group = missile->getDisplayGroupName();
        // The map sorts its groups by name, so the order of first appearance is kept apart.
        // Missiles of groups B, A, B give the headings B, then A, with both B missiles under the
        // first.
        if (!groups.contains(group))
            order.push_back(group);
        groups[group].push_back(missile);
    }
    for (const std::string& group : order) {
        append("missile_list", markup("<div class='missile_group'></div>")).setLocalizedText("", group);
        for (const Missile* missile : groups[group]) {
            const Subtree row = append("missile_list", markup("<div class='missile_row'></div>"));
            row.setLocalizedText("", missile->getName());
            row.onClick("", [this, missile] { select(*missile); });
            _rows.emplace_back(row, missile);
        }
    }
    // Marks the chosen row and fills the details, which a freshly built list does not have yet.
    if (_selected)
        select(*_selected);
}

// Clicking another row while the slot holds a missile therefore changes nothing: the held one is
// chosen again.
void SiloPage::select(const Missile& missile) {
    const Ref<EmpireMissile> held = EmpireMissile::Get(slot());
    // A slot that holds a missile shows that one.
    _selected = held && held->getMissile() ? held->getMissile() : &missile;
    // Rows are matched by address, which works as long as the list and the held record point to
    // the same definition objects.
    for (const auto& [row, listed] : _rows)
        row.setClass("", "selected", listed == _selected);
    setLocalizedText("selected_name", _selected->getName());
    setText("selected_damage", _selected->getLocalizedDamageStr());
    setText("selected_cost", _selected->getCostStr());
    showTimes();
    // The kinds of the silo's model are named by the missiles' kinds.
    Missile::SetMissileTypePrefab(_view, _selected->type_str());
    refresh();
}

// Kept apart from select because these two figures depend on the city as well as on the missile,
// and must follow bonus and building changes without a new choice.
void SiloPage::showTimes() {
    const Ref<City> city = City::current();
    if (!_selected || !city)
        return;
    setText("selected_time", NumberFormatter::formatTimer(_selected->getPrepTime(*city)));
    setText("selected_cooldown", NumberFormatter::formatTimer(_selected->getCooldownTime(*city)));
}

void SiloPage::refresh() {
    const Ref<EmpireMissile> held = EmpireMissile::Get(slot());
    const bool resting = EmpireMissileCooldown::hasCooldown(slot());
    const bool hasTile = param("tile"_k).isTable();
    // The order of the branches decides the text. Cooldown is named only for an empty slot, and a
    // missile still marked as preparing whose ready time has passed falls through to the later
    // branches, so it reads as ready without waiting for a new record.
    if (!held && resting) {
        setLocalizedText("slot_state", "missile_resting");
        // Built once per cooldown; without this test each tick would add another bar.
        if (!_cooldown)
            _cooldown = EmpireMissile::BuildCooldownTimeBar(find("cooldown_bar"), [] {}, slot());
    } else if (!held) {
        setLocalizedText("slot_state", "missile_state_empty");
    } else if (held->isPreparing() && !held->reachReadyTime()) {
        setLocalizedText("slot_state", "missile_ready_in",
                         {{"time", NumberFormatter::formatTimer(held->getCurrentPrepareDuration())}});
    } else if (held->isLaunched()) {
        setLocalizedText("slot_state", "missile_flying",
                         {{"time", NumberFormatter::formatTimer(held->getMarchTimeRemaining())}});
    } else {
        setLocalizedText("slot_state", "missile_state_ready");
    }
    if (!resting && _cooldown) {
        _cooldown->close();
        // Clearing the reference lets the next cooldown build a new bar.
        _cooldown = {};
        hide("cooldown_bar");
    }
    setVisible("prepare_btn", !held && !resting && _selected);
    setEnabled("prepare_btn", _selected && !_selected->isCostRequired());
    setVisible("cancel_btn", held && held->canCancel());
    // A ready missile shows either the launch button, when the page was opened with a tile, or the
    // hint and the aim button, when it was not. Otherwise all three stay hidden.
    const bool ready = held && held->reachReadyTime() && !held->isLaunched() && !held->isBusy();
    setVisible("launch_btn", ready && hasTile);
    setVisible("target_hint", ready && !hasTile);
    setVisible("aim_btn", ready && !hasTile);
}

void SiloPage::launch() {
    const Ref<EmpireMissile> held = EmpireMissile::Get(slot());
    const Missile* missile = held ? held->getMissile() : nullptr;
    const Fields tile(param("tile"_k));
    if (!missile || !tile.exists())
        return;
    if (const std::optional<std::string> refused = missile->validateTargetTile(tile)) {
        CommonPopups::Error({.title = "error_popup_title", .description = *refused});
        return;
    }
    // The tile may name its id in either of two fields; tile_id wins when both are there.
    const int tileId = tile.has("tile_id"_k) ? tile.integer("tile_id"_k) : tile.integer("id"_k);
    const int province = tile.integer("province_id"_k);
    const int chunk = tile.integer("chunk_id"_k);
    // Where the map holds the tiles around the target, a strike that would hit nothing is refused before it flies.
    if (WorldScene::GetInstance() && !missile->getMissileAreaTiles(province, chunk, tileId).empty() &&
        !missile->hasVaildTilesInMissileArea(province, chunk, tileId).valid) {
        CommonPopups::Error({.title = "error_popup_title", .description = "missile_invalid_target_tile_type"});
        return;
    }
    netWaitRequest(
        {.controller = "missile",
         .action = "launch",
         .params = {{"slot_id", slot()}, {"province_id", province}, {"chunk_id", chunk}, {"tile_id", tileId}},
         .callback = guard([this](const Value& armyId) {
             const Ref<City> city = City::current();
             close();
             // The page closes on any answer, but the view moves to the missile only when the
             // answer is a number, taken as the army's id.
             if (city && armyId.isNumber())
                 MarchingCityTimer::GoToMissile(city->id(), armyId.integer());
         })});
}

} // namespace veldrane
