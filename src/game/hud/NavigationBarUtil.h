#pragma once

#include <string_view>

namespace veldrane::NavigationBarUtil {

/// Leaves whatever page or scene the player is in for the city.
void EnterCityScene();

/// Every name leads to the city.
inline void LoadSceneByName(std::string_view /*sceneName*/) {
    EnterCityScene();
}

} // namespace veldrane::NavigationBarUtil
