#pragma once

#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/UINavStackScene.h"

namespace veldrane {

namespace platform {
struct Notification;
}

class TopNavBarController;

/// The scene on which the game's full-screen pages are stacked, under a bar with a back button. When its last page
/// goes it returns to the scene that it was opened from.
///
/// Besides `getTopTitle`, a page's scope may describe the bar with `getTopRightRML` and `getTopCenterRML` (markup),
/// `overrideTopRightRML` and `getTopVisible` (flags) and `getTopInfoText`.
class UINavScene final : public UINavStackScene, public SceneSingleton<UINavScene> {
public:
    static constexpr std::string_view kOpenStoreNotification = "nav_bar_open_store";
    static constexpr std::string_view kStoreClosedNotification = "nav_bar_store_closed";

    static constexpr std::string_view GetName() { return "UINav"; }
    /// Whether a notification of the stack concerns that document. True without a notification.
    static bool isNotificationForDoc(const platform::Notification* notification, std::string_view documentName);

    UINavScene() : UINavStackScene(std::string(GetName())) {}

    bool onLoad() override;
    void onUnload() override;
    void onBeginScene() override;
    void onEndScene() override;
    void onUpdate(double dt) override;

    /// Closes every page and leaves for `sceneName`, or else for the scene that this one was opened from. No scene is
    /// switched unless one is remembered in `last_scene`.
    void closeNavScene(std::optional<std::string> sceneName = {});

    /// Empty while there is no bar.
    Ref<TopNavBarController> getNavBarController() const;
    double getTopBarHeight() const override;
    void setMainBarClass(std::string_view classKey, bool on);
    void printAllElements() const;

private:
    void updateTopBar(const Ref<rml::Document>& document, const Value& config, const Value& title) override;
    void onPopDocumentFromStack(const NavStackRecord& record) override;
    void onDocumentStackEmpty() override { closeNavScene(); }
};

} // namespace veldrane
