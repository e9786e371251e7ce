#pragma once

#include "framework/engine/audio/SoundEntry.h"
#include "platform/scenegraph/Scene.h"

namespace veldrane {

/// Marks a scene that the manager removes when it is left with closing requested.
class CloseOnExitScene {
public:
    virtual ~CloseOnExitScene() = default;
};

/// Owns one engine scene and receives its callbacks. An override calls the base to keep the engine's own handling.
/// A scene lives for as long as the manager or a parent scene holds it. See docs/scenes.md.
class SceneBase : public Object {
public:
    /// Posted with "scene_name" just before `onUnload`.
    static constexpr std::string_view kUnloadNotification = "scene.unload";

    explicit SceneBase(std::string name);
    /// Stands in for a scene that was given to the engine directly, and hears none of its callbacks.
    explicit SceneBase(Ref<scenegraph::Scene> engineScene);
    ~SceneBase() override;

    static void SetMetricsTag(std::string_view tag);

    /// False when loading failed. An override stops with false when its base does.
    virtual bool onLoad() { return true; }
    virtual void onUnload();
    virtual void onBeginScene();
    virtual void onEndScene() {}
    virtual void onUpdate(double dt);
    virtual void onDraw(scenegraph::Camera& camera);

    /// True claims the gesture for this scene.
    virtual bool onClaimCursor(const input::Cursor& cursor);
    virtual void onCursorDown(const input::Cursor&) {}
    virtual void onCursorAdd(const input::Cursor&) {}
    virtual void onCursorMove(const input::Cursor&) {}
    virtual void onCursorRemove(const input::Cursor&) {}
    virtual void onCursorUp(const input::Cursor&) {}
    virtual void onCursorPress(const input::Cursor&) {}
    virtual void onCursorLongPress(const input::Cursor&) {}
    virtual void onCursorDrag(const input::Cursor&) {}
    virtual void onCursorScroll(const input::Cursor&) {}
    virtual void onCursorMagnify(const input::Cursor&) {}

    /// False when the scene consumed the press; true lets the back button go on to its exit prompt.
    virtual bool onBackPressed() { return true; }
    virtual bool canResumeFromBackground() const { return false; }
    /// Whether the scene may be interrupted.
    virtual bool isIdling() const { return false; }
    /// A scene that names no music keeps the one that is playing.
    virtual SoundEntry getSceneMusic() const { return {}; }

    const Ref<scenegraph::Scene>& getZRObj() const { return _engineScene; }
    /// Fills one of the engine's slots with a callback that may capture `this`.
    template <class Slot, class F> void addEvent(Slot scenegraph::SceneCallbacks::* slot, F callback) {
        _engineScene->callbacks().*slot = guard(std::move(callback));
    }
    /// From here on the engine calls nothing on this object.
    void clearEventDelegates() { _engineScene->clearCallbacks(); }

    const std::string& getName() const { return _engineScene->getName(); }
    const ColorB& getBackgroundColor() const { return _engineScene->getBackgroundColor(); }
    void setBackgroundColor(const ColorB& color) { _engineScene->setBackgroundColor(color); }
    const Ref<scenegraph::Camera>& getCamera() const { return _engineScene->getCamera(); }
    scenegraph::SpriteBatch& getSpriteBatch() const { return _engineScene->getSpriteBatch(); }
    const Ref<scenegraph::ParticleContext>& createParticleContext() { return _engineScene->createParticleContext(); }
    const Ref<scenegraph::ParticleContext>& getParticleContext() const { return _engineScene->getParticleContext(); }
    void pushTextureGroup() { _engineScene->pushTextureGroup(); }
    void popTextureGroup() { _engineScene->popTextureGroup(); }
    void setSuppressNotifications(bool suppress) { _engineScene->setSuppressNotifications(suppress); }

    bool isLoaded() const { return _engineScene->isLoaded(); }
    /// Also true of a running child scene, which is never the manager's active scene.
    bool isActive() const { return _engineScene->isActive(); }
    bool load() { return _engineScene->load(); }
    void unload() { _engineScene->unload(); }
    void beginScene() { _engineScene->beginScene(); }
    void endScene() { _engineScene->endScene(); }
    void update(double dt) { _engineScene->update(dt); }
    void draw(scenegraph::Camera& camera) { _engineScene->draw(camera); }

    /// Raises the manager's pre-load event first. Empty when the load fails; the elements that the parameters asked
    /// for are the document's `GetSearchedElements`.
    Ref<rml::Document> loadDocument(std::string_view name, Value parameters = {});
    Ref<rml::Document> loadDocumentFromMemory(std::string_view rml, Value parameters = {});
    void removeDocument(const Ref<rml::Document>& document) { _engineScene->removeDocument(document); }
    void unloadAllDocuments() { _engineScene->unloadAllDocuments(); }
    std::vector<Ref<rml::Document>> getDocuments() const { return _engineScene->getDocuments(); }

    void addChildScene(const Ref<SceneBase>& child);
    void removeChildScene(Ref<SceneBase> child);

    /// The scene to return to, for the scenes that are opened over another.
    std::optional<std::string> last_scene;

protected:
    /// Whether the manager's active scene has this scene's name.
    bool isActiveScene() const;

private:
    void bindLifeCycle();
    void bindCursor();

    Ref<scenegraph::Scene> _engineScene;
    std::vector<Ref<SceneBase>> _children;
};

} // namespace veldrane
