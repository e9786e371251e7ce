#pragma once

#include "base/math/Rect.h"

#include <optional>
#include <string>
#include <vector>

namespace veldrane {

class RenderBuildingBase;

/// How the prefabs of buildings are put together. The defaults are this game's.
struct PrefabBuildingViewVariant {
    /// The children that anchor the name tag and the context menu. An empty name is not looked up.
    std::string BUILDING_NAME_NODE_TAG = "buildingname";
    std::string BUILDING_CONTEXT_MENU_NODE_TAG = "buildingcontextmenu";
    std::string BUILDING_CONTEXT_MENU_TOP_NODE_TAG = {};

    /// A state plays its driven key in a loop, instead of holding it at its end.
    bool USE_PLAY_DRIVEN_KEY = false;
    /// A state that plays may also bring a prefab of its own; see PrefabBuildingStateMapping.
    bool USE_CHILD_STATE_PREFABS = false;
    bool ENABLE_RAND_START = false;

    /// The level and the upgrade arrow are a prefab that hangs below the node at the end of the path.
    bool IS_LEVEL_TEXT_IN_PREFAB = false;
    std::vector<std::string> LEVEL_NODE_PREFAB_PATH = {};
    std::string LEVEL_TEXT_PREFAB = {};
    std::string UPGRADE_ARROW_NAME = {};
    std::string RIGHT_DIGIT_NAME = {};
    std::string LEFT_DIGIT_NAME = {};
    std::string (*GetLevelDigitImage)(int digit) = nullptr;

    std::optional<RectF> (*GetScreenRect)(const RenderBuildingBase&) = nullptr;
};

} // namespace veldrane
