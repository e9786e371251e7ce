#pragma once

#include "platform/scenegraph/Animator.h"
#include "platform/scenegraph/graph/Sprite.h"

#include <map>

namespace veldrane::scenegraph {

/// The contents of a frame-animation file. The placeholder has no frames.
struct FrameAnimation final : Object {
    struct Frame {
        std::string texture;
        std::optional<RectF> source;
    };

    static Ref<FrameAnimation> Parse(std::string_view text);
    static Ref<FrameAnimation> Placeholder() { return make<FrameAnimation>(); }

    std::vector<Frame> frames;
    double frameRate = 30;
};

/// A sprite that plays named frame animations.
class AnimatedSprite final : public Sprite, private Animated {
public:
    /// The first one added shows its first frame. False when the file cannot be had.
    bool addAnimation(const std::string& name, std::string_view file);
    bool hasAnimation(std::string_view name) const { return _animations.contains(name); }

    /// False for an unknown name, which changes nothing.
    bool play(std::string_view name, int startFrame = 0);
    /// Plays the active animation again, or else the first one added.
    bool play() { return play(std::string(_active)); }
    void stop() { _playing = false; }
    bool isPlaying() const { return _playing; }
    const std::string& getActiveAnimation() const { return _active; }
    int getFrame() const;
    /// Jumps to that many seconds into the active animation.
    void setTime(double seconds);

    /// Animations loop unless told otherwise.
    void setLoop(bool loop);
    /// Replaces the rates of the files.
    void setFrameRate(double framesPerSecond) { _frameRate = framesPerSecond; }

    /// An animation that does not loop has ended; carries its name.
    Signal<const std::string&> onAnimationFinished;
    /// A looping animation has played its last frame and starts over; carries its name.
    Signal<const std::string&> onAnimationLooped;

private:
    struct Entry {
        Ref<const FrameAnimation> animation;
        std::vector<Ref<gfx::Texture>> textures;
    };

    bool advance(double dt) override;
    const Entry& active() const { return _animations.find(_active)->second; }
    double frameRate() const { return _frameRate.value_or(active().animation->frameRate); }
    void seek(double frame);

    std::map<std::string, Entry, std::less<>> _animations;
    std::string _active;
    double _frame = 0;
    std::optional<double> _frameRate;
    bool _loop = true;
    bool _playing = false;
};

} // namespace veldrane::scenegraph
