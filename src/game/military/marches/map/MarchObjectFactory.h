#pragma once

#include "framework/data/Watcher.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace veldrane {

namespace scenegraph {
class Node;
}

class SceneObject;

/// A drawn object of the world map's marches, made from an observable table: writing its `animation`, `rotation`
/// (degrees about each axis) or `animation_once` changes what is drawn.
class MarchSceneObject final : public Object {
public:
    explicit MarchSceneObject(std::string mesh);

    /// Its fields: `key`, `mesh`, `animation`, `rotation`, `animation_once`.
    const Ref<Watcher>& data() const { return _data; }
    /// The node that carries the prefab; the prefab comes into it once it has loaded.
    const Ref<scenegraph::Node>& getNode();
    /// The loaded prefab's root, or empty before it has loaded.
    Ref<scenegraph::Node> getAssetImpl() const;
    void setAssetDrivenKey(std::string_view name, double value);
    const std::string& mesh() const { return _mesh; }

    /// Takes a new table, as the factory lends it again.
    void reset(Ref<Watcher> data);
    /// Runs once the prefab has loaded, or at once when it has; the factory forgets it when the object comes back.
    void setOnLoaded(std::function<void()> callback);

private:
    void apply(std::string_view field);
    void playAnimation();

    std::string _mesh;
    Ref<Watcher> _data;
    Ref<SceneObject> _object;
    Connection _listening;
    std::function<void()> _onLoaded;
};

/// Makes the drawn objects of marches and takes them back, keeping those handed back for the next march of the same
/// mesh, so that marches coming into view and leaving it load nothing again.
class MarchObjectFactory final : public Object {
public:
    Ref<MarchSceneObject> createObject(Ref<Watcher> data);
    void recycle(const Ref<MarchSceneObject>& object);

    std::size_t pooledCount() const;
    std::size_t madeCount() const { return _made; }

private:
    std::map<std::string, std::vector<Ref<MarchSceneObject>>, std::less<>> _free;
    std::size_t _made = 0;
};

} // namespace veldrane
