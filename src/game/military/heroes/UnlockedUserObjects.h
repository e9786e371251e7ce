#pragma once

#include "base/Value.h"

#include <functional>
#include <string_view>

namespace veldrane::UnlockedUserObjects {

inline constexpr std::string_view TYPE_HERO_IMAGE = "hero_image";

/// Asks the server for the player's unlocked objects of a kind: the callback gets a map from object id, as decimal
/// text, to 1. A refusal reaches `onError` when one is given; the player is told of it all the same.
void GetByType(std::string_view objectType, std::function<void(const Value& unlocked)> callback,
               std::function<void()> onError = {});

} // namespace veldrane::UnlockedUserObjects
