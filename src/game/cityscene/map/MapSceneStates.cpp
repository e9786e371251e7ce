/*
 * Moves the city between its default, victory, razed and battle states and blends its colours to
 * suit. A city update reaches showResultOf, which picks a state by the age of the last result or
 * opens a timed battle window; updateState then applies the state to the scene and its buildings.
 * Edit mode holds the city in the default state. The themes sit on top of this and can change the
 * palette, the map file and a full-screen effect.
 */
#include "base/Log.h"
#include "base/Numbers.h"
#include "base/Strings.h"
#include "framework/data/SheetConstants.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/city/City.h"
#include "game/city/empire/EmpireStats.h"
#include "game/cityscene/CitySceneContext.h"
#include "game/cityscene/actors/CitySceneStateVariant.h"
#include "game/cityscene/buildings/RenderBuilding.h"
#include "game/cityscene/map/MapScene.h"
#include "game/cityscene/settings/CitySceneVariant.h"
#include "platform/app/ServerTime.h"
#include "platform/scenegraph/map/TileMap.h"
#include "platform/scenegraph/particles/ParticleContext.h"

#include <algorithm>

namespace veldrane {

namespace {

using namespace CityState;

constexpr double SHOW_BATTLE_TIME = 20;
// The battle begins 8 seconds into a window of 20, which leaves it 12 seconds before a queued
// result takes over.
constexpr double kBattleDelay = 8;
constexpr double kStateCycleStep = 20;
constexpr double CITY_COLOR_TRANSITION_TIME = 2;
constexpr double kAbruptColorChangeTime = 0.1;

struct NamedTheme {
    std::string_view name;
    const CityTheme* theme;
};
// Names have to be in lower case, because setTheme lowers the name it is given before it searches
// here.
constexpr NamedTheme kThemes[] = {{"default", &CitySceneConstantsVariant::DefaultTheme}};

struct CurrentTheme {
    const CityTheme* theme = &CitySceneConstantsVariant::DefaultTheme;
};

std::string_view stateNameOf(const City& city) {
    // Only the bits under the mask are compared; a value with no case of its own counts as the
    // default state.
    switch (city.state() & City::kCityStateMask) {
    case kVictoryState: return kVictoryStateStr;
    case kRazedState: return kRazedStateStr;
    default: return kDefaultStateStr;
    }
}

ColorB mix(const ColorB& from, const ColorB& to, double share) {
    return {from.r + (to.r - from.r) * share, from.g + (to.g - from.g) * share, from.b + (to.b - from.b) * share,
            from.a + (to.a - from.a) * share};
}

} // namespace

void MapScene::cityUpdateCallback(const City* city) {
    const Ref<MapScene> scene = CitySceneContext::current();
    if (scene && !scene->debugCityPolish && city)
        scene->showResultOf(*city);
}

void MapScene::showResultOf(const City& city) {
    // A result that arrives while the window is open is held back for closeBattleWindow, so that
    // it does not cut the battle short.
    if (_battleEndTimer.isActive() && !_queuedState) {
        _queuedState = stateNameOf(city);
        log::info("QUEUED STATE %s", *_queuedState);
        return;
    }
    if (_editMode)
        return;

    const double age = serverTime() - city.state_time();
    // The longest age is tested first. With a duration of 3600, an age of 4000 gives the default
    // state, 300 gives the result and 5 opens the battle window.
    if (age >= SheetConstants::GetNumber("COMBAT", "CITY_RESULT_DURATION"))
        updateState(kDefaultStateStr, true);
    else if (age >= SHOW_BATTLE_TIME)
        updateState(stateNameOf(city), true);
    else
        openBattleWindow();
}

void MapScene::openBattleWindow() {
    // A running timer is left alone, so repeated city updates do not lengthen the window.
    if (!_battleEndTimer.isActive())
        _battleEndTimer = make<ZRTimer>(SHOW_BATTLE_TIME, [this] { closeBattleWindow(); });
    // The timer is kept once it has fired, so that a window shows its battle only once.
    if (!_battleStateTimer.get())
        _battleStateTimer = make<ZRTimer>(kBattleDelay, [this] { updateState(kBattleStateStr, true); });
}

void MapScene::closeBattleWindow() {
    if (const std::optional<std::string_view> result = std::exchange(_queuedState, std::nullopt))
        updateState(*result, true);
    // Dropping the spent timer is what allows the next window to show a battle again.
    _battleStateTimer = {};
}

void MapScene::updateState(std::string_view name, bool withTransition, bool force) {
    const std::string newState(_editMode ? kDefaultStateStr : name);
    if (newState == state && !force)
        return;
    // Set before the variant is called, so that a colour change requested in there through
    // transitionCityToColor already goes by it.
    _transition = withTransition && !_editMode;
    CitySceneStateVariant::updateStateVariant(*this, newState);
    // Has to come before the loop, since updateBuildingForState reads the state.
    state = newState;
    for (const auto& [slotId, building] : renderBuildings) {
        if (!building->isEmptySlot())
            updateBuildingForState(*building);
    }
}

void MapScene::cycleCityStates() {
    static constexpr std::array kCycle{kDefaultStateStr, kVictoryStateStr, kRazedStateStr, kBattleStateStr};
    updateState(kCycle.front(), false);
    _stateTimer = make<ZRTimer>(kStateCycleStep, true, [this] {
        // The step wraps at the end of the array: after index 3 comes (3 + 1) % 4 = 0.
        _stateIdx = (_stateIdx + 1) % kCycle.size();
        updateState(kCycle[_stateIdx], true);
        if (debugCityPolish && kCycle[_stateIdx] == kBattleStateStr)
            CitySceneStateVariant::addTraveller(*this, "March");
    });
    _stateIdx = 0;
}

void MapScene::showPolishActors() {
    CitySceneStateVariant::addTraveller(*this, "Scout");
    CitySceneStateVariant::addTraveller(*this, "Trade");
    // Forced, so that the battle is applied afresh even if the city is already in that state.
    updateState(kBattleStateStr, true, true);
}

void MapScene::updateBuildingForState(RenderBuilding& building) const {
    building.setState("People", state == kDefaultStateStr);
    const std::string_view themed = GetCurrentTheme().building_state;
    if (themed.empty())
        return;
    const Ref<SyncedBuilding> record = building.getSyncedBuilding();
    const bool onFire = record && record->torched();
    // A torched building loses the theme's look; one without a record keeps it.
    building.setState(themed, !onFire);
}

void MapScene::updateAllBuildingState(std::string_view artState, bool on) {
    for (const auto& [slotId, building] : renderBuildings)
        building->setState(artState, on);
}

void MapScene::armyArrived(const Value& march) {
    CitySceneStateVariant::armyArrivedVariant(*this, march);
}

const CityTheme& MapScene::GetCurrentTheme() {
    return *Runtime::get<CurrentTheme>().theme;
}

bool MapScene::setTheme(std::string_view name) {
    if (const Ref<EmpireStats> stats = EmpireStats::current(); stats && stats->getStat("login_count") == 1)
        return false;
    const NamedTheme* found = std::ranges::find(kThemes, strings::lower(name), &NamedTheme::name);
    if (found == std::end(kThemes))
        return false;

    clearTheme();
    const CityTheme& theme = *(Runtime::get<CurrentTheme>().theme = found->theme);
    if (theme.palette) {
        // With no state name kept, the next updateState does not return early, and the new palette
        // reaches the city even if the state is the same as before.
        state.clear();
        CitySceneStateVariant::setPaletteVariant(theme.palette);
    }
    if (!theme.map_file.empty() && theme.map_file != mapName)
        switchMap(theme.map_file);
    return true;
}

void MapScene::switchMap(std::string_view file) {
    // Read before unload, after which the scene could no longer tell whether it had been on show.
    const bool wasShown = isActive();
    unload();
    mapName = file;
    map = make<scenegraph::TileMap>(mapName, getName());
    if (load() && wasShown)
        beginScene();
}

void MapScene::applyTheme() {
    const CityTheme& theme = GetCurrentTheme();
    // A negative id means that no effect is running, so calling this twice does not start a second
    // one.
    if (!theme.full_screen_fx.empty() && _weather_fx < 0)
        _weather_fx = cxt->createEmitter(theme.full_screen_fx, theme.full_screen_fx_offset);
}

void MapScene::clearTheme() {
    if (_weather_fx >= 0)
        cxt->killEmitter(std::exchange(_weather_fx, -1));
}

void MapScene::transitionCityToColor(const CityTint& tint) {
    _nextTint = tint;
    // A transition runs the full 2 seconds. An abrupt change starts at 1.9, so only the last 0.1
    // second of the blend remains.
    _cityColorChangeTime = _transition ? 0 : CITY_COLOR_TRANSITION_TIME - kAbruptColorChangeTime;
}

bool MapScene::isColorTransitioning() const {
    return _nextTint && _cityColorChangeTime < CITY_COLOR_TRANSITION_TIME;
}

void MapScene::updateCityColor(double dt) {
    if (_editMode || !_nextTint)
        return;
    _cityColorChangeTime += dt;
    const double share = clamp(_cityColorChangeTime / CITY_COLOR_TRANSITION_TIME, 0, 1);
    // Without an earlier tint both ends of the blend are the new one, and the first colour appears
    // at once.
    const CityTint from = _currentTint.value_or(*_nextTint);
    setCityColor(mix(from.city, _nextTint->city, share), mix(from.building, _nextTint->building, share));
    if (share >= 1)
        _currentTint = _nextTint;
}

void MapScene::setCityColor(const ColorB& cityColor, const ColorB& buildingColor) {
    CitySceneVariant::SetCityColor(*this, cityColor, buildingColor);
}

MapScene::RenderBuildings MapScene::getActors() const {
    RenderBuildings buildings;
    for (const auto& [slotId, building] : renderBuildings)
        buildings.push_back(building);
    return buildings;
}

} // namespace veldrane
