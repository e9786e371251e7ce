/*
 * Picks the synced campaigns whose time window holds the server's current time, and among them the
 * one that a given invite item belongs to. The window comes from the synced record, the item's uid
 * from the static definition that the record's campaign_data_id points to.
 */
#include "game/quests/gifts/AscendFriendCampaign.h"

#include "platform/app/ServerTime.h"

namespace veldrane {

bool AscendFriendCampaign::isActive() const {
    const double now = serverTime();
    return start_time() <= now && now < end_time();
}

std::vector<Ref<AscendFriendCampaign>> AscendFriendCampaign::GetAllActive() {
    std::vector<Ref<AscendFriendCampaign>> active;
    for (const Ref<AscendFriendCampaign>& campaign : GetAll()) {
        if (campaign->isActive())
            active.push_back(campaign);
    }
    return active;
}

// Null when the static class or a matching definition is absent; with several matches, the first
// in the order of `GetAll` wins.
Ref<AscendFriendCampaign> AscendFriendCampaign::GetByInviteItem(std::string_view invite_item_uid) {
    const StaticClass* definitions = StaticData::FindClass("AscendFriendCampaignData");
    for (const Ref<AscendFriendCampaign>& campaign : GetAllActive()) {
        const StaticData* definition = definitions ? definitions->Get(campaign->campaign_data_id()) : nullptr;
        if (definition && definition->text("invite_uid"_k) == invite_item_uid)
            return campaign;
    }
    return nullptr;
}

} // namespace veldrane
