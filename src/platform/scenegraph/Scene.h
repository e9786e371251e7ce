#pragma once

#include "base/Value.h"
#include "base/math/Color.h"
#include "platform/scenegraph/camera/Camera.h"

#include <functional>
#include <memory>
#include <span>

namespace veldrane::gfx {
class TextureGroup;
}
namespace veldrane::input {
struct Cursor;
}
namespace veldrane::rml {
class Context;
class Document;
} // namespace veldrane::rml

namespace veldrane::scenegraph {

class Layer;
class ParticleContext;
class SpriteBatch;
struct Light;

/// What a scene calls. Where a slot is empty, the scene's `handle...` operation runs instead, if it has one.
struct SceneCallbacks {
    using CursorCallback = std::function<void(const input::Cursor&)>;

    /// Answers whether the scene loaded.
    std::function<bool()> onLoad;
    std::function<void()> onUnload;
    std::function<void()> onBeginScene;
    std::function<void()> onEndScene;
    /// Also runs for a screenshot, so it must move nothing on.
    std::function<void(Camera&)> onDraw;
    std::function<void(double dt)> onUpdate;
    /// Asked when a gesture, wheel step or pinch gets past the documents. Whoever claims it gets all of it.
    std::function<bool(const input::Cursor&)> onClaimCursor;
    CursorCallback onCursorDown;
    CursorCallback onCursorAdd;
    CursorCallback onCursorMove;
    CursorCallback onCursorRemove;
    /// Also ends a gesture that is cancelled; the cursor's phase tells.
    CursorCallback onCursorUp;
    CursorCallback onCursorLongPress;
    CursorCallback onCursorPress;
    CursorCallback onCursorDrag;
    CursorCallback onCursorScroll;
    CursorCallback onCursorMagnify;
};

/// A camera on some layers, with documents of its own above them. Child scenes share its life cycle, are drawn over it
/// and are offered the cursor first.
class Scene final : public Object {
public:
    /// Posted with "scene_name" once a scene has begun.
    static constexpr std::string_view kBeginSceneNotification = "scene.onBeginScene";

    explicit Scene(std::string name);
    ~Scene() override;

    const std::string& getName() const { return _name; }
    SceneCallbacks& callbacks() { return _callbacks; }
    void clearCallbacks() { _callbacks = {}; }
    void setSuppressNotifications(bool suppress) { _suppressNotifications = suppress; }

    /// Each of these four does nothing when the scene is in that state already.
    bool load();
    void unload();
    /// Loads first, and does nothing if that fails.
    void beginScene();
    void endScene();
    bool isLoaded() const { return _loaded; }
    /// True from just before the begin callback until just before the end callback.
    bool isActive() const { return _active; }

    void update(double dt);
    /// Draws on the current `DrawTarget`: the callback's work, then the particles, then the child scenes.
    void draw(Camera& camera);
    /// This scene or the child scene that claims the cursor.
    Ref<Scene> claimCursor(const input::Cursor& cursor);
    void deliverCursor(const input::Cursor& cursor);

    /// Closes the documents, and lets go of the particle context and the textures.
    void handleUnload();
    /// Draws all layers.
    void handleDraw(const Camera& camera);
    /// A child scene leaves the cursor to its parent; any other claims it.
    bool handleClaimCursor() const { return _parent.expired(); }

    const Ref<Camera>& getCamera() const { return _camera; }
    const ColorB& getBackgroundColor() const { return _background; }
    void setBackgroundColor(const ColorB& color) { _background = color; }
    /// Makes the emitters of particle contexts created afterwards isometric.
    void setIsometric(bool isometric) { _isometric = isometric; }

    int getNumLayers() const { return static_cast<int>(_layers.size()); }
    /// Counted from 0; empty when out of range.
    Ref<Layer> getLayer(int index) const;
    Ref<Layer> getLayerByName(std::string_view name) const;
    void addLayer(Ref<Layer> layer);
    void removeLayer(Ref<Layer> layer);
    void removeAllLayers();
    /// Both ends are included.
    void drawLayers(const Camera& camera, int first, int last);
    SpriteBatch& getSpriteBatch() { return *_spriteBatch; }

    /// Replaces the light in that slot, of which there are eight.
    void addLight(Ref<Light> light, int slot);
    /// Some may be empty.
    std::span<const Ref<Light>> getLights() const { return _lights; }

    /// Replaces the one made before.
    const Ref<ParticleContext>& createParticleContext();
    const Ref<ParticleContext>& getParticleContext() const { return _particles; }
    /// Textures loaded until the matching pop are kept until the scene unloads.
    void pushTextureGroup();
    void popTextureGroup();

    const Ref<rml::Context>& getUIContext() const { return _context; }
    Ref<rml::Document> loadDocument(std::string_view name, Value parameters = {});
    Ref<rml::Document> loadDocumentFromMemory(std::string_view rml, Value parameters = {});
    void removeDocument(const Ref<rml::Document>& document);
    void unloadAllDocuments();
    /// From the bottom to the top.
    std::vector<Ref<rml::Document>> getDocuments() const;

    void addChildScene(Ref<Scene> child);
    void removeChildScene(Ref<Scene> child);
    const std::vector<Ref<Scene>>& getChildScenes() const { return _children; }

private:
    /// A copy, since callbacks may change the list.
    std::vector<Ref<Scene>> children() const { return _children; }

    std::string _name;
    SceneCallbacks _callbacks;
    bool _loaded = false;
    bool _loading = false;
    bool _active = false;
    bool _suppressNotifications = false;
    bool _isometric = false;
    ColorB _background;
    Ref<Camera> _camera = make<Camera>();
    std::vector<Ref<Layer>> _layers;
    std::vector<Ref<Light>> _lights;
    std::unique_ptr<SpriteBatch> _spriteBatch;
    Ref<ParticleContext> _particles;
    Ref<gfx::TextureGroup> _textures;
    Ref<rml::Context> _context;
    Weak<Scene> _parent;
    std::vector<Ref<Scene>> _children;
};

} // namespace veldrane::scenegraph
