/*
 * Keeps the mix as a tree of upward links, so volume and pause are found by climbing it and the
 * contents by testing each playing playback.
 */
#include "platform/audio/Group.h"

#include "platform/audio/AudioSystem.h"

namespace veldrane::audio {

bool Group::addGroup(Group& subgroup) {
    // Also refuses the group itself. A cycle would make the recursions below endless.
    if (subgroup.contains(*this))
        return false;
    subgroup._parent = this;
    return true;
}

bool Group::contains(const Group& other) const {
    return &other == this || (other._parent.get() && contains(*other._parent.get()));
}

std::vector<Ref<Channel>> Group::getChannels() const {
    std::vector<Ref<Channel>> channels;
    for (const Ref<Playback>& playback : AudioSystem::GetInstance().getPlaying()) {
        // Events are left out here, whereas `stop` ends them too.
        if (Ref<Channel> channel = playback.as<Channel>(); channel && contains(*channel->getGroup()))
            channels.push_back(std::move(channel));
    }
    return channels;
}

void Group::stop() {
    for (const Ref<Playback>& playback : AudioSystem::GetInstance().getPlaying()) {
        if (contains(*playback->getGroup()))
            playback->stop();
    }
}

double Group::getEffectiveVolume() const {
    // A volume of 0.5 inside a parent at 0.5 gives 0.25.
    return _muted ? 0 : _volume * (_parent.get() ? _parent.get()->getEffectiveVolume() : 1);
}

bool Group::isEffectivelyPaused() const {
    return _paused || (_parent.get() && _parent.get()->isEffectivelyPaused());
}

} // namespace veldrane::audio
