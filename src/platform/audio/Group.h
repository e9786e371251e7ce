#pragma once

#include "base/Ref.h"

#include <string>
#include <vector>

namespace veldrane::audio {

class Channel;

/// A node of the mix. Its volume multiplies, and its pause and mute cover, all that plays in it or in its subgroups.
class Group final : public Object {
public:
    explicit Group(std::string name) : _name(std::move(name)) {}

    const std::string& getName() const { return _name; }
    double getVolume() const { return _volume; }
    void setVolume(double volume) { _volume = volume; }
    bool isPaused() const { return _paused; }
    void setPaused(bool paused) { _paused = paused; }
    bool isMuted() const { return _muted; }
    void setMuted(bool muted) { _muted = muted; }

    /// Moves `subgroup` here. Refuses to put a group inside itself.
    bool addGroup(Group& subgroup);
    /// Whether `other` is this group or lies at any depth inside it.
    bool contains(const Group& other) const;

    /// These two take in the subgroups.
    std::vector<Ref<Channel>> getChannels() const;
    void stop();

    /// These two take in the groups above.
    double getEffectiveVolume() const;
    bool isEffectivelyPaused() const;

private:
    std::string _name;
    Weak<Group> _parent;
    double _volume = 1;
    bool _paused = false;
    bool _muted = false;
};

/// Events are mixed on buses, as sound files are in groups. The two sets of names are separate.
using Bus = Group;

} // namespace veldrane::audio
