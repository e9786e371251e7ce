#include "game/world/scene/WorldSceneVariant.h"

#include "framework/data/Watcher.h"

namespace veldrane::WorldSceneVariant {

namespace {

bool everyIcon(const Watcher&) {
    return true;
}

/// The player's own city stays in sight as the camera pulls back.
bool alwaysVisible(const Watcher& data) {
    return data.get("always_visible").truthy();
}

} // namespace

IconFilter MID_ZOOM_FILTER(int stage) {
    switch (stage) {
    case 2: return alwaysVisible;
    case 3:
    case 4: return everyIcon;
    default: return nullptr;
    }
}

IconFilter HIGH_ZOOM_FILTER(int stage) {
    return stage == 1 || stage == 2 ? everyIcon : nullptr;
}

} // namespace veldrane::WorldSceneVariant
