#pragma once

#include "base/Ref.h"
#include "base/math/Vector.h"

#include <functional>
#include <string>
#include <vector>

namespace veldrane {

namespace scenegraph {
class Node;
}

struct OneTimeAnimation {
    /// An action sequence or a driven key.
    std::string animation;
    std::function<void()> on_end = {};
};

struct SceneObjectData {
    /// The prefab's file.
    std::string mesh;
    Vector3f scale{1, 1, 1};
    Vector3f position = {};
    std::vector<OneTimeAnimation> animation_once = {};
    std::function<void(const Ref<scenegraph::Node>& prefab)> loaded_callback = {};
};

/// A node that can be placed at once and shows a prefab as soon as that has loaded.
class SceneObject : public Object {
public:
    explicit SceneObject(SceneObjectData data);
    ~SceneObject() override;

    const Ref<scenegraph::Node>& getNode() const { return _node; }
    /// Empty until it has loaded.
    const Ref<scenegraph::Node>& getPrefab() const { return _prefab; }

    /// In radians about each axis.
    void setRotation(const Vector3f& angles);
    void setPosition(const Vector3f& position);
    void setScale(const Vector3f& scale);
    /// A prefab's named node, once it has loaded; empty before.
    Ref<scenegraph::Node> findNode(std::string_view name) const;
    const std::string& getMesh() const { return _data.mesh; }
    /// Waits for a prefab that is still loading. An animation that cannot be played ends at once. One that has begun
    /// runs for as long as the node lives.
    void playOnce(OneTimeAnimation animation);

protected:
    void init() override;

private:
    void show(const Ref<scenegraph::Node>& prefab);

    SceneObjectData _data;
    Ref<scenegraph::Node> _node;
    Ref<scenegraph::Node> _prefab;
    /// 0 once the load has ended.
    int _loadId = 0;
};

} // namespace veldrane
