#pragma once

#include "base/FunctionRef.h"
#include "platform/app/Fiber.h"
#include "platform/app/ZRTimer.h"
#include "platform/scenegraph/prefab/PrefabComponent.h"

namespace veldrane {

/// Animates a prefab in straight-line steps, each of which suspends the script until it is over. A script runs to its
/// end whether or not it is kept.
class PrefabScript final : public Object {
public:
    using Function = std::function<void(PrefabScript&)>;

    /// Starts the function once the prefab has loaded, or now if there is none.
    static Ref<PrefabScript> Run(const Ref<scenegraph::Node>& prefabNode, Function scriptFunc);

    PrefabScript(const Ref<scenegraph::Node>& prefabNode, Function scriptFunc);

    void start();
    /// Stops the prefab's driven keys too. A script that kills itself ends at its next step.
    void kill();

    // The steps, for the script's own function. They answer false at once when there is no prefab, or it refuses.
    void sleep(double interval);
    bool playDrivenKey(std::string_view key);
    bool playDrivenKeyRange(std::string_view key, Vector2f range);
    /// Does not wait.
    bool startDrivenKey(std::string_view key);
    bool runActionSequence(std::string_view seqName, scenegraph::SequenceTargets seqArgs = {});

private:
    using Starter = FunctionRef<bool(scenegraph::PrefabComponent&)>;

    /// Arms the one callback that ends the current wait.
    std::function<void()> returnAsync();
    /// For a wait that the prefab refused to begin, whose callback must then never count.
    void cancelReturnAsync();
    void complete(unsigned wait);
    void resume();
    void beginStep();
    bool startOnPrefab(Starter starter, std::string_view refusal, std::string_view name, std::string_view started,
                       std::string_view missing);
    bool awaitIf(bool started);
    void await();

    Weak<scenegraph::PrefabComponent> _component;
    platform::Fiber _fiber;
    bool _started = false;
    bool _killed = false;
    bool _waiting = false;
    /// The callback of a wait that ended before the step could suspend.
    bool _completedEarly = false;
    /// Tells the callback of the current wait from older ones.
    unsigned _wait = 0;
};

} // namespace veldrane
