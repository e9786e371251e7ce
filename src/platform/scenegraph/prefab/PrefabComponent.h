#pragma once

#include "base/math/Rect.h"
#include "platform/scenegraph/Animator.h"
#include "platform/scenegraph/prefab/PrefabPrototype.h"

namespace veldrane::scenegraph {

enum class PlayMode { Once, Loop };

/// The nodes that a sequence knows by name, such as "target1".
using SequenceTargets = std::map<std::string, Weak<Node>, std::less<>>;

/// Animates one prefab instance. Operations on a driven key or sequence answer false when the prefab lacks it.
///
/// A callback runs at most once, and never inside the call that took it. That of a key or sequence which is stopped or
/// started afresh does not run.
class PrefabComponent final : public Object, private Animated {
public:
    using Callback = std::function<void()>;

    PrefabComponent(Ref<const PrefabPrototype> prototype, Node& instance, Node& top);

    const Ref<const PrefabPrototype>& getPrototype() const { return _prototype; }
    /// The node that it animates; empty once that is gone.
    Ref<Node> getInstance() const { return _instance.lock(); }
    /// An instance is whole from the start, and counts as loaded from the next frame.
    bool isLoaded() const { return _loaded; }
    /// Runs in the next frame, also when the instance has loaded already.
    void setOnLoadedCallback(Callback callback);
    void clearOnLoadedCallback() { _onLoaded = nullptr; }

    /// x is the start and y the end.
    std::optional<Vector2f> getDrivenKeyRange(std::string_view name) const;
    std::optional<double> getDrivenKeyTime(std::string_view name) const;
    bool isDrivenKeyPlaying(std::string_view name) const;
    bool playDrivenKey(std::string_view name, PlayMode mode = PlayMode::Once);
    bool playDrivenKey(std::string_view name, Callback onEnd);
    /// Plays from x to y, backwards if y is the smaller.
    bool playDrivenKeyRange(std::string_view name, Vector2f range, PlayMode mode = PlayMode::Once, Callback onEnd = {});
    /// Shows the key at that time, kept within its range. A key that is playing goes on from there.
    bool setDrivenKey(std::string_view name, double time);
    /// Holds for later plays too.
    bool setDrivenKeyTimeScale(std::string_view name, double scale);
    bool stopDrivenKey(std::string_view name);
    void stopAllDrivenKeys();
    void clearDrivenKeyCallbacks();

    bool hasSequence(std::string_view name) const { return _prototype->findSequence(name) != nullptr; }
    /// Takes the place of the sequence that is running.
    bool runActionSequence(std::string_view name, SequenceTargets targets = {}, Callback onEnd = {});
    /// Abandons the sequence, and stops the key for which it was waiting.
    void resetSequence();
    void clearActionSequenceCallbacks();

    /// Both look through the camera of the instance's scene, and find nothing outside one. See `Node`.
    bool hitTest(PointF windowPoint) const;
    std::optional<RectF> getScreenRect() const;

private:
    struct KeyState {
        const DrivenKey* key = nullptr;
        /// One for each track.
        std::vector<Weak<Node>> nodes;
        double time = 0;
        double timeScale = 1;
        Vector2f span;
        PlayMode mode = PlayMode::Once;
        /// When it shows how far it has come, at the key's own rate.
        Steps steps;
        bool playing = false;
        /// Set when it has reached its end, until its callback is taken.
        bool ended = false;
        Callback onEnd;
    };

    struct SequenceRun {
        const std::vector<Action>* actions;
        SequenceTargets targets;
        Callback onEnd;
        std::size_t step = 0;
        /// Time spent in the step.
        double elapsed = 0;
        bool ended = false;
    };

    bool advance(double dt) override;
    KeyState* stateOf(std::string_view name);
    Weak<Node> ownNode(std::string_view name) const;
    void indexNodes(Node& node);
    void show(KeyState& state, double time);
    void advanceKey(KeyState& state, double dt);
    bool onlyLoopsPlay() const;
    void advanceSequence(double dt);
    void beginSteps();
    /// Answers whether the step takes time.
    bool beginStep(const Action& action);
    /// Answers whether the step is over.
    bool advanceStep(const Action& action, double dt);
    void moveTowardsTarget(const Action& action, double share);

    Ref<const PrefabPrototype> _prototype;
    Weak<Node> _instance;
    /// The prefab's own nodes under the names that its file gave them, whatever the game adds or renames later.
    std::map<std::string, Weak<Node>, std::less<>> _nodes;
    std::map<std::string, KeyState, std::less<>> _keys;
    std::optional<SequenceRun> _sequence;
    bool _loaded = false;
    Callback _onLoaded;
    /// The animator's time at which its loops began to rest out of view, until a draw shows them again.
    std::optional<double> _restingSince;
};

} // namespace veldrane::scenegraph
