/*
 * Answers membership, rank and emblem questions from the records held locally, without asking the
 * server. The rank check builds on the `current` membership, which WatchCurrent fills in when the
 * player's own record is created, so the watch has to be started before that record arrives. The
 * watch's connection and the emblem count live in the Runtime.
 */
#include "game/alliance/groups/AllianceGroupModels.h"

#include "base/Random.h"
#include "framework/data/ModelConstants.h"
#include "framework/data/StaticClass.h"
#include "game/alliance/AllianceController.h"
#include "game/alliance/AllianceGroup.h"

namespace veldrane {

namespace {

/// Kept from the first count of the built-in emblems on.
struct EmblemCount {
    // Unset means not counted yet, which differs from a count of 0.
    std::optional<int> count;
};

/// The watch for the player's own alliance's membership.
struct CurrentMemberWatch {
    Connection creation;
};

} // namespace

std::vector<Ref<AllianceGroupMember>> AllianceGroupMember::GetByGroupId() {
    const std::optional<int> group = AllianceGroup::currentGroupId();
    std::vector<Ref<AllianceGroupMember>> members;
    if (!group)
        return members;
    for (const Ref<AllianceGroupMember>& member : GetAll())
        if (member->getGroupId() == *group && member->getStatus() == ModelConstants::ACTIVE_STATUS)
            members.push_back(member);
    return members;
}

bool AllianceGroupMember::IsSameAllianceGroup(const Value& allianceId, std::int64_t selfAllianceId) {
    // Without this check, an id of 0 would match a player who has no alliance.
    if (selfAllianceId == 0)
        return false;
    const std::int64_t other = allianceId.integer64();
    // The player's own alliance counts even outside a group.
    if (other == selfAllianceId)
        return true;
    if (!AllianceGroup::Current())
        return false;
    for (const Ref<AllianceGroupMember>& member : GetAll())
        if (member->getMemberId() == other)
            return true;
    return false;
}

void AllianceGroupMember::WatchCurrent() {
    Runtime::get<CurrentMemberWatch>().creation = _addCreateListener([](AllianceGroupMember& member) {
        // The first match stays; later records do not replace it.
        if (current())
            return;
        const std::int64_t own = AllianceController::GetInstance().getAllianceId();
        if (own != 0 && member.keyInteger64(1) == own)
            setCurrent(Ref<AllianceGroupMember>(&member));
    });
}

int AllianceGroupMemberRank::PlayerRank() {
    const Ref<AllianceGroupMember> member = AllianceGroupMember::current();
    const std::string uid = member ? member->getMemberRankUid() : std::string();
    const AllianceGroupMemberRank* row = uid.empty() ? nullptr : GetByUID(uid);
    return row ? row->rank() : 0;
}

RequirementAnswer AllianceGroupMemberRank::meetsRequirement(double requirement) const {
    const int own = PlayerRank();
    // A rank of 3 meets a row of rank 2. The test for above 0 keeps out players without a rank,
    // even for a row of rank 0.
    return {.met = own > 0 && own >= rank(), .value = static_cast<double>(own), .requirement = requirement};
}

int AllianceGroupStaticEmblem::GetRandomStaticEmblemID() {
    EmblemCount& counted = Runtime::get<EmblemCount>();
    if (!counted.count)
        counted.count = static_cast<int>(GetAll().size());
    // With no emblems, the range from 1 to 0 would be invalid.
    return *counted.count > 0 ? Random::GetInstance().integer(1, *counted.count) : 0;
}

} // namespace veldrane
