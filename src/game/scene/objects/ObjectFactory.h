#pragma once

#include "base/Value.h"

#include <map>
#include <string>
#include <vector>

namespace veldrane {

class ObjectScene;
class SceneBase;
class StageObject;
class Watcher;
namespace scenegraph {
class Node;
}

/// Whichever scene object class a key of the object factory asks for.
namespace ObjectFactoryVariant {

enum class SceneObjectClass { SceneObject, SceneMonster, SceneHero };

SceneObjectClass GetClassFromKey(std::string_view key);

} // namespace ObjectFactoryVariant

/// Makes the objects of an object scene from their records, by the class that a record's key asks for, and keeps
/// those given back for the next.
class ObjectFactory : public Object {
public:
    /// The factory of the scene, or of the active scene; null when that is no object scene.
    static Ref<ObjectFactory> GetFactory(const Ref<SceneBase>& scene = {});

    /// An object bound to the record, on the stage of the scene that uses the factory.
    Ref<StageObject> getObjectFromData(const Ref<Watcher>& record);
    Ref<StageObject> getObjectByKey(std::string_view key) const;
    void recycle(const Ref<StageObject>& object);

    /// Where the objects stand: the scene's stage.
    void setStage(const Ref<scenegraph::Node>& stage);
    /// The objects in use, by key.
    const std::map<std::string, Ref<StageObject>, std::less<>>& live() const { return _live; }
    std::size_t pooled() const;

private:
    std::map<std::string, Ref<StageObject>, std::less<>> _live;
    std::map<int, std::vector<Ref<StageObject>>> _pool;
    Weak<scenegraph::Node> _stage;
};

} // namespace veldrane
