/*
 * Runs the screen on which a march is put together, from loading its documents to leaving for the
 * world map. The delegate given in `LoadFormationScene` supplies the kind of march, while the
 * document reports chosen troops, heroes and monsters, which go on to `MarchDeploy`. A send starts
 * two timers, one for the spinner and one for the result. The result then arrives as an event and
 * goes through `onResponseSendMarch` to `march`. `_awaitingResult` outlives the wait timer, so
 * that `onEndScene` can hand a result still due to an observer kept outside the scene.
 */
#include "game/military/marches/formation/FormationScene.h"

#include "base/Runtime.h"
#include "framework/data/SheetConstants.h"
#include "framework/engine/DeviceConfig.h"
#include "framework/engine/ZRGraphics.h"
#include "framework/engine/audio/AudioEngine.h"
#include "framework/engine/audio/Sounds.h"
#include "framework/net/NetRequest.h"
#include "framework/net/RTE.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/NavUtil.h"
#include "framework/scene/navigation/TopNavBarController.h"
#include "framework/ui/documents/UIDocument.h"
#include "framework/ui/widgets/Popup.h"
#include "game/app/loading/LoadingScreenManager.h"
#include "game/city/City.h"
#include "game/city/Empire.h"
#include "game/military/heroes/Hero.h"
#include "game/military/marches/WorldMapArmy.h"
#include "game/military/marches/WorldMapArmyGlobals.h"
#include "game/military/marches/formation/MarchDelegate.h"
#include "game/military/marches/formation/MarchDeploy.h"
#include "game/military/troops/Unit.h"
#include "game/rules/bonuses/BonusModel.h"
#include "game/world/WorldScene.h"
#include "game/world/controllers/PrivateClientWorldController.h"
#include "platform/app/ZRTimer.h"
#include <fmt/core.h>

namespace veldrane {

namespace {

namespace type = WorldMapArmyGlobals::type;

// The camera distances that `placeCamera` falls back on, 240 and 210, lie between the near and far
// planes. A sheet value above 500 would go beyond the far plane.
constexpr double kFieldOfView = 90;
constexpr double kNearPlane = 1;
constexpr double kFarPlane = 500;

/// The key of the player's new march on the map shown. A simulated world (a lesson's realm) keys its marches by a
/// made-up empire and city of its own, which need not be the player's.
std::string newMarchKey(const WorldScene& world, const Empire& empire, const City& city, int armyId) {
    // A missing controller, or one of another kind, makes the cast null, and the key is then built
    // from the player's own ids.
    if (const auto* simulated = dynamic_cast<const PrivateClientWorldController*>(world.getController().get()))
        return WorldMapArmy::generateKey(simulated->current_player.user_id, 1, 1, armyId);
    return WorldMapArmy::generateKey(empire.user_id(), empire.empire_id(), city.id(), armyId);
}

// The two facts are independent: a march can be sent and still carry a note, or be refused without
// one.
struct MarchResultNote {
    std::optional<Value> note;
    bool sent = false;
};

// A note counts only if it is text and not empty. A result with an empty `note` and a true `sent`
// gives no note and `sent` true, so no popup opens for it.
MarchResultNote readResult(const Value& result) {
    const Value note = result["note"_k];
    return {.note = note.isText() && !note.text().empty() ? std::optional(note) : std::nullopt,
            .sent = result["sent"_k].truthy()};
}

void showErrorPopup(const Value& description) {
    Popup::LoadModal("error_popup.rml", {{"title", "error_title"}, {"description", description}});
}

// Used after a refusal or when no result came in time, the cases in which the marches known here
// may differ from the server's. Without a current city nothing is asked.
void resyncMarches() {
    if (const Ref<City> city = City::current())
        city->syncMarch();
}

/// Hears the result of a march sent from a formation screen that the player has since left.
struct LateMarchResult {
    // Kept in `Runtime` and not in the scene, because closing the screen removes the scene.
    // Assigning an empty connection ends the listening.
    Connection observer;
};

/// The player has moved on: a march that went out leaves them where they are, and only what the server noted, or
/// the refusal, is told.
void applyLateResult(const Value& result) {
    // The observer serves one result only, so it is dropped before the result is applied.
    Runtime::get<LateMarchResult>().observer = {};
    if (const Ref<WorldScene> world = WorldScene::GetInstance())
        world->updateMarchingArmyOverlay();
    const MarchResultNote read = readResult(result);
    if (!read.sent) {
        // A refusal is always told, with a general text if the server gave no note. A march that
        // went out is mentioned only if there is a note.
        showErrorPopup(read.note.value_or(Value("march_failed")));
        resyncMarches();
    } else if (read.note) {
        showErrorPopup(*read.note);
    }
}

} // namespace

FormationScene::FormationScene() : QelvaneScene(std::string(kName)) {
    showNavBar = true;
    // A result that comes after the wait ran out is still applied while the screen shows; one that comes after the
    // screen was left is heard by `applyLateResult`.
    _resultObserver =
        RTE::addObserver(std::string(kMarchResultEvent), guard([this](const std::string&, const Value& result) {
                             // Once the scene has ended its wait timer is gone and it is no longer
                             // active, so this observer ignores the event and leaves it to the
                             // late one. Without the check both could apply the same result.
                             if (wait_march_rte_timer || isActive())
                                 onResponseSendMarch(result);
                         }));
}

Ref<FormationScene> FormationScene::LoadFormationScene(Ref<MarchDelegate> delegate) {
    SceneManager& scenes = SceneManager::GetInstance();
    Ref<FormationScene> scene = scenes.getScene(kName).as<FormationScene>();
    if (!scene) {
        scene = make<FormationScene>();
        scenes.addScene(scene);
    }
    // The delegate is set before the scene is returned for activation, since `onLoad` and
    // `onBeginScene` both read the march type from it. A scene that was already registered gets
    // its former delegate replaced.
    scene->initWithDelegate(std::move(delegate));
    return scene;
}

std::optional<std::string> FormationScene::getMarchType() const {
    return _delegate ? std::optional(_delegate->army_type) : std::nullopt;
}

std::optional<std::string> FormationScene::getFormationType() const {
    return _delegate && !_delegate->type.empty() ? std::optional(_delegate->type) : std::nullopt;
}

bool FormationScene::shouldShowHeroMonster() const {
    const std::string kind = getMarchType().value_or("");
    return kind == type::ATTACK || kind == type::RALLY || kind == type::WAR;
}

void FormationScene::updateMarchMax(const std::optional<std::vector<Ref<Hero>>>& heroes) {
    // The list is remembered so that the bonus listener can recompute the capacity for the same
    // heroes. Calling this without a list also forgets the earlier one.
    march_max_heroes = heroes;
    const Ref<City> city = City::current();
    marchMax = city ? std::optional(city->getTroopMarchMax(getMarchType().value_or(""),
                                                           _delegate && _delegate->attack_intended, false, heroes))
                    : std::nullopt;
}

bool FormationScene::hasTroop(int unitId) const {
    return MarchDeploy::HasTroop(unitId).value_or(false);
}

// Turns repeated count reports into single additions and removals. For a barrack unit, the counts
// 5, 8 and 0 add the troop at 5, change nothing at 8 because its binding is already true, and
// remove it at 0. A missing unit id is ignored, and so is a unit that `initializeComponents` did
// not bind.
void FormationScene::updateSpriteForSlot(const Value& unitIdValue, const Value& countValue) {
    if (!unitIdValue.isPresent())
        return;
    const int unitId = unitIdValue.integer();
    const double count = countValue.number();
    const Unit* unit = Unit::Get(unitId);
    const auto binding = troopBindings.find(unitId);
    const bool kindShown = unit && (unit->isBarrackUnit() || unit->isWallUnit() || unit->isBeast());
    const bool shown = kindShown && binding != troopBindings.end() && binding->second;
    if (count > 0 && !shown) {
        if (binding == troopBindings.end())
            return;
        binding->second = true;
        MarchDeploy::AddTroop(unitId);
    } else if (count <= 0 && binding != troopBindings.end()) {
        // Removal does not look at the old flag, so a count of 0 for a troop that was not shown
        // still reaches `RemoveTroop`.
        binding->second = false;
        MarchDeploy::RemoveTroop(unitId);
    }
}

void FormationScene::toggleHero(const std::vector<Ref<Hero>>& heroes, bool state) {
    // Switching off removes all heroes of the deployment, whatever the list holds; the list
    // matters only when switching on.
    if (!state) {
        MarchDeploy::RemoveHeroes();
        return;
    }
    for (const Ref<Hero>& hero : heroes)
        MarchDeploy::AddHero(hero);
}

void FormationScene::toggleMonster(const std::optional<std::string>& monsterKey, bool state) {
    if (!monsterKey)
        return;
    if (state)
        MarchDeploy::AddMonster(*monsterKey);
    else
        MarchDeploy::RemoveMonster(*monsterKey);
}

void FormationScene::initializeComponents() {
    // Each known unit gets an entry set to false. `updateSpriteForSlot` relies on this, since it
    // shows no unit without an entry.
    troopBindings.clear();
    for (const Unit* unit : Unit::GetAll())
        troopBindings[unit->id()] = false;
    const Ref<Hero> hero = Hero::current();
    hero_portrait = hero ? hero->text("prefix"_k) : std::string();
}

// Sending.

void FormationScene::createWaitMarchRTETimer() {
    cancelWaitMarchRTETimer();
    // Set after the cancel above, which clears the flag along with any earlier timer.
    _awaitingResult = true;
    wait_march_rte_timer = make<platform::ZRTimer>(kWaitForResult, guard([this] { onWaitMarchRTEExpired(); }));
}

void FormationScene::cancelWaitMarchRTETimer() {
    // Called when a result came or the request failed: no result is awaited any more.
    _awaitingResult = false;
    if (wait_march_rte_timer)
        wait_march_rte_timer->cancel();
    wait_march_rte_timer = {};
}

// Gives the player an immediate sound but holds the loading screen back for `kSpinnerDelay`. An
// answer after 1 s cancels the timer in `march`, and the loading screen does not appear; at 3 s it
// is already up and has to be hidden.
void FormationScene::premptMarch() {
    AudioEngine::GetInstance().playSound(Sounds::worldMarching);
    cancelShowSpinnerTimer();
    show_spinner_timer = make<platform::ZRTimer>(kSpinnerDelay, guard([this] {
                                                     // The timer has fired, so it is let go here and a
                                                     // later cancel finds nothing to stop.
                                                     show_spinner_timer = {};
                                                     LoadingScreenManager::ShowLoadingScreen();
                                                 }));
}

void FormationScene::cancelShowSpinnerTimer() {
    if (show_spinner_timer)
        show_spinner_timer->cancel();
    show_spinner_timer = {};
}

void FormationScene::showError(const Value& description) {
    showErrorPopup(description);
}

void FormationScene::onMarchError(const NetError&) {
    callScript(formation_ui, "onError");
}

void FormationScene::onResponseSendMarch(const Value& result) {
    // Must come before anything that can leave the scene. With `_awaitingResult` still true,
    // `onEndScene` would set up the late observer for a result that has already been applied.
    cancelWaitMarchRTETimer();
    if (const Ref<WorldScene> world = WorldScene::GetInstance())
        world->updateMarchingArmyOverlay();
    const MarchResultNote read = readResult(result);
    if (!read.sent) {
        // The document is told first, then the reason is shown and the marches are synced. The
        // player stays on this screen.
        callScript(formation_ui, "onError");
        showError(read.note.value_or(Value("march_failed")));
        resyncMarches();
        return;
    }
    if (read.note)
        showError(*read.note);
    // Only a positive army id can be followed. An absent id or 0 falls through to the lines below.
    if (const Value armyId = result["army_id"_k]; armyId.isPresent() && armyId.integer() > 0) {
        march(armyId.integer());
        return;
    }
    // Out, but not told which army: the screen goes back to editing, and the spinner must not stay up.
    cancelShowSpinnerTimer();
    LoadingScreenManager::HideLoadingScreen();
    callScript(formation_ui, "onError");
}

// Only the timer is cleared. `_awaitingResult` stays true on purpose, so a result that comes after
// 12 s is still applied here if the screen is active, or by `applyLateResult` if it was left.
void FormationScene::onWaitMarchRTEExpired() {
    wait_march_rte_timer = {};
    callScript(formation_ui, "onError");
    showError("march_failed_to_receive_rte");
    resyncMarches();
}

void FormationScene::march(int armyId) {
    _marched = true;
    cancelShowSpinnerTimer();
    LoadingScreenManager::HideLoadingScreen();
    callScript(formation_ui, "onClose");
    // A callback takes over what follows the send: the world map is not opened and no army is
    // followed.
    if (override_march_callback) {
        override_march_callback();
        return;
    }
    SceneManager::GetInstance().setActiveScene(WorldScene::GetName());
    const Ref<WorldScene> world = WorldScene::GetInstance();
    const Ref<Empire> empire = Empire::current();
    const Ref<City> city = City::current();
    // The scene has been switched by now, so a missing world, empire or city costs only the move
    // to the city and the following.
    if (!world || !empire || !city)
        return;
    // The march starts at the city, and the map knows marches only in the area around where it looks.
    world->moveMapToCity();
    world->follow_army_key = newMarchKey(*world, *empire, *city, armyId);
}

// Life cycle.

void FormationScene::placeCamera() {
    const Fields camera = SheetConstants::Namespace("FORMATION");
    // Without the sheet both limits are 0. With it, each constant has its own fallback, and
    // tablets read a separate pair.
    if (!camera.exists()) {
        max_camera = 0;
        min_camera = 0;
    } else if (DeviceConfig::isTablet()) {
        max_camera = SheetConstants::GetNumber("FORMATION", "MAX_CAMERA_TABLET", 210);
        min_camera = SheetConstants::GetNumber("FORMATION", "MIN_CAMERA_TABLET", 140);
    } else {
        max_camera = SheetConstants::GetNumber("FORMATION", "MAX_CAMERA", 240);
        min_camera = SheetConstants::GetNumber("FORMATION", "MIN_CAMERA", 140);
    }
    const SizeF window = SceneManager::GetInstance().getUIContext()->GetDimensions();
    // The aspect ratio is width over height. A window whose height is still 0 gets a ratio of 1,
    // which avoids a division by zero.
    getCamera()->setPerspective(kFieldOfView, window.h > 0 ? window.w / window.h : 1, kNearPlane, kFarPlane);
    getCamera()->setPosition({0, 0, max_camera});
}

bool FormationScene::onLoad() {
    if (!QelvaneScene::onLoad())
        return false;
    // The capacity is worked out before the document receives the scene, so it can be read while
    // the document loads.
    updateMarchMax();
    if (!formation_ui)
        formation_ui = loadDocument(kDocument, {{"scene", Value(Ref<FormationScene>(this))}});
    cxt = createParticleContext();
    placeCamera();
    if (!top_nav_bar)
        top_nav_bar = loadDocument(TopNavBarController::kDocument);
    if (const Ref<TopNavBarController> bar = DocumentController::Of<TopNavBarController>(top_nav_bar)) {
        if (hasScript(formation_ui, "getTopTitle"))
            bar->setTopTitle(callScript(formation_ui, "getTopTitle"));
        // The bar's back button goes through the delegate, which removes this scene and chooses
        // where to return. The system's back key goes to the document instead, in `onBackPressed`.
        bar->showBackButton(guard([this] {
            if (_delegate)
                _delegate->formationSceneDidClose();
        }));
        bar->showMainBar();
    }
    // Comes last because it needs both documents: the bar's height decides where the page starts
    // and how tall it is.
    layOut();
    return true;
}

void FormationScene::layOut() {
    const Ref<TopNavBarController> bar = DocumentController::Of<TopNavBarController>(top_nav_bar);
    if (!bar || !formation_ui)
        return;
    // Both offsets count from the top of the window. With a bar offset of 10 and a page top of 44,
    // the bar sits at 10 points and the page at 54.
    const NavUtil::DocumentDimension place =
        NavUtil::GetDocumentDimension(bar->getClientHeight(), formation_ui->GetSourceURL());
    const auto points = [](double value) { return fmt::format("{}pt", value); };
    top_nav_bar->SetProperty("top", points(place.nav_bar_top_offset));
    formation_ui->SetProperty("top", points(place.nav_bar_top_offset + place.top));
    formation_ui->SetProperty("height", points(place.doc_height));
    formation_ui->SetProperty("overflow", "hidden");
}

void FormationScene::onUnload() {
    QelvaneScene::onUnload();
    // Letting the documents go makes the next `onLoad` load them again, as it loads only those it
    // does not hold.
    formation_ui = {};
    top_nav_bar = {};
    cxt = {};
}

void FormationScene::onBeginScene() {
    QelvaneScene::onBeginScene();
    _marched = false;
    // From here on the scene hears results itself. A late observer left from an earlier visit
    // would apply the same result a second time.
    Runtime::get<LateMarchResult>().observer = {};
    _cityBonusListener = CityBonus::_addClassListener(guard([this] { updateMarchMax(march_max_heroes); }));
    // `onEndScene` clears the capacity, so a scene that begins again without a new load computes
    // it here, and without the former hero list.
    if (!marchMax)
        updateMarchMax();
    callScript(formation_ui, "initialize", getMarchType().value_or(""));
    initializeComponents();
}

void FormationScene::onEndScene() {
    QelvaneScene::onEndScene();
    // The flag is read and cleared before `cancelWaitMarchRTETimer` below, which would reset it
    // and lose the result still due. The observer captures nothing of the scene, since the scene
    // may be gone when it runs.
    if (std::exchange(_awaitingResult, false))
        Runtime::get<LateMarchResult>().observer = RTE::addObserver(
            std::string(kMarchResultEvent), [](const std::string&, const Value& result) { applyLateResult(result); });
    _cityBonusListener = {};
    callScript(formation_ui, "finalize");
    marchMax.reset();
    cancelShowSpinnerTimer();
    cancelWaitMarchRTETimer();
    troopBindings.clear();
    if (fade_timer)
        fade_timer->cancel();
    fade_timer = {};
}

void FormationScene::onUpdate(double dt) {
    QelvaneScene::onUpdate(dt);
}

bool FormationScene::onBackPressed() {
    callScript(formation_ui, "onClose");
    // The page took the key: it must not go on to the prompt that asks to leave the game.
    return false;
}

} // namespace veldrane
