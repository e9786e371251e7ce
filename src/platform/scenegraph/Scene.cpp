/*
 * Runs a tree of scenes through loading, activity, frames and unloading, handing each step to a
 * callback slot or, where the slot is empty, to a built-in fallback if there is one. Loading,
 * beginning, updating and drawing go from parent to children; ending, unloading and the cursor
 * reach the children first. Two flags gate the rest: a scene that is not loaded neither updates
 * nor draws, and one that is not active neither claims nor receives the cursor. Callbacks may
 * change the tree or release the scene, so the methods that run them hold a reference to it and
 * walk a copy of the child list.
 */
#include "platform/scenegraph/Scene.h"

#include "base/Errors.h"
#include "platform/app/Application.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/gfx/TextureCache.h"
#include "platform/input/Events.h"
#include "platform/rml/Context.h"
#include "platform/scenegraph/graph/Layer.h"
#include "platform/scenegraph/graph/SpriteBatch.h"
#include "platform/scenegraph/particles/ParticleContext.h"

#include <algorithm>

namespace veldrane::scenegraph {

namespace {

constexpr int kLightSlots = 8;

/// Takes the callback by value, since it may clear its own slot. Answers whether there was one.
template <class Callback, class... Params> bool runSlot(Callback callback, Params&... params) {
    if (callback)
        protect([&] { callback(params...); });
    // Tells whether the slot was filled, not how the call went: an onDraw that throws still counts
    // as run, so handleDraw does not step in.
    return static_cast<bool>(callback);
}

/// A callback that throws has answered no.
template <class Callback, class... Params> bool ask(Callback callback, Params&... params) {
    bool answer = false;
    protect([&] { answer = callback(params...); });
    return answer;
}

// Returns a copy of the slot. Hover has none and yields an empty function, which runSlot skips.
SceneCallbacks::CursorCallback slotFor(const SceneCallbacks& callbacks, input::CursorPhase phase) {
    using enum input::CursorPhase;
    switch (phase) {
    case Down: return callbacks.onCursorDown;
    case Add: return callbacks.onCursorAdd;
    case Move: return callbacks.onCursorMove;
    case Remove: return callbacks.onCursorRemove;
    case Up:
    case Cancel: return callbacks.onCursorUp;
    case Drag: return callbacks.onCursorDrag;
    case Press: return callbacks.onCursorPress;
    case LongPress: return callbacks.onCursorLongPress;
    case Scroll: return callbacks.onCursorScroll;
    case Magnify: return callbacks.onCursorMagnify;
    case Hover: break;
    }
    return {};
}

} // namespace

// The light list gets its full length of empty slots here, so addLight can assign by index. The
// later members read _name because the parameter has been moved from by then.
Scene::Scene(std::string name)
    : _name(std::move(name)), _lights(kLightSlots), _spriteBatch(std::make_unique<SpriteBatch>()),
      _textures(make<gfx::TextureGroup>(_name)), _context(make<rml::Context>(_name)) {}

// Defined here because the header only declares SpriteBatch, and its unique_ptr needs the complete
// type to delete it.
Scene::~Scene() = default;

// Also answers true while onLoad is still running, so a callback that begins its own scene does
// not start a second load. After a failure both flags are false and the next call asks onLoad
// again. The children's results do not affect the answer.
bool Scene::load() {
    if (_loaded || _loading)
        return true;
    const Ref<Scene> alive = this;
    _loading = true;
    _loaded = !_callbacks.onLoad || ask(_callbacks.onLoad);
    _loading = false;
    if (_loaded)
        for (const Ref<Scene>& child : children())
            child->load();
    return _loaded;
}

void Scene::unload() {
    // The flag falls before any callback runs, so a nested call returns here.
    if (!std::exchange(_loaded, false))
        return;
    const Ref<Scene> alive = this;
    for (const Ref<Scene>& child : children())
        child->unload();
    // A filled onUnload replaces handleUnload: particles and textures then stay held unless the
    // callback lets go of them.
    if (!runSlot(_callbacks.onUnload))
        handleUnload();
}

void Scene::beginScene() {
    const Ref<Scene> alive = this;
    // Loading comes first, so a failure leaves _active untouched. The flag is then set before the
    // callback, which makes a nested call return here.
    if (!load() || std::exchange(_active, true))
        return;
    runSlot(_callbacks.onBeginScene);
    // Asked again for each child, because a callback may end this scene; the remaining children
    // are then not begun and nothing is posted.
    for (const Ref<Scene>& child : children())
        if (_active)
            child->beginScene();
    if (_active && !_suppressNotifications)
        ZRNotificationCenter::GetInstance().post(kBeginSceneNotification, {{"scene_name", _name}});
}

void Scene::endScene() {
    if (!std::exchange(_active, false))
        return;
    const Ref<Scene> alive = this;
    for (const Ref<Scene>& child : children())
        child->endScene();
    runSlot(_callbacks.onEndScene);
}

// Needs a loaded scene, not an active one.
void Scene::update(double dt) {
    if (!_loaded)
        return;
    const Ref<Scene> alive = this;
    runSlot(_callbacks.onUpdate, dt);
    for (const Ref<Scene>& child : children())
        child->update(dt);
}

void Scene::draw(Camera& camera) {
    if (!_loaded)
        return;
    const Ref<Scene> alive = this;
    if (gfx::Canvas* canvas = DrawTarget::Current(); canvas && _background.a > 0)
        canvas->fillRect({{}, canvas->size()}, gfx::Rgba(_background));
    if (!runSlot(_callbacks.onDraw, camera))
        handleDraw(camera);
    if (_particles)
        _particles->draw(camera);
    // A child is drawn through its own camera; the one passed in serves only this scene and its
    // particles.
    for (const Ref<Scene>& child : children())
        child->draw(*child->_camera);
}

Ref<Scene> Scene::claimCursor(const input::Cursor& cursor) {
    if (!_active)
        return {};
    const Ref<Scene> alive = this;
    const std::vector<Ref<Scene>> above = children();
    // Children later in the list are drawn on top, so they are asked first: with children A and B
    // the order is B, A, then this scene.
    for (auto child = above.rbegin(); child != above.rend(); ++child)
        if (Ref<Scene> claimant = (*child)->claimCursor(cursor))
            return claimant;
    const bool claims = _callbacks.onClaimCursor ? ask(_callbacks.onClaimCursor, cursor) : handleClaimCursor();
    return claims ? alive : nullptr;
}

// Checks the flag again, since the scene may have ended between claiming a gesture and a later
// phase of it.
void Scene::deliverCursor(const input::Cursor& cursor) {
    const Ref<Scene> alive = this;
    if (_active)
        runSlot(slotFor(_callbacks, cursor.phase), cursor);
}

void Scene::handleUnload() {
    unloadAllDocuments();
    _particles.reset();
    _textures->clear();
    // Once the frame is over, what the scene held goes back to the system.
    platform::Application::GetInstance().giveBackFreedMemory();
}

void Scene::handleDraw(const Camera& camera) {
    // Without layers the last index is -1 and the loop draws nothing.
    drawLayers(camera, 0, getNumLayers() - 1);
}

Ref<Layer> Scene::getLayer(int index) const {
    return index >= 0 && index < getNumLayers() ? _layers[static_cast<std::size_t>(index)] : nullptr;
}

Ref<Layer> Scene::getLayerByName(std::string_view name) const {
    const auto found =
        std::ranges::find(_layers, name, [](const Ref<Layer>& layer) -> auto& { return layer->getName(); });
    return found != _layers.end() ? *found : nullptr;
}

void Scene::addLayer(Ref<Layer> layer) {
    const Ref<Scene> owner = layer->getScene();
    if (owner == this)
        return;
    if (owner)
        owner->removeLayer(layer);
    layer->_scene = this;
    const auto orderOf = [](const Ref<Layer>& other) { return other->getOrder(); };
    // Goes behind layers of equal order: among orders 0, 5, 5, 9 a new 5 lands at index 3. The
    // search relies on the list being sorted.
    _layers.insert(std::ranges::upper_bound(_layers, layer->getOrder(), {}, orderOf), layer);
}

// Taken by value, so the argument stays valid while elements of the list are moved. A layer of
// another scene keeps its owner.
void Scene::removeLayer(Ref<Layer> layer) {
    if (std::erase(_layers, layer) > 0)
        layer->_scene.reset();
}

void Scene::removeAllLayers() {
    for (const Ref<Layer>& layer : std::exchange(_layers, {}))
        layer->_scene.reset();
}

void Scene::drawLayers(const Camera& camera, int first, int last) {
    // Out-of-range ends are cut off: with three layers, -2 to 9 draws 0, 1 and 2.
    for (int index = std::max(first, 0); index <= last && index < getNumLayers(); ++index)
        getLayer(index)->draw(camera);
}

void Scene::addLight(Ref<Light> light, int slot) {
    if (slot < 0 || slot >= kLightSlots)
        throw ScriptError("a scene has no light slot " + std::to_string(slot));
    _lights[static_cast<std::size_t>(slot)] = std::move(light);
}

const Ref<ParticleContext>& Scene::createParticleContext() {
    return _particles = make<ParticleContext>(_isometric ? ParticleSpace::Isometric : ParticleSpace::World);
}

void Scene::pushTextureGroup() {
    gfx::TextureCache::GetInstance().pushGroup(_textures);
}

// Names no group, so pushes and pops must nest.
void Scene::popTextureGroup() {
    gfx::TextureCache::GetInstance().popGroup();
}

Ref<rml::Document> Scene::loadDocument(std::string_view name, Value parameters) {
    return _context->LoadDocument(name, std::move(parameters));
}

Ref<rml::Document> Scene::loadDocumentFromMemory(std::string_view rml, Value parameters) {
    return _context->LoadDocumentFromMemory(rml, std::move(parameters));
}

void Scene::removeDocument(const Ref<rml::Document>& document) {
    _context->UnloadDocument(document);
}

void Scene::unloadAllDocuments() {
    _context->UnloadAllDocuments();
}

std::vector<Ref<rml::Document>> Scene::getDocuments() const {
    return _context->GetDocuments();
}

void Scene::addChildScene(Ref<Scene> child) {
    if (child->_parent.get() == this)
        return;
    // The walk starts at this scene, so adding it to itself is refused too.
    for (const Scene* ancestor = this; ancestor; ancestor = ancestor->_parent.get())
        if (child == ancestor)
            throw ScriptError("a scene cannot be added below itself");

    if (const Ref<Scene> previous = child->_parent.lock())
        previous->removeChildScene(child);
    child->_parent = this;
    _children.push_back(child);
    // Brings the child up to the parent's state; beginScene also loads it.
    if (_active)
        child->beginScene();
    else if (_loaded)
        child->load();
}

// Ends the child but does not unload it, so it can join another parent without loading again.
void Scene::removeChildScene(Ref<Scene> child) {
    if (std::erase(_children, child) == 0)
        return;
    child->_parent.reset();
    child->_context->CancelInput();
    child->endScene();
}

} // namespace veldrane::scenegraph
