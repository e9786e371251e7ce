#pragma once

#include "base/Value.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace veldrane {

class ObjectFactory;
namespace scenegraph {
class Node;
}

/// The grounds of a cave's levels laid end to end behind the characters. It starts at one level's ground, keeps a
/// few grounds ahead loaded, and moves on to the next at a speed.
class StageMap : public Object {
public:
    struct Ground {
        std::string mesh;
        double z_length = 0;
        double z_anchor = 0;
        std::array<double, 3> scale{1, 1, 1};
        double rotation = 0;
    };
    struct Settings {
        std::string sky;
        std::vector<Ground> grounds;
        int preload = 3;
    };

    /// `startLevel` counts from 1; the grounds before it are not shown.
    StageMap(Settings settings, int startLevel, Ref<ObjectFactory> factory);

    /// Calls back once the stage stands at the next ground.
    void forward(double speed, std::function<void()> onArrival);
    const Settings& settings() const { return _settings; }

    /// The scene lays the grounds out under this node and moves them on each frame.
    void attach(const Ref<scenegraph::Node>& parent);
    void update(double dt);

private:
    void layOut();
    double offsetOf(int ground) const;

    Settings _settings;
    int _current = 1;
    double _shift = 0;
    double _target = 0;
    double _speed = 0;
    std::function<void()> _onArrival;
    Ref<ObjectFactory> _factory;
    Ref<scenegraph::Node> _root;
};

} // namespace veldrane
