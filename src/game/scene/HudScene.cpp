/*
 * Carries a scene's flags over to the heads-up display and adds the steps that follow a scene's
 * own begin, end and update. Scene classes inherit the flags through HudScene and call the three
 * after-methods from their overrides. Applying the flags is left to the active scene, so a scene
 * behind it can change its own without disturbing what is shown.
 */
#include "game/scene/HudScene.h"

#include "framework/scene/HudHooks.h"
#include "framework/scene/SceneManager.h"
#include "framework/ui/widgets/LazyEventManager.h"
#include "game/app/States.h"
#include "game/app/flow/GameFlowController.h"
#include "platform/app/SystemTime.h"
#include "platform/input/Input.h"
#include "platform/scenegraph/graph/AnimatedSprite.h"

namespace veldrane {
namespace {

/// In the order in which they are applied.
constexpr std::pair<bool HudFlags::*, HudPiece> kPieces[] = {
    {&HudFlags::showTimers, HudPiece::Timers},
    {&HudFlags::showGifts, HudPiece::Gifts},
    {&HudFlags::showBuffs, HudPiece::Buffs},
    {&HudFlags::showAllianceHelpHotkey, HudPiece::AllianceHelpHotkey},
    {&HudFlags::showRecommendedQuest, HudPiece::RecommendedQuest},
    {&HudFlags::showHowtoplay, HudPiece::HowToPlay},
    {&HudFlags::showPrizeCaveHotKey, HudPiece::PrizeCaveHotKey},
    {&HudFlags::showCasinoHotKey, HudPiece::CasinoHotKey},
    {&HudFlags::showMarchesHotKey, HudPiece::MarchesHotKey},
    {&HudFlags::showWatchtowerAlert, HudPiece::WatchtowerAlert},
    {&HudFlags::showGameEvent, HudPiece::GameEvent},
    {&HudFlags::showGameEventButtons, HudPiece::GameEventButtons},
    {&HudFlags::showSale, HudPiece::Sale},
    {&HudFlags::showNavBar, HudPiece::NavBar},
    {&HudFlags::showResBar, HudPiece::ResBar},
    {&HudFlags::showSpenderReward, HudPiece::SpenderReward},
    {&HudFlags::showBonusIcon, HudPiece::BonusIcon},
    {&HudFlags::showProvinceBonusIcon, HudPiece::ProvinceBonusIcon},
    {&HudFlags::showNotificationCenterButton, HudPiece::NotificationCenterButton},
    {&HudFlags::showChatBar, HudPiece::ChatBar},
};

} // namespace

// The cast goes sideways from SceneBase to HudFlags, which works for a scene that inherits both.
// No active scene or one without flags gives the defaults. The result is a copy, so later changes
// to the scene's flags do not reach it.
HudFlags HudFlags::OfActiveScene() {
    const Ref<SceneBase> scene = SceneManager::GetInstance().getActiveScene();
    const auto* flags = dynamic_cast<const HudFlags*>(scene.get());
    return flags ? *flags : HudFlags();
}

void HudScene::refresh() {
    if (SceneManager::GetInstance().getActiveSceneName() != _scene.getName())
        return;
    // A flag reaches the hooks through its row in kPieces; a new flag without a row changes
    // nothing here.
    for (const auto& [flag, piece] : kPieces)
        HudHooks::GetInstance().setVisible(piece, this->*flag);
    States::GetInstance().set("showBlogIcon", showBlogIcon);
}

int HudScene::getNumLayersInScene() const {
    return _scene.getZRObj()->getNumLayers();
}

void HudScene::setSpriteAnimation(const Ref<scenegraph::Drawable>& sprite, std::string_view animation, bool loop) {
    if (const auto animated = sprite.as<scenegraph::AnimatedSprite>()) {
        animated->play(animation, 0);
        animated->setLoop(loop);
    }
}

// The flow controller is told last, when the flags are applied and the begin time is set.
void HudScene::afterBegin() {
    refresh();
    beginTimeSince = systemTime();
    input::Input::GetInstance().cancelCursors();
    GameFlowController::GetInstance().onBeginScene(_scene);
}

void HudScene::afterEnd() {
    GameFlowController::GetInstance().onEndScene(_scene);
}

void HudScene::afterUpdate() {
    LazyEventManager::update();
}

} // namespace veldrane
