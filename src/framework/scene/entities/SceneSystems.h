#pragma once

/// A scene runs the systems once a frame. In the order given here, the camera follows a gesture within that frame.
namespace veldrane {

struct TimedTransitionSystem {
    static void onUpdate();
};

struct TransformerSystem {
    static void onUpdate();
};

struct FollowerSystem {
    static void onUpdate();
};

struct SceneCameraFocusSystem {
    static void onUpdate();
};

} // namespace veldrane
