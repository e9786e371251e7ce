#pragma once

#include "framework/data/Watcher.h"

#include <functional>
#include <vector>

namespace veldrane {

namespace scenegraph {
class Layer;
class ParticleContext;
} // namespace scenegraph

class MapIconObject;

/// Mirrors an observable table of icon objects into one engine layer: whoever owns the table only adds, replaces and
/// removes objects, and never touches nodes.
class ObjectLayer final : public Object {
public:
    /// Takes back the objects that leave the layer.
    using Recycle = std::function<void(const Ref<MapIconObject>&)>;

    ObjectLayer(Recycle factory, Ref<scenegraph::Layer> layer, Ref<Watcher> objects);

    bool onLoad();
    void onUnload();
    const Ref<Watcher>& objects() const { return _objects; }
    const Recycle& getObjectFactory() const { return _factory; }
    Ref<scenegraph::ParticleContext> cxt;

private:
    void adopt(const Value& object);

    Recycle _factory;
    Ref<scenegraph::Layer> _spriteLayer;
    Ref<Watcher> _objects;
    Connection _listening;
};

} // namespace veldrane
