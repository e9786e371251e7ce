/*
 * Ties a tree of renderables to a named scene in the scene manager. Initialising finds or makes
 * the scene and claims it through its back pointer; layers are then added and removed as nodes
 * load and unload, while documents are tracked by name, with the latest last. Cleanup restores the
 * scene that was active before and empties this one only if the back pointer still names this
 * root.
 */
#include "framework/render/documents/MixedSceneRenderable.h"

#include "framework/render/documents/DocumentRenderable.h"
#include "framework/render/sprites/NodeRenderables.h"
#include "framework/render/tree/SceneRenderer.h"
#include "framework/scene/SceneManager.h"
#include "platform/scenegraph/graph/Layer.h"

namespace veldrane {

bool MixedSceneRenderable::validateChildType(const InheritableNode& child) const {
    return isInClassSet<BasicRenderableProxy, DocumentRenderable, SpriteSceneLayerRenderable>(child);
}

void MixedSceneRenderable::initialize(Renderer* renderer) {
    SceneManager& scenes = SceneManager::GetInstance();
    Ref<MixedScene> scene = scenes.getScene(_name).as<MixedScene>();
    if (!scene) {
        scene = make<MixedScene>(_name);
        scenes.addScene(scene);
    }
    // A scene found by name may still carry the listeners of an earlier root, which must not hear
    // this one's events.
    scene->removeAllListeners();
    scene->renderable = this;
    setZrObject(scene);
    Ref(renderer).as<SceneRenderer>()->setupSceneRenderer(*this);
}

void MixedSceneRenderable::cleanup() {
    const Ref<MixedScene> scene = getScene();
    // Taking the name out of the member means that a second cleanup does not switch scenes again.
    // Nothing is switched if `beginScene` never ran or if this scene was already the active one.
    if (const auto previous = std::exchange(_previousScene, std::nullopt); previous && previous != _name)
        SceneManager::GetInstance().setActiveScene(*previous, true);
    // A newer root may have taken the scene over.
    if (scene && scene->renderable.get() == this) {
        scene->removeAllListeners();
        scene->unloadAllDocuments();
        scene->removeAllLayers();
        scene->renderable.reset();
    }
    _documents.clear();
    BasicRenderable::cleanup();
}

void MixedSceneRenderable::beginScene() {
    SceneManager& scenes = SceneManager::GetInstance();
    // Read before the switch, since afterwards it would be this scene's own name and cleanup would
    // have nothing to go back to.
    _previousScene = scenes.getActiveSceneName();
    scenes.setActiveScene(_name);
}

bool MixedSceneRenderable::isActive() const {
    return SceneManager::GetInstance().getActiveSceneName() == _name;
}

Ref<rml::Document> MixedSceneRenderable::loadDocument(const std::string& docname, Value params) {
    const Ref<rml::Document> document = getScene()->loadDocument(docname, std::move(params));
    if (!document)
        return nullptr;
    _documents[docname].push_back(document);
    // A document that closes itself is let go at once, rather than held until the root's own cleanup.
    const Weak<MixedSceneRenderable> self = this;
    // The listener holds the root weakly, so it does not prolong its life, and holds the document
    // as a bare pointer that is only compared, so the document does not own itself through its own
    // listener.
    document
        ->AddUnloadListener([self, docname, closing = document.get()] {
            if (const Ref<MixedSceneRenderable> root = self.lock())
                root->forgetDocument(docname, closing);
        })
        .keep();
    return document;
}

void MixedSceneRenderable::forgetDocument(const std::string& docname, const rml::Document* document) {
    const auto stack = _documents.find(docname);
    if (stack == _documents.end())
        return;
    // Matches by identity, since several open documents can share a name. An emptied list is
    // erased with its key, so a name that is found has at least one document, which
    // `unloadDocument` relies on when it takes the last.
    std::erase_if(stack->second, [document](const Ref<rml::Document>& held) { return held.get() == document; });
    if (stack->second.empty())
        _documents.erase(stack);
}

bool MixedSceneRenderable::unloadDocument(const std::string& docname) {
    const auto stack = _documents.find(docname);
    if (stack == _documents.end())
        return false;
    // This reference keeps the document alive once its entry is gone. The entry goes before the
    // close, so a `forgetDocument` call during it finds nothing left to erase. With A and then B
    // open under one name, B closes and A stays.
    const Ref<rml::Document> document = stack->second.back();
    stack->second.pop_back();
    if (stack->second.empty())
        _documents.erase(stack);
    document->Close();
    return true;
}

void MixedSceneRenderable::loadNode(BasicRenderable& renderable) {
    // Renderables whose object is not a layer pass through untouched, as does a layer that already
    // has a scene.
    if (const auto layer = renderable.getZrObject<scenegraph::Layer>(); layer && !layer->getScene())
        getScene()->addLayer(layer);
}

void MixedSceneRenderable::unloadNode(BasicRenderable& renderable) {
    if (const auto layer = renderable.getZrObject<scenegraph::Layer>(); layer && layer->getScene())
        getScene()->removeLayer(layer);
}

} // namespace veldrane
