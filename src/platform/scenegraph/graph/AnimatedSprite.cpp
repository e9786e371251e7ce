/*
 * Shows one of several named lists of textures, chosen by a frame number that grows with time.
 * Adding, playing, jumping and advancing all lead to `seek`, which stores the frame and gives the
 * sprite its texture. `active` relies on `_active` naming an entry, so an animation has to be
 * added before `seek` runs.
 */
#include "platform/scenegraph/graph/AnimatedSprite.h"

#include "base/Numbers.h"
#include "platform/gfx/TextureCache.h"
#include "platform/scenegraph/assets/AssetData.h"
#include "platform/scenegraph/assets/Assets.h"

#include <cmath>

namespace veldrane::scenegraph {

Ref<FrameAnimation> FrameAnimation::Parse(std::string_view text) {
    const AssetData data = AssetData::FromXml(text, {"animation"});
    const auto animation = make<FrameAnimation>();
    animation->frameRate = data["fps"].positive(animation->frameRate);
    for (const AssetData& frame : data["frame"].items())
        animation->frames.push_back({frame["texture"].text(), frame["source"].rect()});
    if (animation->frames.empty())
        data["frame"].fail("must occur at least once");
    return animation;
}

bool AnimatedSprite::addAnimation(const std::string& name, std::string_view file) {
    Entry entry{Assets::GetInstance().load<FrameAnimation>(file), {}};
    if (!entry.animation)
        return false;
    for (const FrameAnimation::Frame& frame : entry.animation->frames)
        entry.textures.push_back(gfx::TextureCache::GetInstance().get(frame.texture));
    // A placeholder has no frames, but the list of textures must never be empty: `play` and `seek`
    // divide by its length, and `getFrame` uses it as a limit.
    if (entry.textures.empty())
        entry.textures.push_back(gfx::Texture::Placeholder(std::string(file)));

    if (_animations.empty())
        _active = name;
    _animations[name] = std::move(entry);
    // Also true when the active animation is replaced under its own name, which then shows its
    // first frame. The entry must be stored by now, since `seek` looks it up.
    if (name == _active)
        seek(0);
    return true;
}

bool AnimatedSprite::play(std::string_view name, int startFrame) {
    if (!hasAnimation(name))
        return false;
    _active = name;
    _playing = true;
    // Wraps even without looping: frame 7 of 5 starts at 2, and a negative one at 0.
    seek(std::fmod(std::max(startFrame, 0), active().textures.size()));
    wake(this);
    return true;
}

int AnimatedSprite::getFrame() const {
    return _animations.empty() ? 0 : clamp(toInt(_frame), 0, static_cast<int>(active().textures.size()) - 1);
}

void AnimatedSprite::setTime(double seconds) {
    if (!_animations.empty())
        seek(seconds * frameRate());
}

void AnimatedSprite::setLoop(bool loop) {
    _loop = loop;
    // A looping animation of one frame still counts as playing although `advance` returned false
    // for it. Once it no longer loops it must advance again to finish.
    if (_playing)
        wake(this);
}

void AnimatedSprite::seek(double frame) {
    const Entry& entry = active();
    // Without looping the frame may run past the end, which is how `advance` notices it;
    // `getFrame` then holds the last texture.
    _frame = _loop ? std::fmod(frame, entry.textures.size()) : frame;
    const auto index = static_cast<std::size_t>(getFrame());
    const auto& frames = entry.animation->frames;
    setTexture(entry.textures[index], frames.empty() ? std::nullopt : frames[index].source);
}

bool AnimatedSprite::advance(double dt) {
    if (!_playing)
        return false;
    // Kept apart from `_frame`, which `seek` wraps: with 10 frames, 9.8 + 0.5 gives 10.3 here, a
    // loop, but 0.3 there.
    const double frame = _frame + dt * frameRate();
    seek(frame);
    const std::size_t length = active().animation->frames.size();
    if (_loop) {
        if (length > 0 && frame >= static_cast<double>(length))
            onAnimationLooped.emit(std::string(_active));
        return length > 1;
    }
    if (_frame + kF32Tolerance < static_cast<double>(length))
        return true;
    // Cleared first, so that a handler finds the animation stopped. The name is passed as a copy
    // because a handler may call `play`, which assigns `_active`.
    _playing = false;
    onAnimationFinished.emit(std::string(_active));
    return false;
}

} // namespace veldrane::scenegraph
