#pragma once

#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/UINavStackScene.h"

#include <optional>
#include <string>

namespace veldrane {

/// The chat: a bar of tabs on top (kingdom, alliance, the alliance group's where the feature is on, custom), the
/// chosen tab's page below it, and the input at the bottom. It is opened over another scene and returns to it.
class ChatScene final : public UINavStackScene, public SceneSingleton<ChatScene> {
public:
    static constexpr std::string_view GetName() { return "Chat"; }
    static constexpr std::string_view kTopBarDocument = "chat_topbar.rml";
    static constexpr std::string_view kInputDocument = "chat_input.rml";

    ChatScene() : UINavStackScene(std::string(GetName())) {}

    /// The scene, or none before the managed scenes are made.
    static Ref<ChatScene> GetChatScene();
    /// Shows the chat on that tab, or on the current room's.
    static void Open(std::optional<std::string> tab = {});

    bool onLoad() override;
    void onUnload() override;
    void onBeginScene() override;
    void onEndScene() override;
    bool onBackPressed() override;
    double getTopBarHeight() const override;

    /// Shows the current room's tab, opening the scene where it is not shown.
    void loadCurrentTab();
    /// Chooses a tab by its name and shows its page; false for a name that is no tab.
    bool selectTab(std::string_view name, bool quietly = false);
    void selectTabAtIndex(int position, bool quietly);

    void setText(std::string_view text);
    void appendText(std::string_view text);
    std::string getText() const;
    /// Sends what the input holds, from the input.
    void sendFromInput();

    /// A document over the room's page, such as the loyalty chat's overlay.
    Ref<rml::Document> loadFloatingDocument(std::string_view name, Value params = {});
    Ref<rml::Document> getRootDocument() const { return bottomDocument(); }
    /// Leaves the chat for the scene it was opened from.
    void closeNavScene();
    /// The alliance tab's loyalty chat overlay.
    void attachLoyaltyOverlay();
    /// Brings the tab bar, the input and the floating documents over the pages, as a page shows again.
    void raiseBars();
    /// Marks the tab that is shown, and shows each tab's badge.
    void refreshTabs();

    std::string current_tab;
    Ref<rml::Document> top_chat_bar;
    Ref<rml::Document> chat_input;

protected:
    void onPushDocumentToStack(const std::string& name) override;

private:
    Ref<rml::Element> inputField() const;
    /// Whether the tab shown has a room that the player is in.
    bool tabHasRoom() const;
    /// Shows the input over a tab with a room, and hides it over a tab's note that it has none.
    void showInputForTab();

    // Not owned: a floating document that closes goes with its context, as the page beneath it changes.
    std::vector<Weak<rml::Document>> _floating;
    Connection _roomsChanged;
};

} // namespace veldrane
