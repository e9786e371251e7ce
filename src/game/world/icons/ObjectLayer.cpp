/*
 * Keeps the children of a layer in step with a table of icon objects. onLoad adds the nodes of the
 * objects already in the table, then listens, so later changes swap nodes one by one.
 */
#include "game/world/icons/ObjectLayer.h"

#include "game/world/icons/MapIconObject.h"
#include "platform/scenegraph/graph/Layer.h"

namespace veldrane {

ObjectLayer::ObjectLayer(Recycle factory, Ref<scenegraph::Layer> layer, Ref<Watcher> objects)
    : _factory(std::move(factory)), _spriteLayer(std::move(layer)), _objects(std::move(objects)) {}

void ObjectLayer::adopt(const Value& value) {
    const Ref<MapIconObject> object = value.as<MapIconObject>();
    if (object && object->getNode() && _spriteLayer)
        _spriteLayer->addChild(object->getNode());
}

bool ObjectLayer::onLoad() {
    for (const auto& [key, object] : _objects->fields())
        adopt(object);
    _listening = _objects->addListener(guard([this](const Watcher::Change& change) {
        if (const Ref<MapIconObject> old = change.old.as<MapIconObject>()) {
            if (old->getNode())
                old->getNode()->removeFromParent();
            // The old node has left its parent by now, so whoever takes the object back gets it
            // detached.
            if (_factory)
                _factory(old);
        }
        adopt(change.value);
    }));
    return true;
}

void ObjectLayer::onUnload() {
    // Listening ends first, so no table change can reach the layer while it is emptied and
    // released.
    _listening.disconnect();
    if (_spriteLayer)
        _spriteLayer->removeAllChildren();
    _spriteLayer.reset();
    cxt.reset();
}

} // namespace veldrane
