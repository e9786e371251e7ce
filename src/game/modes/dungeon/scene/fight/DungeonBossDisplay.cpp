#include "game/modes/dungeon/scene/fight/DungeonBossDisplay.h"

#include "base/Utf8.h"
#include "framework/engine/Font.h"
#include "framework/engine/Localizator.h"
#include "framework/engine/ZRGraphics.h"
#include "game/modes/dungeon/combat/ExplorerDungeonHUDWeapon.h"
#include "game/modes/dungeon/combat/ExplorerMonster.h"
#include "game/modes/dungeon/scene/DungeonGeometry.h"
#include "game/modes/dungeon/scene/DungeonScene.h"
#include "game/modes/dungeon/scene/fight/FightSprites.h"
#include "platform/rml/Document.h"
#include "platform/rml/Element.h"
#include "platform/scenegraph/camera/Camera.h"
#include "platform/scenegraph/graph/AnimatedSprite.h"
#include "platform/scenegraph/graph/SpriteNode.h"
#include "platform/scenegraph/graph/TextNode.h"

#include <fmt/core.h>

#include <algorithm>
#include <array>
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

/// Points between the parts of the warning, and between it and the boss or the monster's panel.
constexpr double kWarningGap = 6;
/// Points kept free at each side of the warning, where the potions stand.
constexpr double kWarningSideRoom = 48;
/// The warning is drawn no smaller than this share of its size, however little room a tall boss leaves.
constexpr double kLeastWarningShare = 0.4;

/// The cannon is drawn in the right part of its picture, from this share of the picture's width.
constexpr double kCannonPictureLeft = 0.72;
/// Points that the start controls take across at most.
constexpr double kWidestStartControls = 260;

/// The size of what the node draws, in the units of its parent.
SizeF drawnSize(const scenegraph::Node& node) {
    SizeF size;
    if (const auto* text = dynamic_cast<const scenegraph::TextNode*>(&node))
        size = text->getTextSize();
    else if (const auto* sign = dynamic_cast<const scenegraph::SpriteNode*>(&node))
        if (const Ref<scenegraph::Sprite> sprite = sign->getSprite().as<scenegraph::Sprite>())
            size = {sprite->getDimensions().w * sprite->getScale().x, sprite->getDimensions().h * sprite->getScale().y};
    return {size.w * node.getScale().x, size.h * node.getScale().y};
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
    _builtScales = {bossDisplayNode->getScale(), bossDisplayTextNode->getScale(), bossText->getScale()};
}

void DungeonBossDisplay::layOutOverTheBoss() {
    const Ref<scenegraph::Camera>& camera = _scene.getCamera();
    const Ref<scenegraph::Node> monster = _scene.getMonsterSceneNode();
    if (!camera || !monster || !bossDisplayNode || !bossDisplayTextNode || !bossText)
        return;
    const std::optional<RectF> drawn = monster->getScreenRect(*camera);
    const std::optional<Vector3f> head =
        drawn ? camera->windowToWorld({drawn->pos.x + drawn->size.w / 2, drawn->pos.y + drawn->size.h}) : std::nullopt;
    if (!head)
        return;
    const DungeonGeometry& g = DungeonGeometry::Get();
    const double gap = kWarningGap * g.textureScale;
    // Up to the monster's panel, or without one to the top of the corridor.
    double ceiling = g.pc_center + g.pc_height / 2;
    if (const Ref<rml::Element> panel = _scene.mainElement("monster_display"); panel && panel->IsVisible()) {
        const RectF box = panel->GetRenderedBounds();
        if (const std::optional<Vector3f> below = camera->documentToWorld({box.left(), box.bottom()}))
            ceiling = std::min(ceiling, below->y);
    }
    const double floor = head->y + gap;
    const std::array<Ref<scenegraph::Node>, 3> parts{bossDisplayTextNode, bossDisplayNode, bossText};
    for (std::size_t i = 0; i < parts.size(); ++i)
        parts[i]->setScale(_builtScales[i]);
    // Each part as wide as the room between the potions, and all three as tall as the room over the boss's head.
    const double room = g.pc_width - 2 * kWarningSideRoom * g.textureScale;
    double height = 0;
    for (const Ref<scenegraph::Node>& part : parts) {
        const double width = drawnSize(*part).w;
        if (width > room)
            part->setScale(part->getScale() * (room / width));
        height += drawnSize(*part).h;
    }
    const double free = ceiling - floor - 2 * gap;
    const double share = height > free && height > 0 ? std::max(kLeastWarningShare, free / height) : 1.0;
    double bottom = floor;
    for (const Ref<scenegraph::Node>& part : parts) {
        part->setScale(part->getScale() * share);
        const double tall = drawnSize(*part).h;
        part->setPosition({0, bottom + tall / 2, part->getPosition().z});
        bottom += tall + gap;
    }
}

void DungeonBossDisplay::layOutStartControls() {
    const Ref<scenegraph::Camera>& camera = _scene.getCamera();
    const Ref<scenegraph::Node> monster = _scene.getMonsterSceneNode();
    const Ref<rml::Element> controls = _scene.mainElement("combat_start_hud");
    const Ref<rml::Document> document = controls ? controls->GetOwnerDocument() : nullptr;
    const std::optional<RectF> drawn = camera && monster ? monster->getScreenRect(*camera) : std::nullopt;
    if (!document || !drawn)
        return;
    // In the document's pixels, from the top left of the corridor that it covers.
    const RectF body = document->GetRenderedBounds();
    const RectF boss = ZRGraphics::screenRectToUi(*drawn);
    const double gap = kWarningGap * ZRGraphics::getPTScale();
    // Centred on the boss where the cannon leaves room, else moved left of its muzzle.
    const double width = std::min(body.size.w - 2 * gap, kWidestStartControls * ZRGraphics::getPTScale());
    double right = body.right() - gap;
    if (const ExplorerDungeonHUDWeapon* weapon = _scene.getHudWeapon(); weapon && weapon->spriteNode())
        if (const std::optional<RectF> cannon = weapon->spriteNode()->getScreenRect(*camera);
            cannon && cannon->size.w > 0) {
            const RectF picture = ZRGraphics::screenRectToUi(*cannon);
            right = std::min(right, picture.left() + picture.size.w * kCannonPictureLeft - gap);
        }
    const double left = std::max(body.left() + gap, std::min(boss.left() + (boss.size.w - width) / 2, right - width));
    controls->SetProperty("top", fmt::format("{}px", boss.bottom() - body.top() + gap));
    controls->SetProperty("left", fmt::format("{}px", left - body.left()));
    controls->SetProperty("width", fmt::format("{}px", std::max(std::min(width, right - left), 0.0)));
    controls->SetProperty("right", "auto");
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
                layOutOverTheBoss();
                layOutStartControls();
                bossDisplayNode->setVisible(true);
                if (sprite && sprite->hasAnimation("show")) {
                    // A looping intro never ends, so its tip comes once the intro has played through.
                    auto& introEnd = boss.introLoop ? sprite->onAnimationLooped : sprite->onAnimationFinished;
                    _bossIntroEndCallback =
                        introEnd.connect(_scene.guard([this](const std::string&) { showBossDisplayText(); }));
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
