#pragma once

#include "base/math/Vector.h"

#include <optional>

namespace veldrane {

namespace input {
struct Cursor;
}

/// Times one press on a scene. Its owner polls it, and decides when the finger has strayed too far.
class SceneLongPressController {
public:
    SceneLongPressController();

    void startTracking(const input::Cursor& cursor);
    void endTracking() { _press.reset(); }
    bool isLongPressing() const;
    /// In window coordinates.
    std::optional<PointF> getPressedLoc() const;

private:
    struct Press {
        double startTime;
        PointF location;
    };

    double _duration;
    std::optional<Press> _press;
};

} // namespace veldrane
