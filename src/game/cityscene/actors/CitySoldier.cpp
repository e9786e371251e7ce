/*
 * Stages a duel between two figures that share one walker's node. refresh builds a new pair and
 * rolls its places, its mirroring and which of the two is the player's; fight sets both going, and
 * kill turns them into a fallen loser and a cheering winner. _mineOnTop is what links the figures
 * to their sides, and both setColors and kill depend on it. The figures exist only between refresh
 * and unloadNodes.
 */
#include "game/cityscene/actors/CitySoldier.h"

#include "base/Random.h"
#include "base/math/ColorUtils.h"

namespace veldrane {

namespace {

constexpr ColorB kFriendlyColor{255, 128, 0};
constexpr ColorB kEnemyColor{0, 128, 255};
constexpr double kAlmostStill = 0.01;
constexpr int kLastStartFrame = 20;

double roll(int low, int high) {
    return Random::GetInstance().integer(low, high);
}

bool tossCoin() {
    return Random::GetInstance().integer(0, 1) == 1;
}

// With an empty name the running animation is left alone and startFrame has no effect.
void show(DressedFigure& soldier, bool visible, std::string_view animation, int startFrame) {
    soldier.setVisible(visible);
    if (!animation.empty())
        soldier.play(animation, startFrame);
}

} // namespace

CitySoldier::CitySoldier(const Ref<const scenegraph::Path>& path) : PathWalker(path) {
    _mover->start(kAlmostStill);
    refresh();
}

Ref<DressedFigure> CitySoldier::addSoldier(std::string_view fightFile) {
    const auto soldier = make<DressedFigure>(roll(20, 30));
    soldier->addAnimation("default", fightFile);
    soldier->addAnimation("dead", "city_soldier_dead.xml");
    soldier->addAnimation("cheer", "city_soldier_cheer.xml");
    _node->addChild(soldier);
    return soldier;
}

void CitySoldier::refresh() {
    // The old pair has to leave the node first, because addSoldier only adds children.
    unloadNodes();
    _baseColor = {255, 255, 255};
    _top = addSoldier("city_soldier_attack_se.xml");
    _bot = addSoldier("civilian_soldier_swordpractice.xml");
    _bot->setSortOrder(1);

    const bool flipped = tossCoin();
    // Mirrors the places along with the art. Rolls of -2 for the top and 2 for the bottom become 2
    // and -2 when flipped, so the two change sides.
    const double dir = flipped ? -1 : 1;
    _top->setFlipped(flipped);
    _bot->setFlipped(flipped);
    _top->setPosition({dir * roll(-3, -1), roll(3, 5), 0});
    _bot->setPosition({dir * roll(1, 3), roll(-5, -3), 1});

    // Rolled before setColors, which reads it to hand out the colours.
    _mineOnTop = tossCoin();
    setColors(kFriendlyColor, kEnemyColor);
    fight();
}

void CitySoldier::setTopVisible(bool visible, std::string_view animation, int startFrame) {
    show(*_top, visible, animation, startFrame);
}

void CitySoldier::setBotVisible(bool visible, std::string_view animation, int startFrame) {
    show(*_bot, visible, animation, startFrame);
}

void CitySoldier::kill(bool killEnemy) {
    updateColors();
    // If the player's soldier is on top and the enemy is to die, both values are true, so the
    // bottom figure falls. If the enemy is on top, they differ and the top one falls.
    const bool topDies = _mineOnTop != killEnemy;
    DressedFigure& loser = topDies ? *_top : *_bot;
    DressedFigure& winner = topDies ? *_bot : *_top;

    show(loser, true, "dead", 0);
    // The loser lies at the node's origin with the lower sort order, and the winner stands 10
    // above it.
    loser.setSortOrder(0);
    loser.setPosition({});
    show(winner, true, "cheer", 0);
    winner.setSortOrder(1);
    winner.setPosition({0, 10, 0});
    winner.setFlipped(tossCoin());
    _isDead = true;
}

void CitySoldier::fight() {
    // Only the mark and the animations are reset. Places and mirroring stay as kill left them
    // until the next refresh.
    _isDead = false;
    setTopVisible(true, "default", Random::GetInstance().integer(0, kLastStartFrame));
    setBotVisible(true, "default", Random::GetInstance().integer(0, kLastStartFrame));
    updateColors();
}

void CitySoldier::setColors(const ColorB& friendly, const ColorB& enemy) {
    _topColor = _mineOnTop ? friendly : enemy;
    _botColor = _mineOnTop ? enemy : friendly;
    updateColors();
}

void CitySoldier::updateColors() {
    _top->setTints(_baseColor, ColorUtils::blendColorB(_topColor, _baseColor));
    _bot->setTints(_baseColor, ColorUtils::blendColorB(_botColor, _baseColor));
}

double CitySoldier::depthAt(double y) const {
    // The fallen lie behind all that stands.
    return PathWalker::depthAt(y) - (_isDead ? 1 : 0);
}

// Leaves both figures null. fight, kill and updateColors use them unchecked, so refresh must run
// before any of these is called again.
void CitySoldier::unloadNodes() {
    _node->removeAllChildren();
    _top.reset();
    _bot.reset();
}

void CitySoldier::unload() {
    unloadNodes();
    PathWalker::unload();
}

} // namespace veldrane
