#pragma once

#include "framework/data/Listener.h"
#include "framework/scene/SpriteScene.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/scene/navigation/UINavSearch.h"

namespace veldrane {

class MixedSceneRenderable;

/// A scene of sprite layers and documents that hands its callbacks on to listeners, each under its own name.
class MixedScene final : public SpriteScene, public OwnDocumentStack {
public:
    struct Event {
        /// For "onUpdate".
        double dt;
        /// For the cursor events.
        const input::Cursor* cursor;
    };

    using SpriteScene::SpriteScene;

    /// The listener takes the event or nothing, and stays until all are removed.
    void bindEvent(const std::string& event, Listener<const Event&> listener);
    void removeAllListeners() { _listeners.clear(); }
    void cleanup() { removeAllListeners(); }
    /// Owners may raise events of their own.
    void triggerListener(std::string_view event, const Event& details = {});

    /// Searches from the bottom document up.
    std::optional<UINavSearch> findElementInStack(const std::vector<std::string>& idPath) const;

    bool hasOwnStack() const override;
    Ref<rml::Document> pushOnOwnStack(std::string_view name, Value params) override;
    void popFromOwnStack() override;
    void closeOwnStack() override;

    bool onLoad() override;
    void onUnload() override;
    void onBeginScene() override;
    void onEndScene() override;
    void onUpdate(double dt) override;
    bool onBackPressed() override;
    bool onClaimCursor(const input::Cursor&) override { return true; }
    void onCursorPress(const input::Cursor& cursor) override { triggerListener("onCursorPress", {0, &cursor}); }
    void onCursorDrag(const input::Cursor& cursor) override { triggerListener("onCursorDrag", {0, &cursor}); }
    void onCursorDown(const input::Cursor& cursor) override { triggerListener("onCursorDown", {0, &cursor}); }
    void onCursorMove(const input::Cursor& cursor) override { triggerListener("onCursorMove", {0, &cursor}); }
    void onCursorUp(const input::Cursor& cursor) override { triggerListener("onCursorUp", {0, &cursor}); }
    void onCursorAdd(const input::Cursor& cursor) override { triggerListener("onCursorAdd", {0, &cursor}); }
    void onCursorRemove(const input::Cursor& cursor) override { triggerListener("onCursorRemove", {0, &cursor}); }
    void onCursorScroll(const input::Cursor& cursor) override { triggerListener("onCursorScroll", {0, &cursor}); }
    void onCursorMagnify(const input::Cursor& cursor) override { triggerListener("onCursorMagnify", {0, &cursor}); }

    /// The root of the tree that the scene is showing.
    Weak<MixedSceneRenderable> renderable;

private:
    std::map<std::string, Signal<const Event&>, std::less<>> _listeners;
};

} // namespace veldrane
