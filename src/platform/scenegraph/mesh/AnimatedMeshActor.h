#pragma once

#include "platform/scenegraph/Animator.h"
#include "platform/scenegraph/mesh/MeshActor.h"

#include <map>
#include <optional>

namespace veldrane::scenegraph {

struct ClipPlayback {
    bool loop = true;
    double framesPerSecond = SkeletalClip::kFrameRate;
    /// Waits for the clip that is playing to end, or to finish its present round.
    bool queued = false;
};

/// A mesh whose joints are moved by named clips.
class AnimatedMeshActor final : public MeshActor, private Animated {
public:
    using MeshActor::MeshActor;

    /// False when the file cannot be had.
    bool addAnimation(const std::string& name, std::string_view file);
    bool hasAnimation(std::string_view name) const { return _clips.contains(name); }
    /// False for an unknown name, which changes nothing.
    bool play(const std::string& name, const ClipPlayback& playback = {});
    /// Plays a file under its own name.
    bool playSkeleton(const std::string& file, const ClipPlayback& playback = {});
    void stop();
    bool isPlaying() const { return _playing; }
    const std::string& getCurrentAnimation() const { return _current.name; }

    /// A clip that does not loop has ended; carries its name.
    Signal<const std::string&> onAnimationFinished;

private:
    struct Run {
        std::string name;
        Ref<const SkeletalClip> clip;
        ClipPlayback playback;
    };

    bool advance(double dt) override;
    void begin(Run run);

    std::map<std::string, Ref<const SkeletalClip>, std::less<>> _clips;
    Run _current;
    std::vector<Run> _queue;
    double _time = 0;
    /// The animator's time when a loop out of view came to rest.
    std::optional<double> _restingSince;
    bool _playing = false;
};

} // namespace veldrane::scenegraph
