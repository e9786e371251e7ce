#pragma once

#include "sandbox/game/Rules.h"

#include <string_view>

namespace veldrane::sandbox {

/// The pantheon's blessings in one battle: the city's active toggles whose combat categories cover the side and kind
/// of combat, each of which takes its tithe of the city's devotion for the troops that fight. A blessing that the city
/// can no longer pay for is released and takes no part.
namespace Pantheon {

/// What the blessings that took part raise, by bonus uid, summed.
Value blessBattle(Call& call, std::string_view side, std::string_view combatType, double troops, bool rally);

} // namespace Pantheon

} // namespace veldrane::sandbox
