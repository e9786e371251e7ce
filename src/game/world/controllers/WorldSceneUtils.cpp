#include "game/world/controllers/WorldSceneUtils.h"

#include "game/world/PublicWorldController.h"

namespace veldrane::WorldSceneUtils {

LegacyPublicWorldController& GetPublicWorldController() {
    return LegacyPublicWorldController::GetInstance();
}

} // namespace veldrane::WorldSceneUtils
