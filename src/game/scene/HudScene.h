#pragma once

#include "base/Ref.h"

#include <string_view>

namespace veldrane {

namespace scenegraph {
class Drawable;
}

class SceneBase;

/// Which pieces of the heads-up display a scene allows while it is active.
struct HudFlags {
    /// All false when the active scene has no flags.
    static HudFlags OfActiveScene();

    bool showTimers = false;
    bool showGifts = false;
    bool showBuffs = false;
    bool showAllianceHelpHotkey = false;
    bool showRecommendedQuest = false;
    bool showHowtoplay = false;
    bool showPrizeCaveHotKey = false;
    bool showCasinoHotKey = false;
    bool showMarchesHotKey = false;
    bool showWatchtowerAlert = false;
    bool showGameEvent = false;
    bool showGameEventButtons = false;
    bool showSale = false;
    bool showNavBar = false;
    bool showResBar = false;
    bool showSpenderReward = false;
    bool showBonusIcon = false;
    bool showProvinceBonusIcon = false;
    bool showNotificationCenterButton = false;
    bool showBlogIcon = false;
    bool showChatBar = false;
    /// Whether the map overview hot key shows over the scene.
    bool showMapOverviewHotKey = false;
    /// The scene does not apply these two; the display reads them.
    bool showFeedback = false;
    bool showCityTimerIdleBar = false;
};

/// The side that the game's full-screen scenes share. Set the flags in the constructor; every begin applies them.
class HudScene : public HudFlags {
public:
    /// Applies the flags now, if this is the active scene.
    void refresh();
    int getNumLayersInScene() const;
    /// Plays from the first frame. Does nothing for what is not an animated sprite.
    static void setSpriteAnimation(const Ref<scenegraph::Drawable>& sprite, std::string_view animation, bool loop);

    /// The system time of the last begin.
    double beginTimeSince = 0;

protected:
    explicit HudScene(SceneBase& scene) : _scene(scene) {}

    /// These follow the base scene's own handling.
    void afterBegin();
    void afterEnd();
    void afterUpdate();

private:
    SceneBase& _scene;
};

} // namespace veldrane
