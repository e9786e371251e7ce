#pragma once

#include "base/Value.h"
#include "framework/data/SyncedData.h"

#include <string_view>
#include <vector>

namespace veldrane {

/// What the player may do in and around groups, from the groups' access-control sheet: each row names an action by
/// its uid, the lowest group rank that may do it inside a group (0 for what is done from outside any group) and the
/// lowest alliance rank of the player who acts for the alliance.
namespace AclBase {

inline constexpr std::string_view kSheet = "AllianceGroupAcl";

bool HasPermission(std::string_view uid);

} // namespace AclBase

/// One candidate of a group search: an entry of the server's answer, and the id under which it would join.
class GroupCandidate : public Object {
public:
    explicit GroupCandidate(Value entry) : entry(std::move(entry)) {}

    const Value entry;
    Value candidate_id;
};

/// An invitation from a group to a candidate, or a candidate's request to join a group: `group_id` and
/// `candidate_id` say which.
template <class Self> class GroupContract : public SyncedRecord<Self> {
public:
    std::int64_t group_id() const { return this->integer64("group_id"_k); }
    std::int64_t candidate_id() const { return this->integer64("candidate_id"_k); }

    /// Those of the player's current group; none outside a group.
    static std::vector<Ref<Self>> GetByGroupId() {
        const auto group = Self::GROUP_CLASS::currentGroupId();
        return group ? matching([&](const Self& contract) { return contract.group_id() == *group; })
                     : std::vector<Ref<Self>>{};
    }
    /// Those addressed to, or sent by, the player's own side.
    static std::vector<Ref<Self>> GetByCandidateId() {
        const std::int64_t self = Self::CONTROLLER_CLASS::GetSelfCandidateId();
        return matching([&](const Self& contract) { return self != 0 && contract.candidate_id() == self; });
    }

private:
    template <class Test> static std::vector<Ref<Self>> matching(Test test) {
        std::vector<Ref<Self>> found;
        for (const Ref<Self>& contract : Self::GetAll())
            if (test(*contract))
                found.push_back(contract);
        return found;
    }
};

} // namespace veldrane
