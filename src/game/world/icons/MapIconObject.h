#pragma once

#include "base/math/Vector.h"
#include "framework/data/Watcher.h"

#include <functional>
#include <optional>

namespace veldrane {

namespace scenegraph {
class Node;
}

class SceneObject;

/// One icon of the zoomed-out map: a sprite of its icon, or a prefab that frames it. Its node follows its position and
/// scale. `data` holds what the stage filters read: `key`, `object_type`, `always_visible` and `tile_info`.
class MapIconObject final : public Object {
public:
    struct Setup {
        Value key;
        /// A prefab file or an image.
        std::string mesh;
        bool isContainer = false;
        Vector3f position;
        std::optional<Vector3f> original_scale;
        bool no_transition = false;
        bool always_visible = false;
        int object_type = 0;
        Value tile_info;
        std::function<void(const Ref<scenegraph::Node>& prefab)> loaded_callback;
    };

    /// A stub that only names its key, for removals.
    explicit MapIconObject(Value key);
    explicit MapIconObject(Setup setup);

    Ref<Watcher> data = make<Watcher>();
    const Ref<scenegraph::Node>& getNode() const { return _node; }
    const Value& key() const { return _key; }

    Vector3f position() const { return _position; }
    void setPosition(const Vector3f& position);
    Vector3f scale() const { return _scale; }
    void setScale(const Vector3f& scale);
    std::optional<Vector3f> original_scale;
    bool no_transition = false;
    Vector3f target_scale{1, 1, 1};
    Vector3f step_scale{0.2, 0.2, 0.2};
    std::optional<Vector3f> trans_scale;

private:
    Value _key;
    Ref<scenegraph::Node> _node;
    Ref<SceneObject> _prefab;
    Vector3f _position;
    Vector3f _scale;
};

} // namespace veldrane
