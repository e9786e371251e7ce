/*
 * Plays one named clip at a time on a mesh's joints, with further runs waiting in a queue. play()
 * starts a run through begin() or queues it; advance() then moves the clock, poses the joints and
 * hands over to the next run at the end.
 */
#include "platform/scenegraph/mesh/AnimatedMeshActor.h"

#include "platform/scenegraph/assets/Assets.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace veldrane::scenegraph {

bool AnimatedMeshActor::addAnimation(const std::string& name, std::string_view file) {
    const Ref<const SkeletalClip> clip = Assets::GetInstance().load<SkeletalClip>(file);
    if (clip)
        _clips[name] = clip;
    return static_cast<bool>(clip);
}

bool AnimatedMeshActor::play(const std::string& name, const ClipPlayback& playback) {
    const auto found = _clips.find(name);
    if (found == _clips.end())
        return false;
    Run run{name, found->second, playback};
    if (playback.queued && _playing) {
        _queue.push_back(std::move(run));
        // A loop at rest has to be woken, or it would never finish its round and let the queue go
        // on.
        wake(this);
    } else {
        _queue.clear();
        begin(std::move(run));
    }
    return true;
}

bool AnimatedMeshActor::playSkeleton(const std::string& file, const ClipPlayback& playback) {
    return addAnimation(file, file) && play(file, playback);
}

void AnimatedMeshActor::stop() {
    _playing = false;
    _queue.clear();
}

void AnimatedMeshActor::begin(Run run) {
    _current = std::move(run);
    _restingSince.reset();
    _time = 0;
    _playing = true;
    // Clears what the previous clip left on joints that this one does not move.
    resetPose();
    pose(*_current.clip, 0);
    wake(this);
}

bool AnimatedMeshActor::advance(double dt) {
    if (!_playing)
        return false;
    const double duration = _current.clip->duration;
    const bool loops = _current.playback.loop;
    const bool onlyLoops = loops && _queue.empty();
    // A loop that rested out of view takes up the time it missed.
    if (const std::optional<double> since = std::exchange(_restingSince, {}); since && onlyLoops)
        dt += std::max(0.0, Animator::GetInstance().getTime() - dt - *since);
    // Clip time runs in proportion to the frame rate: at 15 frames a second, a step of 0.1 s moves
    // the clip 0.05 s.
    _time += dt * _current.playback.framesPerSecond / SkeletalClip::kFrameRate;
    if (onlyLoops) {
        // begin() has already shown the only pose, and fmod by zero would give NaN.
        if (duration <= 0)
            return false;
        _time = std::fmod(_time, duration);
        if (!wasDrawnRecently()) {
            // Nothing but a loop out of view: it costs nothing until a draw shows it again.
            _restingSince = Animator::GetInstance().getTime();
            wakeWhenDrawn(this, *this);
            return false;
        }
    }
    pose(*_current.clip, _time);
    if (_time + kF32Tolerance < duration || onlyLoops)
        return true;

    // Copied because begin() replaces _current.
    const std::string ended = _current.name;
    _playing = false;
    if (!_queue.empty()) {
        // Starts the next run before the signal, so a handler already sees it playing and its own
        // play() call has the last word.
        begin(std::move(_queue.front()));
        _queue.erase(_queue.begin());
    }
    if (!loops)
        onAnimationFinished.emit(ended);
    return false;
}

} // namespace veldrane::scenegraph
