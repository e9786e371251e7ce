#include "game/hud/GameAppDelegate.h"

#include "framework/scene/SceneBase.h"
#include "framework/scene/SceneManager.h"
#include "game/app/GlobalDocRequirements.h"
#include "game/city/timers/CityTimerManager.h"
#include "game/city/timers/Timer.h"
#include "game/events/GameEvents.h"
#include "game/events/screens/EventScreens.h"
#include "game/hud/UIBottomBar.h"
#include "game/hud/screens/HudScreens.h"
#include "game/military/marches/MarchesHotKey.h"
#include "game/modes/attractions/CasinoHotKey.h"
#include "game/modes/caves/entry/PrizeCaveHotKey.h"
#include "game/scene/HudScene.h"
#include "game/store/chests/MultiplierChest.h"
#include "game/store/chests/SpenderRewardHotkey.h"
#include "game/world/Watchtower.h"
#include "platform/app/ZRNotificationCenter.h"

namespace veldrane {
namespace {

/// The pieces that their own features show and hide; the others are documents of this display.
struct ForeignPiece {
    HudPiece piece;
    void (*show)();
    void (*hide)();
};

constexpr ForeignPiece kForeignPieces[] = {
    {HudPiece::PrizeCaveHotKey, PrizeCaveHotKey::show, PrizeCaveHotKey::hide},
    {HudPiece::CasinoHotKey, CasinoHotKey::show, CasinoHotKey::hide},
    {HudPiece::MarchesHotKey, MarchesHotKey::show, MarchesHotKey::hide},
    {HudPiece::WatchtowerAlert, Watchtower::show, Watchtower::hide},
    {HudPiece::GameEventButtons,
     [] {
         GameEvents::showEventIcons();
         MultiplierChestHelper::ShowIcons();
     },
     [] {
         GameEvents::hideEventIcons();
         MultiplierChestHelper::HideIcons();
     }},
    {HudPiece::NavBar, [] { UIBottomBar::GetInstance().setDisplayModeShow(); },
     [] { UIBottomBar::GetInstance().setDisplayModeHide(); }},
    {HudPiece::SpenderReward, [] { SpenderRewardHotkey::getInstance().setTopLevelVisibility(true); },
     [] { SpenderRewardHotkey::getInstance().setTopLevelVisibility(false); }},
};

const ForeignPiece* foreignPiece(HudPiece piece) {
    for (const ForeignPiece& foreign : kForeignPieces) {
        if (foreign.piece == piece)
            return &foreign;
    }
    return nullptr;
}

} // namespace

void GameAppDelegate::init() {
    CityTimerManager::Init();
    addPiece(HudPiece::Timers, std::string(Timer::kDocument));
    addPiece(HudPiece::ResBar, std::string(HudScreens::kResourceBar));
    addPiece(HudPiece::GameEvent, std::string(EventScreens::kHudEntry));
    addPiece(HudPiece::ChatBar, "hud_chat_bar.rml");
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

    if (const ForeignPiece* foreign = foreignPiece(piece))
        visible ? foreign->show() : foreign->hide();
    else
        apply(piece);
}

void GameAppDelegate::hideAllOverlays() {
    _overlaysHidden = true;
    refreshGlobalDocs();
}

void GameAppDelegate::showAllOverlays() {
    // Back to what the scene on screen shows: a page that closes over a scene without overlays brings none in.
    _overlaysHidden = hide_everything || !sceneShowsOverlays();
    refreshGlobalDocs();
}

bool GameAppDelegate::sceneShowsOverlays() {
    return dynamic_cast<const HudFlags*>(SceneManager::GetInstance().getActiveScene().get()) != nullptr;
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
    // A scene with flags has just applied them. One without, such as the stack of pages, gets no overlays, nor the
    // features' shortcuts and icons, which would stand over its pages; the bottom bar is the stack's own to show.
    _overlaysHidden = hide_everything || !sceneShowsOverlays();
    refreshGlobalDocs();
    if (sceneShowsOverlays())
        return;
    for (const ForeignPiece& foreign : kForeignPieces)
        if (foreign.piece != HudPiece::NavBar)
            foreign.hide();
}

} // namespace veldrane
