#pragma once

#include "base/NotBuilt.h"
#include "base/Value.h"

#include <functional>
#include <string_view>

namespace veldrane::UnlockedUserObjects {

inline constexpr std::string_view TYPE_HERO_IMAGE = "hero_image";

/// Asks the server for the player's unlocked objects of a kind: the callback gets a map from object id, as decimal
/// text, to 1.
inline void GetByType(std::string_view /*objectType*/, std::function<void(const Value& unlocked)> /*callback*/,
                      std::function<void()> /*onError*/ = {}) {
    NOT_BUILT("UnlockedUserObjects::GetByType");
}

} // namespace veldrane::UnlockedUserObjects
