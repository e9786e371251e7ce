#pragma once

#include "base/NotBuilt.h"
#include "framework/data/SyncedData.h"

namespace veldrane {

/// A campaign in which players invite their friends.
class AscendFriendCampaign final : public SyncedRecord<AscendFriendCampaign> {
public:
    /// The active campaign that invites with this item.
    static Ref<AscendFriendCampaign> GetByInviteItem(std::string_view /*itemUid*/) {
        NOT_BUILT("AscendFriendCampaign::GetByInviteItem");
        return {};
    }
};

} // namespace veldrane
