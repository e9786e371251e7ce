#include "game/hud/GameAppDelegate.h"

#include "framework/scene/SceneBase.h"
#include "framework/scene/SceneManager.h"
#include "game/app/GlobalDocRequirements.h"
#include "game/city/timers/CityTimerManager.h"
#include "game/city/timers/Timer.h"
#include "game/events/GameEvents.h"
#include "game/hud/UIBottomBar.h"
#include "game/hud/screens/HudScreens.h"
#include "game/scene/HudScene.h"
#include "platform/app/ZRNotificationCenter.h"

namespace veldrane {

void GameAppDelegate::init() {
    CityTimerManager::Init();
    addPiece(HudPiece::Timers, std::string(Timer::kDocument));
    addPiece(HudPiece::ResBar, std::string(HudScreens::kResourceBar));
    _sceneListener =
        ZRNotificationCenter::GetInstance().addObserver(SceneManager::kSceneChanged, [this] { onSceneChanged(); });
}

void GameAppDelegate::addPiece(HudPiece piece, std::string documentName) {
    _pieces[piece].documentName = std::move(documentName);
    apply(piece);
}

void GameAppDelegate::setVisible(HudPiece piece, bool visible) {
    if (visible)
        _allowed.insert(piece);
    else
        _allowed.erase(piece);

    // These two belong to others; the rest are documents of their own.
    if (piece == HudPiece::NavBar && visible)
        UIBottomBar::GetInstance().setDisplayModeShow();
    else if (piece == HudPiece::NavBar)
        UIBottomBar::GetInstance().setDisplayModeHide();
    else if (piece == HudPiece::GameEventButtons && visible)
        GameEvents::showEventIcons();
    else if (piece == HudPiece::GameEventButtons)
        GameEvents::hideEventIcons();
    else
        apply(piece);
}

void GameAppDelegate::hideAllOverlays() {
    _overlaysHidden = true;
    refreshGlobalDocs();
}

void GameAppDelegate::showAllOverlays() {
    _overlaysHidden = false;
    refreshGlobalDocs();
}

void GameAppDelegate::refreshGlobalDocs() {
    for (const auto& [piece, entry] : _pieces)
        apply(piece);
}

Ref<UIDocument> GameAppDelegate::documentOf(HudPiece piece) {
    const auto found = _pieces.find(piece);
    if (found == _pieces.end())
        return nullptr;
    Piece& entry = found->second;
    if (!entry.document)
        entry.document = HudScreens::LoadHidden(entry.documentName);
    return entry.document && !entry.document->IsUnloaded() ? entry.document : nullptr;
}

void GameAppDelegate::apply(HudPiece piece) {
    const auto found = _pieces.find(piece);
    if (found == _pieces.end())
        return;
    const Piece& entry = found->second;
    if (isAllowed(piece) && !_overlaysHidden && GlobalDocRequirements::CheckDocRequirements(entry.documentName)) {
        if (const Ref<UIDocument> document = documentOf(piece); document && !document->IsShown())
            document->Show(rml::FocusStyle::None);
    } else if (entry.document && entry.document->IsShown()) {
        entry.document->Hide();
    }
}

void GameAppDelegate::onSceneChanged() {
    // A scene with flags has just applied them. One without, such as the stack of pages, gets no overlays.
    const Ref<SceneBase> scene = SceneManager::GetInstance().getActiveScene();
    _overlaysHidden = hide_everything || !dynamic_cast<const HudFlags*>(scene.get());
    refreshGlobalDocs();
}

} // namespace veldrane
