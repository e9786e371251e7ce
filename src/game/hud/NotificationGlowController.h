#pragma once

#include "base/Runtime.h"
#include "base/math/Color.h"
#include "platform/app/ZRTimer.h"

#include <vector>

namespace veldrane {

namespace rml {
class Document;
}

/// Flashes a coloured glow along the edges of the screen, for a hit that the player takes.
class NotificationGlowController final : public Object, public Singleton<NotificationGlowController> {
public:
    /// The glow shows `flickers` times within `seconds`; a z-index of 0 or more puts it at that depth.
    void showNotificationHighlight(const ColorB& color, int flickers, double seconds, int zIndexOverride = -1,
                                   bool extendedGlow = false);
    bool isShowing() const;
    /// Ends a glow at once.
    void close();

private:
    Ref<rml::Document> _glow;
    std::vector<ScopedTimer> _steps;
};

} // namespace veldrane
