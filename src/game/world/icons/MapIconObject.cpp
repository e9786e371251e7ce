/*
 * Ties together the two faces of a map icon: the scene node that is drawn and the `data` table
 * that listeners read. The setters store the new value first and then pass it to the node if there
 * is one, so they also work on a stub that only has a key.
 */
#include "game/world/icons/MapIconObject.h"

#include "framework/render/prefabs/SceneObject.h"
#include "platform/scenegraph/graph/Sprite.h"
#include "platform/scenegraph/graph/SpriteNode.h"

namespace veldrane {

MapIconObject::MapIconObject(Value key) : _key(std::move(key)) {
    data->set("key", _key);
}

MapIconObject::MapIconObject(Setup setup)
    : original_scale(setup.original_scale), no_transition(setup.no_transition), _key(setup.key) {
    data->set("key", _key);
    data->set("mesh", setup.mesh);
    data->set("no_transition", setup.no_transition);
    data->set("always_visible", setup.always_visible);
    data->set("object_type", setup.object_type);
    data->set("tile_info", setup.tile_info);
    if (setup.isContainer) {
        _prefab = make<SceneObject>(SceneObjectData{.mesh = setup.mesh, .loaded_callback = setup.loaded_callback});
        _node = _prefab->getNode();
    } else {
        _node = make<scenegraph::SpriteNode>(make<scenegraph::Sprite>(setup.mesh));
    }
    setPosition(setup.position);
    // The icon starts at scale zero and stays invisible until a later setScale call. Going through
    // the setter also puts a first `scale` into `data`.
    setScale({0, 0, 0});
}

void MapIconObject::setPosition(const Vector3f& position) {
    _position = position;
    if (_node)
        _node->setPosition(position);
}

void MapIconObject::setScale(const Vector3f& scale) {
    _scale = scale;
    if (_node)
        _node->setScale(scale);
    // Whatever sizes itself by the icon, such as a march's line, hears of the scale through the data.
    data->set("scale"_k, Value::list({scale.x, scale.y, scale.z}));
}

} // namespace veldrane
