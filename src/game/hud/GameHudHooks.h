/*
 * Forwards what scenes ask of the display to GameAppDelegate, UIBottomBar and UINavMenu. Where the
 * delegate is looked up first, its absence gives a harmless answer: a dropped request, a height of
 * 0 or an empty list of areas.
 */
#pragma once

#include "game/hud/GameAppDelegate.h"
#include "game/hud/UIBottomBar.h"
#include "game/hud/UINavMenu.h"

namespace veldrane {

/// Hands the scenes' wishes to the heads-up display. Until the game has started that, there is nothing to show.
class GameHudHooks final : public HudHooks {
public:
    void setVisible(HudPiece piece, bool visible) override {
        if (auto* hud = Runtime::find<GameAppDelegate>())
            hud->setVisible(piece, visible);
    }

    bool isBottomBarVisible() const override { return UIBottomBar::GetInstance().isVisible(); }
    double getBottomBarHeight() const override {
        return Runtime::find<GameAppDelegate>() ? UIBottomBar::GetInstance().getHeight() : 0;
    }
    // A hidden bar counts as 0, so the scene gets that strip back. Asking is not free of effects:
    // res_bar() goes through documentOf(), which loads the document, hidden, if the piece has none
    // yet.
    double getTopBarHeight() const override {
        auto* hud = Runtime::find<GameAppDelegate>();
        const Ref<UIDocument> bar = hud ? hud->res_bar() : nullptr;
        return bar && bar->IsShown() ? bar->GetOffsetHeight() : 0;
    }
    std::vector<RectF> coveredAreas() const override {
        auto* hud = Runtime::find<GameAppDelegate>();
        return hud ? hud->shownAreas() : std::vector<RectF>();
    }
    void pullBottomBarToFront() override { UIBottomBar::GetInstance().pullToFront(); }
    void enableSolidBg(bool solid) override { UIBottomBar::GetInstance().enableSolidBg(solid); }
    void selectTabByName(std::string_view tab) override { UINavMenu::GetInstance().selectTabByName(tab); }
};

} // namespace veldrane
