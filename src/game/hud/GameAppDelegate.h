#pragma once

#include "framework/core/controllers/BaseController.h"
#include "framework/scene/HudHooks.h"
#include "framework/ui/documents/UIDocument.h"

#include <set>

namespace veldrane {

/// Owns the heads-up display, whose documents follow the player from scene to scene. See docs/hud.md.
class GameAppDelegate final : public BaseController<GameAppDelegate> {
public:
    /// Gives a piece its document, which is loaded when it is first needed.
    void addPiece(HudPiece piece, std::string documentName);
    void setVisible(HudPiece piece, bool visible);
    bool isAllowed(HudPiece piece) const { return _allowed.contains(piece); }

    /// Hides everything but the bottom bar, and remembers what was allowed.
    void hideAllOverlays();
    void showAllOverlays();
    /// Asks again which of the allowed documents meet their requirements.
    void refreshGlobalDocs();

    /// Shows the game-event piece again where the scene and its requirements allow it.
    void showGameEvent() { apply(HudPiece::GameEvent); }

    /// Chooses again between the how-to-play icon and the blog's; the blog has no icon of its own yet.
    void displayHowOrBlog() { apply(HudPiece::HowToPlay); }
    /// The how-to-play icon.
    void showHowToPlay() { setVisible(HudPiece::HowToPlay, true); }
    void hideHowToPlay() { setVisible(HudPiece::HowToPlay, false); }

    /// Shows the timer bar and the resource bar, so that a tutorial step can find and point at their elements.
    void showAuxillaryDocuments() {
        setVisible(HudPiece::Timers, true);
        setVisible(HudPiece::ResBar, true);
    }

    /// Empty for a piece without a document.
    Ref<UIDocument> documentOf(HudPiece piece);
    Ref<UIDocument> timerDoc() { return documentOf(HudPiece::Timers); }
    Ref<UIDocument> res_bar() { return documentOf(HudPiece::ResBar); }
    Ref<UIDocument> g_buff_icons() { return documentOf(HudPiece::Buffs); }
    Ref<UIDocument> g_recommended_quest() { return documentOf(HudPiece::RecommendedQuest); }

    /// The boxes of the pieces on screen, in pixels.
    std::vector<RectF> shownAreas() const;

    /// A developer's switch, for a view of the bare scene.
    bool hide_everything = false;

private:
    struct Piece {
        std::string documentName;
        Ref<UIDocument> document;
    };

    void init() override;
    void apply(HudPiece piece);
    void onSceneChanged();
    void onTutorialEnded();
    /// Whether the active scene has overlays at all; the stack of pages, for one, has none.
    static bool sceneShowsOverlays();

    std::map<HudPiece, Piece> _pieces;
    std::set<HudPiece> _allowed;
    bool _overlaysHidden = false;
    Connection _sceneListener;
    Connection _tutorialListener;
};

inline GameAppDelegate& g_appDelegate() {
    return GameAppDelegate::GetInstance();
}

} // namespace veldrane
