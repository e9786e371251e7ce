#pragma once

#include "base/Signal.h"
#include "base/Value.h"

#include <string>
#include <vector>

namespace veldrane {

class Watcher;
namespace scenegraph {
class Node;
class SpriteNode;
} // namespace scenegraph

/// One thing on the stage of an object scene, drawn as a picture standing upright where its record says.
///
/// It follows its observable data record: `mesh` (the picture), `position`, `scale` and `rotation` (three numbers
/// each), `animation` (the looping animation) and `animation_once` (a one-entry list of `{animation, fps, on_end}`:
/// writing it plays that animation once, then calls `on_end`).
class StageObject : public Object {
public:
    /// Seconds of a one-shot animation at its own rate, and the frames that rate stands for.
    static constexpr double kDefaultAnimationSeconds = 0.8;
    static constexpr double kAnimationFrames = 12;

    void bind(Ref<Watcher> record);
    /// Lets go of the record and leaves the stage; the object can be bound again.
    void unbind();

    const Ref<Watcher>& data() const { return _data; }
    std::string key() const;
    const Ref<scenegraph::Node>& node() const { return _node; }
    /// The one-shot animation while it plays, else the looping one.
    std::string currentAnimation() const;
    bool isPlayingOnce() const { return _onceEnds > 0; }

    /// Moves the one-shot animation, fly texts and particles on.
    virtual void update(double now);

protected:
    void init() override;
    virtual void apply();
    void startOnce(double now);
    void endOnce();
    /// Drawn above the object for a while.
    void addTransient(Ref<scenegraph::Node> node, double seconds, double rise);

    Ref<scenegraph::Node> _node;
    Ref<scenegraph::SpriteNode> _picture;
    Ref<Watcher> _data;
    Connections _listening;
    std::string _onceAnimation;
    Value _onceEnd;
    double _onceEnds = 0;
    double _now = 0;
    bool _oncePending = false;

    struct Transient {
        Ref<scenegraph::Node> node;
        double ends = 0;
        double rise = 0;
    };
    std::vector<Transient> _transients;
};

} // namespace veldrane
