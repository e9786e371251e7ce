/*
 * Tells whose a city is by comparing the ids it carries with the player's own, where the alliance
 * and group checks first rule out the player's own city.
 */
#include "game/alliance/CityRelations.h"

#include "game/alliance/AllianceGroup.h"
#include "game/app/PlayerContext.h"
#include "game/city/Empire.h"

namespace veldrane::GameUtils {

namespace {

// Two ids of 0 are equal but must not match, so both must be positive: 7 and 7 match, 0 and 0 do
// not.
bool bothEqualAndPositive(double mine, const Value& theirs) {
    return mine > 0 && theirs.number() > 0 && mine == theirs.number();
}

} // namespace

bool isMyCity(const Value& userId, const Value& empireId) {
    const Ref<Empire> empire = Empire::current();
    return empire && bothEqualAndPositive(double(empire->user_id()), userId) &&
           bothEqualAndPositive(empire->id(), empireId);
}

bool isAllianceMemberCity(const Value& userId, const Value& empireId, const Value& allianceId) {
    if (isMyCity(userId, empireId))
        return false;
    return bothEqualAndPositive(PlayerContext::allianceId(), allianceId);
}

bool isAllianceGroupMemberCity(const Value& userId, const Value& empireId, const Value& allianceGroupId) {
    if (isMyCity(userId, empireId))
        return false;
    // No current group means no match, whatever id the city carries.
    const std::optional<int> group = AllianceGroup::currentGroupId();
    return group && bothEqualAndPositive(*group, allianceGroupId);
}

} // namespace veldrane::GameUtils
