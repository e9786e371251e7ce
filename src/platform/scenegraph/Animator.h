#pragma once

#include <cstdint>
#include <optional>

#include "base/Runtime.h"

namespace veldrane::scenegraph {

class Node;

/// Something that moves on with time, whether or not a scene shows it, so that nobody waits in vain for its end.
class Animated {
protected:
    virtual ~Animated() = default;

    /// Has `advance` called from the next frame on. `self` is this object.
    void wake(const Object* self);

private:
    friend class Animator;
    friend class Node;

    /// Returns whether to be called again.
    virtual bool advance(double dt) = 0;

    bool _awake = false;
    bool _wokenAgain = false;
};

/// Advances everything that is awake once a frame, before the scenes update. What is at rest costs nothing.
class Animator final : public Singleton<Animator> {
public:
    Animator();

    void update(double dt);
    /// The sum of all steps so far.
    double getTime() const { return _time; }
    /// How many steps so far: what drawing stamps on the nodes it draws.
    std::uint64_t getFrame() const { return _frame; }
    /// Called by each draw. While nothing draws, as without a window, nothing counts as out of view.
    void noteDraw() { _drawnFrame = _frame; }
    bool isDrawing() const { return _drawnFrame + 2 > _frame; }

private:
    friend class Animated;

    struct Entry {
        Weak<const Object> owner;
        Animated* animated;
    };

    std::vector<Entry> _awake;
    double _time = 0;
    std::uint64_t _frame = 0;
    std::uint64_t _drawnFrame = 0;
};

/// Lets a change that goes on all the time show itself only so many times a second, in the frames in which everything
/// else at that rate shows its own, so that the frames between them have nothing of it to draw again.
class Steps {
public:
    /// Without a rate, every frame is a step.
    explicit Steps(double perSecond = 0) : _perSecond(perSecond) {}

    /// How far to move on in this frame: all the time since the last step, or nothing in a frame between steps.
    std::optional<double> take(double dt);

private:
    double _perSecond;
    double _owed = 0;
    std::optional<std::int64_t> _last;
};

} // namespace veldrane::scenegraph
