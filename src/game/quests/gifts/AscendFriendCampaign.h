#pragma once

#include "framework/data/StaticData.h"
#include "framework/data/SyncedData.h"

#include <algorithm>

namespace veldrane {

/// A campaign in which players invite their friends with its invite item.
class AscendFriendCampaign final : public SyncedRecord<AscendFriendCampaign> {
public:
    int campaign_data_id() const { return integer("campaign_data_id"_k); }
    double start_time() const { return number("start_time"_k); }
    double end_time() const { return number("end_time"_k); }
    /// From its start, inclusive, to its end, exclusive, by the server's clock.
    bool isActive() const;

    static std::vector<Ref<AscendFriendCampaign>> GetAllActive();
    /// The active campaign that invites with this item.
    static Ref<AscendFriendCampaign> GetByInviteItem(std::string_view invite_item_uid);
};

/// An invitation of one friend, which the friend accepts or declines on the server.
class AscendFriendInvite final : public SyncedRecord<AscendFriendInvite> {
public:
    enum class State { PENDING = 0, ACCEPTED = 1, DECLINED = 2 };
    static constexpr std::string_view StateStringKey[] = {"state_pending", "state_accepted", "state_declined"};

    State state() const { return static_cast<State>(std::clamp(integer("state"_k), 0, 2)); }
};

} // namespace veldrane
