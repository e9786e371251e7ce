#include "game/modes/dungeon/scene/fight/DungeonBossDisplay.h"

#include "base/Utf8.h"
#include "framework/engine/Font.h"
#include "framework/engine/Localizator.h"
#include "framework/engine/ZRGraphics.h"
#include "game/modes/dungeon/combat/ExplorerMonster.h"
#include "game/modes/dungeon/scene/DungeonGeometry.h"
#include "game/modes/dungeon/scene/DungeonScene.h"
#include "game/modes/dungeon/scene/fight/FightSprites.h"
#include "platform/scenegraph/graph/AnimatedSprite.h"
#include "platform/scenegraph/graph/SpriteNode.h"
#include "platform/scenegraph/graph/TextNode.h"

#include <cmath>
#include <numbers>

namespace veldrane {
namespace {

constexpr double kBossDisplayDelay = 0.8;

constexpr double kAttackBarPulsePeriod = 1.0;

constexpr std::string_view kBossDisplayTimer = "boss_display_timer";

constexpr std::string_view kBossTextTimer = "boss_text_timer";

double bossScale() {
    return ZRGraphics::getTextureScale() * ZRGraphics::getPTScale();
}

} // namespace

void DungeonBossDisplay::buildBossDisplay() {
    const DungeonGeometry& g = DungeonGeometry::Get();
    const DungeonSceneVariant::BossDisplay& boss = DungeonSceneVariant::BossIncoming;
    const Ref<scenegraph::AnimatedSprite> sprite =
        FightSprites::MakeAnimated((boss.scale > 0 ? boss.scale : 1.5) * bossScale());
    sprite->addAnimation("show", boss.introFile);
    if (!boss.outroFile.empty())
        sprite->addAnimation("hide", boss.outroFile);
    bossDisplayNode = make<scenegraph::SpriteNode>(sprite);
    bossDisplayNode->setSortOrder(1001);
    const double y = g.pc_center + boss.bossOffset * g.pc_height;
    bossDisplayNode->setPosition({0, y, 0});
    bossDisplayNode->setVisible(false);
    _scene.getBossDisplayLayer()->addChild(bossDisplayNode);

    const Font tipFont = Font::Get("FreeSans.otf", "large");
    bossDisplayTextNode = make<scenegraph::TextNode>(localize("dungeon_boss_anim_text"));
    bossDisplayTextNode->setFont(tipFont.face, tipFont.size);
    bossDisplayTextNode->setColor({255, 255, 255, 255});
    const double tipScale = 0.75 * g.textureScale * ZRGraphics::getPTScale();
    bossDisplayTextNode->setScale({tipScale, tipScale, 1});
    bossDisplayTextNode->setSortOrder(1002);
    bossDisplayTextNode->setPosition({0, y + boss.tip_text.offset * g.pc_height, 0});
    bossDisplayTextNode->setVisible(false);
    _scene.getBossDisplayLayer()->addChild(bossDisplayTextNode);

    const std::string text = localize(boss.bossText.text);
    const Font font = Font::Get("FreeSans.otf", boss.bossText.fontSize);
    bossText = make<scenegraph::TextNode>(text);
    bossText->setFont(font.face, font.size);
    bossText->setColor(boss.bossText.color);
    // Scaled by what the player reads, not by the bytes that spell it.
    const std::size_t characters = utf8::length(text);
    const double textScale =
        boss.bossText.scale * g.adjusted_scale * g.textureScale / (characters > 0 ? double(characters) : 1);
    bossText->setScale({textScale, textScale, 1});
    bossText->setSortOrder(1002);
    bossText->setPosition({0, y + boss.bossText.offset * g.pc_height, 0});
    bossText->setVisible(false);
    _scene.getBossDisplayLayer()->addChild(bossText);
}

void DungeonBossDisplay::updateAttackBar() {
    const bool wanted =
        _scene.isInBossRoom() && _scene.monster && !_scene.monster->isIncapacitated() && !_scene.isInCombat();
    if (isShowingCombatBar == wanted)
        return;
    const Ref<scenegraph::AnimatedSprite> sprite =
        bossDisplayNode ? bossDisplayNode.as<scenegraph::SpriteNode>()->getSprite().as<scenegraph::AnimatedSprite>()
                        : nullptr;
    const DungeonSceneVariant::BossDisplay& boss = DungeonSceneVariant::BossIncoming;
    if (wanted) {
        // Named so that a fight that starts within the delay cancels it: the start controls never show mid-fight.
        createOneShotTimer(
            _scene.oneShotTimerData, std::string(kBossDisplayTimer), kBossDisplayDelay, _scene.guard([this, sprite] {
                if (!_scene.opened || !_scene.isBossDisplayWanted())
                    return;
                const DungeonSceneVariant::BossDisplay& boss = DungeonSceneVariant::BossIncoming;
                bossDisplayNode->setVisible(true);
                if (sprite && sprite->hasAnimation("show")) {
                    _bossIntroEndCallback = sprite->onAnimationFinished.connect(
                        _scene.guard([this](const std::string&) { showBossDisplayText(); }));
                    sprite->setLoop(boss.introLoop);
                    sprite->play("show");
                } else {
                    showBossDisplayText();
                }
                if (bossText) {
                    bossTextShow = true;
                    createOneShotTimer(_scene.oneShotTimerData, std::string(kBossTextTimer),
                                       boss.bossText.flashInterval, _scene.guard([this] { flashBossText(); }));
                }
                if (const Ref<rml::Element> start = _scene.mainElement("combat_start_hud"))
                    start->RemoveClass(rml::Element::kHideClass);
            }));
    } else {
        if (_scene.oneShotTimerData.has(kBossDisplayTimer))
            cleanupOneShotTimer(_scene.oneShotTimerData, kBossDisplayTimer);
        _bossIntroEndCallback.disconnect();
        if (sprite && !boss.outroFile.empty()) {
            _bossIntroEndCallback =
                sprite->onAnimationFinished.connect(_scene.guard([this](const std::string&) { hideBossDisplay(); }));
            FightSprites::PlayOnce(sprite, "hide");
        } else {
            hideBossDisplay();
        }
        bossTextShow = false;
        if (bossText)
            bossText->setVisible(false);
        if (bossDisplayTextNode)
            bossDisplayTextNode->setVisible(false);
        if (const Ref<rml::Element> start = _scene.mainElement("combat_start_hud"))
            start->AddClass(rml::Element::kHideClass);
    }
    if (DungeonSceneVariant::ShowPotionIconInScene)
        if (const Ref<rml::Element> potions = _scene.mainElement("potions"))
            potions->SetClass(rml::Element::kHideClass, !wanted);
    isShowingCombatBar = wanted;
}

void DungeonBossDisplay::flashBossText() {
    if (!_scene.opened || !bossText)
        return;
    if (!bossTextShow) {
        bossText->setVisible(false);
        return;
    }
    bossTextVisible = !bossTextVisible;
    bossText->setVisible(bossTextVisible);
    createOneShotTimer(_scene.oneShotTimerData, std::string(kBossTextTimer),
                       DungeonSceneVariant::BossIncoming.bossText.flashInterval,
                       _scene.guard([this] { flashBossText(); }));
}

void DungeonBossDisplay::hideBossDisplay() {
    _bossIntroEndCallback.disconnect();
    if (bossDisplayNode) {
        if (const Ref<scenegraph::AnimatedSprite> sprite =
                bossDisplayNode.as<scenegraph::SpriteNode>()->getSprite().as<scenegraph::AnimatedSprite>())
            sprite->stop();
        bossDisplayNode->setVisible(false);
    }
    bossTextShow = false;
    if (bossText)
        bossText->setVisible(false);
}

void DungeonBossDisplay::showBossDisplayText() {
    _bossIntroEndCallback.disconnect();
    if (bossDisplayTextNode)
        bossDisplayTextNode->setVisible(true);
}

void DungeonBossDisplay::startAttackBarPulse() {
    showingAttackBar = true;
    attackBarPulseTime = 0;
    attackBarPulseCount = 0;
}

void DungeonBossDisplay::updateAttackBarPulse(double dt) {
    if (!showingAttackBar || !_scene.combatDocument() || _scene.combatDocument()->IsUnloaded())
        return;
    if (attackBarPulseTime + dt > kAttackBarPulsePeriod)
        ++attackBarPulseCount;
    attackBarPulseTime = std::fmod(attackBarPulseTime + dt, kAttackBarPulsePeriod);
    const double half = kAttackBarPulsePeriod / 2;
    const double fade = attackBarPulseTime < half ? attackBarPulseTime / half : 1 - (attackBarPulseTime - half) / half;
    const std::string opacity = std::to_string(1.0 * fade + 0.2 * (1 - fade));
    for (std::string_view id : {"boss_top_content", "boss_bot_content"})
        if (const Ref<rml::Element> element = _scene.mainElement(id))
            element->SetProperty("opacity", opacity);
}

void DungeonBossDisplay::reset() {
    hideBossDisplay();
    if (bossDisplayTextNode)
        bossDisplayTextNode->setVisible(false);
    isShowingCombatBar.reset();
}

} // namespace veldrane
