#pragma once

#include "base/Ref.h"
#include "base/math/Vector.h"
#include "framework/data/Fields.h"

#include <string>

namespace veldrane {

namespace scenegraph {
class SpriteNode;
}

class WorldSceneBase;

/// A march moving over the map, from its origin to its destination or back, timed by its record.
class MarchSprite final : public Object {
public:
    explicit MarchSprite(std::string key);

    const Ref<scenegraph::SpriteNode>& node() const { return _node; }
    void setRecord(const Fields& march, WorldSceneBase& scene);
    /// Moves it to where its times put it now.
    void update(const WorldSceneBase& scene);

private:
    std::string _key;
    Ref<scenegraph::SpriteNode> _node;
    Vector3f _from;
    Vector3f _to;
    double _start = 0;
    double _end = 0;
};

} // namespace veldrane
