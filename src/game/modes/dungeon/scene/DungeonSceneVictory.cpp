/*
 * Ends a fight in the dungeon scene, won or lost, and runs the reward orbs and pet popups. A win
 * clears the monster at once, then a short timer shows the result; the reward is applied there or,
 * with orbs on, once the last orb is collected. A loss moves the hero back first and is settled
 * later by completePendingDefeat. Both ways meet in endCombat, which drops the combat object, so
 * whatever reads the fight's result must run before it. Orbs go through scattering, a wait on the
 * ground and collecting, driven by per-frame updates and a timer.
 */
#include "base/Random.h"
#include "base/Sort.h"
#include "framework/data/SheetConstants.h"
#include "framework/engine/ZRGraphics.h"
#include "framework/engine/audio/AudioEngine.h"
#include "framework/engine/audio/Sounds.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/widgets/Popup.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/catalogue/costs/ItemShop.h"
#include "game/modes/dungeon/combat/ExplorerCombat.h"
#include "game/modes/dungeon/combat/ExplorerCombatant.h"
#include "game/modes/dungeon/combat/ExplorerDungeonHUDWeapon.h"
#include "game/modes/dungeon/combat/ExplorerHero.h"
#include "game/modes/dungeon/combat/ExplorerMonster.h"
#include "game/modes/dungeon/model/DungeonPetMonster.h"
#include "game/modes/dungeon/scene/DungeonGeometry.h"
#include "game/modes/dungeon/scene/DungeonScene.h"
#include "platform/rml/Document.h"
#include "platform/scenegraph/graph/Layer.h"
#include "platform/scenegraph/graph/SpriteNode.h"

#include <cmath>

namespace veldrane {

namespace {

constexpr std::string_view kVictoryPopupTimer = "victoryPopupTimer";
constexpr std::string_view kOrbCollectTimer = "orbCollectTimer";
constexpr double kVictoryPopupDelay = 0.2;
constexpr double kOrbGroundWait = 1.2;
constexpr double kOrbCollectTime = 0.6;
constexpr double kOrbFadeTime = 0.3;
// Added to an orb's landing height by layer: at a scale of 1, layer 0 lands 225 below pc_center
// and layer 4 lands 315 below.
constexpr std::array<double, 5> kLayerGroundOffsets{45, 30, 0, -30, -45};
// Sideways speed ranges before scaling, slowest first; createRewardOrb gives each range to a pair
// of orbs.
constexpr std::array<std::pair<double, double>, 4> kSpeedBins{{{30, 60}, {70, 100}, {110, 140}, {150, 170}}};

// Orb size, speed and gravity all use this factor, so the arc keeps its shape across screen
// densities.
double orbScales() {
    return ZRGraphics::getTextureScale() * ZRGraphics::getPTScale();
}

} // namespace

// ---- Victory ----

bool DungeonScene::doCombatVictory() {
    // Once for each fight: a capture plays the monster's end again with each action of its round, and the room has
    // no monster once the first of them has been taken as the victory.
    if (!opened || !room_info.monster.truthy())
        return false;
    AudioEngine::GetInstance().playSound(Sounds::dungeonReward);
    // A captured monster never died, which is what turns the fight's music off: the won fight does it either way.
    changeSceneMusic(Sounds::dungeonMusic);
    stopMonsterMusic();
    monster.reset();
    hideAbilityButtons();
    // This is what makes a repeated call return false at the top, so it must be set on the first
    // pass.
    room_info.monster = Value(false);
    room_stat = ROOM_STAT_READY;
    refreshRoom();
    clearCombatText();
    // The scene can close during the delay, so the callback checks opened again. The combat object
    // stays alive until then, because the chest check, the popup and the reward all read it.
    createOneShotTimer(oneShotTimerData, std::string(kVictoryPopupTimer), kVictoryPopupDelay, guard([this] {
                           if (!opened)
                               return;
                           if (combat && combat->monster_chest.truthy())
                               showChest(true);
                           showCombatResultPopup(true);
                           // With orbs on, the fight stays open here and updateOrbCollecting calls
                           // applyVictory instead.
                           if (!kShowRewardOrbs)
                               applyVictory();
                       }));
    return true;
}

// The reward comes first because endCombat releases the combat object it is taken from.
void DungeonScene::applyVictory() {
    if (combat)
        combat->applyVictoryRewardOrbs();
    endCombat();
    showMoveUiPostCombat();
}

// Shared by victory and defeat. The combat object goes first, so the HUD refresh and the tutorial
// check run with no fight in the scene.
void DungeonScene::endCombat() {
    combat.reset();
    updateBottomHUDState();
    setShowMonsterInfo(false);
    if (hero && hero->_updateDungeonHero)
        hero->_updateDungeonHero();
    TryContextualTutorial();
}

void DungeonScene::showMoveUiPostCombat() {
    showMoveUi();
    showCombatHud(false);
}

// Needs the combat object, so call it before endCombat. A result of zero moves shows nothing, and
// the same popup serves both outcomes through is_victory.
void DungeonScene::showCombatResultPopup(bool victory) {
    if (!combat)
        return;
    const double moves = combat->getResultMoves().number(0);
    if (moves == 0)
        return;
    Popup::LoadModal("dungeon_epic_victory_popup.rml", Value{{"combat", Value(combat.get())}, {"is_victory", victory}});
}

// ---- Defeat ----

void DungeonScene::doCombatDefeat(bool runLost) {
    DungeonRunState& run = Run();
    // Stored ahead of the guard, so a repeated call still updates whether the run is lost, while
    // the rest happens once.
    run.endScreenInfo.dungeonDefeatPending = runLost;
    if (combatDefeatDone)
        return;
    combatDefeatDone = true;
    defeatPending = true;
    monster.reset();
    canSwipe = false;
    updateNavigationUI(false);
    hideAbilityButtons();
    clearCombatText();
    changeSceneMusic(Sounds::dungeonMusic);
    stopMonsterMusic();
    // Sends the hero off in the stored previous direction, or with the stop code if there is no
    // hero. The combat object is kept, since completePendingDefeat still reads the moves from it.
    moveToRoom(hero ? hero->previous_direction : MOVING_STAT_STOP, true);
    startMoveLableUpAnimation("red_text");
    if (HUDWeapon)
        HUDWeapon->hideWeapon();
}

void DungeonScene::completePendingDefeat() {
    DungeonRunState& run = Run();
    // Stored as a positive count: a result of -3 becomes 3 lost moves.
    run.endScreenInfo.lostMoves = combat ? std::abs(combat->getResultMoves().number(0)) : 0;
    // When the whole run is lost, neither the move controls nor the fight's popup appear.
    if (!run.endScreenInfo.dungeonDefeatPending) {
        showMoveUi();
        showCombatResultPopup(false);
    }
    defeatPending = false;
    endCombat();
}

void DungeonScene::onMonsterCaptured() {
    startMonsterAnimation("dead", false);
}

// ---- Pets ----

void DungeonScene::checkPendingPetMonsters() {
    if (DungeonPetMonster::hasPendingMonster())
        loadMonsterCapturedDocument(DungeonPetMonster::getPendingPetTypeId());
}

// While this popup is open, another call does nothing, so captures never stack two of them.
void DungeonScene::loadMonsterCapturedDocument(int petTypeId) {
    if (Popup::GetPopup("dungeon_undead_captured_popup.rml"))
        return;
    Popup::LoadModal("dungeon_undead_captured_popup.rml", Value{{"pet_type_id", petTypeId}});
}

void DungeonScene::ShowMonsterCagePopup() {
    Popup::LoadModal("dungeon_monster_cage_popup.rml",
                     Value{{"uid", std::string(FavorItem::kDungeonMonsterCage)},
                           {"ok_func", Value::function([] { ItemShop::OpenGoldStore(); })}});
}

void DungeonScene::ShowPetManagement() {
    pushDocument("hallmonster_select_list.rml", Value{{"dismiss_callback", Value::function([] { popDocument(); })}});
}

// ---- Reward orbs ----

void DungeonScene::showRewardOrbs(double rewardHp, double rewardMp) {
    scatteringOrbs = true;
    // A shuffled order of the five layers. Indexed by k % 5, it puts any five consecutive orbs on
    // five different layers.
    std::vector<int> layerMap{0, 1, 2, 3, 4};
    for (std::size_t i = layerMap.size(); i > 1; --i)
        std::swap(layerMap[i - 1], layerMap[Random::GetInstance().integer(0, int(i) - 1)]);
    // The orb count rounds up, so a small reward still shows one: at 25 HP per orb, 60 HP gives 3
    // orbs. A zero or negative share per orb gives none and avoids the division.
    const double hpPerOrb = difficulty * SheetConstants::GetNumber("DUNGEON", "REWARD_ORB_HP", 25);
    const double mpPerOrb = difficulty * SheetConstants::GetNumber("DUNGEON", "REWARD_ORB_MP", 5);
    std::vector<std::string> images;
    for (int i = 0; i < (hpPerOrb > 0 ? int(std::ceil(rewardHp / hpPerOrb)) : 0); ++i)
        images.emplace_back("ed_orb_health.png");
    for (int i = 0; i < (mpPerOrb > 0 ? int(std::ceil(rewardMp / mpPerOrb)) : 0); ++i)
        images.emplace_back("ed_orb_mana.png");
    // Mixes health and mana orbs, which were added in two blocks, so neither kind takes all the
    // early speed ranges.
    for (std::size_t i = images.size(); i > 1; --i)
        std::swap(images[i - 1], images[Random::GetInstance().integer(0, int(i) - 1)]);
    const bool leftStart = Random::GetInstance().number() > 0.5;
    for (std::size_t k = 0; k < images.size(); ++k)
        createRewardOrb(int(k), images[k], layerMap, leftStart);
}

void DungeonScene::createRewardOrb(int k, const std::string& image, const std::vector<int>& layerMap, bool leftStart) {
    const DungeonGeometry& g = DungeonGeometry::Get();
    const double scales = orbScales();
    Orb orb;
    orb.layer = layerMap[k % 5];
    const auto sprite = make<scenegraph::Sprite>(image);
    orb.node = make<scenegraph::SpriteNode>(sprite);
    orb.node->setScale({1.2 * scales, 1.2 * scales, 1});
    orb.node->setPosition({0, g.pc_center - 150 * scales, 0});
    orbLayers[orb.layer]->addChild(orb.node);
    // Orbs 0 and 1 share the slowest range, 2 and 3 the next, and orb 8 starts over. Within a pair
    // one flies left and the other right, with leftStart choosing the side of the even one.
    const auto [low, high] = kSpeedBins[(k / 2) % 4];
    const double speed = Random::GetInstance().number(low, high) * scales;
    orb.vx = ((k % 2 == 0) == leftStart) ? -speed : speed;
    // Thrown upwards: against the gravity of 4000 in updateOrbScattering, the orb climbs for about
    // 0.375 seconds before it falls.
    orb.vy = 1500 * scales;
    orb.targetY = g.pc_center - 270 * scales + kLayerGroundOffsets[orb.layer];
    rewardOrbs.push_back(std::move(orb));
}

void DungeonScene::updateOrbScattering(double dt) {
    const double gravity = -4000 * orbScales();
    bool allGrounded = !rewardOrbs.empty();
    for (Orb& orb : rewardOrbs) {
        if (orb.grounded)
            continue;
        Vector3f at = orb.node->getTransform().getTranslation();
        at.x += orb.vx * dt;
        at.y += orb.vy * dt;
        // The target lies below the starting point, so this is met only on the way down; clamping
        // hides the overshoot of a long frame.
        if (at.y <= orb.targetY) {
            at.y = orb.targetY;
            orb.grounded = true;
            orb.collectTime = 0;
        } else {
            allGrounded = false;
        }
        orb.node->setPosition(at);
        orb.vy += gravity * dt;
    }
    if (!allGrounded)
        return;
    // Cleared before the wait, so the timer is set once and not again on each frame.
    scatteringOrbs = false;
    createOneShotTimer(oneShotTimerData, std::string(kOrbCollectTimer), kOrbGroundWait, guard([this] {
                           if (opened)
                               startOrbCollecting();
                       }));
}

void DungeonScene::startOrbCollecting() {
    collectingOrbs = true;
    const double targetY = -450 * orbScales();
    for (Orb& orb : rewardOrbs) {
        const Vector3f at = orb.node->getTransform().getTranslation();
        // Speeds are set so that every orb reaches x = 0 and the target height together after
        // kOrbCollectTime, wherever it landed.
        orb.vx = -at.x / kOrbCollectTime;
        orb.vy = (targetY - at.y) / kOrbCollectTime;
        orb.targetY = targetY;
        orb.collectTime = 0;
    }
}

void DungeonScene::updateOrbCollecting(double dt) {
    bool allCollected = true;
    for (Orb& orb : rewardOrbs) {
        if (orb.collected)
            continue;
        Vector3f at = orb.node->getTransform().getTranslation();
        at.x += orb.vx * dt;
        at.y += orb.vy * dt;
        orb.collectTime += dt;
        if (at.y <= orb.targetY) {
            at.y = orb.targetY;
            orb.collected = true;
        } else {
            allCollected = false;
        }
        orb.node->setPosition(at);
        // The fade takes half the flight: alpha is about 127 at 0.15 seconds and 0 from 0.3 on,
        // while the orb keeps moving until 0.6.
        setSpriteNodeAlpha(orb.node, 255 * (1 - std::min(1.0, orb.collectTime / kOrbFadeTime)));
    }
    if (!allCollected)
        return;
    collectingOrbs = false;
    startMoveLableUpAnimation("green_text");
    // Nodes must leave their layers before the list is cleared, as the list is how the scene finds
    // them. The reward is applied last, when the orbs are gone.
    for (Orb& orb : rewardOrbs)
        orb.node->removeFromParent();
    rewardOrbs.clear();
    applyVictory();
}

} // namespace veldrane
