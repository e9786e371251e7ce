#pragma once

#include "base/FunctionRef.h"
#include "base/Runtime.h"
#include "base/Signal.h"
#include "platform/scenegraph/Scene.h"

namespace veldrane::gfx {
class Canvas;
}

namespace veldrane::scenegraph {

/// Holds the scenes, and gives the active one and its documents their frames, their place on screen and their input.
///
/// Documents that are loaded while no scene is active, such as the splash, go to a root context. It stays above those
/// of every scene; its persistent documents move on with the player.
class SceneDirector final : public Singleton<SceneDirector> {
public:
    SceneDirector();
    void shutdown();

    /// A scene that is here already is not added again.
    void addScene(Ref<Scene> scene);
    /// Ends and unloads the scene and closes its documents. It may be the caller's own.
    void removeScene(Ref<Scene> scene);
    void removeAllScenes();
    /// The newest of that name.
    Ref<Scene> getScene(std::string_view name) const;

    /// Adds and loads the scene, ends the previous one and begins this one, which already reads as active in its begin
    /// callback. False when it does not load; the previous scene then stays.
    bool setActiveScene(Ref<Scene> scene);
    const Ref<Scene>& getActiveScene() const { return _active; }
    /// The active scene's, or else the root context. Never empty.
    const Ref<rml::Context>& getUIContext() const { return _active ? _active->getUIContext() : _root; }
    /// The contexts on screen, the topmost first.
    std::vector<Ref<rml::Context>> getVisibleContexts() const;

private:
    void joinFrame();
    void joinInput();
    void updateScenes();
    void updateDocuments();
    void paintScenes(gfx::Canvas& canvas);
    void paintDocuments(gfx::Canvas& canvas);
    bool offerToDocuments(FunctionRef<bool(const Ref<rml::Context>&)> offer);
    bool cursorToDocuments(const input::Cursor& cursor);
    bool cursorToScenes(const input::Cursor& cursor);
    /// Ends the active scene, and any other that its end callback activates.
    void endActiveScene();
    /// Moves the persistent documents along. Empty leaves no scene active.
    void handOver(const Ref<Scene>& next);

    std::vector<Ref<Scene>> _scenes;
    Ref<Scene> _active;
    Ref<rml::Context> _root;
    /// Who was offered, and who claimed, the running gesture.
    std::vector<Weak<rml::Context>> _gestureContexts;
    Weak<Scene> _gestureScene;
    Connections _connections;
};

} // namespace veldrane::scenegraph
