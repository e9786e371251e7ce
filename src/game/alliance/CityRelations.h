#pragma once

#include "base/Value.h"

/// Whose a city on the map is: the player's own, or a member's of the player's alliance or alliance group.
namespace veldrane::GameUtils {

// Every id reads as a number; one that does not counts as 0, which never matches.
bool isMyCity(const Value& userId, const Value& empireId);
bool isAllianceMemberCity(const Value& userId, const Value& empireId, const Value& allianceId);
bool isAllianceGroupMemberCity(const Value& userId, const Value& empireId, const Value& allianceGroupId);

} // namespace veldrane::GameUtils
