#pragma once

#include "base/Value.h"
#include "platform/scenegraph/assets/Track.h"
#include "platform/scenegraph/prefab/NodeRecipe.h"

#include <map>

namespace veldrane::scenegraph {

/// A named timeline of a prefab.
struct DrivenKey {
    /// x is its start and y its end, in seconds.
    Vector2f range;
    std::vector<Track> tracks;
    /// How many times a second it shows its nodes as they are by then; every frame without it.
    double fps = 0;
};

/// One step of an action sequence.
struct Action {
    enum class Kind {
        /// Plays a driven key once, and waits for its end.
        Play,
        /// These two start a driven key and go on.
        Start,
        Loop,
        Stop,
        /// Puts a driven key at a time.
        Set,
        Wait,
        /// Carries a node to one of the sequence's targets.
        MoveTo,
    };

    Kind kind;
    /// The driven key or the target.
    std::string subject;
    double seconds = 0;
    std::string node = {};
};

/// The contents of a prefab file, from which instances are made.
///
/// The placeholder is a single sprite that has every driven key and sequence, all of them empty.
class PrefabPrototype final : public Object {
public:
    static Ref<PrefabPrototype> Parse(std::string_view text);
    static Ref<PrefabPrototype> Placeholder();

    /// A node with a prefab component. It is the file's top node, or without `copyTopNodeData` a plain node that has
    /// that one as its child.
    Ref<Node> createInstance(bool copyTopNodeData = true) const;
    /// A copy of the named block; absent when there is none.
    Value getGameData(std::string_view block) const { return deepCopy(_gameData[block]); }
    bool isPlaceholder() const { return _placeholder; }

    const DrivenKey* findDrivenKey(std::string_view name) const;
    const std::vector<Action>* findSequence(std::string_view name) const;

private:
    NodeRecipe _root;
    std::map<std::string, DrivenKey, std::less<>> _drivenKeys;
    std::map<std::string, std::vector<Action>, std::less<>> _sequences;
    Value _gameData;
    bool _placeholder = false;
};

} // namespace veldrane::scenegraph
