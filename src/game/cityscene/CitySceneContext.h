#pragma once

#include "base/Ref.h"
#include "base/Runtime.h"

namespace veldrane {

class MapScene;

/// Lets quests, the tutorial and tools reach the city without holding its scene.
class CitySceneContext final : public Singleton<CitySceneContext> {
public:
    /// The city scene that began last, whether or not it is still shown. Empty until one has begun.
    static Ref<MapScene> current();
    static void setCurrent(MapScene& scene);

private:
    Weak<MapScene> _current;
};

} // namespace veldrane
