/*
 * Runs a monster's fight from its arrival to its end. setMonster builds the monster and an idle
 * combat object, startCombat sets that going, at once or after a tutorial, and cancelCombat or
 * dropCombat lets it go. CreateExplorerCombat wires the fight's replies and timers to handlers
 * that look up the active scene each time, so a late one does nothing once no dungeon scene is
 * active. The rest fills the monster's part of the HUD from the scene's current monster and hero.
 */
#include "game/modes/dungeon/scene/fight/DungeonCombatFlow.h"

#include "framework/engine/Localizator.h"
#include "framework/engine/audio/Sounds.h"
#include "game/app/PlayerContext.h"
#include "game/modes/dungeon/combat/ExplorerCombat.h"
#include "game/modes/dungeon/combat/ExplorerDungeonHUDWeapon.h"
#include "game/modes/dungeon/combat/ExplorerHero.h"
#include "game/modes/dungeon/combat/ExplorerMonster.h"
#include "game/modes/dungeon/model/DungeonMonsterType.h"
#include "game/modes/dungeon/scene/DungeonScene.h"
#include "platform/app/ZRNotificationCenter.h"

#include <cmath>
#include <numbers>

namespace veldrane {
namespace {

// The order of the rows in the monster's drop-down. The names are also the keys into its
// resistances, and all but "normal" become part of an icon's file name.
constexpr std::array<std::string_view, 6> kDamageTypes{"normal", "fire", "water", "lightning", "wind", "earth"};

/// The active dungeon scene, which the fight then works on; none once the player has left it.
Ref<DungeonScene> bindScene(ExplorerCombat& fight) {
    const Ref<DungeonScene> scene = DungeonScene::GetActiveDungeonScene();
    if (scene)
        fight.setScene(scene.get());
    return scene;
}

} // namespace

// The mode starts as the first in the list, which matches the initial _combatModeIndex of 1, as
// that index counts from one.
DungeonCombatFlow::DungeonCombatFlow(DungeonScene& scene)
    : _scene(scene), _combatMode(ExplorerCombat::kModes.front()) {}

// The new monster must be in the scene before the HUD is updated, since the label, icon and
// element are read from there. The combat made here does not start yet; that is left to
// startCombat.
void DungeonCombatFlow::setMonster(const Value& record) {
    if (_scene.monster)
        _scene.monster->clear();
    _scene.monster = make<ExplorerMonster>(record, &_scene);
    _scene.showMonster();
    updateMonsterUi();
    combat = CreateExplorerCombat();
    // Both sides have to be pointed at the new combat, as the hero outlives the monster and would
    // otherwise stay tied to the previous fight.
    _scene.monster->combatant->setCombat(combat.get());
    if (_scene.hero)
        _scene.hero->combatant->setCombat(combat.get());
    _scene.showAbilityButtons();
    _scene.refreshAbilityCooldownDisplay();
    if (_scene.getHudWeapon())
        _scene.getHudWeapon()->showWeapon();
}

// A second call does nothing to a fight that has started, and a leading tutorial holds the start
// back. The victory part is told in either case, as its call comes before these checks.
void DungeonCombatFlow::startCombat() {
    _scene.victory().startFight();
    if (!combat || combat->isStarted() || PlayerContext::tutorialLeads())
        return;
    const std::function<void()> start = _scene.guard([this] {
        // Checked again because the start may run much later, after a tutorial, when the scene may
        // have closed or the fight may be gone or already started.
        if (!_scene.opened || !combat || combat->isStarted())
            return;
        _scene.changeSceneMusic(_scene.isInBossRoom() ? Sounds::dungeonBossBattle : Sounds::dungeonMonsterBattle);
        _scene.playMonsterMusic();
        combat->startCombat();
        _scene.updateBottomHUDState();
        showAttackUi();
        _scene.updateAttackBar();
    });
    // A tutorial that this fight's start sets off plays first; the fight waits for its end.
    if (DungeonScene::TryContextualTutorial()) {
        endTutorialCallback = ZRNotificationCenter::GetInstance().addObserver(
            PlayerContext::kTutorialEndedNotification, [this, start](const Notification&) {
                // Disconnecting may destroy this very callback with all it captured, so the start
                // is copied to a local first and called from there.
                const std::function<void()> step = start;
                endTutorialCallback.disconnect();
                step();
            });
        return;
    }
    start();
}

// Calls the fight off for good. The combat is told before the reference is dropped, because
// handlers that still run for it test its cancelled flag. Disconnecting the observer also drops a
// start that was waiting for a tutorial to end.
void DungeonCombatFlow::cancelCombat() {
    _scene.changeSceneMusic(Sounds::dungeonMusic);
    _scene.stateBars().cancelStateBarAnimations();
    if (combat)
        combat->cancelCombat();
    combat.reset();
    _scene.stopMonsterMusic();
    endTutorialCallback.disconnect();
}

// Goes back the way the hero came: the target is the opposite of the hero's previous direction.
// Without a hero the stop value is passed in its place. Swiping is turned off before the move
// begins.
void DungeonCombatFlow::retreatCombat() {
    if (const Ref<rml::Element> display = _scene.mainElement("monster_display"))
        display->AddClass(rml::Element::kHideClass);
    _scene.navigation().setCanSwipe(false);
    _scene.moveToRoom(
        DungeonRooms::GetOppositeDirection(_scene.hero ? _scene.hero->previous_direction : MOVING_STAT_STOP));
}

// False for a fight that is made but not started, and for one that has finished while its object
// still exists.
bool DungeonCombatFlow::isInCombat() const {
    return combat && combat->isStarted() && !combat->finished;
}

void DungeonCombatFlow::switchCombatMode() {
    const auto& modes = ExplorerCombat::kModes;
    // The index counts from one and wraps: with three modes it runs 1, 2, 3, 1. The lookup below
    // therefore subtracts one. The mode is handed over when a fight is made, so switching is meant
    // for before setMonster.
    _combatModeIndex = _combatModeIndex >= int(modes.size()) ? 1 : _combatModeIndex + 1;
    _combatMode = std::string(modes[_combatModeIndex - 1]);
    if (const Ref<rml::Element> label = _scene.getCombatModeLabel())
        label->SetInnerText("Mode: " + _combatMode);
}

// The handlers capture nothing and get the fight as an argument, so they keep neither this object
// nor the scene alive. Each binds the active scene before it touches the fight. The two that take
// a server reply also stop for a cancelled fight or a closed scene, since an answer can come after
// either.
Ref<ExplorerCombat> DungeonCombatFlow::CreateExplorerCombat() {
    // The round the floor was entered at belongs to the fight then under way, the first one made here; every later
    // fight is new to the server and starts at its first round.
    const std::optional<double> entered = _scene.takeResumeRoundNumber();
    const std::optional<int> resumeRound = entered ? std::optional(static_cast<int>(*entered)) : std::nullopt;
    const Ref<ExplorerCombat> made = make<ExplorerCombat>(_scene, _combatMode, resumeRound);
    made->onStartCombat = [](ExplorerCombat& fight, const Value& reply) {
        const Ref<DungeonScene> scene = bindScene(fight);
        if (!scene || fight.cancelled || !scene->opened)
            return;
        fight.updateCombat(reply);
        scene->showAbilityButtons();
        // In turn mode no round timer is started here; in the other modes its end sends the queued
        // actions.
        if (fight.mode != ExplorerCombat::kModeTurn)
            fight.startRoundTimer();
    };
    made->onStartRoundTimerComplete = [](ExplorerCombat& fight) {
        if (bindScene(fight))
            fight.sendQueuedActions();
    };
    made->onQueueAbilities = [](ExplorerCombat& fight, const Value& reply) {
        const Ref<DungeonScene> scene = bindScene(fight);
        if (!scene || fight.cancelled || !scene->opened)
            return;
        fight.processRoundActions(reply);
    };
    made->onEndRoundTimerComplete = [](ExplorerCombat& fight) {
        if (bindScene(fight))
            fight.sendQueuedActions();
    };
    made->onNextRoundTimerComplete = [](ExplorerCombat& fight) {
        if (bindScene(fight))
            fight.doNextPhase();
    };
    // The next three handlers step an ability through the combat bar: one shows its icon, one
    // fades the bar out and finishes the display, and one finishes it directly. The slot and
    // action are passed along so that each step works on the same ability.
    made->onBarFadeOutTimer = [](ExplorerCombat& fight, const Ref<DungeonAbility>& previous, int slot,
                                 const Value& action) {
        if (bindScene(fight))
            fight.finishAbilityDisplay(previous, slot, action);
    };
    made->onBarFadeInTimer = [](ExplorerCombat& fight, const Ref<DungeonAbility>& previous, int slot,
                                const Value& action) {
        if (bindScene(fight))
            fight.showCombatBarAbilityIcon(previous, slot, action);
    };
    made->onIconFadeInTimer = [](ExplorerCombat& fight, const Ref<DungeonAbility>& previous, int slot,
                                 const Value& action) {
        if (!bindScene(fight))
            return;
        fight.fadeOutCombatBar();
        fight.finishAbilityDisplay(previous, slot, action);
    };
    made->onNextAbilitySafeguardTimer = [](ExplorerCombat& fight) {
        if (bindScene(fight))
            fight.doNextAbility();
    };
    return made;
}

void DungeonCombatFlow::showAttackUi() {
    _scene.showAbilityButtons();
    updateMonsterUi();
    _scene.updateNavigationUI(false);
    _scene.showMiniMap(false);
}

void DungeonCombatFlow::updateMonsterUi() {
    updateMonsterLabel();
    updateMonsterIcon();
    updateMonsterElementIcon();
    _scene.updateMonsterHealthBar();
    _scene.showMiniMap(false);
}

// With no monster, or one of unknown type, the name is emptied so that the previous monster's name
// does not stay.
void DungeonCombatFlow::updateMonsterLabel() {
    if (const Ref<rml::Element> label = getMonsterNameElement())
        label->SetInnerText(_scene.monster && _scene.monster->type ? localize(_scene.monster->type->name())
                                                                   : std::string());
}

void DungeonCombatFlow::updateMonsterIcon() {
    const Ref<rml::Element> icon = getMonsterIcon();
    if (!icon)
        return;
    const std::string image =
        _scene.monster && _scene.monster->type ? _scene.monster->type->icon_image() : std::string();
    // Hidden when there is no image, and the old source is then left alone. An image "rat" would
    // load "rat.png".
    icon->SetClass(rml::Element::kHideClass, image.empty());
    if (!image.empty())
        icon->SetAttribute("src", image + ".png");
}

void DungeonCombatFlow::updateMonsterElementIcon() {
    if (_scene.monster)
        SetElementalIcon(getMonsterElementIcon(), _scene.monster->combatant->attack_element);
}

void DungeonCombatFlow::updateHeroElementIcon() {
    if (_scene.hero)
        SetElementalIcon(getHeroElementIcon(), _scene.hero->combatant->attack_element);
}

// "fire" gives "ed_element_fire_icon.png". "normal" has no icon and gives an empty name, so
// callers must hide the image or choose another.
std::string DungeonCombatFlow::GetElementIconName(std::string_view element) {
    return element == "normal" ? std::string() : "ed_element_" + std::string(element) + "_icon.png";
}

void DungeonCombatFlow::SetElementalIcon(const Ref<rml::Element>& image, std::string_view element) {
    if (!image)
        return;
    image->SetAttribute("src", GetElementIconName(element));
    image->SetClass(rml::Element::kHideClass, element == "normal" || element.empty());
}

// Sets the menu to a known state without building its rows; onToggleMonsterInfo fills them when it
// opens the menu. Both keep showDropDown in step with what was asked for.
void DungeonCombatFlow::setShowMonsterInfo(bool show) {
    if (!_scene.combatDocument() || _scene.combatDocument()->IsUnloaded())
        return;
    showDropDown = show;
    if (const Ref<rml::Element> menu = _scene.mainElement("drop_down_menu"))
        menu->SetClass(rml::Element::kHideClass, !show);
}

void DungeonCombatFlow::onToggleMonsterInfo() {
    if (!_scene.combatDocument() || _scene.combatDocument()->IsUnloaded())
        return;
    showDropDown = !showDropDown;
    const Ref<rml::Element> menu = _scene.mainElement("drop_down_menu");
    if (!menu)
        return;
    std::vector<Markup> rows;
    if (showDropDown && _scene.monster) {
        for (std::string_view kind : kDamageTypes) {
            const std::string icon = kind == "normal" ? std::string("ed_armor_icon.png") : GetElementIconName(kind);
            // A resistance that is missing, or a monster without a type, counts as 0. The sign
            // picks the colour: -10 is red, 0 grey and 15 green.
            const double value = _scene.monster->type ? _scene.monster->type->resistances()[Key(kind)].number(0) : 0;
            const std::string_view textClass = value < 0 ? "red_text" : value > 0 ? "green_text" : "grey_text";
            rows.push_back(markup("<div class='drop_content'><div class='drop_icon'><img class='ability_material_bg' "
                                  "src='{}'/></div><h4><val class='{}'>{}</val></h4></div>",
                                  icon, textClass, Value(value).text()));
        }
    }
    // No rows means that the menu was toggled shut or that there is no monster, and both hide it.
    if (rows.empty()) {
        menu->AddClass(rml::Element::kHideClass);
    } else {
        Markup all;
        for (const Markup& row : rows)
            all += row;
        menu->SetInnerRML(all);
        menu->RemoveClass(rml::Element::kHideClass);
    }
    _scene.resetUiZOrder();
}

Ref<rml::Element> DungeonCombatFlow::getCombatBar() const {
    return _scene.mainElement("combat_bar");
}

Ref<rml::Element> DungeonCombatFlow::getCombatBarAbilityIcon() const {
    return _scene.mainElement("bar_ability_icon");
}

Ref<rml::Element> DungeonCombatFlow::getCombatBarAbilityName() const {
    return _scene.mainElement("bar_ability_name");
}

Ref<rml::Element> DungeonCombatFlow::getCombatBarCombatantIcon() const {
    return _scene.mainElement("bar_combatant_icon");
}

Ref<rml::Element> DungeonCombatFlow::getCombatBarAbilityIconContainer() const {
    return _scene.mainElement("bar_ability_icon_container");
}

Ref<rml::Element> DungeonCombatFlow::getMonsterNameElement() const {
    return _scene.mainElement("monster_name");
}

Ref<rml::Element> DungeonCombatFlow::getMonsterElementIcon() const {
    return _scene.mainElement("monster_element");
}

Ref<rml::Element> DungeonCombatFlow::getMonsterIcon() const {
    return _scene.mainElement("monster_icon");
}

// Unlike the monster's elements, which are in the main document, the hero's icon is in the bottom
// one.
Ref<rml::Element> DungeonCombatFlow::getHeroElementIcon() const {
    return _scene.bottomElement("hero_element");
}

// Lets go of the fight without cancelling it: music, state bars and a waiting tutorial observer
// stay as they are, where cancelCombat deals with them all.
void DungeonCombatFlow::dropCombat() {
    combat.reset();
}

} // namespace veldrane
