#pragma once

namespace veldrane {

class LegacyPublicWorldController;

namespace WorldSceneUtils {

/// The live world's controller, made on first use.
LegacyPublicWorldController& GetPublicWorldController();

} // namespace WorldSceneUtils

} // namespace veldrane
