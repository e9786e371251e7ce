#include "game/hud/GameAppDelegate.h"

#include "framework/engine/ZRGraphics.h"
#include "framework/scene/SceneBase.h"
#include "framework/scene/SceneManager.h"
#include "game/app/GlobalDocRequirements.h"
#include "game/app/PlayerContext.h"
#include "game/city/timers/CityTimerManager.h"
#include "game/city/timers/Timer.h"
#include "game/hud/HudHotKey.h"
#include "game/hud/HudIcon.h"
#include "game/hud/HudPieces.h"
#include "game/hud/screens/HudScreens.h"
#include "game/scene/HudScene.h"
#include "platform/app/ZRNotificationCenter.h"

namespace veldrane {

namespace {

/// A document whose body is the whole screen lets touches through around its contents: what it covers is its
/// visible children. Any other document covers its own box.
void addAreasOf(rml::Document& document, std::vector<RectF>& areas) {
    const RectF bounds = document.GetRenderedBounds();
    const SizeF screen = ZRGraphics::getDimensions();
    if (bounds.size.w < screen.w || bounds.size.h < screen.h) {
        areas.push_back(bounds);
        return;
    }
    for (const Ref<rml::Element>& child : document.Children()) {
        if (child->IsVisible())
            areas.push_back(child->GetRenderedBounds());
    }
}

/// Hands the piece to the features that show and hide it themselves; false when there are none.
bool toggleForeign(HudPiece piece, bool visible) {
    bool toggled = false;
    for (const HudPieces::Toggle& toggle : HudPieces::Toggles()) {
        if (toggle.piece == piece) {
            visible ? toggle.show() : toggle.hide();
            toggled = true;
        }
    }
    return toggled;
}

} // namespace

void GameAppDelegate::init() {
    CityTimerManager::Init();
    addPiece(HudPiece::Timers, std::string(Timer::kDocument));
    addPiece(HudPiece::ResBar, std::string(HudScreens::kResourceBar));
    addPiece(HudPiece::ChatBar, "hud_chat_bar.rml");
    for (const HudPieces::Document& document : HudPieces::Documents())
        addPiece(document.piece, document.name);
    _sceneListener =
        ZRNotificationCenter::GetInstance().addObserver(SceneManager::kSceneChanged, [this] { onSceneChanged(); });
    _tutorialListener = ZRNotificationCenter::GetInstance().addObserver(PlayerContext::kTutorialEndedNotification,
                                                                        [this] { onTutorialEnded(); });
}

void GameAppDelegate::onTutorialEnded() {
    // The features' icons keep out of the way while a lesson leads, even where the scene allows them: a lesson that
    // ends without a change of scene brings back those that the scene on screen shows.
    if (_overlaysHidden || !sceneShowsOverlays())
        return;
    const std::set<HudPiece> allowed = _allowed;
    for (const HudPiece piece : allowed)
        if (piece != HudPiece::NavBar)
            toggleForeign(piece, true);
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

    if (!toggleForeign(piece, visible))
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
    if (!entry.document) {
        entry.document = HudScreens::LoadHidden(entry.documentName);
        // The display is one for all scenes: its pieces move on with the player, and each scene's flags say which
        // of them show there. Left in the scene that first asked for it, a piece would stay behind with that scene.
        if (entry.document)
            entry.document->SetPersistent(true);
    }
    return entry.document && !entry.document->IsUnloaded() ? entry.document : nullptr;
}

std::vector<RectF> GameAppDelegate::shownAreas() const {
    std::vector<RectF> areas;
    for (const auto& [piece, entry] : _pieces) {
        if (entry.document && !entry.document->IsUnloaded() && entry.document->IsShown())
            addAreasOf(*entry.document, areas);
    }
    // The icons and keys that the features show in the display's corners cover the scene as much as its pieces do.
    for (const Ref<rml::Document>& icon : HudIcon::ShownIcons())
        addAreasOf(*icon, areas);
    for (const Ref<rml::Document>& key : HudHotKey::ShownDocuments())
        addAreasOf(*key, areas);
    for (const HudPieces::ShownDocument shown : HudPieces::ShownDocuments()) {
        if (const Ref<rml::Document> document = shown(); document && !document->IsUnloaded() && document->IsShown())
            addAreasOf(*document, areas);
    }
    return areas;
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
    for (const HudPieces::Toggle& toggle : HudPieces::Toggles())
        if (toggle.piece != HudPiece::NavBar)
            toggle.hide();
}

} // namespace veldrane
