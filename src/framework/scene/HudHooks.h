#pragma once

#include "base/Runtime.h"
#include "base/math/Rect.h"

#include <string_view>
#include <vector>

namespace veldrane {

/// What a scene can ask to have on screen around it.
enum class HudPiece {
    Timers,
    Gifts,
    Buffs,
    AllianceHelpHotkey,
    RecommendedQuest,
    HowToPlay,
    PrizeCaveHotKey,
    CasinoHotKey,
    MarchesHotKey,
    WatchtowerAlert,
    GameEvent,
    GameEventButtons,
    Sale,
    /// The display mode of the bottom bar.
    NavBar,
    ResBar,
    SpenderReward,
    BonusIcon,
    ProvinceBonusIcon,
    NotificationCenterButton,
    /// The last lines of the chat, which open it.
    ChatBar,
};

/// What scenes ask of the game's heads-up display.
class HudHooks : public Singleton<HudHooks> {
public:
    static constexpr std::string_view kNoTab = "NONE";

    virtual ~HudHooks() = default;

    /// Allows or forbids a piece. One that is allowed may still have reasons of its own to stay away.
    virtual void setVisible(HudPiece /*piece*/, bool /*visible*/) {}

    virtual bool isBottomBarVisible() const { return false; }
    /// In pixels.
    virtual double getBottomBarHeight() const { return 0; }
    /// The bar of resources across the top, in pixels; 0 while it is not shown.
    virtual double getTopBarHeight() const { return 0; }
    /// The boxes of the pieces that stand over the scene now, in pixels: what a marker on the scene keeps clear of.
    virtual std::vector<RectF> coveredAreas() const { return {}; }
    virtual void pullBottomBarToFront() {}
    /// The bottom bar's background.
    virtual void enableSolidBg(bool /*solid*/) {}
    /// A tab of the navigation menu.
    virtual void selectTabByName(std::string_view /*tab*/) {}
};

} // namespace veldrane
