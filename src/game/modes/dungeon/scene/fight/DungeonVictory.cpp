#include "game/modes/dungeon/scene/fight/DungeonVictory.h"

#include "framework/engine/Localizator.h"
#include "framework/engine/audio/AudioEngine.h"
#include "framework/engine/audio/Sounds.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/widgets/Popup.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/catalogue/costs/ItemShop.h"
#include "game/modes/dungeon/combat/ExplorerCombat.h"
#include "game/modes/dungeon/combat/ExplorerDungeonHUDWeapon.h"
#include "game/modes/dungeon/combat/ExplorerHero.h"
#include "game/modes/dungeon/combat/ExplorerMonster.h"
#include "game/modes/dungeon/model/DungeonHero.h"
#include "game/modes/dungeon/model/DungeonMonsterType.h"
#include "game/modes/dungeon/model/DungeonPetMonster.h"
#include "game/modes/dungeon/scene/DungeonScene.h"

#include <cmath>

namespace veldrane {
namespace {

constexpr std::string_view kVictoryPopupTimer = "victoryPopupTimer";

constexpr double kVictoryPopupDelay = 0.2;

constexpr std::string_view kResultPopup = "dungeon_epic_victory_popup.rml";
constexpr std::string_view kCapturedPopup = "dungeon_undead_captured_popup.rml";

} // namespace

bool DungeonVictory::doCombatVictory() {
    // Once for each fight: a capture plays the monster's end again with each action of its round, and the room has
    // no monster once the first of them has been taken as the victory.
    if (!_scene.opened || !_scene.roomInfo().monster.truthy())
        return false;
    AudioEngine::GetInstance().playSound(Sounds::dungeonReward);
    // A captured monster never died, which is what turns the fight's music off: the won fight does it either way.
    _scene.changeSceneMusic(Sounds::dungeonMusic);
    _scene.stopMonsterMusic();
    _scene.monster.reset();
    _scene.hideAbilityButtons();
    _scene.rooms().monsterBeaten();
    _scene.refreshRoom();
    _scene.clearCombatText();
    createOneShotTimer(_scene.oneShotTimerData, std::string(kVictoryPopupTimer), kVictoryPopupDelay,
                       _scene.guard([this] {
                           if (!_scene.opened)
                               return;
                           if (_scene.getCombat() && _scene.getCombat()->monster_chest.truthy())
                               _scene.showChest(true);
                           showCombatResultPopup(true);
                           if (!DungeonScene::kShowRewardOrbs)
                               applyVictory();
                       }));
    return true;
}

void DungeonVictory::applyVictory() {
    if (_scene.getCombat())
        _scene.getCombat()->applyVictoryRewardOrbs();
    endCombat();
    showMoveUiPostCombat();
}

void DungeonVictory::endCombat() {
    _scene.combatFlow().dropCombat();
    _scene.updateBottomHUDState();
    _scene.setShowMonsterInfo(false);
    if (_scene.hero && _scene.hero->_updateDungeonHero)
        _scene.hero->_updateDungeonHero();
    DungeonScene::TryContextualTutorial();
}

void DungeonVictory::showMoveUiPostCombat() {
    _scene.showMoveUi();
    _scene.showCombatHud(false);
}

void DungeonVictory::showCombatResultPopup(bool victory) {
    if (!_scene.getCombat())
        return;
    const double moves = _scene.getCombat()->getResultMoves().number(0);
    if (moves == 0)
        return;
    const auto open = [combat = _scene.getCombat(), victory] {
        Popup::LoadModal(kResultPopup, Value{{"combat", Value(combat.get())}, {"is_victory", victory}});
    };
    // A capture opens the captured monster's popup first; the result follows once the player has closed it, so that
    // the two never lie over each other.
    if (const Ref<rml::Document> captured = Popup::GetPopup(kCapturedPopup)) {
        _resultAfterCapture = captured->AddUnloadListener([this, open] {
            if (_scene.isOpened())
                open();
        });
        return;
    }
    open();
}

void DungeonVictory::doCombatDefeat(bool runLost) {
    DungeonRunState& run = DungeonRunState::Get();
    run.endScreenInfo.dungeonDefeatPending = runLost;
    if (combatDefeatDone)
        return;
    combatDefeatDone = true;
    defeatPending = true;
    _scene.monster.reset();
    _scene.navigation().setCanSwipe(false);
    _scene.updateNavigationUI(false);
    _scene.hideAbilityButtons();
    _scene.clearCombatText();
    _scene.changeSceneMusic(Sounds::dungeonMusic);
    _scene.stopMonsterMusic();
    _scene.moveToRoom(_scene.hero ? _scene.hero->previous_direction : MOVING_STAT_STOP, true);
    _scene.startMoveLableUpAnimation("red_text");
    if (_scene.getHudWeapon())
        _scene.getHudWeapon()->hideWeapon();
}

void DungeonVictory::completePendingDefeat() {
    DungeonRunState& run = DungeonRunState::Get();
    run.endScreenInfo.lostMoves = _scene.getCombat() ? std::abs(_scene.getCombat()->getResultMoves().number(0)) : 0;
    if (!run.endScreenInfo.dungeonDefeatPending) {
        _scene.showMoveUi();
        showCombatResultPopup(false);
    }
    defeatPending = false;
    endCombat();
}

void DungeonVictory::noteFightLeft() {
    _leftFight.reset();
    const Ref<ExplorerCombat> combat = _scene.getCombat();
    const Ref<DungeonHero> record = DungeonHero::current();
    // A fight not started has nothing to end, and a victory that the scene has shown was seen. A defeat whose walk
    // back was under way is told on the way back, in place of its end here.
    if (!combat || !combat->isStarted() || !_scene.heroPosition() || !record)
        return;
    if (!defeatPending && (combatDefeatDone || !_scene.roomInfo().monster.truthy()))
        return;
    LeftFight left{.room = *_scene.heroPosition(), .moves = record->moves(), .result = combat->result()};
    if (left.result != ExplorerCombat::kStateInProgress)
        left.movesChange = combat->getResultMoves().number(0);
    if (std::exchange(defeatPending, false))
        DungeonRunState::Get().endScreenInfo.lostMoves = std::abs(left.movesChange);
    if (_scene.monster && _scene.monster->type)
        left.monster = localize(_scene.monster->type->name());
    _leftFight = std::move(left);
}

void DungeonVictory::tellFightLeft() {
    if (!_scene.opened || !_leftFight)
        return;
    const LeftFight left = *std::exchange(_leftFight, std::nullopt);
    const Ref<DungeonHero> record = DungeonHero::current();
    if (!record || !_scene.heroPosition())
        return;
    const bool sameRoom = *_scene.heroPosition() == left.room;
    if (sameRoom && _scene.roomInfo().monster.truthy())
        return; // the fight goes on
    // Without its last round the room tells: the hero stands where it fought once the monster is beaten, and is
    // thrown back into the room it came from by a defeat.
    const bool known = left.result != ExplorerCombat::kStateInProgress;
    const int result = known ? left.result : sameRoom ? ExplorerCombat::kStateVictory : ExplorerCombat::kStateDefeat;
    // A caught monster has its own popup, and a run that the fight ended its summary.
    if (result == ExplorerCombat::kStateCaptured || DungeonPetMonster::hasPendingMonster() || record->moves() <= 0)
        return;
    Popup::LoadModal(kResultPopup, Value{{"is_victory", result != ExplorerCombat::kStateDefeat},
                                         {"moves", known ? left.movesChange : record->moves() - left.moves},
                                         {"monster", left.monster}});
}

void DungeonVictory::onMonsterCaptured() {
    _scene.startMonsterAnimation("dead", false);
}

void DungeonVictory::checkPendingPetMonsters() {
    if (DungeonPetMonster::hasPendingMonster())
        loadMonsterCapturedDocument(DungeonPetMonster::getPendingPetTypeId());
}

void DungeonVictory::loadMonsterCapturedDocument(int petTypeId) {
    if (Popup::GetPopup(kCapturedPopup))
        return;
    Popup::LoadModal(kCapturedPopup, Value{{"pet_type_id", petTypeId}});
}

void DungeonVictory::ShowMonsterCagePopup() {
    Popup::LoadModal("dungeon_monster_cage_popup.rml",
                     Value{{"uid", std::string(FavorItem::kDungeonMonsterCage)},
                           {"ok_func", Value::function([] { ItemShop::OpenGoldStore(); })}});
}

void DungeonVictory::ShowPetManagement() {
    pushDocument("hallmonster_select_list.rml", Value{{"dismiss_callback", Value::function([] { popDocument(); })}});
}

} // namespace veldrane
